/*
 * Plays a level by itself, working the truck through named pedals, buttons and an on-screen
 * steering wheel. Each frame input() advances the clocks, handles dialogues and lack of progress,
 * and then runs the handler of the current stage. The planning methods turn the route, the trailer
 * or the drop point into a polyline, which PathFollower tracks and turns into a wheel position and
 * pedal wishes for TouchDriver. TouchDriver remembers which pedals are held, so that just the
 * changes reach the hands. Bind has to succeed before a driving stage can run, and stage changes
 * normally go through Enter, which restarts the stage clocks.
 */
#include "app/autopilot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "core/game_play_info.h"
#include "core/scene_index.h"
#include "driving/mobile_input_manager.h"
#include "assists/route_assist.h"
#include "frontend/level_selection.h"
#include "navigation/shortest_path_handling.h"
#include "settings/assist_settings.h"
#include "platform/ui/widgets.h"
#include "ui/ui_manager.h"
#include "world/lane_route.h"
#include "world/world_service.h"

namespace autopilot {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDeg = 180.0f / kPi;

// Headings are degrees clockwise from the plan's +y axis, so heading 0 gives (1, 0) and heading 90
// gives (0, -1).
P2 Right(float heading) { return {std::cos(heading / kDeg), -std::sin(heading / kDeg)}; }

float Cross(P2 a, P2 b) { return a.x * b.y - a.y * b.x; }

// Point of a polyline at arc length s (clamped at the start, extended past the end).
P2 PointAt(const std::vector<P2>& path, const std::vector<float>& along, float s) {
  if (path.size() < 2) return path.empty() ? P2{0.0f} : path[0];
  if (s <= 0) return path[0];
  // upper_bound finds the end of the segment that holds s. Past the end the index is held at the
  // last point and t grows above 1, which extends the last segment: with along = {0, 10} and s =
  // 12, t is 1.2 and the point lies 2 m beyond the end.
  auto it = std::upper_bound(along.begin(), along.end(), s);
  std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(it - along.begin()), path.size() - 1);
  if (i == 0) i = 1;
  float len = along[i] - along[i - 1];
  float t = len > 1e-4f ? (s - along[i - 1]) / len : 0.0f;
  return path[i - 1] + (path[i] - path[i - 1]) * t;
}

P2 DirectionAt(const std::vector<P2>& path, const std::vector<float>& along, float s) {
  // The direction is that of a 1 m chord centred on s, which smooths a corner. If the chord has no
  // length, the last segment decides, so the path needs at least two points here; Step turns
  // shorter paths away first.
  P2 a = PointAt(path, along, s - 0.5f), b = PointAt(path, along, s + 0.5f);
  P2 d = b - a;
  float l = glm::length(d);
  if (l < 1e-4f) {
    d = path.back() - path[path.size() - 2];
    l = glm::length(d);
  }
  return l > 1e-4f ? d / l : P2{0, 1};
}

}  // namespace

P2 Dir(float heading) { return {std::sin(heading / kDeg), std::cos(heading / kDeg)}; }
float HeadingOf(P2 d) {
  // x comes first in atan2 because headings start at +y and grow towards +x. For (-1, 0) it gives
  // -90, which is returned as 270.
  float h = std::atan2(d.x, d.y) * kDeg;
  return h < 0 ? h + 360.0f : h;
}
float AngleDiff(float a, float b) {
  // Signed turn from b to a, brought into -180 to 180. For a = 10 and b = 350 the remainder is
  // -340, and adding 360 gives 20.
  float d = std::fmod(a - b, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return d;
}
// Plan coordinates drop the height: the y of a P2 is the world's z.
P2 Plan(eng::Vec3 v) { return {v.x, v.z}; }
float HeadingOf(const eng::GameObject& o) { return HeadingOf(Plan(o.forward())); }

// ---- staging ----

std::vector<P2> StagingPath(Pose rear_axle, P2 kingpin, P2 trailer_centre, float trailer_heading,
                            const std::function<bool(P2)>& off_limits, const Tuning& t) {
  assists::StagingShape shape;
  shape.staging_out = t.staging_out;
  shape.staging_straight = t.staging_straight;
  shape.turn_radius = t.turn_radius;
  shape.tight_turn_factor = t.tight_turn_factor;
  shape.trailer_half_width = t.trailer_half_width;
  shape.trailer_half_length = t.trailer_half_length;
  shape.round_tail_behind = t.round_tail_behind;
  shape.round_tail_aside = t.round_tail_aside;
  return assists::StagingPath(rear_axle, kingpin, trailer_centre, trailer_heading, off_limits, shape);
}

// ---- the driver's hands and feet ----

Hands& TouchDriver::hands_in_use() {
  if (hands) return *hands;
  // The wheel is copied on each call because Bind can change it after the driver was set up.
  direct_.wheel = wheel;
  return direct_;
}

void TouchDriver::Press(const Control& c, bool& held, bool on) {
  // Hold is sent when the wanted state changes and not while it stays the same, so callers can
  // repeat their wish every frame. Releases are counted in presses_ as well.
  if (held == on) return;
  held = on;
  hands_in_use().Hold(c, on);
  ++presses_;
}

// Direction is 1, -1 or 0, and 0 without brake means coasting. With technique 0 the throttle
// drives whichever way the gear points; otherwise the throttle goes forwards and the brake pedal
// backwards. Both wishes are settled first and sent to the pedals at the end.
void TouchDriver::Pedals(int direction, bool brake, float velocity) {
  const Control throttle{"ThrottlePedal", pedals.get(), "ThrottleDown", "ThrottleUp", {}};
  const Control brake_pedal{"BrakePedal", pedals.get(), "BrakeDown", "BrakeUp", {}};
  bool want_throttle = false, want_brake = false;
  if (technique == 0) {
    if (direction != 0 && gear != direction) {
      if (std::abs(velocity) < 0.6f) {
        Press(throttle, throttle_, false);
        // The selector flips when the tap lands (a finger's lifts a frame later): read back, not assumed.
        if (hands_in_use().Tap({"GearBoxButton", pedals.get(), "GearValue", "", {}})) ++presses_;
        // Without fingers the gear is flipped here at once, so the test below can already press
        // the throttle in this same call. With fingers it stays as it was until input() reads the
        // real value back.
        if (!hands) gear = -gear;
      } else {
        want_brake = true;  // stop before changing direction
      }
    }
    if (direction != 0 && gear == direction && !want_brake) want_throttle = true;
    // A brake request wins over the throttle, also when the gear already fits the direction.
    if (brake) want_brake = true, want_throttle = false;
  } else if (direction > 0) {
    want_throttle = true;
  } else if (direction < 0) {
    want_brake = true;  // the brake pedal drives backwards
  } else if (brake) {
    // Braking is pushing against the motion; below a crawl the truck holds itself.
    if (velocity > 0.35f) want_brake = true;
    else if (velocity < -0.35f) want_throttle = true;
  }
  // Lift a foot before pressing the other: a release may zero the throttle.
  if (!want_throttle) Press(throttle, throttle_, false);
  if (!want_brake) Press(brake_pedal, brake_, false);
  if (want_throttle) Press(throttle, throttle_, true);
  if (want_brake) Press(brake_pedal, brake_, true);
}

void TouchDriver::ReleaseAll() {
  Press({"ThrottlePedal", pedals.get(), "ThrottleDown", "ThrottleUp", {}}, throttle_, false);
  Press({"BrakePedal", pedals.get(), "BrakeDown", "BrakeUp", {}}, brake_, false);
}

void TouchDriver::Steer(float value) {
  eng::SteeringWheelWidget* w = wheel.get();
  if (!w) return;
  Hands& h = hands_in_use();
  if (!h.WheelHeld()) {
    // A new grip starts at pointer angle 0 wherever the wheel stands, since later moves are built
    // up as differences from there.
    pointer_angle_ = 0.0f;
    if (!h.WheelDown(pointer_angle_)) return;
  }
  // value is a share of full lock, and the part still to turn is measured from the wheel's present
  // angle, so an error left by one frame is corrected in the next.
  float delta = std::clamp(value, -1.0f, 1.0f) * w->max_angle - w->wheel_angle();
  for (int i = 0; i < 8 && std::abs(delta) > 0.05f; ++i) {
    // The pointer angle wraps at 180 degrees, so one jump of more than that would look like a turn
    // the other way. Steps stay within 120: a turn of 300 is sent as 120, 120 and 60. Eight steps
    // cover up to 960 degrees in a call.
    float step = std::clamp(delta, -120.0f, 120.0f);
    pointer_angle_ = AngleDiff(pointer_angle_ + step, 0.0f);
    h.WheelMove(pointer_angle_);
    delta -= step;
  }
}

void TouchDriver::LetGoOfWheel() { hands_in_use().WheelUp(); }

// ---- path following ----

void PathFollower::SetPath(std::vector<P2> path, int direction) {
  path_ = std::move(path);
  direction_ = direction < 0 ? -1 : 1;
  // along_[i] is the distance from the start to point i, and PointAt and the projection in Step
  // both rely on it matching path_. A path of fewer than two points counts as done at once, and
  // Step answers it with the brake.
  along_.assign(path_.size(), 0.0f);
  for (std::size_t i = 1; i < path_.size(); ++i) along_[i] = along_[i - 1] + glm::distance(path_[i - 1], path_[i]);
  seg_ = 0;
  done_ = path_.size() < 2;
  remaining_ = along_.empty() ? 0.0f : along_.back();
}

void PathFollower::Step(const eng::VehicleController& vc, TouchDriver& driver, P2 ref, float heading) {
  const float v = vc.forward_velocity();
  if (path_.size() < 2) {
    driver.Steer(0.0f);
    driver.Pedals(0, true, v);
    done_ = true;
    return;
  }
  // Projection onto the path, searched a little ahead of the last one.
  float best = 1e30f, s_proj = 0.0f;
  std::size_t best_seg = seg_;
  // The search runs forwards from the last matched segment and looks at no more than 40, so the
  // truck can't be matched to a part already driven, even where the path crosses itself.
  for (std::size_t i = seg_; i + 1 < path_.size() && i < seg_ + 40; ++i) {
    P2 a = path_[i], b = path_[i + 1], ab = b - a;
    float l2 = glm::dot(ab, ab);
    float t = l2 > 1e-8f ? std::clamp(glm::dot(ref - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
    // The last segment is not capped at its end, so remaining_ goes negative once the end is
    // passed. One metre past the end of a 10 m segment gives t = 1.1 and remaining_ = -1, while
    // the cross-track distance stays purely sideways.
    if (i + 2 == path_.size()) t = std::max(0.0f, l2 > 1e-8f ? glm::dot(ref - a, ab) / l2 : 0.0f);
    float dist = glm::distance(ref, a + ab * t);
    if (dist < best - 1e-4f) {
      best = dist;
      best_seg = i;
      s_proj = along_[i] + t * std::sqrt(l2);
    }
  }
  seg_ = best_seg;
  cross_ = best;
  remaining_ = along_.back() - s_proj;

  // Steering: pure pursuit around the driven axle.
  const float speed = std::abs(v);
  // The look-ahead grows with speed to keep the steering calm: 10 m/s gives 9 m, held between 5
  // and 16 m. Reversing uses a fixed 4.5 m.
  const float look = direction_ > 0 ? std::clamp(3.5f + 0.55f * speed, 5.0f, 16.0f) : 4.5f;
  // Near the end the goal moves onto a straight extension of the path. It therefore stays a full
  // look-ahead away, and the steering does not turn sharp as the last point comes close.
  P2 goal = remaining_ > look ? PointAt(path_, along_, s_proj + look)
                              : path_.back() + DirectionAt(path_, along_, along_.back()) * (look - remaining_);
  P2 d = goal - ref;
  float lx = glm::dot(d, Right(heading));
  // The arc through the reference point and the goal has curvature 2 * lx / d², and a wheel angle
  // of atan(curvature * wheelbase) drives it. With lx = 1, d = 5 and a wheelbase of 4 that is 0.08
  // and about 18 degrees. The same sign serves in reverse, because the axle then backs along the
  // same circle.
  float curvature = 2.0f * lx / std::max(glm::dot(d, d), 1.0f);
  float wheel_deg = std::atan(curvature * std::max(vc.wheelbase(), 1.0f)) * kDeg;
  float limit = std::max(vc.steer_angle_limit(), 1.0f);
  if (steer) driver.Steer(std::clamp(wheel_deg / limit, -1.0f, 1.0f));

  // Speed: the lowest of the cruise speed, what the turns ahead allow and a stop at the end.
  float want;
  if (direction_ > 0) {
    want = cruise_speed;
    for (float s = 0.0f; s < 90.0f && s_proj + s < along_.back(); s += 2.0f) {
      float at = s_proj + s;
      // The bend is measured between the directions 6 m before and 6 m after the point, so radius
      // is 12 m of path divided by the turn in radians. A right angle gives 12 / 1.57 = 7.6 m, and
      // at 2.2 m/s² of sideways acceleration about 4.1 m/s.
      P2 d0 = DirectionAt(path_, along_, std::max(at - 6.0f, 0.0f));
      P2 d1 = DirectionAt(path_, along_, std::min(at + 6.0f, along_.back()));
      float turn = std::abs(std::atan2(Cross(d0, d1), glm::dot(d0, d1)));
      if (turn < 0.05f) continue;
      float radius = 12.0f / turn;
      // std::clamp needs its lower bound not to exceed the upper one, so cruise_speed must not be
      // set below 0.7 * turn_speed.
      float allowed = std::clamp(std::sqrt(2.2f * radius), turn_speed * 0.7f, cruise_speed);
      // A bend s metres ahead allows more speed now, as far as `deceleration` can shed it on the
      // way. For 4.1 m/s in 20 m at 1 m/s² that is sqrt(16.8 + 40), about 7.5 m/s.
      want = std::min(want, std::sqrt(allowed * allowed + 2.0f * deceleration * s));
    }
    want = std::min(want, std::sqrt(end_speed * end_speed + 2.0f * deceleration * std::max(remaining_ - 0.3f, 0.0f)));
  } else {
    // Reversing slows with the distance left but never asks for less than 0.45, so the truck keeps
    // pushing right up to and past the end of the path. With 3 m left it asks for 1.35, unless
    // reverse_speed is lower.
    want = std::clamp(0.45f + 0.3f * remaining_, 0.45f, reverse_speed);
  }
  // Steering hard, no faster than that curve allows, though the path's bend is already behind the
  // axle (a right-angle turn taken at full lock and full throttle threw the cargo).
  if (direction_ > 0) {
    const float lock = std::min(std::abs(wheel_deg), limit) / kDeg;
    // This turns the wanted wheel angle back into a curvature, the reverse of the step above. At
    // 30 degrees and a wheelbase of 4 it is 0.144, which allows about 3.9 m/s.
    const float curve = std::tan(lock) / std::max(vc.wheelbase(), 1.0f);
    if (curve > 1e-3f) want = std::min(want, std::max(turn_speed * 0.7f, std::sqrt(2.2f / curve)));
  }
  // Far off the path: slow down to get back on it.
  if (cross_ > 3.0f) want = std::min(want, 4.0f);
  // A hold_distance of 1e8 or more means there is nothing to stop for. Otherwise the speed is one
  // that 2.2 m/s² can bring to zero half a metre short: 10.5 m allows about 6.6 m/s.
  if (direction_ > 0 && hold_distance < 1e8f) want = std::min(want, std::sqrt(2.0f * 2.2f * std::max(hold_distance - 0.5f, 0.0f)));
  // Once set, done_ stays set until SetPath is called, even if the truck rolls back.
  if (remaining_ < 0.3f) done_ = true;

  // Speed is counted along the direction of travel, so it is positive when reversing as planned.
  // For a wanted speed of 5 the truck accelerates below 4.75, coasts above 5.05 and brakes above
  // 5.9. Between 4.75 and 5.05 no call is made and the pedals stay as they are, which saves
  // needless presses.
  const float along_v = v * static_cast<float>(direction_);
  if ((done_ && end_speed <= 0.0f) || (direction_ > 0 && hold_distance < 0.6f)) {
    driver.Pedals(0, true, v);
  } else if (along_v < want - 0.25f) {
    driver.Pedals(direction_, false, v);
  } else if (along_v > want + 0.9f) {
    driver.Pedals(0, true, v);
  } else if (along_v > want + 0.05f) {
    driver.Pedals(0, false, v);
  }
}

}  // namespace autopilot

// ---- the level ----

namespace autopilot {

namespace {

const char* StageName(Autopilot::Stage s) {
  switch (s) {
    case Autopilot::Stage::FindScene: return "find the truck";
    case Autopilot::Stage::StartEngine: return "engine start";
    case Autopilot::Stage::ToJobSpot: return "drive to a job spot";
    case Autopilot::Stage::ToTrailer: return "drive to the trailer";
    case Autopilot::Stage::BackIn: return "back onto the trailer";
    case Autopilot::Stage::ToDrop: return "drive to the drop point";
    case Autopilot::Stage::Park: return "park";
    case Autopilot::Stage::Finish: return "result screen";
    case Autopilot::Stage::Done: return "done";
    case Autopilot::Stage::GaveUp: return "gave up";
  }
  return "?";
}

bool Shown(eng::ObjectRef o) {
  eng::GameObject* g = o.get();
  return g && g->active_in_hierarchy();
}

eng::GameObject* FindChild(eng::GameObject* o, std::string_view name) {
  if (!o) return nullptr;
  // Depth-first search that tests the object itself before its children, so the first match in
  // that order wins.
  if (o->name() == name) return o;
  for (int i = 0; i < o->child_count(); ++i)
    if (eng::GameObject* f = FindChild(o->child(i), name)) return f;
  return nullptr;
}

// A period `period` has just come round on `clock` (true in one frame of each).
bool Every(double clock, double period, double dt) { return std::fmod(clock, period) < dt; }

}  // namespace

void Autopilot::Enter(Stage s) {
  world_.log().info(std::string("Autopilot: ") + StageName(s) + " at " + std::to_string(static_cast<int>(clock_)) + " s");
  stage_ = s;
  // The timeouts of the stages count from here. The position is stored as well, so that progress
  // made in the previous stage doesn't count for the new one.
  stage_clock_ = 0.0;
  stuck_clock_ = 0.0;
  near_goal_ = false;
  if (eng::GameObject* t = truck_.get()) last_progress_pos_ = Plan(t->position());
}

void Autopilot::GiveUp(const std::string& given) {
  std::string why = given;
  // The last refused touch is added as a hint, unless the reason is itself a refused touch.
  if (fingers_ && why.rfind("touch refused", 0) != 0)
    if (std::string last = fingers_->LastRefusal(); !last.empty()) why += " (the last touch refused: " + last + ")";
  failure_ = why;
  std::string where;
  if (eng::GameObject* t = truck_.get()) {
    P2 p = Plan(t->position());
    where = " (truck at " + std::to_string(static_cast<int>(p.x)) + ", " + std::to_string(static_cast<int>(p.y)) +
            " heading " + std::to_string(static_cast<int>(HeadingOf(*t))) + ")";
  }
  // The message names the stage that failed, so it has to be logged before stage_ becomes GaveUp.
  // GiveUp does not end the caller's work: callers must return straight after it.
  world_.log().error(std::string("Autopilot: gave up (") + StageName(stage_) + "): " + why + where);
  driver_.ReleaseAll();
  driver_.LetGoOfWheel();
  stage_ = Stage::GaveUp;
  world_.device().request_quit();
}

void Autopilot::Finished() {
  stage_ = Stage::Done;
  // With no may_quit set the quit is requested at once. Otherwise input() asks again in each later
  // frame until it agrees.
  if (!may_quit || may_quit()) world_.device().request_quit();
}

void Autopilot::UseFingers(eng::InputFeed& feed) {
  fingers_ = std::make_unique<FingerHands>(world_, feed);
  // The driver holds a plain pointer to hands that fingers_ owns. Call this before Bind, which
  // leaves the steering to the route assist only when fingers are in use.
  driver_.hands = fingers_.get();
}

bool Autopilot::Bind() {
  GamePlayInfo* hub = GamePlayInfo::instance.get();
  if (!hub) return false;
  auto* vc = dynamic_cast<eng::VehicleController*>(hub->truck_vehicle_controller.get());
  auto* wheel = dynamic_cast<eng::SteeringWheelWidget*>(hub->steering_wheel.get());
  // Tested before any member is written, so a failed attempt changes nothing and FindScene can try
  // again next frame. The steering wheel may be absent.
  if (!vc || !hub->truck.get() || !hub->mobile_Input.get() || !hub->ui_manager.get()) return false;
  vc_ = vc;
  truck_ = hub->truck;
  driver_.pedals = eng::Ref<eng::Component>(hub->mobile_Input.get());
  driver_.wheel = wheel;
  driver_.technique = world_.prefs().get_int("DrivingTechnique");
  driver_.gear = 1;
  use_assist_ = fingers_ && assists::Setting(world_.prefs(), assists::kRouteAssist) == 1;
  if (use_assist_) {
    assist_ = world_.find_component<RouteAssist>();
    follower_.steer = false;
    driver_.wheel = {};  // no hand on it: the assist has the wheel
    world_.log().info("Autopilot: the route assist steers, the autopilot keeps to the pedals");
  }
  if (!wheel) world_.log().warning("Autopilot: no on-screen steering wheel, steering is left alone");
  return true;
}

P2 Autopilot::RearAxle() const {
  eng::VehicleController* vc = vc_.get();
  P2 sum{0.0f};
  int n = 0;
  if (vc)
    for (eng::Wheel* w : vc->wheels())
      if (!w->steer) {
        // The wheels that don't steer are averaged, which gives the middle of the driven end
        // whatever their number. Without such wheels the point is estimated from the truck's
        // position and heading.
        sum += Plan(w->object().position());
        ++n;
      }
  if (n > 0) return sum / static_cast<float>(n);
  eng::GameObject* t = truck_.get();
  return t ? Plan(t->position() - t->forward() * tuning_.rear_axle_to_middle) : P2{0.0f};
}

void Autopilot::PlanStaging() {
  if (use_assist_) {
    // The assist's own plan, taken afresh (none yet: wait for it, not back in).
    assist_path_.clear();
    // The empty path counts as done at once. Marking it as a route keeps StageAheadOfTrailer from
    // taking that for a finished line-up and backing in.
    staging_on_route_ = true;
    follower_.SetPath({}, 1);
    return FollowAssistPath();
  }
  eng::GameObject* trailer = trailer_.get();
  eng::GameObject* truck = truck_.get();
  if (!trailer || !truck) return;
  eng::GameObject* pin = trailer->find_child("CouplingPoint");
  P2 k = Plan(pin ? pin->position() : trailer->position());
  const world::RoadNetwork* net = world_.service<world::WorldService>().network();
  // Without a road network nothing is off limits. With one, a point may lie up to 0.5 m off the
  // pavement.
  auto off_road = [net](P2 p) { return net && net->distance_to_pavement(p) > 0.5f; };
  std::vector<P2> path =
      StagingPath({RearAxle(), HeadingOf(*truck)}, k, Plan(trailer->position()), HeadingOf(*trailer), off_road, tuning_);
  staging_on_route_ = path.empty();
  if (staging_on_route_) {
    // No clear turn from here: take the route towards the trailer and try again on the way.
    path = {RearAxle()};
    GamePlayInfo* hub = GamePlayInfo::instance.get();
    if (ShortestPathHandling* route = hub ? hub->shortest_path.get() : nullptr)
      for (std::size_t i = 1; i < route->n_path.corners.size(); ++i) path.push_back(Plan(route->n_path.corners[i]));
    if (path.size() < 2) path.push_back(k + Dir(HeadingOf(*trailer)) * tuning_.staging_out);
    if (net) world::KeepRight(*net, path, tuning_.keep_right, Dir(HeadingOf(*truck)));
  }
  // An end speed of 0 makes the truck stop at the end of a real staging path, which
  // StageAheadOfTrailer waits for before it backs in. A route leg has its own end speed, since
  // planning goes on along the way.
  follower_.cruise_speed = staging_on_route_ ? tuning_.approach_speed : tuning_.staging_speed;
  follower_.end_speed = staging_on_route_ ? tuning_.approach_end_speed : 0.0f;
  follower_.SetPath(std::move(path), 1);
}

eng::GameObject* Autopilot::DropSpot() {
  GamePlayInfo* hub = GamePlayInfo::instance.get();
  ShortestPathHandling* route = hub ? hub->shortest_path.get() : nullptr;
  eng::GameObject* target = route ? route->target.get() : nullptr;
  // A route target without a ParkingTrigger somewhere in it is not a place to park, and the
  // callers keep waiting.
  if (target && FindChild(target, "ParkingTrigger")) return target;
  return nullptr;
}

void Autopilot::PlanDrop() {
  eng::GameObject* spot = spot_.get();
  eng::GameObject* truck = truck_.get();
  if (!spot || !truck) return;
  const Tuning& t = tuning_;
  eng::GameObject* bay = FindChild(spot, "Marking");
  eng::GameObject* trigger = FindChild(spot, "ParkingTrigger");
  P2 c = Plan((bay ? bay : spot)->position());
  float h = HeadingOf(trigger ? *trigger : *spot);
  // The check compares headings without wrapping: stay on the positive side of north.
  float aim = (h < t.heading_wrap_margin || h > 360.0f - t.heading_wrap_margin) ? t.north_aim : h;
  P2 f = Dir(aim);
  // The follower steers the rear axle, while the aim is given for the truck's middle, hence the
  // subtraction. If the middle belongs 3 m ahead of the bay and the axle sits 2 m behind the
  // middle, the path ends 1 m ahead.
  P2 end = c + f * (t.middle_ahead_of_bay - t.rear_axle_to_middle);
  const world::RoadNetwork* net = world_.service<world::WorldService>().network();
  // From the rear axle on: the plan is made afresh every second, so its first leg is the one the
  // truck drives, and it too runs in the right-hand lane.
  std::vector<P2> path{RearAxle()};
  GamePlayInfo* hub = GamePlayInfo::instance.get();
  if (ShortestPathHandling* route = hub ? hub->shortest_path.get() : nullptr) {
    const auto& corners = route->n_path.corners;
    for (std::size_t i = 1; i < corners.size(); ++i) {
      P2 q = Plan(corners[i]);
      // The route is cut at its first corner near the bay, so that the run-in points below decide
      // how the truck lines up.
      if (glm::distance(q, c) < t.run_in + t.run_in_corner_margin) break;
      path.push_back(q);
    }
  }
  // The leg on to the run-in keeps to the lane too: near the bay the route's last corners are
  // dropped, and that leg may be the whole road from the truck (600 m across a junction).
  for (float back : {t.run_in, t.run_in * 0.5f}) {
    P2 q = c - f * back;
    // A point less than 2 m from the previous one is left out, as so short a leg would give a poor
    // direction to steer by.
    if (glm::distance(path.back(), q) > 2.0f) path.push_back(q);
    if (back == t.run_in && net) world::KeepRight(*net, path, t.keep_right, Dir(HeadingOf(*truck)));
  }
  path.push_back(end);
  // RunIntoBay lowers the cruise speed and the deceleration, so each new plan has to set them
  // again.
  follower_.cruise_speed = t.route_speed;
  follower_.deceleration = t.route_deceleration;
  follower_.end_speed = 0.0f;
  follower_.SetPath(std::move(path), 1);
}

// ---- the stages ----

void Autopilot::FindScene() {
  if (Bind()) {
    if (LevelSelection::current_level < 0 || LevelSelection::current_level > 18)
      return GiveUp("level " + std::to_string(LevelSelection::current_level) + " is neither a career level nor a mode run");
    Enter(Stage::StartEngine);
  } else if (stage_clock_ > tuning_.bind_timeout) {
    GiveUp("the scene has no truck, touch controls or interface to drive with");
  }
}

bool Autopilot::WatchDialogues(UIManager& ui) {
  for (auto [t, why] : {std::pair{DialogueType::LevelFail, "the level failed"},
                        std::pair{DialogueType::GameOver, "game over"},
                        std::pair{DialogueType::TimeRewardedVideo, "out of time"},
                        std::pair{DialogueType::OutofFuel, "out of fuel"},
                        std::pair{DialogueType::HealthRewardedVideo, "the truck is wrecked"}})
    if (ui.IsDialogueShown(t)) {
      GiveUp(why);
      return false;
    }
  // The offer to park automatically is declined: we park.
  if (ui.IsDialogueShown(DialogueType::ParkingDialogue)) Tap({"falseButton", &ui, "AutoParking", "", "false"});
  // Finish is excluded because entering it again each frame would keep resetting the stage clock,
  // and the payout wait would never end.
  if (stage_ != Stage::Finish &&
      (ui.IsDialogueShown(DialogueType::LevelComplete) || ui.IsDialogueShown(DialogueType::GameComplete))) {
    driver_.ReleaseAll();
    driver_.LetGoOfWheel();
    Enter(Stage::Finish);
  }
  return true;
}

bool Autopilot::WatchProgress(const Frame& f) {
  if (stage_ != Stage::ToTrailer && stage_ != Stage::BackIn && stage_ != Stage::ToDrop && stage_ != Stage::Park &&
      stage_ != Stage::ToJobSpot)
    return true;
  const Tuning& t = tuning_;
  P2 now = Plan(f.truck->position());
  // Distance is measured from the last place that counted as progress, not from frame to frame, so
  // slow creeping counts too. A deliberate hold also resets the clock.
  if (glm::distance(now, last_progress_pos_) > t.progress_distance || holding_) {
    last_progress_pos_ = now;
    stuck_clock_ = 0.0;
  } else if ((stuck_clock_ += f.dt) > t.stuck_give_up) {
    GiveUp("the truck has not moved for " + std::to_string(static_cast<int>(t.stuck_give_up)) + " s");
    return false;
  } else if (stuck_clock_ > t.stuck_recover_after && recover_until_ < clock_ && recoveries_ < t.max_recoveries &&
             std::abs(f.v) < t.stuck_speed && follower_.remaining() > t.recover_min_remaining &&
             (stage_ == Stage::ToTrailer || stage_ == Stage::ToJobSpot || (stage_ == Stage::ToDrop && spot_.get()))) {
    // Against something: back off straight for a few seconds, then plan afresh.
    ++recoveries_;
    world_.log().warning("Autopilot: stuck, backing off");
    recover_until_ = clock_ + t.recover_seconds;
  }
  return true;
}

bool Autopilot::Recover(const Frame& f) {
  if (recover_until_ < clock_) return false;
  driver_.Steer(0.0f);
  driver_.Pedals(-1, false, f.v);
  // True in the last frame of backing off: brake and plan once from the new position, before
  // normal driving resumes.
  if (recover_until_ - clock_ < f.dt) {
    driver_.Pedals(0, true, f.v);
    stuck_clock_ = 0.0;
    if (stage_ == Stage::ToTrailer) PlanStaging();
    else if (stage_ == Stage::ToJobSpot) PlanToJobSpot();
    else if (spot_.get()) PlanDrop();
  }
  return true;
}

void Autopilot::Tutorial(UIManager& ui) {
  if (Shown(ui.tutorial_ui_gear) && !tutorial_gear_done_)
    tutorial_gear_done_ = Tap({"TutorialGearButton", driver_.pedals.get(), "TutorialGear", "", {}});
  // "Got it" on the drive step's hint.
  if (Shown(ui.tutorial_ui_race) && !tutorial_layer_done_)
    tutorial_layer_done_ = Tap({"RaceTutorialLayerRemoveButton", &ui, "RaceTutorialLayerRemove", "", {}});
}

void Autopilot::StartEngine(const Frame& f) {
  UIManager& ui = *f.ui;
  if (ui.IsDialogueShown(DialogueType::DeliveryTaskOption)) Tap({"StartGameButton", &ui, "StartGame", "", {}});
  else if (ui.IsDialogueShown(DialogueType::EngineStart)) Tap({"EngnieStartButton", &ui, "EngnieStart", "", {}});
  Tutorial(ui);
  bool released = ui.IsDialogueShown(DialogueType::GamePlayUI) || Shown(ui.tutorial_ui_race);
  // The settle time runs from the start of the stage, not from the moment the truck was released.
  if (released && stage_clock_ > tuning_.release_settle) {
    trailer_ = f.hub->trailer;
    if (LevelSelection::current_level > 17 && !f.attached) return ToJobSpot();
    if (f.attached) {
      Enter(Stage::ToDrop);
    } else if (!trailer_.get()) {
      return GiveUp("the level has no trailer");
    } else if (LinedUp(f)) {
      BeginBackIn(f);
    } else {
      PlanStaging();
      Enter(Stage::ToTrailer);
    }
  }
  if (stage_clock_ > tuning_.engine_start_timeout) GiveUp("the engine-start dialogue never let the truck go");
}

bool Autopilot::EngageAssist(const Frame& f) {
  RouteAssist* a = assist_.get();
  if (!a) {
    GiveUp("the scene has no route assist to leave the steering to");
    return false;
  }
  if (a->engaged()) return true;
  // The truck stands on the brake with the wheel free until the assist reports that it is engaged,
  // and returning false keeps the stage handlers from driving meanwhile.
  driver_.Pedals(0, true, f.v);
  driver_.LetGoOfWheel();
  Tap({"RouteAssistButton", a, "Toggle", "", {}});
  return false;
}

void Autopilot::FollowAssistPath() {
  RouteAssist* a = assist_.get();
  // An unchanged path is skipped, because SetPath would restart the projection from the first
  // segment each frame.
  if (!a || a->path().size() < 2 || a->path() == assist_path_) return;
  assist_path_ = a->path();
  staging_on_route_ = !a->lining_up();
  follower_.cruise_speed = staging_on_route_ ? tuning_.approach_speed : tuning_.staging_speed;
  follower_.end_speed = staging_on_route_ ? tuning_.approach_end_speed : 0.0f;
  follower_.SetPath(assist_path_, 1);
}

void Autopilot::StageAheadOfTrailer(const Frame& f) {
  const Tuning& t = tuning_;
  if (f.attached) return Enter(Stage::ToDrop);
  if (use_assist_) FollowAssistPath();
  else if (staging_on_route_ && Every(stage_clock_, t.approach_replan_period, f.dt)) PlanStaging();
  WatchTraffic(f);
  follower_.Step(*f.vc, driver_, RearAxle(), f.heading);
  // replans_ is shared with the retries in BackOntoKingpin, so replanning here also uses up
  // attempts at coupling.
  if (!use_assist_ && follower_.cross_track() > t.staging_replan_cross_track && replans_ < t.max_staging_replans) {
    ++replans_;
    PlanStaging();
  }
  if (staging_on_route_ || !follower_.done() || std::abs(f.v) >= t.staged_speed) return;
  BeginBackIn(f);
}

bool Autopilot::LinedUp(const Frame& f) const {
  const eng::GameObject* trailer = trailer_.get();
  const eng::GameObject* pin = trailer ? trailer->find_child("CouplingPoint") : nullptr;
  const eng::GameObject* fifth = f.truck->find_child("CouplingPoint");
  if (!pin || !fifth) return false;
  const P2 axis = Dir(HeadingOf(*trailer));
  // The fifth wheel's offset from the kingpin is split along and across the trailer's axis. It has
  // to be more than 1 m ahead and under 0.6 m aside, with headings within 4 degrees: 358 against 1
  // differs by 3 and passes.
  const P2 d = Plan(fifth->position()) - Plan(pin->position());
  const float along = glm::dot(d, axis), aside = std::abs(Cross(axis, d));
  return along > 1.0f && along < tuning_.staging_out && aside < 0.6f &&
         std::abs(AngleDiff(f.heading, HeadingOf(*trailer))) < 4.0f;
}

// Lined up ahead of the trailer: back the fifth wheel along its axis, past the kingpin.
void Autopilot::BeginBackIn(const Frame& f) {
  eng::GameObject* trailer = trailer_.get();
  eng::GameObject* pin = trailer ? trailer->find_child("CouplingPoint") : nullptr;
  if (!trailer) return GiveUp("the trailer went away");
  P2 k = Plan(pin ? pin->position() : trailer->position());
  P2 axis = Dir(HeadingOf(*trailer));
  eng::GameObject* fifth = f.truck->find_child("CouplingPoint");
  P2 from = fifth ? Plan(fifth->position()) : RearAxle();
  // The follower tracks the fifth wheel here, not the axle. The path ends behind the kingpin, so
  // the truck is still pushing when the two meet.
  follower_.SetPath({from, k - axis * tuning_.back_in_overshoot}, -1);
  Enter(Stage::BackIn);
}

void Autopilot::BackOntoKingpin(const Frame& f) {
  const Tuning& t = tuning_;
  if (f.attached) {
    driver_.Pedals(0, true, f.v);
    driver_.Steer(0.0f);
    if (std::abs(f.v) < t.coupled_speed) Enter(Stage::ToDrop);
    return;
  }
  eng::GameObject* fifth = f.truck->find_child("CouplingPoint");
  follower_.Step(*f.vc, driver_, fifth ? Plan(fifth->position()) : RearAxle(), f.heading);
  if (follower_.remaining() < t.back_in_miss_remaining || follower_.cross_track() > t.back_in_miss_cross_track) {
    // Missed the kingpin: pull out again and retry.
    if (++replans_ > t.max_back_in_retries) return GiveUp("could not couple the trailer");
    world_.log().warning("Autopilot: missed the kingpin, pulling out again");
    driver_.Pedals(0, true, f.v);
    PlanStaging();
    // Set without Enter, so the stage clock and the stuck clock run on from the failed attempt.
    stage_ = Stage::ToTrailer;
  }
}

void Autopilot::DriveToDrop(const Frame& f) {
  if (!f.attached) {
    if (stage_clock_ > tuning_.trailer_lost_after) GiveUp("the trailer came off");
    return;
  }
  // spot_ is empty both before a drop point is known and after it has gone; spot_found_ tells the
  // two apart.
  if (spot_found_ && !spot_.get()) {
    // The spot removes itself once it accepted the rig: wait for the result.
    return Enter(Stage::Park);
  }
  if (!spot_.get()) {
    // Coupled: wait for the route to name the drop point.
    driver_.Pedals(0, true, f.v);
    if (eng::GameObject* s = DropSpot()) {
      spot_ = s;
      spot_found_ = true;
      PlanDrop();
    } else if (stage_clock_ > tuning_.drop_point_timeout) {
      GiveUp("no drop point was shown after coupling");
    }
    return;
  }
  FollowRoute(f);
  RunIntoBay(f);
}

void Autopilot::FollowRoute(const Frame& f) {
  const Tuning& t = tuning_;
  // Keep the road part of the plan fresh while far from the drop point.
  if (!near_goal_ && follower_.remaining() > t.replan_beyond && stage_clock_ > t.route_replan_delay &&
      Every(stage_clock_, t.route_replan_period, f.dt)) {
    PlanDrop();
  }
  // Stays set until the next Enter, so the plan is no longer replaced once the truck is close.
  if (follower_.remaining() <= t.replan_beyond) near_goal_ = true;
  WatchTraffic(f);
  follower_.Step(*f.vc, driver_, RearAxle(), f.heading);
}

void Autopilot::RunIntoBay(const Frame& f) {
  const Tuning& t = tuning_;
  if (follower_.remaining() < t.run_in * 0.5f) {
    follower_.cruise_speed = t.run_in_speed;
    follower_.deceleration = t.run_in_deceleration;
  }
  if (follower_.done() && std::abs(f.v) < t.parked_speed) Enter(Stage::Park);
}

void Autopilot::WaitInBay(const Frame& f) {
  driver_.Pedals(0, true, f.v);
  driver_.Steer(0.0f);
  // A stop on the way (the service station's bay) hands over to the task's next spot.
  if (spot_found_ && !spot_.get())
    if (eng::GameObject* next = DropSpot()) {
      Enter(Stage::ToDrop);
      spot_ = next;
      PlanDrop();
      return;
    }
  if (stage_clock_ > tuning_.park_timeout)
    GiveUp(spot_found_ && !spot_.get() ? "the drop point took the truck but no result screen came"
                                       : "parked but the drop point did not accept the truck");
}

void Autopilot::WaitForResult() {
  if (stage_clock_ <= tuning_.payout_wait) return;
  if (LevelSelection::current_level > 17) {
    // This runs each frame while the result card is being dismissed, and the flag keeps one job
    // from being counted several times.
    if (!job_counted_) {
      world_.log().info("Autopilot: job " + std::to_string(jobs_done_ + 1) + " complete after " +
                        std::to_string(static_cast<int>(clock_)) + " s");
      ++jobs_done_;
      job_counted_ = true;
    }
    if (jobs_done_ < tuning_.mode_run_jobs)
      if (UIManager* ui = GamePlayInfo::instance.get() ? GamePlayInfo::instance->ui_manager.get() : nullptr) {
        // "Next" until the card has gone (a finger's tap lands a frame or two later), then the next job.
        if (ui->IsDialogueShown(DialogueType::LevelComplete)) {
          Tap({"NextButton", ui, "ControlsHandling", "", "Next"});
          return;
        }
        return NextJob();
      }
  }
  world_.log().info("Autopilot: level complete after " + std::to_string(static_cast<int>(clock_)) + " s");
  Finished();
}

void Autopilot::input(eng::World& world) {
  if (stage_ == Stage::Done && may_quit && may_quit()) world.device().request_quit();
  if (finished()) return;
  const double dt = world.delta_time();
  clock_ += dt;
  stage_clock_ += dt;
  if (clock_ > tuning_.time_limit)
    return GiveUp("no level complete within " + std::to_string(static_cast<int>(tuning_.time_limit)) +
                  " s of game time");
  if (fingers_) fingers_->BeginFrame();
  if (stage_ == Stage::FindScene) {
    // A run that starts in the menus reaches the gameplay scene by the player's own way there.
    if (world.active_scene() != scene::kGameplay) stage_clock_ = 0.0;
    return FindScene();
  }

  GamePlayInfo* hub = GamePlayInfo::instance.get();
  UIManager* ui = hub ? hub->ui_manager.get() : nullptr;
  eng::VehicleController* vc = vc_.get();
  eng::GameObject* truck = truck_.get();
  // Must come before the check below, which would report the missing interface as a failure
  // although the level was completed.
  if (stage_ == Stage::Finish && (!hub || !ui)) {
    // The result was shown, and the player went on from it.
    world_.log().info("Autopilot: level complete, the result screen was left");
    return Finished();
  }
  if (!hub || !ui || !vc || !truck) return GiveUp("the truck or the interface went away");
  // The gear is read back each frame, so the driver works from the selector's real position even
  // when a tap landed late.
  if (auto* input = dynamic_cast<MobileInputManager*>(driver_.pedals.get())) driver_.gear = input->gear_value;
  if (!WatchDialogues(*ui)) return;
  if (fingers_)
    if (std::string stuck = fingers_->StuckFor(tuning_.touch_give_up); !stuck.empty()) return GiveUp(stuck);

  const Frame f{hub, ui, vc, truck, HeadingOf(*truck), vc->forward_velocity(),
                hub->is_trailer_attach || (vc->trailer_handler() && vc->trailer_handler()->attached()), dt};
  // Backing off comes before the assist check, so a stuck truck can reverse without waiting for
  // the assist to engage.
  if (!WatchProgress(f) || Recover(f)) return;
  if (use_assist_ && (stage_ == Stage::ToTrailer || stage_ == Stage::BackIn || stage_ == Stage::ToDrop ||
                      stage_ == Stage::ToJobSpot) &&
      !EngageAssist(f))
    return;

  switch (stage_) {
    case Stage::StartEngine: return StartEngine(f);
    case Stage::ToJobSpot: return DriveToJobSpot(f);
    case Stage::ToTrailer: return StageAheadOfTrailer(f);
    case Stage::BackIn: return BackOntoKingpin(f);
    case Stage::ToDrop: return DriveToDrop(f);
    case Stage::Park: return WaitInBay(f);
    case Stage::Finish: return WaitForResult();
    default: return;
  }
}

}  // namespace autopilot
