#include "traffic/pavement_routes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "world/world_geometry.h"

namespace traffic {

namespace {

using glm::vec2;

struct Near {
  const world::Segment* segment = nullptr;
  float distance = std::numeric_limits<float>::max();
  vec2 along{0.0f};  // the road's direction there
};

// The road nearest to p: its distance from p to the middle line and its direction there.
Near NearestRoad(const world::RoadNetwork& net, vec2 p) {
  Near best;
  for (const world::Segment& s : net.segments()) {
    if (s.kind == world::RoadKind::Driveway) continue;
    for (std::size_t i = 0; i + 1 < s.points.size(); ++i) {
      const vec2 a = s.points[i], b = s.points[i + 1];
      const float len2 = glm::dot(b - a, b - a);
      if (len2 < 1e-6f) continue;
      const float t = std::clamp(glm::dot(p - a, b - a) / len2, 0.0f, 1.0f);
      const float d = glm::length(p - (a + (b - a) * t));
      if (d < best.distance) best = {&s, d, (b - a) / std::sqrt(len2)};
    }
  }
  return best;
}

int NearestNode(const world::RoadNetwork& net, vec2 p, float within) {
  int best = -1;
  float d = within;
  for (std::size_t i = 0; i < net.nodes().size(); ++i)
    if (float e = glm::distance(net.nodes()[i].pos, p); e < d) d = e, best = static_cast<int>(i);
  return best;
}

// The ring again, going round the block's side of every junction disc a leg would cut through
// (a road that meets the block's road from the far side paves over the pavement there); a lot's
// mouth is walked over, as a pavement is.
std::vector<vec2> AroundJunctions(const world::RoadNetwork& net, const std::vector<vec2>& ring, vec2 block_middle) {
  std::vector<bool> lot_mouth(net.nodes().size(), false);
  for (const world::Segment& s : net.segments())
    if (s.kind == world::RoadKind::Driveway && s.from >= 0 && s.to >= 0)
      lot_mouth[static_cast<std::size_t>(s.from)] = lot_mouth[static_cast<std::size_t>(s.to)] = true;
  std::vector<vec2> out;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const vec2 p = ring[i], q = ring[(i + 1) % ring.size()];
    out.push_back(p);
    const float len = glm::length(q - p);
    if (len < 1e-3f) continue;
    const vec2 d = (q - p) / len;
    struct Cut {
      float at;
      vec2 centre;
      float radius;
    };
    std::vector<Cut> cuts;
    for (std::size_t k = 0; k < net.nodes().size(); ++k) {
      if (lot_mouth[k]) continue;
      const vec2 n = net.nodes()[k].pos;
      const float r = net.junction_radius(static_cast<int>(k)) + 1.0f;
      const float along = glm::dot(n - p, d);
      const float aside = glm::length(n - (p + d * along));
      if (aside >= r || along < -r || along > len + r) continue;
      cuts.push_back({along, n, r});
    }
    std::sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.at < b.at; });
    for (const Cut& c : cuts) {
      const float half = std::sqrt(c.radius * c.radius - std::pow(glm::length(c.centre - (p + d * c.at)), 2.0f));
      const float t0 = std::max(0.0f, c.at - half), t1 = std::min(len, c.at + half);
      if (t1 - t0 < 0.5f) continue;
      const vec2 in = p + d * t0, outp = p + d * t1;
      // Round the disc on the block's side, from where the leg meets it to where it leaves it.
      const float a0 = std::atan2(in.y - c.centre.y, in.x - c.centre.x), a1 = std::atan2(outp.y - c.centre.y, outp.x - c.centre.x);
      float sweep = std::remainder(a1 - a0, 6.2831853f);
      const vec2 side = block_middle - c.centre;
      const float mid_angle = a0 + sweep * 0.5f;
      if (glm::dot(vec2(std::cos(mid_angle), std::sin(mid_angle)), side) < 0.0f)
        sweep = sweep > 0.0f ? sweep - 6.2831853f : sweep + 6.2831853f;
      out.push_back(in);
      for (int k = 1; k < 6; ++k) {
        const float a = a0 + sweep * static_cast<float>(k) / 6.0f;
        out.push_back(c.centre + vec2(std::cos(a), std::sin(a)) * c.radius);
      }
      out.push_back(outp);
    }
  }
  return out;
}

}  // namespace

float PavementMiddle(const world::RoadProfile& profile) {
  return profile.width() * 0.5f + world::kKerbTopWidth + profile.sidewalk * 0.5f;
}

WalkRoutes PavementRoutes(const world::RoadNetwork& net, const world::Block& block) {
  WalkRoutes out;
  const vec2 lo = block.min, hi = block.max, mid = (lo + hi) * 0.5f;
  // Each side (west, south, east, north): how far out from the block's edge its pavement's middle
  // runs, from the road along it.
  const vec2 edge[4] = {{lo.x, mid.y}, {mid.x, lo.y}, {hi.x, mid.y}, {mid.x, hi.y}};
  const vec2 out_dir[4] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
  float off[4];
  const world::Segment* road[4];
  for (int i = 0; i < 4; ++i) {
    const Near n = NearestRoad(net, edge[i]);
    road[i] = n.segment;
    off[i] = n.segment ? std::max(0.5f, n.distance - PavementMiddle(n.segment->profile)) : 1.0f;
  }
  // Corners between side a and the next, b: south-west, south-east, north-east, north-west. The
  // walk turns where the two pavement lines meet, or, when that is in the junction's disc, at a
  // point on each line just clear of it: the corner is cut across the block's own paving.
  const vec2 corner[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
  for (int c = 0; c < 4; ++c) {
    const int a = c, b = (c + 1) % 4;
    const vec2 meet = corner[c] + out_dir[a] * off[a] + out_dir[b] * off[b];
    const int node = NearestNode(net, corner[c], 30.0f);
    const vec2 n = node >= 0 ? net.nodes()[static_cast<std::size_t>(node)].pos : meet;
    const float clear = node >= 0 ? net.junction_radius(node) + 1.5f : 0.0f;
    if (glm::distance(meet, n) >= clear) {
      out.ring.push_back(meet);
    } else {
      for (int side : {a, b}) {  // back along side a's line, then out along side b's
        const vec2 back = -out_dir[side == a ? b : a];
        float t = 0.0f;
        while (t < 40.0f && glm::distance(meet + back * t, n) < clear) t += 0.25f;
        out.ring.push_back(meet + back * t);
      }
    }
    if (node < 0) continue;
    // The zebras over the two roads that meet here, each from this block's pavement across.
    for (int side : {a, b}) {
      const world::Segment* s = road[side];
      if (!s || !world::has_zebra(*s)) continue;
      const vec2 centre = n - out_dir[side == a ? b : a] * world::zebra_distance(net, node);
      const float kerb = PavementMiddle(s->profile);
      out.crossings.push_back({centre - out_dir[side] * kerb, centre + out_dir[side] * kerb});
    }
  }
  out.ring = AroundJunctions(net, out.ring, mid);
  return out;
}

}  // namespace traffic
