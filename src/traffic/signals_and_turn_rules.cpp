/*
 * Judges the truck at stop lines and in turn zones and adds the result to the hub's totals.
 * SignalsAndTurnRules scores signals itself when a trigger is left, and passes turn zones on by
 * arming or disarming IndicatorHandling. That judge then watches speed, steering and indicators
 * each frame until it reaches a verdict and disarms itself.
 */
#include "traffic/signals_and_turn_rules.h"

#include "core/game_play_info.h"
#include "core/gameplay_view.h"
#include "driving/lights_handling.h"

namespace {

IndicatorHandling* TurnJudge(eng::World& w) { return w.find_component<IndicatorHandling>(); }

void Show(PromotType t) {
  if (GamePlayInfo* hub = GamePlayInfo::instance.get())
    if (GameplayView* v = hub->view.get()) v->Prompt(t, true);
}

}  // namespace

void SignalsAndTurnRules::on_trigger_enter(const eng::CollisionInfo& other) {
  if (other.tag == "TurnIndicator")
    if (IndicatorHandling* judge = TurnJudge(world())) judge->TurnCheck(true);
}

void SignalsAndTurnRules::on_trigger_exit(const eng::CollisionInfo& other) {
  // The colour counts at the moment of leaving, so a line entered on green and left on red is a
  // violation. Further exits from the line named in `chowk` are ignored.
  if (other.tag == "Green" && other.name != chowk)
    UpdateInfo(40, other.name);
  else if (other.tag == "Red" && other.name != chowk)
    UpdateInfo(-20, other.name);
  if (other.tag == "TurnIndicator")
    if (IndicatorHandling* judge = TurnJudge(world())) judge->TurnCheck(false);
}

void SignalsAndTurnRules::UpdateInfo(int value, const std::string& chowk_name) {
  GamePlayInfo* hub = GamePlayInfo::instance.get();
  if (value <= 0) {
    Show(PromotType::RedSignalViolation);
    if (hub) hub->rule_violation_points += -value;
  } else {
    Show(PromotType::GreenSignalReward);
    if (hub) hub->reward_points += value;
  }
  if (world().trace().active())
    world().trace().write("rule", "\"rule\":\"signal\",\"line\":\"" + chowk_name + "\",\"points\":" + std::to_string(value));
  chowk = chowk_name;
  start_routine(waitForSignalReset());
}

eng::Routine SignalsAndTurnRules::waitForSignalReset() {
  co_await eng::wait_seconds(7.0f);
  chowk = "Null";
}

// The controller and wheel are looked up once, so the hub must already hold the truck; without a
// controller on_frame never judges.
void IndicatorHandling::on_first_run() {
  GamePlayInfo* hub = GamePlayInfo::instance.get();
  if (!hub) return;
  vehicle_controller = hub->truck_vehicle_controller;
  if (eng::GameObject* truck = hub->truck.get())
    if (eng::GameObject* wheels = truck->find_child("WheelColliders"))
      if (eng::GameObject* w0 = wheels->child(0)) front_left_wheel = w0->get<eng::Wheel>();
}

void IndicatorHandling::on_frame() {
  eng::VehicleController* vc = vehicle_controller.get();
  if (!vc || !turn_check) return;
  const float v = vc->forward_velocity();
  // Either direction of travel counts. Below the threshold the check stays armed, so steering at a
  // standstill is not judged yet.
  if (!(v >= speedRange || v <= -speedRange)) return;
  eng::Wheel* wheel = front_left_wheel.get();
  const float a = wheel ? wheel->steer_angle() : 0.0f;
  GamePlayInfo* hub = GamePlayInfo::instance.get();
  LightsHandling* lights = hub ? hub->lights_handling.get() : nullptr;
  const bool left = lights && lights->Left_Indicator();
  const bool right = lights && lights->Right_Indicator();
  const bool hazard = lights && lights->Alert_Indicator();
  // At 15 degrees, the right indicator without hazards earns 20; with hazards on, or no lights
  // found, the last branch takes 10. Within 12 degrees either way nothing matches and the check
  // stays armed.
  if (a > 12.0f && right && !hazard)
    UpdateInfo(20);
  else if (a < -12.0f && left && !hazard)
    UpdateInfo(20);
  else if (a > 12.0f || a < -12.0f)
    UpdateInfo(-10);
}

void IndicatorHandling::UpdateInfo(int value) {
  // Disarming keeps the following frames of the same turn from scoring again.
  turn_check = false;
  GamePlayInfo* hub = GamePlayInfo::instance.get();
  if (value <= 0) {
    Show(PromotType::TurnSignalViolation);
    if (hub) hub->rule_violation_points += -value;
  } else {
    Show(PromotType::TurnSignalReward);
    if (hub) hub->reward_points += value;
  }
  if (world().trace().active()) world().trace().write("rule", "\"rule\":\"turn\",\"points\":" + std::to_string(value));
}
