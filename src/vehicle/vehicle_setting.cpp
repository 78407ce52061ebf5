/*
 * Stops and releases the truck by sending touch-control events to the input manager, which is
 * found anew through the hub on each call; without a hub or manager nothing happens.
 */
#include "vehicle/vehicle_setting.h"

#include "core/game_play_info.h"
#include "driving/mobile_input_manager.h"

namespace {
MobileInputManager* touch_input() {
  GamePlayInfo* hub = GamePlayInfo::instance.get();
  return hub ? hub->mobile_Input.get() : nullptr;
}
}  // namespace

void VehicleSetting::StopVehicle() {
  MobileInputManager* input = touch_input();
  if (!input) return;
  input->ThrottleUp();
  input->HandBrakeDown();
  if (input->auto_acceleration_on) input->AutoAcceleration();
}

void VehicleSetting::ResumeVehicle() {
  if (MobileInputManager* input = touch_input()) input->HandBrakeUp();
}
