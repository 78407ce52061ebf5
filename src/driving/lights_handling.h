#pragma once
// The truck's headlights, light bar, indicators, hazard lights and wipers,
// switched by the HUD. The lamps come with the lights; until then each
// operation says so once.
#include "core/not_available.h"
#include "platform/scene/world.h"

class LightsHandling : public eng::Component {
  ENG_COMPONENT(LightsHandling)
  ENG_OPERATIONS(LightsHandling)
 public:
  void HeadLights() { pending_.Say(*this, "HeadLights"); }
  // Until the lamps blink, the switches already hold their state: each press toggles it, and
  // one indicator switches the other off.
  void LeftIndicator() {
    left_indicator = !left_indicator;
    if (left_indicator) right_indicator = false;
  }
  void RightIndicator() {
    right_indicator = !right_indicator;
    if (right_indicator) left_indicator = false;
  }
  void Alert() { alert = !alert; }
  // Switch states the turn rule reads: on while that indicator (or the hazard lights) is on.
  bool Left_Indicator() const { return left_indicator; }
  bool Right_Indicator() const { return right_indicator; }
  bool Alert_Indicator() const { return alert; }

  bool left_indicator = false;
  bool right_indicator = false;
  bool alert = false;

 private:
  NotAvailableYet pending_;
};

// Turns the modelled steering wheel in the cab with the steering input.
class SteeringWheelRotation : public eng::Component {
  ENG_COMPONENT(SteeringWheelRotation)
};
