#include "garage/vehicle_selection.h"

#include "core/data_storage.h"
#include "core/run.h"
#include "core/scene_index.h"
#include "settings/sound_manager.h"

namespace {
void click() {
  if (auto* s = SoundManager::instance.get()) s->ButtonClickSound();
}
}  // namespace

std::string SelectedTruckName(eng::World& world, const std::vector<std::string>& names) {
  int v = world.prefs().get_int("CurrentVehicle");
  if (names.empty()) return "Truck";
  if (v < 0 || v >= static_cast<int>(names.size())) v = 0;
  return names[static_cast<std::size_t>(v)];
}
void ApplyPlayerQuality(eng::World& world) {
  if (auto* d = DataStorage::instance.get())
    if (d->QualitySettingIndex() != 3) world.set_quality_level(d->QualitySettingIndex());
}

void VehicleSelection::on_first_run() {
  if (auto* t = vehicle_name.get()) t->text = SelectedTruckName(world(), vehicle_names);
  if (auto* t = total_earning.get())
    if (auto* d = DataStorage::instance.get()) t->text = "$ " + std::to_string(d->Cash());
  if (auto* d = DataStorage::instance.get()) d->AdvanceFirstCycle(4, "VehicleSelection_Scene");
}

void VehicleSelection::ControlsHandling(const std::string& name) {
  click();
  const int here = world().active_scene();
  if (name == "Back") {
    world().load_scene(here - (run::IsModeRun() ? 3 : 2));
  } else if (name == "Select") {
    ApplyPlayerQuality(world());
    world().load_scene(here + 2);
  } else if (name == "NotEnoughCash" || name == "Store") {
    pending_.Say(*this, "ControlsHandling " + name);
  }
}

eng::OperationTable VehicleSelection::describe_operations() {
  return eng::OperationTable()
      .add("ControlsHandling", &VehicleSelection::ControlsHandling)
      .add("IndexChange", &VehicleSelection::IndexChange)
      .range(-1, 1)
      .add("BuyVehicle", &VehicleSelection::BuyVehicle);
}

void TruckRentHandling::on_first_run() {
  if (auto* t = vehicle_name.get()) t->text = SelectedTruckName(world(), vehicle_names);
}

void TruckRentHandling::ControlsHandling(const std::string& name) {
  click();
  const int here = world().active_scene();
  if (name == "Back") {
    world().load_scene(here - 4);
  } else if (name == "Select") {
    ApplyPlayerQuality(world());
    world().load_scene(here + 1);
  } else {
    pending_.Say(*this, "ControlsHandling " + name);
  }
}

eng::OperationTable TruckRentHandling::describe_operations() {
  return eng::OperationTable().add("ControlsHandling", &TruckRentHandling::ControlsHandling);
}
