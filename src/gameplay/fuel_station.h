#pragma once
// A refuelling point: driving the truck into its volume stops the truck and
// opens the out-of-fuel dialogue (price and present level), once per scene
// load. And the spinning marker that shows a station from afar.
#include "platform/scene/world.h"

class FuelRefillTrigger : public eng::Component {
  ENG_COMPONENT(FuelRefillTrigger)
 public:
  // Only the truck's body counts; the trigger's object goes inactive after it.
  void on_trigger_enter(const eng::CollisionInfo& other) override;
};

// Turns its object about its own forward axis, 60 degrees per second of game time.
class FuelPointerRotation : public eng::Component {
  ENG_COMPONENT(FuelPointerRotation)
 public:
  void on_frame() override;
};
