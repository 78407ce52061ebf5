/*
 * Steers the truck's rear axle along a path while the player drives forwards with the assist
 * engaged. Each late frame first updates the staging path; if there is one it is followed,
 * otherwise the route's corners are, shifted into the lane and cached until they change. The
 * chosen path is copied to path_, and PursuitSteer turns it into one steering input. Once that is
 * set, a coupled rig close enough to the drop bay marks the park as assisted on the shared
 * GamePlayInfo.
 */
#include "assists/route_assist.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "settings/assist_settings.h"
#include "core/game_play_info.h"
#include "core/run.h"
#include "navigation/shortest_path_handling.h"
#include "world/lane_route.h"
#include "world/world_service.h"

using assists::P2;

namespace {
constexpr float kDeg = 57.29577951308232f;
}

eng::OperationTable RouteAssist::describe_operations() {
  return eng::OperationTable().add("Toggle", &RouteAssist::Toggle).add("SetEngaged", &RouteAssist::SetEngaged);
}

bool RouteAssist::Allowed() const {
  if (run::IsCareerLevel(run::current_level) && run::current_level < first_levels) return true;
  return assists::Setting(world().prefs(), assists::kRouteAssist) == 1;
}

void RouteAssist::Toggle() { SetEngaged(!engaged_); }

void RouteAssist::SetEngaged(bool on) {
  // A refused request counts as switching off, so it also releases an assist that was already
  // engaged.
  if (on && !Allowed()) {
    world().log().info("Route assist: switched off in the settings");
    on = false;
  }
  if (on == engaged_) return;
  engaged_ = on;
  for (auto& b : buttons)
    if (eng::ui::Image* img = b.get()) img->color = on ? on_color : off_color;
  world().log().info(std::string("Route assist ") + (on ? "on" : "off"));
}

float RouteAssist::PursuitSteer(const std::vector<P2>& path, P2 rear, float heading, float wheelbase, float limit,
                                float look) {
  // A single point has no direction to follow, so the wheels are held straight.
  if (path.size() < 2) return 0.0f;
  // The projection of the axle onto the path, then the point `look` metres further along.
  float best = 1e30f, s_proj = 0.0f, total = 0.0f;
  std::vector<float> along{0.0f};
  for (std::size_t i = 1; i < path.size(); ++i) along.push_back(along.back() + glm::length(path[i] - path[i - 1]));
  total = along.back();
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    P2 a = path[i], ab = path[i + 1] - a;
    float l2 = glm::dot(ab, ab);
    // Repeated points make a segment of no length; t = 0 avoids dividing by zero.
    float t = l2 > 1e-8f ? std::clamp(glm::dot(rear - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
    float d = glm::length(rear - (a + ab * t));
    if (d < best) {
      best = d;
      s_proj = along[i] + t * std::sqrt(l2);
    }
  }
  const float s = s_proj + look;
  P2 goal = path.back();
  // When the point lies past the end, the last segment is extended: on a 20 m path with the axle
  // at 17 and a look of 6, the goal is 3 m beyond the last point.
  if (s < total) {
    std::size_t i = 1;
    while (i + 1 < path.size() && along[i] < s) ++i;
    const float seg = along[i] - along[i - 1];
    goal = path[i - 1] + (path[i] - path[i - 1]) * (seg > 1e-6f ? (s - along[i - 1]) / seg : 0.0f);
  } else {
    const P2 d = path.back() - path[path.size() - 2];
    const float l = glm::length(d);
    if (l > 1e-6f) goal = path.back() + d / l * (s - total);
  }
  const P2 d = goal - rear;
  const P2 fwd = assists::Dir(heading);
  const P2 right{fwd.y, -fwd.x};  // towards growing headings
  const float lx = glm::dot(d, right);
  // The arc through the axle and the goal, tangent to the heading, has curvature 2 * lx / distance
  // squared. A goal 10 m away and 1 m to the right gives 0.02; with a 4.35 m wheelbase that is
  // about 5 degrees of wheel, or 0.12 of a 40 degree limit. The floor of 1 keeps a goal almost
  // under the axle from blowing this up.
  const float curvature = 2.0f * lx / std::max(glm::dot(d, d), 1.0f);
  const float wheel_deg = std::atan(curvature * std::max(wheelbase, 1.0f)) * kDeg;
  return std::clamp(wheel_deg / std::max(limit, 1.0f), -1.0f, 1.0f);
}

void RouteAssist::UpdateStaging(eng::VehicleController& vc, eng::GameObject* target) {
  GamePlayInfo* hub = GamePlayInfo::instance.get();
  eng::TrailerHandler* h = vc.trailer_handler();
  eng::GameObject* trailer = hub ? hub->trailer.get() : nullptr;
  // Forgetting the trailer as well as the path makes a later return to it start afresh, with its
  // plan count at zero.
  if (!trailer || target != trailer || (h && h->attached())) {
    staging_path_.clear();
    staging_for_.reset();
    return;
  }
  if (staging_for_.get() != trailer) {
    staging_path_.clear();
    staging_for_ = trailer;
    staging_plans_ = 0;
    next_staging_plan_ = 0.0;
    staged_ = false;
  }
  const P2 rear = assists::FixedAxle(vc);
  // Lined up at the end: straight on from there, however far the player lets it run.
  if (!staged_ && staging_path_.size() >= 2 && glm::length(rear - staging_path_.back()) < staging_reached) {
    staged_ = true;
    // The last two points are enough, because PursuitSteer runs the final segment on in a straight
    // line.
    staging_path_.erase(staging_path_.begin(), staging_path_.end() - 2);
  }
  if (staged_) return;
  const bool strayed =
      !staging_path_.empty() && assists::DistanceToPolyline(rear, staging_path_) > staging_off_path;
  // With no path yet, planning is retried once per period and these retries are not counted;
  // straying replans without waiting and is counted.
  if (!strayed && (!staging_path_.empty() || world().time() < next_staging_plan_)) return;
  if (strayed && ++staging_plans_ > max_staging_plans) return;  // keeps to the route from here
  next_staging_plan_ = world().time() + staging_replan_period;
  eng::GameObject* pin = trailer->find_child("CouplingPoint");
  const world::RoadNetwork* net = world().service<world::WorldService>().network();
  // Without a road network no point counts as off the road.
  auto off_road = [net](P2 p) { return net && net->distance_to_pavement(p) > 0.5f; };
  staging_path_ = assists::StagingPath({rear, assists::HeadingOf(assists::Plan(vc.object().forward()))},
                                       assists::Plan(pin ? pin->position() : trailer->position()),
                                       assists::Plan(trailer->position()),
                                       assists::HeadingOf(assists::Plan(trailer->forward())), off_road, staging);
  if (!staging_path_.empty()) world().log().info("Route assist: lining up ahead of the trailer");
}

void RouteAssist::on_late_frame() {
  // Cleared first, so that each early return below reports a frame without steering.
  steering_ = false;
  GamePlayInfo* hub = GamePlayInfo::instance.get();
  eng::VehicleController* vc = hub ? hub->truck_vehicle_controller.get() : nullptr;
  ShortestPathHandling* route = hub ? hub->shortest_path.get() : nullptr;
  if (!engaged_ || !vc || !vc->active() || !route || vc->gear() < 0) return;
  UpdateStaging(*vc, route->target.get());
  std::vector<P2>& path = path_;
  if (!staging_path_.empty()) {
    path = staging_path_;
  } else {
    const std::vector<eng::Vec3>& corners = route->n_path.corners;
    if (corners.size() < 2) return;
    // The corners after the first (the rig's own place, new every frame) say when the route
    // changed; only then is it moved into the lane again.
    bool same = route_key_.size() == corners.size() - 1;
    // Compared exactly: a corner that moves at all rebuilds the path.
    for (std::size_t i = 1; same && i < corners.size(); ++i) same = route_key_[i - 1] == assists::Plan(corners[i]);
    if (!same) {
      route_key_.clear();
      for (std::size_t i = 1; i < corners.size(); ++i) route_key_.push_back(assists::Plan(corners[i]));
      route_path_.assign(1, assists::Plan(corners[0]));
      route_path_.insert(route_path_.end(), route_key_.begin(), route_key_.end());
      // The last stretch into the bay (off the road, lined up for parking) is steered as drawn.
      std::vector<P2> tail;
      const eng::GameObject* goal = route->target.get();
      if (goal && glm::length(route_path_.back() - assists::Plan(goal->position())) < 10.0f)
        for (float run = 0.0f; route_path_.size() >= 2 && run < as_drawn_before_end;) {
          // The length is checked before each corner is taken, so the tail can exceed the limit:
          // with corners 25 m apart, three go and 75 m stay as drawn. One point is left in
          // route_path_ at least, and inserting at the front keeps the driving order.
          run += glm::length(route_path_.back() - route_path_[route_path_.size() - 2]);
          tail.insert(tail.begin(), route_path_.back());
          route_path_.pop_back();
        }
      if (const world::RoadNetwork* net = world().service<world::WorldService>().network())
        world::KeepRight(*net, route_path_, keep_right, glm::normalize(assists::Plan(vc->object().forward())), false);
      // The tail goes back on after KeepRight has run, which is what leaves the stretch into the
      // bay unshifted.
      route_path_.insert(route_path_.end(), tail.begin(), tail.end());
    }
    path = route_path_;
  }
  const P2 rear = assists::FixedAxle(*vc);
  const float heading = assists::HeadingOf(assists::Plan(vc->object().forward()));
  // At a speed of 10 this looks 12 m ahead; from 20 upwards it stays at 18.
  const float look = std::clamp(min_lookahead + lookahead_per_speed * vc->speed(), min_lookahead, max_lookahead);
  vc->input().set_steering(PursuitSteer(path, rear, heading, vc->wheelbase(), vc->steer_angle_limit(), look));
  steering_ = true;
  eng::TrailerHandler* h = vc->trailer_handler();
  eng::GameObject* bay = assists::RouteBay(route->target.get());
  // Reached only on frames that steered, so a player who parks with the assist off does not set
  // the flag here.
  if (h && h->attached() && bay && glm::length(assists::Plan(bay->position()) - rear) < bay_range) {
    // Tested before the flag is set, so the message is logged once and not every frame.
    if (!hub->assisted_park) world().log().info("Route assist: this park is assisted, no parking bonus");
    hub->assisted_park = true;
    if (eng::GameObject* n = note.get()) n->set_active(true);
  }
}
