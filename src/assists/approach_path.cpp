/*
 * Plans forward curves from at most three pieces, each a turn at a fixed radius or a straight.
 * DubinsPath works out the candidate words in closed form, sorts them by length, then walks each
 * in small steps until one is unblocked and ends on target. StagingPath calls it with the
 * trailer's own footprint as an obstacle, trying a direct curve, then one round the trailer's
 * tail, then both again with a tighter radius. An empty vector means failure throughout.
 */
#include "assists/approach_path.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/geometric.hpp>

namespace assists {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDeg = 180.0f / kPi;

float Mod2Pi(float a) {
  a = std::fmod(a, 2.0f * kPi);
  // fmod keeps the sign of its input, so a negative angle needs a full turn added.
  return a < 0 ? a + 2.0f * kPi : a;
}

P2 Right(float heading) { return {std::cos(heading / kDeg), -std::sin(heading / kDeg)}; }

}  // namespace

std::vector<P2> DubinsPath(Pose from, Pose to, float radius, float step, const std::function<bool(P2)>& blocked) {
  // In a maths frame: X = x, Y = z, angle counter-clockwise from X.
  const float th0 = Mod2Pi((90.0f - from.heading) / kDeg), th1 = Mod2Pi((90.0f - to.heading) / kDeg);
  P2 delta = to.p - from.p;
  // Distances are measured in radii from here on, so turns run on unit circles and a turn's length
  // equals its angle in radians.
  const float d = glm::length(delta) / radius;
  const float theta = Mod2Pi(std::atan2(delta.y, delta.x));
  const float a = Mod2Pi(th0 - theta), b = Mod2Pi(th1 - theta);
  const float sa = std::sin(a), sb = std::sin(b), ca = std::cos(a), cb = std::cos(b), cab = std::cos(a - b);
  struct Word {
    std::array<char, 3> kinds;
    // In radii: at a radius of 15 m a quarter turn, 1.571, becomes 23.6 m when walked.
    std::array<float, 3> len;
    bool ok;
  };
  std::vector<Word> words;
  {  // LSL
    float p2 = 2 + d * d - 2 * cab + 2 * d * (sa - sb);
    float t1 = std::atan2(cb - ca, d + sa - sb);
    if (p2 >= 0) words.push_back({{'L', 'S', 'L'}, {Mod2Pi(-a + t1), std::sqrt(p2), Mod2Pi(b - t1)}, true});
  }
  {  // RSR
    float p2 = 2 + d * d - 2 * cab + 2 * d * (sb - sa);
    float t1 = std::atan2(ca - cb, d - sa + sb);
    if (p2 >= 0) words.push_back({{'R', 'S', 'R'}, {Mod2Pi(a - t1), std::sqrt(p2), Mod2Pi(-b + t1)}, true});
  }
  {  // LSR
    float p2 = -2 + d * d + 2 * cab + 2 * d * (sa + sb);
    // Negative when the two turning circles overlap: no straight can then cross from one side to
    // the other, and the square root would fail.
    if (p2 >= 0) {
      float p = std::sqrt(p2);
      float t2 = std::atan2(-ca - cb, d + sa + sb) - std::atan2(-2.0f, p);
      words.push_back({{'L', 'S', 'R'}, {Mod2Pi(-a + t2), p, Mod2Pi(-b + t2)}, true});
    }
  }
  {  // RSL
    float p2 = d * d - 2 + 2 * cab - 2 * d * (sa + sb);
    if (p2 >= 0) {
      float p = std::sqrt(p2);
      float t2 = std::atan2(ca + cb, d - sa - sb) - std::atan2(2.0f, p);
      words.push_back({{'R', 'S', 'L'}, {Mod2Pi(a - t2), p, Mod2Pi(b - t2)}, true});
    }
  }
  {  // RLR
    float t = (6 - d * d + 2 * cab + 2 * d * (sa - sb)) / 8;
    if (std::abs(t) <= 1) {
      // acos gives 0 to pi, so the middle arc is at least half a circle.
      float p = Mod2Pi(2 * kPi - std::acos(t));
      float t0 = Mod2Pi(a - std::atan2(ca - cb, d - sa + sb) + p / 2);
      words.push_back({{'R', 'L', 'R'}, {t0, p, Mod2Pi(a - b - t0 + p)}, true});
    }
  }
  {  // LRL
    float t = (6 - d * d + 2 * cab + 2 * d * (sb - sa)) / 8;
    if (std::abs(t) <= 1) {
      float p = Mod2Pi(2 * kPi - std::acos(t));
      float t0 = Mod2Pi(-a - std::atan2(ca - cb, d + sa - sb) + p / 2);
      words.push_back({{'L', 'R', 'L'}, {t0, p, Mod2Pi(b - a - t0 + p)}, true});
    }
  }
  // Shortest first, so the first word to pass the checks below is the answer.
  std::sort(words.begin(), words.end(), [](const Word& x, const Word& y) {
    return x.len[0] + x.len[1] + x.len[2] < y.len[0] + y.len[1] + y.len[2];
  });
  const float ds = 0.1f;
  for (const Word& w : words) {
    std::vector<P2> out{from.p};
    P2 p = from.p;
    float th = th0, since = 0.0f;
    bool bad = false;
    for (int k = 0; k < 3 && !bad; ++k) {
      float total = w.len[static_cast<std::size_t>(k)] * radius;
      for (float s = 0; s < total && !bad; s += ds) {
        // The last step of a piece takes only what is left, so each piece keeps its exact length.
        float h = std::min(ds, total - s);
        if (w.kinds[static_cast<std::size_t>(k)] == 'L') th += h / radius;
        else if (w.kinds[static_cast<std::size_t>(k)] == 'R') th -= h / radius;
        p += P2{std::cos(th), std::sin(th)} * h;
        since += h;
        if (since >= step) {
          since = 0;
          out.push_back(p);
          // Only the points kept are tested, so `step` also sets how fine the obstacle check is.
          if (blocked && blocked(p)) bad = true;
        }
      }
    }
    // The walk is numerical; a word that ends over half a metre from the goal is dropped.
    if (bad || glm::distance(p, to.p) > 0.5f) continue;
    if (glm::distance(out.back(), to.p) > 1e-3f) out.push_back(to.p);
    return out;
  }
  return {};
}

std::vector<P2> StagingPath(Pose rear_axle, P2 kingpin, P2 trailer_centre, float trailer_heading,
                            const std::function<bool(P2)>& off_limits, const StagingShape& t) {
  const float h = trailer_heading;
  const P2 f = Dir(h), side = Right(h);
  const P2 staging = kingpin + f * t.staging_out;
  // With the kingpin at (0, 0) and heading 0, the defaults put staging at (0, 36) and the lead-in
  // at (0, 18).
  const P2 lead_in = staging - f * t.staging_straight;
  auto blocked = [&](P2 p) {
    // Offset from the trailer's centre, split below into sideways and lengthwise parts so the box
    // turns with the trailer.
    P2 q = p - trailer_centre;
    if (std::abs(glm::dot(q, side)) < t.trailer_half_width && std::abs(glm::dot(q, f)) < t.trailer_half_length) return true;
    return off_limits && off_limits(p);
  };
  std::vector<P2> path;
  for (float radius : {t.turn_radius, t.turn_radius * t.tight_turn_factor}) {
    path = DubinsPath(rear_axle, {lead_in, h}, radius, 1.0f, blocked);
    if (!path.empty()) break;
    // Round the trailer's tail on the truck's side first.
    float s = glm::dot(rear_axle.p - trailer_centre, side) >= 0 ? 1.0f : -1.0f;
    // Faces the trailer's way, like the lead-in, so the two legs join without a kink.
    Pose via{trailer_centre - f * t.round_tail_behind + side * (s * t.round_tail_aside), h};
    path = DubinsPath(rear_axle, via, radius, 1.0f, blocked);
    std::vector<P2> rest = DubinsPath(via, {lead_in, h}, radius, 1.0f, blocked);
    if (!path.empty() && !rest.empty()) {
      // The second leg starts at the point the first one ends on; skipping it avoids a duplicate.
      path.insert(path.end(), rest.begin() + 1, rest.end());
      break;
    }
    // The first leg may have succeeded alone; left in place, it would be returned as if it were a
    // whole path.
    path.clear();
  }
  if (path.empty()) return path;
  for (float s = 2.0f; s <= t.staging_straight; s += 2.0f) path.push_back(lead_in + f * s);
  return path;
}
}  // namespace assists
