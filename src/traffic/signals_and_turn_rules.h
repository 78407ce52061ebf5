#pragma once
// The truck's rule check at signals and turn zones, judged into the run's points on the hub:
//   leaving a stop line tagged "Green"  +40 reward_points          prompt GreenSignalReward
//   leaving a stop line tagged "Red"    +20 rule_violation_points  prompt RedSignalViolation
//   a turn in a "TurnIndicator" zone with the turning side's indicator on and hazards off
//                                       +20 reward_points          prompt TurnSignalReward
//   any other turn there                +10 rule_violation_points  prompt TurnSignalViolation
// One stop line is judged once per passage (its name is held for 7 seconds); one turn verdict
// per entry into a zone, given once the truck moves at `speedRange` or more with its front
// wheel turned beyond 12 degrees.
#include <string>

#include "platform/scene/world.h"
#include "platform/vehicle/vehicle.h"

class IndicatorHandling;

// On the truck: hears its colliders leave stop lines and enter or leave turn zones.
class SignalsAndTurnRules : public eng::Component {
  ENG_COMPONENT(SignalsAndTurnRules)
 public:
  std::string chowk = "Null";

  void on_first_run() override { chowk = "Null"; }
  void on_trigger_enter(const eng::CollisionInfo& other) override;
  void on_trigger_exit(const eng::CollisionInfo& other) override;

  void UpdateInfo(int value, const std::string& chowk_name);
  eng::Routine waitForSignalReset();
};

// The turn judge, one in the gameplay scene.
class IndicatorHandling : public eng::Component {
  ENG_COMPONENT(IndicatorHandling)
 public:
  eng::Ref<eng::Wheel> front_left_wheel;
  eng::Ref<eng::VehicleController> vehicle_controller;
  float speedRange = 1.0f;
  bool turn_check = false;

  bool TurnCheck() const { return turn_check; }
  void TurnCheck(bool value) { turn_check = value; }

  void on_first_run() override;
  void on_frame() override;
  void UpdateInfo(int value);
};
