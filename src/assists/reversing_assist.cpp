/*
 * Steers a reversing rig by trial: each late frame it finds a target, simulates backing up with a
 * spread of steering values, and applies the cheapest. FindTarget chooses the kingpin or the bay
 * by whether the rig is coupled, and Cost scores one steering value against that target. The
 * truck's reverse speed is lowered meanwhile; capped_ says whether saved_reverse_speed_ holds the
 * value to put back, so the two must change together. Both SetEngaged and on_late_frame restore
 * it.
 */
#include "assists/reversing_assist.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "settings/assist_settings.h"
#include "core/game_play_info.h"
#include "core/run.h"
#include "navigation/shortest_path_handling.h"

using assists::P2;

namespace {

constexpr float kDeg = 57.29577951308232f;

// Signed difference in degrees, from -180 up to 180, taken the short way round: 350 and 10 give
// 880 mod 360 - 180 = -20. The 540 keeps the fmod input positive for headings within one turn of
// each other.
float AngleDiff(float a, float b) { return std::fmod(a - b + 540.0f, 360.0f) - 180.0f; }
float Cross(P2 a, P2 b) { return a.x * b.y - a.y * b.x; }

}  // namespace

eng::OperationTable ReversingAssist::describe_operations() {
  return eng::OperationTable().add("Toggle", &ReversingAssist::Toggle).add("SetEngaged", &ReversingAssist::SetEngaged);
}

bool ReversingAssist::Allowed() const {
  if (run::IsCareerLevel(run::current_level) && run::current_level < first_levels) return true;
  return assists::Setting(world().prefs(), assists::kReversingAssist) == 1;
}

bool ReversingAssist::working() const {
  const RouteAssist* r = route_assist.get();
  return engaged_ || (r && r->engaged());
}

void ReversingAssist::Toggle() { SetEngaged(!engaged_); }

void ReversingAssist::SetEngaged(bool on) {
  if (on && !Allowed()) {
    world().log().info("Reversing assist: switched off in the settings");
    // A refused request goes on as a request for off, so it also disengages an assist that is
    // already running.
    on = false;
  }
  if (on == engaged_) return;
  engaged_ = on;
  for (auto& b : buttons)
    if (eng::ui::Image* img = b.get()) img->color = on ? on_color : off_color;
  GamePlayInfo* hub = GamePlayInfo::instance.get();
  // Restored only if capped; otherwise the saved speed is stale or just the default. If the route
  // assist is still engaged, the next on_late_frame saves and caps again.
  if (eng::VehicleController* vc = hub ? hub->truck_vehicle_controller.get() : nullptr; vc && capped_ && !on)
    vc->max_reverse_speed = saved_reverse_speed_;
  if (!on) capped_ = false;
  world().log().info(std::string("Reversing assist ") + (on ? "on" : "off"));
}

bool ReversingAssist::FindTarget(const assists::LiveRig& rig, Target& t) const {
  if (!rig.model.coupled) {
    if (!rig.kingpin_near || !rig.target || glm::length(rig.kingpin - rig.pose.hitch) > kingpin_range) return false;
    t.point = rig.kingpin;
    t.heading = assists::HeadingOf(assists::Plan(rig.target->object().forward()));
    t.bay = false;
    return true;
  }
  GamePlayInfo* hub = GamePlayInfo::instance.get();
  ShortestPathHandling* route = hub ? hub->shortest_path.get() : nullptr;
  eng::GameObject* spot = assists::RouteBay(route ? route->target.get() : nullptr);
  eng::GameObject* gate = spot ? spot->find_child("ParkingTrigger") : nullptr;
  eng::VehicleController* vc = hub ? hub->truck_vehicle_controller.get() : nullptr;
  if (!gate || !vc || !gate->active_in_hierarchy()) return false;
  if (glm::length(assists::Plan(spot->position()) - rig.pose.trailer_axle) > bay_range) return false;
  // Parked, the truck stands on the gate facing the bay's way and the trailer's axle lies behind it.
  t.heading = assists::HeadingOf(assists::Plan(spot->forward()));
  const P2 dir = assists::Dir(t.heading);
  const float origin_ahead = glm::dot(assists::Plan(vc->object().position()) - rig.pose.rear_axle, assists::Dir(rig.pose.heading));
  // Works back from the gate: the rear axle lies origin_ahead behind it, the hitch hitch_ahead in
  // front of that axle, the trailer's axle trailer_length behind the hitch. With 2, 0.5 and 8 m
  // the point is 9.5 m behind the gate.
  t.point = assists::Plan(gate->position()) - dir * (origin_ahead - rig.model.hitch_ahead + rig.model.trailer_length);
  t.bay = true;
  return true;
}

float ReversingAssist::Cost(const assists::LiveRig& rig, const Target& t, float steer_deg) const {
  assists::RigModel m = rig.model;
  m.steer_deg = steer_deg;
  const P2 dir = assists::Dir(t.heading);
  float cost = 0.0f;
  assists::RigPose p = rig.pose;
  const float step = 0.25f;
  for (float done = 0.0f; done < horizon; done += step) {
    // Five moves of 5 cm per 25 cm step follow the curve more closely, while the bend and depth
    // checks run once a step.
    for (int i = 0; i < 5; ++i) p = m.Move(p, -step / 5.0f);
    // Far above the other scores, so such a steering value wins only when no candidate avoids the
    // fold.
    if (std::fabs(AngleDiff(p.heading, p.trailer_heading)) > jackknife_limit && m.coupled) return 1e6f + cost;
    const P2 backed = m.coupled ? p.trailer_axle : p.hitch;
    if (glm::dot(backed - t.point, dir) <= 0.0f) break;  // reached the target's depth
  }
  // Backing up, the backed point moves against its heading; on a way into the
  // target line when its offset and the sine of its angle to the line, a
  // lookahead apart, cancel (offset + lookahead x sin(angle) = 0).
  const P2 backed = m.coupled ? p.trailer_axle : p.hitch;
  const P2 line = -dir;
  const P2 motion = -assists::Dir(m.coupled ? p.trailer_heading : p.heading);
  const float offset = Cross(line, backed - t.point);
  const float converge = offset + lookahead * Cross(line, motion);
  // The sine used above is the same for 10 and 170 degrees; without this sign a rig facing the
  // wrong way would pass for aligned.
  const float along = glm::dot(motion, line);  // below 0: backing away from the line's way
  // Coupled, the tractor should line up behind its trailer too, or the next moment jackknifes.
  const float bend = m.coupled ? AngleDiff(p.heading, p.trailer_heading) / kDeg : 0.0f;
  // With the default lookahead, an offset of 1.5 m and motion parallel to the line cost 2.25 +
  // 0.45 = 2.7; closing at a sine of -0.25 cancels the first term and leaves 0.45. A bend of half
  // a radian adds 1.
  return cost + converge * converge + 0.2f * offset * offset + (along < 0 ? 100.0f : 0.0f) + bend_weight * bend * bend;
}

void ReversingAssist::on_late_frame() {
  steering_ = false;
  GamePlayInfo* hub = GamePlayInfo::instance.get();
  eng::VehicleController* vc = hub ? hub->truck_vehicle_controller.get() : nullptr;
  if (!vc) return;
  if (!working()) {
    if (capped_) vc->max_reverse_speed = saved_reverse_speed_;
    capped_ = false;
    return;
  }
  if (!vc->active()) return;
  eng::VehicleInput& in = vc->input();
  // A walking pace while it steers; the pedal stays the player's.
  if (!capped_) {
    saved_reverse_speed_ = vc->max_reverse_speed;
    capped_ = true;
  }
  // min, so a truck already slower than max_speed is not sped up.
  vc->max_reverse_speed = std::min(saved_reverse_speed_, max_speed);
  // Either a negative throttle or reverse gear is enough to go on; otherwise the steering stays
  // the player's, though the speed cap above is already in place.
  if (in.throttle() >= 0.0f && vc->gear() >= 0) return;
  assists::LiveRig rig = assists::ReadRig(*vc);
  Target t;
  if (!rig.ok || !FindTarget(rig, t)) return;

  float best = std::numeric_limits<float>::infinity();
  const float limit = vc->steer_angle_limit();
  for (int i = 0; i < candidates; ++i) {
    // 21 candidates give steps of 0.1 from -1 to 1, with straight ahead at i = 10. A single
    // candidate means straight, and avoids dividing by zero.
    const float s = candidates > 1 ? -1.0f + 2.0f * static_cast<float>(i) / static_cast<float>(candidates - 1) : 0.0f;
    const float c = Cost(rig, t, s * limit);
    // Strictly less, so of equal costs the first tried is kept.
    if (c < best) {
      best = c;
      chosen_ = s;
    }
  }
  in.set_steering(chosen_);
  steering_ = true;
  if (t.bay && hub) {
    // Checked before the flag is set, so the message is logged once per park. One steered frame
    // towards the bay is enough to mark it, and this class never clears the mark.
    if (!hub->assisted_park) world().log().info("Reversing assist: this park is assisted, no parking bonus");
    hub->assisted_park = true;
    if (eng::GameObject* n = note.get()) n->set_active(true);
  }
}
