/*
 * Plays a workshop service with walking mechanics and gives the truck back at its end.
 * StartService launches two routines: Service, which leads through the walk out, the work and the
 * walk back, and Watchdog, which limits the whole. Each mechanic who is back, or who cannot be
 * sent, adds one to `count`; when it reaches the size of the list, Finish runs. Finish is the
 * single way out, and serving_ makes it act once per service.
 */
#include "gameplay/service_station_handling.h"

#include <algorithm>

#include "cameras/camera_control.h"
#include "core/game_play_info.h"
#include "core/gameplay_view.h"
#include "gameplay/parking.h"
#include "gameplay/vehicle_setting.h"
#include "vehicle/vehicles.h"

namespace {
GamePlayInfo* hub() { return GamePlayInfo::instance.get(); }
}  // namespace

void ServiceStationHandling::on_first_run() {
  if (auto* h = hub()) h->workshop_handling = this;
  TakeTargets();
  for (auto& m : mechanic) Flag(m, "Idle", true);
}

// Mechanic i gets child i of the current vehicle's workshop_targets. With two children and three
// mechanics the third gets null, and WaitForMoveToTarget then counts him as back.
void ServiceStationHandling::TakeTargets() {
  Vehicles* cat = Vehicles::instance.get();
  const VehicleInfo* info = cat ? cat->Info(cat->CurrentVehicle()) : nullptr;
  eng::GameObject* targets = info ? info->workshop_targets.get() : nullptr;
  for (std::size_t i = 0; i < mechanic.size(); ++i)
    mechanic[i].task_target = targets && static_cast<int>(i) < targets->child_count() ? targets->child(static_cast<int>(i)) : nullptr;
}

// A missing animator or an empty name is passed over, so a record without a task_name still works
// through its time.
void ServiceStationHandling::Flag(MechanicInfo& m, const std::string& name, bool v) {
  if (auto* a = m.animator.get())
    if (!name.empty()) a->set_bool(name, v);
}

void ServiceStationHandling::StartService() {
  if (serving_) return;
  serving_ = true;
  // Each service starts afresh, so a station can serve more than once in a scene.
  count = 0;
  for (auto& m : mechanic) m.reach_at_target = false;
  // Taken again for each service, because the current vehicle may have changed since the first
  // run.
  TakeTargets();
  world().log().info("Service station: the mechanics are on their way");
  start_routine(Service());
  start_routine(Watchdog());
}

eng::Routine ServiceStationHandling::Service() {
  co_await eng::wait_seconds(kStartDelay);
  WaitForMoveToTarget();
}

eng::Routine ServiceStationHandling::Watchdog() {
  co_await eng::wait_seconds(kTimeLimit);
  // Nothing is left to do when no service is running any more.
  if (!serving_) co_return;
  world().log().warning("Service station: the service took too long; the truck is handed back");
  Finish(true);
}

// Sends out those who have a figure, a spot and a way home. With three mechanics, one of them
// lacking a spot, count starts at 1 and the other two bring it to 3.
void ServiceStationHandling::WaitForMoveToTarget() {
  bool anyone = false;
  for (auto& m : mechanic) {
    if (!m.mechanic.get() || !m.task_target.get() || !m.return_back_target.get()) {
      m.reach_at_target = true;  // nobody to send there: counted as back at once
      ++count;
      continue;
    }
    Flag(m, "Walk", true);
    anyone = true;
  }
  // Also covers an empty list, where no walk would ever end the service.
  if (!anyone || count >= static_cast<int>(mechanic.size())) {
    Finish(true);
    return;
  }
  start_routine(MoveTotarget());
}

// Moves the figure one frame towards the target and tells whether it is now within reach. At 2
// units a second, a 0.02 s frame and 0.52 to go, the step is 0.04; the 0.48 left is below 0.5, so
// it has arrived.
bool ServiceStationHandling::Step(eng::GameObject* figure, eng::GameObject* target, float reach) {
  eng::Vec3 to = target->position() - figure->position();
  // Height is ignored, so the figure keeps its own level and does not tilt towards a higher or
  // lower target.
  to.y = 0.0f;
  const float dist = glm::length(to);
  // At almost no distance there is no direction to face, and the division below would be by nearly
  // zero.
  if (dist > 1e-4f) figure->look_at(figure->position() + to);
  const float step = std::min(kWalkSpeed * world().delta_time(), dist);
  if (dist > 1e-4f) figure->set_position(figure->position() + to / dist * step);
  return dist - step < reach;
}

// One loop walks all mechanics out. Each arrival starts its own waitForBack, so work times run
// side by side, and the loop ends once nobody is walking.
eng::Routine ServiceStationHandling::MoveTotarget() {
  for (;;) {
    co_await eng::next_frame();
    bool walking = false;
    for (std::size_t i = 0; i < mechanic.size(); ++i) {
      MechanicInfo& m = mechanic[i];
      if (m.reach_at_target) continue;
      eng::GameObject* figure = m.mechanic.get();
      eng::GameObject* target = m.task_target.get();
      walking = true;
      // A figure or spot lost on the way still goes through waitForBack, so that ReturnBack counts
      // it and the service can end.
      if (!figure || !target) {
        m.reach_at_target = true;
        start_routine(waitForBack(i));
        continue;
      }
      if (Step(figure, target, kArriveDistance)) {
        m.reach_at_target = true;
        Flag(m, m.task_name, true);
        start_routine(waitForBack(i));
      }
    }
    if (!walking) co_return;
  }
}

eng::Routine ServiceStationHandling::waitForBack(std::size_t i) {
  co_await eng::wait_seconds(mechanic[i].task_anim_time);
  // Fetched by index after the wait, so no reference into the list is held while the routine
  // sleeps.
  MechanicInfo& m = mechanic[i];
  Flag(m, m.task_name, false);
  if (auto* figure = m.mechanic.get())
    if (auto* target = m.task_target.get()) figure->set_rotation(target->rotation());
  start_routine(ReturnBack(i));
}

eng::Routine ServiceStationHandling::ReturnBack(std::size_t i) {
  for (;;) {
    co_await eng::next_frame();
    // Stops the walk home when the service was ended early, for instance by the time limit.
    if (!serving_) co_return;
    MechanicInfo& m = mechanic[i];
    eng::GameObject* figure = m.mechanic.get();
    eng::GameObject* home = m.return_back_target.get();
    // Home counts as reached within kBackDistance; the figure then takes the home rotation but
    // keeps its position.
    if (!figure || !home || Step(figure, home, kBackDistance)) {
      Flag(m, "Walk", false);
      if (figure && home) figure->set_rotation(home->rotation());
      ++count;
      if (count >= static_cast<int>(mechanic.size())) Finish(true);
      co_return;
    }
  }
}

void ServiceStationHandling::Skip() {
  if (!serving_) return;
  // Must come first: a walk or wait left running would move the figures again and add to count. It
  // stops the watchdog too.
  stop_all_routines();
  for (auto& m : mechanic) {
    Flag(m, m.task_name, false);
    Flag(m, "Walk", false);
    m.reach_at_target = true;
    if (auto* figure = m.mechanic.get())
      if (auto* home = m.return_back_target.get()) {
        figure->set_position(home->position());
        figure->set_rotation(home->rotation());
      }
  }
  count = static_cast<int>(mechanic.size());
  world().log().info("Service station: skipped");
  Finish(true);
}

// Resumes the truck before moving the task on, because ActiveNextParking may stop it again and
// complete the level when no stop is left.
void ServiceStationHandling::Finish(bool next) {
  if (!serving_) return;
  // Cleared before the calls below, so a call that leads back here returns at once.
  serving_ = false;
  GamePlayInfo* h = hub();
  world().log().info("Service station: service done");
  if (!h) return;
  if (auto* view = h->view.get()) view->Dialogue(DialogueType::GamePlayUI, true);
  if (auto* v = h->vehicle_setting.get()) v->ResumeVehicle();
  if (auto* cam = h->camera_control.get()) cam->WorkShopViewStop();
  // A stop of a multi-stop task moves it on; a bay outside any task leaves the delivery as it was.
  if (next)
    if (auto* task = h->task_handling.get())
      if (!task->parking.empty()) task->ActiveNextParking();
}

void ServiceStationHandling::on_hidden() {
  // Switched off mid-service: the routines stop with it, the truck must not.
  if (serving_) {
    world().log().warning("Service station: the service was interrupted; the truck is handed back");
    Finish(true);
  }
}

void ServiceStationHandling::on_destroyed() {
  // Gives the truck back but leaves the task at its present stop, as the station is being removed.
  if (serving_) Finish(false);
  if (auto* h = hub())
    if (h->workshop_handling.get() == this) h->workshop_handling = nullptr;
}

eng::OperationTable ServiceStationHandling::describe_operations() {
  return eng::OperationTable().add("StartService", &ServiceStationHandling::StartService).add("Skip", &ServiceStationHandling::Skip);
}
