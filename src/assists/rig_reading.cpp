/*
 * Turns live vehicles into the numbers the rig model needs. ReadRig measures the tractor first,
 * then either the attached trailer or, without one, the nearest trailer it could couple, and has
 * the model build the pose from that. RouteBay is separate and checks that a route target is a
 * usable drop bay.
 */
#include "assists/rig_reading.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

namespace assists {

namespace {

eng::GameObject* CouplingPoint(eng::VehicleController& vc) {
  eng::TrailerHandler* h = vc.trailer_handler();
  if (h && h->attachment_point.get()) return h->attachment_point.get();
  return vc.object().find_child("CouplingPoint");
}

// The largest sideways distance of a non-steered wheel from the axle's middle, so wheels at 0.9 m
// on both sides give 0.9. Without a usable reading it falls back to 1 m.
float HalfTrack(const eng::VehicleController& vc, P2 axle, float heading) {
  float best = 0.0f;
  P2 side{Dir(heading).y, -Dir(heading).x};
  for (eng::Wheel* w : vc.wheels())
    if (!w->steer) best = std::max(best, std::fabs(glm::dot(Plan(w->object().position()) - axle, side)));
  return best > 0.1f ? best : 1.0f;
}

float Rearmost(const eng::VehicleController& vc, P2 axle, float heading) {
  float r = 0.0f;
  for (eng::Wheel* w : vc.wheels()) r = std::min(r, glm::dot(Plan(w->object().position()) - axle, Dir(heading)));
  return r;
}

}  // namespace

// Drops the height; the result's y holds world z.
P2 Plan(eng::Vec3 v) { return {v.x, v.z}; }

P2 FixedAxle(const eng::VehicleController& vc) {
  P2 sum{0.0f};
  int n = 0;
  for (eng::Wheel* w : vc.wheels())
    if (!w->steer) {
      sum += Plan(w->object().position());
      ++n;
    }
  // Averaging puts a tandem's point midway between its axles; a vehicle without fixed wheels uses
  // its own position, which avoids a division by zero.
  return n ? sum / static_cast<float>(n) : Plan(vc.object().position());
}

float AskedSteer(const eng::VehicleController& vc) { return vc.input().steering() * vc.steer_angle_limit(); }

LiveRig ReadRig(eng::VehicleController& truck) {
  LiveRig r;
  const float heading = HeadingOf(Plan(truck.object().forward()));
  const P2 rear = FixedAxle(truck);
  r.model.wheelbase = truck.wheelbase();
  r.model.steer_deg = AskedSteer(truck);
  eng::GameObject* fifth = CouplingPoint(truck);
  // Measured along the heading, so a coupling point behind the axle comes out negative.
  r.model.hitch_ahead = fifth ? glm::dot(Plan(fifth->position()) - rear, Dir(heading)) : 0.0f;
  eng::TrailerHandler* h = truck.trailer_handler();
  eng::VehicleController* trailer = h && h->attached() ? h->trailer() : nullptr;
  if (trailer) {
    const P2 axle = FixedAxle(*trailer);
    eng::GameObject* kingpin = CouplingPoint(*trailer);
    const P2 pin = kingpin ? Plan(kingpin->position()) : rear;
    r.model.coupled = true;
    // The floor keeps a misplaced or absent coupling point from giving a trailer of no length.
    r.model.trailer_length = std::max(0.5f, glm::length(pin - axle));
    // Start reads coupled and hitch_ahead, so both must be filled in before this call.
    r.pose = r.model.Start(rear, heading, axle);
    r.trailer = trailer;
    r.trailer_half_track = HalfTrack(*trailer, axle, r.pose.trailer_heading);
    // The deck reaches about a metre past the rearmost wheels.
    r.tail_behind_axle = std::max(-Rearmost(*trailer, axle, r.pose.trailer_heading), 0.5f) + 1.0f;
  } else {
    r.pose = r.model.Start(rear, heading);
    r.trailer_half_track = HalfTrack(truck, rear, heading);
    r.tail_behind_axle = std::max(-Rearmost(truck, rear, heading), 0.5f) + 0.8f;
    // The nearest trailer the tractor could couple (the handler's own list).
    float best = std::numeric_limits<float>::infinity();
    if (h)
      for (const eng::ObjectRef& t : h->trailer_objects()) {
        eng::GameObject* o = t.get();
        eng::VehicleController* other = o ? o->get<eng::VehicleController>() : nullptr;
        // Hidden trailers, and vehicles whose handler isn't marked as a trailer's, drop out here
        // by leaving the pin null.
        eng::TrailerHandler* th = other && other->is_shown() ? other->trailer_handler() : nullptr;
        eng::GameObject* pin = th && th->is_trailer ? th->attachment_point.get() : nullptr;
        // No distance limit applies here: the nearest pin is reported however far off, and
        // ReversingGuide applies its own range. At equal distances the first one listed stays.
        if (!pin || glm::length(Plan(pin->position()) - r.pose.hitch) >= best) continue;
        best = glm::length(Plan(pin->position()) - r.pose.hitch);
        r.kingpin_near = true;
        r.kingpin = Plan(pin->position());
        r.target = other;
      }
  }
  // Below this wheelbase Move would predict a straight line whatever the steering, so callers are
  // told not to use the reading.
  r.ok = r.model.wheelbase > 0.1f;
  return r;
}

}  // namespace assists

namespace assists {

eng::GameObject* RouteBay(eng::GameObject* target) {
  if (!target) return nullptr;
  // The target may be the spot itself or an object that holds one named "Spot".
  eng::GameObject* spot = target->find_child("ParkingTrigger") ? target : target->find("Spot");
  if (!spot || !spot->active_in_hierarchy() || !spot->find_child("ParkingTrigger")) return nullptr;
  eng::GameObject* marking = spot->find_child("Marking");
  // The spot is returned, not the marking, but the collider is required because callers size the
  // bay by it.
  return marking && marking->get<eng::BoxCollider>() ? spot : nullptr;
}

}  // namespace assists
