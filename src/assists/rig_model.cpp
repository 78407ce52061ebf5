/*
 * Steps a rig pose along the road by small moves. Start builds a consistent pose from measured
 * points, Move advances it, and Predict chains Moves and records a pose after each full step.
 * Within a move the tractor goes first, because the trailer is derived from the new hitch.
 */
#include "assists/rig_model.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

namespace assists {

namespace {
constexpr float kDeg = 57.29577951308232f;
constexpr float kSubStep = 0.05f;
}  // namespace

P2 Dir(float heading_deg) { return {std::sin(heading_deg / kDeg), std::cos(heading_deg / kDeg)}; }
// Gives -180..180, the inverse of Dir for unit vectors: (1, 0) is 90.
float HeadingOf(P2 d) { return std::atan2(d.x, d.y) * kDeg; }

RigPose RigModel::Start(P2 rear_axle, float heading, P2 trailer_axle) const {
  RigPose p;
  p.rear_axle = rear_axle;
  p.heading = heading;
  p.hitch = rear_axle + Dir(heading) * hitch_ahead;
  p.trailer_axle = coupled ? trailer_axle : p.hitch;
  // With the hitch practically on the axle there is no direction to read, so the tractor's heading
  // is used.
  p.trailer_heading = coupled && glm::length(p.hitch - trailer_axle) > 1e-4f ? HeadingOf(p.hitch - trailer_axle) : heading;
  return p;
}

RigPose RigModel::Move(const RigPose& from, float ds) const {
  RigPose p = from;
  const float turn = wheelbase > 0.1f ? std::tan(steer_deg / kDeg) / wheelbase : 0.0f;  // radians per metre
  // Moving along the heading halfway through the turn follows the arc more closely than the old
  // heading would. With a 4.35 m wheelbase and 20 degrees of steer, reversing 5 cm turns the rig
  // about -0.24 degrees and moves it along -0.12.
  const float mid = from.heading + 0.5f * turn * ds * kDeg;
  p.rear_axle = from.rear_axle + Dir(mid) * ds;
  p.heading = from.heading + turn * ds * kDeg;
  p.hitch = p.rear_axle + Dir(p.heading) * hitch_ahead;
  if (coupled) {
    // The axle stays trailer_length behind the kingpin, on the line it was on.
    P2 d = p.hitch - from.trailer_axle;
    float len = glm::length(d);
    P2 axis = len > 1e-5f ? d / len : Dir(from.trailer_heading);
    p.trailer_axle = p.hitch - axis * trailer_length;
    p.trailer_heading = HeadingOf(axis);
  } else {
    p.trailer_axle = p.hitch;
    p.trailer_heading = p.heading;
  }
  return p;
}

std::vector<RigPose> RigModel::Predict(const RigPose& start, float distance, float step) const {
  std::vector<RigPose> out{start};
  // A step of zero, below zero or NaN, or an endless distance, would keep the loop from finishing,
  // so just the start is returned.
  if (!(step > 0.0f) || !std::isfinite(distance)) return out;
  const float total = std::fabs(distance), sign = distance < 0 ? -1.0f : 1.0f;
  // Rounded up so no sub-step is longer than kSubStep: a step of 0.12 takes three of 4 cm.
  const int sub = std::max(1, static_cast<int>(std::ceil(step / kSubStep)));
  RigPose p = start;
  for (float done = 0.0f; done + 1e-4f < total;) {
    // The last step is shortened to end on the distance: 1 m in steps of 0.4 stops at 0.4, 0.8 and
    // 1.0.
    const float this_step = std::min(step, total - done);
    for (int i = 0; i < sub; ++i) p = Move(p, sign * this_step / static_cast<float>(sub));
    done += this_step;
    out.push_back(p);
  }
  return out;
}

float DistanceToPolyline(P2 p, const std::vector<P2>& line) {
  if (line.empty()) return std::numeric_limits<float>::infinity();
  float best = glm::length(p - line[0]);
  for (std::size_t i = 1; i < line.size(); ++i) {
    P2 a = line[i - 1], ab = line[i] - a;
    float l2 = glm::dot(ab, ab);
    // Clamping keeps the nearest point on the segment, and a repeated point counts as a point
    // instead of dividing by zero.
    float t = l2 > 0 ? std::clamp(glm::dot(p - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
    best = std::min(best, glm::length(p - (a + ab * t)));
  }
  return best;
}

}  // namespace assists
