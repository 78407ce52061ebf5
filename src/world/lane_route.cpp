#include "world/lane_route.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

namespace world {

namespace {
using P2 = glm::vec2;
}  // namespace

void KeepRight(const RoadNetwork& network, std::vector<P2>& road, float offset, P2 first_dir, bool round_left_turns) {
  const RoadNetwork* net = &network;
  if (road.size() < 2 || offset <= 0.0f) return;
  // The road under p, going the way `dir`: the nearest point of a road's centre line, its right
  // hand that way and the offset the truck keeps there.
  struct Under {
    P2 centre, right;
    float keep;
  };
  auto under = [&](P2 p, P2 dir, Under& u) {
    float best = 1e9f;
    for (const Segment& seg : net->segments()) {
      if (seg.kind == RoadKind::Driveway) continue;
      for (std::size_t k = 0; k + 1 < seg.points.size(); ++k) {
        P2 a = seg.points[k], ab = seg.points[k + 1] - a;
        float len2 = glm::dot(ab, ab);
        if (len2 < 1e-4f) continue;
        float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
        P2 c = a + ab * t;
        float d = glm::distance(c, p);
        if (d >= best || d > seg.profile.width() * 0.5f + 1.0f) continue;
        P2 t_dir = glm::normalize(ab);
        if (std::abs(glm::dot(t_dir, dir)) < 0.9f) continue;  // another road crossing here
        if (glm::dot(t_dir, dir) < 0.0f) t_dir = -t_dir;
        best = d;
        u = {c, P2(t_dir.y, -t_dir.x), std::min(offset, seg.profile.width() * 0.5f - 1.6f)};
      }
    }
    return best < 1e8f;
  };
  auto snap = [&](P2 p, P2 dir, P2& out) {
    Under u;
    if (!under(p, dir, u)) return false;
    out = u.centre + u.right * u.keep;
    return true;
  };
  std::vector<P2> out;
  out.push_back(road.front());
  for (std::size_t i = 0; i + 1 < road.size(); ++i) {
    P2 a = road[i], b = road[i + 1];
    float len = glm::distance(a, b);
    if (len < 1e-3f) continue;
    P2 dir = (b - a) / len;
    // Along the leg, 20 m clear of its ends (the turns, taken smoothly enough for the cargo), in
    // the right-hand lane of the road under it.
    for (float s = std::min(20.0f, len * 0.5f); s < len - 19.0f; s += 20.0f) {
      P2 q;
      if (snap(a + dir * s, dir, q)) out.push_back(q);
    }
    // A corner where the road only bends (no junction's turn) lies on the inside of the bend,
    // often over the middle line: it too moves into the right-hand lane.
    P2 q;
    if (i + 2 < road.size() && glm::distance(road[i + 2], b) > 1e-3f) {
      P2 next = glm::normalize(road[i + 2] - b);
      if (glm::dot(dir, next) > std::cos(glm::radians(35.0f)) && snap(b, glm::normalize(dir + next), q)) b = q;
    }
    out.push_back(b);
  }
  // A straight leg between two points of a curving road cuts the inside of the curve; bending
  // right, that is the kerb side, and the trailer swings further in still: where the leg strays
  // right of its lane, a point in the lane breaks it.
  for (std::size_t i = 0; i + 1 < out.size() && out.size() < 4 * road.size() + 64;) {
    const P2 a = out[i], b = out[i + 1];
    const float len = glm::distance(a, b);
    const P2 mid = (a + b) * 0.5f;
    Under u;
    if (len > 6.0f && under(mid, (b - a) / len, u) && glm::dot(mid - u.centre, u.right) > u.keep + 0.5f) {
      out.insert(out.begin() + static_cast<std::ptrdiff_t>(i) + 1, u.centre + u.right * u.keep);
      continue;
    }
    ++i;
  }
  if (!round_left_turns) {
    road = std::move(out);
    return;
  }
  // Through a junction: the corners of a left turn give way to one turn point where the
  // right-hand lanes of the road in and the road out cross, so the turn keeps out of the cars
  // waiting on the road it turns into; straight over, the lanes either side join up.
  auto junction_at = [&](P2 p) {
    for (std::size_t n = 0; n < net->nodes().size(); ++n) {
      const Node& node = net->nodes()[n];
      if (node.kind != NodeKind::Junction && node.kind != NodeKind::Interchange) continue;
      if (glm::distance(p, node.pos) < net->junction_radius(static_cast<int>(n)) + 4.0f) return static_cast<int>(n);
    }
    return -1;
  };
  std::vector<P2> turned;
  for (std::size_t i = 0; i < out.size();) {
    const int j = i >= 1 ? junction_at(out[i]) : -1;
    if (j < 0) {
      turned.push_back(out[i++]);
      continue;
    }
    std::size_t k = i;
    while (k < out.size() && junction_at(out[k]) == j) ++k;
    if (k + 1 >= out.size()) {
      while (i < out.size()) turned.push_back(out[i++]);
      break;
    }
    const P2 a = turned.back(), b = out[k];
    // The way in: the last leg, or the truck's heading when the turn is next.
    const P2 d1 = turned.size() >= 2 ? glm::normalize(a - turned[turned.size() - 2]) : first_dir;
    const P2 d2 = glm::normalize(out[k + 1] - b);
    const float cross = d1.x * d2.y - d1.y * d2.x;
    const P2 c = net->nodes()[static_cast<std::size_t>(j)].pos;
    const float reach = net->junction_radius(j) + 12.0f;
    if (glm::dot(d1, d2) > 0.95f) {
      // Straight over: the lanes either side join up.
    } else if (cross > 0.3f) {  // a left turn; a right one keeps the route's own, tighter corner
      P2 w = b - a;
      float t = (w.x * d2.y - w.y * d2.x) / cross;
      P2 x = a + d1 * t;
      if (t > 0.0f && glm::distance(x, c) < reach) {
        // Rounded from a truck's turning circle ahead of the crossing point on: turned at the
        // point itself the rig would swing out past the lane it turns into.
        const float r = std::clamp(std::min(glm::distance(a, x), glm::distance(x, b)) - 1.0f, 4.0f, 14.0f);
        const P2 p0 = x - d1 * r, p2 = x + d2 * r;
        for (int n = 0; n <= 6; ++n) {
          const float u = static_cast<float>(n) / 6.0f;
          turned.push_back((1 - u) * (1 - u) * p0 + 2 * (1 - u) * u * x + u * u * p2);
        }
      } else {
        for (std::size_t m = i; m < k; ++m) turned.push_back(out[m]);
      }
    } else {
      for (std::size_t m = i; m < k; ++m) turned.push_back(out[m]);
    }
    i = k;
  }
  road = std::move(turned);
}

}  // namespace world
