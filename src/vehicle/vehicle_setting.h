#pragma once
// Puts the selected truck into play and is the one way the game stops and
// releases it.
#include "platform/scene/world.h"

class VehicleSetting : public eng::Component {
  ENG_COMPONENT(VehicleSetting)
 public:
  bool wiper_on = false;

  // Throttle released, hand brake on, cruise off. Leaves timer, camera and dialogues alone.
  void StopVehicle();
  // Hand brake released.
  void ResumeVehicle();
};
