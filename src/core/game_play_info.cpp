#include "core/game_play_info.h"

#include "platform/vehicle/vehicle.h"

void GamePlayInfo::on_created() {
  // A later gameplay scene load replaces the hub.
  instance = this;
}

void GamePlayInfo::on_destroyed() {
  if (instance.get() == this) instance.reset();
}

float GamePlayInfo::TruckSpeed() const {
  auto* vc = dynamic_cast<eng::VehicleController*>(truck_vehicle_controller.get());
  return vc ? vc->speed() : 0.0f;
}
