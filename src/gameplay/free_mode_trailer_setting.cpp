/*
 * Runs a job spot from the offer to the coupling. on_shown arms it, the trigger stops the truck
 * and fills the dialogue, JobActive makes the trailer and points the route at it, and a delayed
 * routine lets the truck's trailer handler look for it. The hub holds what is shared: the current
 * trailer, its drop point and the last spot entered. Once JobActive has the hub, each of its paths
 * must resume the truck, since the trigger stopped it.
 */
#include "gameplay/free_mode_trailer_setting.h"

#include <cmath>

#include "cargo/trailer_items.h"
#include "core/game_play_info.h"
#include "core/gameplay_view.h"
#include "core/run.h"
#include "gameplay/level_designing.h"
#include "gameplay/vehicle_setting.h"
#include "navigation/shortest_path_handling.h"
#include "platform/vehicle/vehicle.h"

namespace {
GamePlayInfo* hub() { return GamePlayInfo::instance.get(); }
void set_shown(const eng::ObjectRef& o, bool v) {
  if (auto* p = o.get()) p->set_active(v);
}
constexpr float kTwoPi = 6.2831853f;
}  // namespace

// ---- PointerMotion ----

void PointerMotion::on_first_run() { rest_ = object().local_position(); }

void PointerMotion::on_frame() {
  clock_ += world().delta_time();
  eng::Vec3 e = object().local_euler();
  // The remainder keeps the angle within one turn: 350 plus a step of 18 gives 8.
  e.y = std::fmod(e.y + turn_speed * world().delta_time(), 360.0f);
  object().set_local_euler(e);
  // The height is worked out from the rest position and not added to the last one, so no error
  // builds up. With the defaults, 0.4 s is a quarter of the period, where the sine is 1 and the
  // pointer stands 0.8 above rest.
  object().set_local_position(rest_ + eng::Vec3(0.0f, bob_height * std::sin(clock_ * kTwoPi / bob_period), 0.0f));
}

// ---- FreeModeTrailerSetting ----

void FreeModeTrailerSetting::on_shown() {
  // Cleared first, so that each early return below leaves the spot refusing trucks.
  offering_ = false;
  GamePlayInfo* h = hub();
  if (!run::IsModeRun() || !h || h->is_trailer_attach) {
    object().set_active(false);
    return;
  }
  if (!parking.get()) {
    world().log().warning("FreeModeTrailerSetting " + object().name() + ": no drop point, the spot offers no jobs");
    object().set_active(false);
    return;
  }
  set_shown(pointer, true);
  PointerAnimation(true);
  if (auto* t = trigger.get()) t->set_enabled(true);
  // When several spots are shown, the last to run this wins, so JobActive has to write its own
  // drop point again.
  h->free_mode_parking = parking;
  offering_ = true;
}

void FreeModeTrailerSetting::on_trigger_enter(const eng::CollisionInfo& other) {
  GamePlayInfo* h = hub();
  if (!h || !offering_) return;
  h->free_mode_trailer = this;
  if (other.tag != "PlayerBody") return;
  GameplayView* ui = h->view.get();
  if (ui && ui->IsDialogueShown(DialogueType::JobSelection)) return;  // another of the truck's colliders
  if (ui) ui->Dialogue(DialogueType::JobSelection, true);
  if (auto* setting = h->vehicle_setting.get()) setting->StopVehicle();
  PointerAnimation(false);
  LevelDesigning* levels = h->levels_designing.get();
  for (std::size_t i = 0; i < item_category.size(); ++i) {
    std::optional<LevelsInfo> job = levels ? levels->FindJob(item_category[i]) : std::nullopt;
    if (!job) {
      world().log().warning("FreeModeTrailerSetting " + object().name() + ": no job carries " +
                            std::string(eng::enum_name(item_category[i])));
      job = LevelsInfo{};
      job->company_name = std::string(eng::enum_name(item_category[i]));
    }
    if (ui) ui->JobOptions(static_cast<int>(i), job->company_name, job->item_info.item_icon);
  }
  if (ui) ui->JobOptionsShown(static_cast<int>(item_category.size()));
}

void FreeModeTrailerSetting::JobActive(int index) {
  GamePlayInfo* h = hub();
  if (!h) return;
  VehicleSetting* setting = h->vehicle_setting.get();
  if (index < 0 || index >= static_cast<int>(item_category.size())) {
    // Nothing to make: the spot goes on offering, the truck goes on.
    world().log().warning("JobActive: no job option " + std::to_string(index) + " at " + object().name() + " (it offers " +
                          std::to_string(item_category.size()) + ")");
    if (setting) setting->ResumeVehicle();
    PointerAnimation(true);
    return;
  }
  eng::GameObject* at = trailer_position.get();
  if (!at || !trailer_template) {
    world().log().warning("JobActive: " + object().name() + " has no trailer to make");
    if (setting) setting->ResumeVehicle();
    PointerAnimation(true);
    return;
  }
  // The hub's trailer is often this same object, so the test that follows compares the two and
  // does not destroy it twice.
  if (auto* old = trailer_clone.get()) world().destroy(old);
  // A job not yet coupled elsewhere gives way to this one.
  if (auto* other = h->trailer.get(); other && !h->is_trailer_attach && other != trailer_clone.get())
    world().destroy(other);
  eng::GameObject* t = world().instantiate(trailer_template, at->position(), at->rotation());
  trailer_clone = t;
  h->trailer = t;
  if (auto* cargo = t->get<TrailerItems>()) cargo->ItemSettings(item_category[static_cast<std::size_t>(index)]);
  start_routine(CoupleLater(t));

  if (auto* route = h->shortest_path.get()) route->target = t;
  // The map icon is the third child, hence the check for more than two before child(2) is taken.
  if (eng::GameObject* pointers = t->find_child("AttachmentPointers"); pointers && pointers->child_count() > 2)
    h->parking_map_icon = pointers->child(2);
  h->free_mode_parking = parking;  // the drop point coupling reveals is this spot's
  world().log().info("Free roaming: job " + std::string(eng::enum_name(item_category[static_cast<std::size_t>(index)])) + " at " +
                     object().name());

  if (setting) setting->ResumeVehicle();
  // The spot's object itself stays active until FreeModeHandling sees a coupled trailer and hides
  // it. Showing it later runs on_shown, which turns the trigger and the pointer back on.
  if (auto* c = trigger.get()) c->set_enabled(false);
  set_shown(pointer, false);
  offering_ = false;
}

eng::Routine FreeModeTrailerSetting::CoupleLater(eng::ObjectRef trailer) {
  co_await eng::wait_seconds(kCoupleDelay);
  GamePlayInfo* h = hub();
  // Both are looked up again after the wait, because another job may have destroyed this trailer
  // in the meantime.
  if (!h || !trailer.get()) co_return;
  if (auto* vc = h->truck_vehicle_controller.get())
    if (auto* th = vc->trailer_handler()) {
      th->set_wait_for_attach(false);
      th->find_trailers(*vc);
    }
}

// While the animator is disabled its clock stands still, so the bob goes on from where it stopped.
void FreeModeTrailerSetting::PointerAnimation(bool value) {
  if (auto* a = animator.get()) a->set_enabled(value);
}

eng::OperationTable FreeModeTrailerSetting::describe_operations() {
  return eng::OperationTable()
      .add("JobActive", &FreeModeTrailerSetting::JobActive)
      .add("PointerAnimation", &FreeModeTrailerSetting::PointerAnimation);
}
