#pragma once
// On-screen driving controls: pedals, hand brake, cruise toggle and the
// player's speed limit, turned into the truck's driving inputs.
#include <array>

#include "platform/scene/world.h"

class MobileInputManager : public eng::Component {
  ENG_COMPONENT(MobileInputManager)
 public:
  bool auto_acceleration_on = false;
  bool handbrake_press = false;
  float speed_limit_record = 13.36f;
  std::array<float, 5> engine_limit{26.72f, 30.06f, 33.40f, 36.74f, 40.10f};
  float engine_speed_capacity = 26.72f;

  // The inputs handed to the vehicle.
  float throttle = 0.0f;
  float hand_brake = 0.0f;
  float clutch = 0.0f;
  float speed_limiter = 13.36f;

  void ThrottleUp();
  void HandBrakeDown();
  void HandBrakeUp();
  void AutoAcceleration();
  void SpeedLimitRestrict();
};
