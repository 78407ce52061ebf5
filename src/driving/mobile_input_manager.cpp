#include "driving/mobile_input_manager.h"

#include <algorithm>

void MobileInputManager::SpeedLimitRestrict() { speed_limiter = std::min(speed_limit_record, engine_speed_capacity); }

void MobileInputManager::ThrottleUp() {
  SpeedLimitRestrict();
  throttle = 0.0f;
}

void MobileInputManager::HandBrakeDown() {
  hand_brake = 1.0f;
  clutch = 1.0f;
}

void MobileInputManager::HandBrakeUp() {
  hand_brake = 0.0f;
  clutch = 0.0f;
}

void MobileInputManager::AutoAcceleration() {
  auto_acceleration_on = !auto_acceleration_on;
  throttle = 0.0f;
}
