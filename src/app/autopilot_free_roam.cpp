// The autopilot in a mode run: drive to the nearest job spot that offers a
// job, pick its first job, then the career stages take the trailer to the
// spot's drop point; "Next" on the result panel starts the following job.
#include <cmath>
#include <limits>

#include "app/autopilot.h"
#include "core/game_play_info.h"
#include "gameplay/free_mode_trailer_setting.h"
#include "navigation/nav_access.h"
#include "ui/ui_manager.h"
#include "world/world_service.h"

namespace autopilot {

namespace {
// True on the one frame in each period.
bool EveryPeriod(double clock, double period, double dt) { return std::fmod(clock, period) < dt; }
}  // namespace

// Compares straight-line distances in plan, not road lengths, so the spot chosen can be the longer
// drive. Spots that are gone or offer nothing are skipped, and on a tie the earlier one in the
// list stays. Returns null without a hub, free mode or truck, or when no spot offers.
eng::GameObject* Autopilot::NearestJobSpot() const {
  GamePlayInfo* hub = GamePlayInfo::instance.get();
  FreeModeHandling* free = hub ? hub->free_mode.get() : nullptr;
  eng::GameObject* truck = truck_.get();
  if (!free || !truck) return nullptr;
  eng::GameObject* best = nullptr;
  float best_d = std::numeric_limits<float>::infinity();
  for (auto& r : free->spots) {
    eng::GameObject* o = r.get();
    auto* spot = o ? o->get<FreeModeTrailerSetting>() : nullptr;
    if (!spot || !spot->offering()) continue;
    float d = glm::distance(Plan(o->position()), Plan(truck->position()));
    if (d < best_d) best_d = d, best = o;
  }
  return best;
}

const world::Lot* LotAt(const world::RoadNetwork* net, P2 p) {
  if (net)
    for (const world::Lot& l : net->lots())
      if (l.contains(p)) return &l;
  return nullptr;
}

// Joins up to three legs: out of the current lot, along the navigation mesh, then in to the spot.
// If the spot or truck is gone, the follower keeps its old path.
void Autopilot::PlanToJobSpot() {
  eng::GameObject* spot = job_spot_.get();
  eng::GameObject* truck = truck_.get();
  if (!spot || !truck) return;
  const Tuning& t = tuning_;
  const world::RoadNetwork* net = world_.service<world::WorldService>().network();
  P2 goal = Plan(spot->position());
  P2 from = RearAxle();
  std::vector<P2> path{from};
  if (glm::distance(from, goal) > t.job_spot_direct) {
    const world::Lot* here = LotAt(net, from);
    const world::Lot* there = LotAt(net, goal);
    P2 start = from;
    if (here && here != there) {
      // Out of this lot first: turn round to leave by its entrance.
      Pose out{here->entrance, std::fmod(here->heading + 180.0f, 360.0f)};
      for (P2 q : DubinsPath({from, HeadingOf(*truck)}, out, t.turn_radius, 2.0f)) path.push_back(q);
      start = here->entrance;
    }
    // The search ends at the entrance of the spot's lot; the spot itself is added last.
    P2 end = there ? there->entrance : goal;
    NavAccess nav;
    if (eng::nav::NavQuery* q = nav.query(world_)) {
      std::vector<glm::vec3> corners;
      q->find_path({start.x, 0.0f, start.y}, {end.x, 0.0f, end.y}, corners);
      for (std::size_t i = 1; i < corners.size(); ++i) path.push_back(Plan(corners[i]));
    }
    // Also the fallback when there is no query or the route stops short: a straight leg to the
    // end. A last point 1.5 away counts as there, so no near-duplicate is added.
    if (glm::distance(path.back(), end) > 2.0f) path.push_back(end);
  }
  if (glm::distance(path.back(), goal) > 2.0f) path.push_back(goal);
  follower_.cruise_speed = glm::distance(from, goal) > t.job_spot_direct ? t.route_speed : t.job_spot_speed;
  follower_.deceleration = t.route_deceleration;
  follower_.end_speed = 0.0f;
  follower_.SetPath(std::move(path), 1);
}

void Autopilot::ToJobSpot() {
  job_spot_.reset();
  Enter(Stage::ToJobSpot);
}

void Autopilot::DriveToJobSpot(const Frame& f) {
  const Tuning& t = tuning_;
  if (f.ui->IsDialogueShown(DialogueType::JobSelection)) {
    driver_.Pedals(0, true, f.v);
    driver_.Steer(0.0f);
    job_picked_ = Tap({"JobOption0", f.ui, "JobSelect", "", "0"});
    return;
  }
  if (job_picked_) {
    // The card has gone: the job's trailer stands by the spot.
    job_picked_ = false;
    trailer_ = f.hub->trailer;
    if (!trailer_.get()) return GiveUp("picking a job made no trailer");
    replans_ = 0;
    PlanStaging();
    return Enter(Stage::ToTrailer);
  }
  if (!job_spot_.get()) {
    // The spots offer again once the trailer is off: pick one a moment later.
    driver_.Pedals(0, true, f.v);
    if (stage_clock_ < t.release_settle * 2.0) return;
    job_spot_ = NearestJobSpot();
    if (!job_spot_.get()) return GiveUp("no job spot offers a job");
    world_.log().info("Autopilot: to the job spot " + job_spot_->name());
    PlanToJobSpot();
    stuck_clock_ = 0.0;
  }
  if (stage_clock_ > t.job_spot_timeout) return GiveUp("no job selection at the job spot");
  if (follower_.remaining() > t.replan_beyond && stage_clock_ > t.route_replan_delay &&
      EveryPeriod(stage_clock_, t.route_replan_period, f.dt))
    PlanToJobSpot();
  follower_.Step(*f.vc, driver_, RearAxle(), f.heading);
}

void Autopilot::NextJob() {
  job_counted_ = false;
  spot_.reset();
  spot_found_ = false;
  trailer_.reset();
  replans_ = recoveries_ = 0;
  ToJobSpot();
}

}  // namespace autopilot
