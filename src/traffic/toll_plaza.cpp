/*
 * Runs the toll plaza: a notice that briefly stops the truck, an entrance that switches barrier,
 * signals, texts and collider together, and triggers that move a single arm. Triggers start
 * delayed routines or set an arm's flag directly; BarrierArm then swings toward the matching angle
 * over the following frames. Prompts, points and stopping the truck all go through the hub.
 */
#include "traffic/toll_plaza.h"

#include <algorithm>

#include "core/game_play_info.h"
#include "core/gameplay_view.h"
#include "gameplay/vehicle_setting.h"

namespace {

void Show(PromotType t) {
  if (GamePlayInfo* hub = GamePlayInfo::instance.get())
    if (GameplayView* v = hub->view.get()) v->Prompt(t, true);
}

VehicleSetting* Setting() {
  GamePlayInfo* hub = GamePlayInfo::instance.get();
  return hub ? hub->vehicle_setting.get() : nullptr;
}

}  // namespace

void BarrierArm::on_frame() {
  float goal = IsOpen ? open_angle : 0.0f;
  float step = speed * world().delta_time();
  // Clamping to the remaining angle stops the arm at its goal: at 89 with a goal of 90 and a step
  // of 1.8, it moves 1. `speed` must not be negative, as std::clamp needs ordered bounds.
  float next = angle_ + std::clamp(goal - angle_, -step, step);
  if (next == angle_) return;
  angle_ = next;
  object().set_local_euler({0.0f, object().local_euler().y, angle_});
}

void TollPlazaNotification::on_trigger_enter(const eng::CollisionInfo& other) {
  if (recheck || other.tag != "PlayerBody") return;
  GamePlayInfo* hub = GamePlayInfo::instance.get();
  eng::VehicleController* vc = hub ? hub->truck_vehicle_controller.get() : nullptr;
  // A truck under reverse throttle is not stopped, and `recheck` stays clear for its next entry.
  if (vc && vc->input().throttle() < 0.0f) return;
  recheck = true;
  Show(PromotType::TollPlazaNotification);
  if (VehicleSetting* s = Setting()) s->StopVehicle();
  start_routine(waitForRepeation());
}

// The truck is held for 3 seconds, and the notice can fire again 10 seconds after it began. The
// setting is looked up afresh after the wait because it may have gone meanwhile.
eng::Routine TollPlazaNotification::waitForRepeation() {
  co_await eng::wait_seconds(3.0f);
  if (VehicleSetting* s = Setting()) s->ResumeVehicle();
  co_await eng::wait_seconds(7.0f);
  recheck = false;
}

void EnteranceHandling::SignalUpdate(const std::vector<eng::Ref<eng::MeshRenderer>>& signal_mesh,
                                     const eng::MaterialPtr& mat) {
  for (const auto& r : signal_mesh)
    if (eng::MeshRenderer* m = r.get()) m->set_material(mat);
}

void EnteranceHandling::TollSignalTextUpdate(const std::vector<eng::ObjectRef>& text, bool value) {
  for (const auto& t : text)
    if (eng::GameObject* o = t.get()) o->set_active(value);
}

void EnteranceHandling::on_first_run() {
  colliders.clear();
  for (eng::BoxCollider* c : object().get_all<eng::BoxCollider>()) colliders.push_back(c);
  // The second box collider on the object is the one switched with the barrier, so their order
  // matters; it starts disabled.
  if (colliders.size() > 1) {
    close_collider = colliders[1];
    close_collider->set_enabled(false);
  }
  SignalUpdate(red_signal.signal_mesh, red_signal.signal_on);
  SignalUpdate(green_signal.signal_mesh, green_signal.signal_off);
  TollSignalTextUpdate(stop_text, true);
  TollSignalTextUpdate(go_text, false);
}

void EnteranceHandling::on_trigger_enter(const eng::CollisionInfo& other) {
  if (other.name == "Trigger" && enterance_state == EnteranceState::Both) start_routine(waitForOpenClose());
}

eng::Routine EnteranceHandling::waitForOpenClose() {
  co_await eng::wait_seconds(2.0f);
  // `is_open` holds the state about to be applied, not the present one. A pass with true charges
  // the toll and opens; the flip at the end makes the next pass close without a charge.
  if (is_open) {
    Show(PromotType::TollTax);
    if (GamePlayInfo* hub = GamePlayInfo::instance.get()) hub->rule_violation_points += toll;
    if (world().trace().active())
      world().trace().write("rule", "\"rule\":\"toll\",\"points\":" + std::to_string(-toll));
  }
  for (auto& a : anim)
    if (BarrierArm* arm = a.get()) arm->SetBool("IsOpen", is_open);
  SignalUpdate(green_signal.signal_mesh, is_open ? green_signal.signal_on : green_signal.signal_off);
  SignalUpdate(red_signal.signal_mesh, is_open ? red_signal.signal_off : red_signal.signal_on);
  TollSignalTextUpdate(stop_text, !is_open);
  TollSignalTextUpdate(go_text, is_open);
  if (eng::BoxCollider* c = close_collider.get()) c->set_enabled(is_open);
  is_open = !is_open;
}

void EnteranceRodTrigger::on_trigger_enter(const eng::CollisionInfo& other) {
  if (other.tag != "PlayerBody") return;
  // One class serves both roles: with trigger_state false it sets the arm's flag and deactivates
  // the other trigger, with true it clears the flag and activates it.
  if (BarrierArm* a = animator.get()) a->SetBool(anim_name, !trigger_state);
  if (eng::GameObject* o = other_trigger.get()) o->set_active(trigger_state);
}
