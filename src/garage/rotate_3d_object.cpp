/*
 * Keeps the camera rig switched off from the first run until the UpdateFunctionality operation
 * points it at the garage's current truck, puts it in orbit mode and switches it on.
 */
#include "garage/rotate_3d_object.h"

#include "garage/vehicle_selection.h"
#include "platform/packages/camera_rig.h"
#include "vehicle/vehicles.h"

void Rotate3DObject::on_first_run() {
  auto* rig = object().get<eng::CameraRig>();
  camera_view = rig;
  if (rig) rig->set_enabled(false);  // the garage places the camera itself until the player takes it
}

void Rotate3DObject::UpdateFunctionality() {
  auto* rig = dynamic_cast<eng::CameraRig*>(camera_view.get());
  VehicleSelection* garage = vehicleSelection.get();
  // Both references are needed before anything changes, so an early exit leaves the turntable
  // turning.
  if (!rig || !garage) return;
  Vehicles* cat = Vehicles::instance.get();
  const VehicleInfo* info = cat ? cat->Info(garage->current_vehicle) : nullptr;
  rig->target = info ? info->vehicle : eng::ObjectRef{};
  // Without a target the object is measured against itself, which gives a distance of 0.
  rig->orbit_distance = glm::distance(object().position(), rig->target ? rig->target->position() : object().position());
  rig->set_mode(eng::CameraRigMode::Orbit);
  rig->set_enabled(true);
  if (auto* table = garage->rotate_wheel.get())
    if (auto* r = table->get<Rotate>()) r->set_enabled(false);
  rotate = true;
}

eng::OperationTable Rotate3DObject::describe_operations() {
  return eng::OperationTable().add("UpdateFunctionality", &Rotate3DObject::UpdateFunctionality);
}
