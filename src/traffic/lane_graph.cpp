/*
 * Turns road segments into lanes for the traffic system in three steps. BuildLaneGraph first trims
 * and offsets each usable segment once per direction, filing both ends of every lane under the
 * node it leaves or reaches. Those End records then drive the rest: arriving ones receive the
 * light gates, and arriving and leaving ones are paired to make the curves through a node. Lanes
 * refer to each other by index into one shared vector, so the steps must run in this order and no
 * lane may be removed or reordered midway.
 */
#include "traffic/lane_graph.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace traffic {

namespace {

using glm::vec2;

float Speed(world::RoadKind k) {
  switch (k) {
    case world::RoadKind::Highway: return 25.0f;
    case world::RoadKind::Ramp: return 15.0f;
    case world::RoadKind::Arterial: return 16.0f;
    case world::RoadKind::Street: return 12.0f;
    case world::RoadKind::Industrial: return 11.0f;
    default: return 10.0f;
  }
}

// The polyline between arc lengths a and b.
std::vector<vec2> Cut(const std::vector<vec2>& pts, float a, float b) {
  // With vertices at arc lengths 0, 10 and 20, a = 3 and b = 15, this yields points at 3, 10 and
  // 15: the interpolated start, the vertices strictly between, then the interpolated end.
  std::vector<vec2> out;
  float s = 0.0f;
  auto at = [&](std::size_t i, float t) { return pts[i] + (pts[i + 1] - pts[i]) * t; };
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    float len = glm::length(pts[i + 1] - pts[i]);
    float s0 = s, s1 = s + len;
    if (len > 1e-4f) {
      if (a >= s0 && a <= s1) out.push_back(at(i, (a - s0) / len));
      if (s0 > a && s0 < b && (out.empty() || glm::length(out.back() - pts[i]) > 1e-3f)) out.push_back(pts[i]);
      if (b >= s0 && b <= s1) {
        out.push_back(at(i, (b - s0) / len));
        break;
      }
    }
    s = s1;
  }
  return out;
}

// Each vertex moves along the normal of the line through its neighbours, so a bend shifts
// smoothly; the ends use their single neighbour. Positive `off` is to the right of travel: heading
// (0, 1) gives the normal (1, 0).
std::vector<vec2> Offset(const std::vector<vec2>& pts, float off) {
  std::vector<vec2> out(pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) {
    vec2 t = pts[std::min(i + 1, pts.size() - 1)] - pts[i > 0 ? i - 1 : 0];
    float n = glm::length(t);
    t = n > 1e-5f ? t / n : vec2(0, 1);
    out[i] = pts[i] + vec2(t.y, -t.x) * off;
  }
  return out;
}

// Plan y becomes world z, and lanes lie at height 0.
eng::Vec3 V3(vec2 p) { return {p.x, 0.0f, p.y}; }

struct End {
  int lane;
  int segment;
  int j;
  vec2 p, dir;  // the end point and the direction of travel there
};

}  // namespace

// Never below 1, so even a single-lane road gets traffic both ways.
int LanesPerDirection(const world::RoadProfile& profile) { return std::max(1, profile.lanes / 2); }

// Measured to the middle of lane j: a median of 2 and lanes of 3.5 put lane 1 at 1 + 1.5 * 3.5 =
// 6.25.
float LaneOffset(const world::RoadProfile& profile, int j) {
  return profile.median * 0.5f + (static_cast<float>(j) + 0.5f) * profile.lane_width;
}

LaneGraph BuildLaneGraph(const world::RoadNetwork& net) {
  LaneGraph g;
  g.lanes = std::make_shared<eng::TrafficLanes>();
  auto& lanes = g.lanes->lanes;
  const auto& nodes = net.nodes();
  std::vector<std::vector<End>> arriving(nodes.size()), leaving(nodes.size());

  for (std::size_t si = 0; si < net.segments().size(); ++si) {
    const world::Segment& seg = net.segments()[si];
    if (seg.kind == world::RoadKind::Driveway || seg.points.size() < 2 || seg.from < 0 || seg.to < 0) continue;
    float r0 = net.junction_radius(seg.from) + 1.0f, r1 = net.junction_radius(seg.to) + 1.0f;
    // At least 4 must remain between the two trims. Junction radii of 8 and 10 give trims of 9 and
    // 11, so a road shorter than 24 carries no lanes.
    if (seg.length < r0 + r1 + 4.0f) continue;
    const int k = LanesPerDirection(seg.profile);
    for (int dir = 0; dir < 2; ++dir) {
      std::vector<vec2> pts = seg.points;
      int start = seg.from, end = seg.to;
      float a = r0, b = seg.length - r1;
      // Arc lengths now run from the other end, so the trims change places along with the nodes.
      if (dir == 1) {
        std::reverse(pts.begin(), pts.end());
        std::swap(start, end);
        a = r1;
        b = seg.length - r0;
      }
      std::vector<vec2> cut = Cut(pts, a, b);
      if (cut.size() < 2) continue;
      // Cars keep to the outer lane of a wide road, leaving the inner one for overtaking.
      for (int j = k - 1; j < k; ++j) {
        std::vector<vec2> lp = Offset(cut, LaneOffset(seg.profile, j));
        eng::TrafficLane lane;
        for (vec2 p : lp) lane.points.push_back(V3(p));
        lane.speed = Speed(seg.kind);
        // Past something standing in it: the inner lane of a wide road, else the oncoming one.
        lane.pass_offset = j > 0 ? seg.profile.lane_width : LaneOffset(seg.profile, j) + LaneOffset(seg.profile, 0);
        // An index, since growing the vector may move the lanes and leave a pointer dangling.
        const int id = static_cast<int>(lanes.size());
        lanes.push_back(std::move(lane));
        vec2 d0 = glm::normalize(lp[1] - lp[0]), d1 = glm::normalize(lp.back() - lp[lp.size() - 2]);
        leaving[static_cast<std::size_t>(start)].push_back({id, static_cast<int>(si), j, lp.front(), d0});
        arriving[static_cast<std::size_t>(end)].push_back({id, static_cast<int>(si), j, lp.back(), d1});
      }
    }
  }

  // Light groups: one per approach of a signalised node.
  int gates = 0;
  // Nodes without signals keep an empty list.
  g.approach_gates.resize(nodes.size());
  for (std::size_t n = 0; n < nodes.size(); ++n) {
    if (!nodes[n].signalised) continue;
    std::vector<world::Approach> ap = net.approaches(static_cast<int>(n));
    for (const world::Approach& a : ap) {
      // An approach takes a number even if no lane arrives by it, which keeps the list in step
      // with the order of `approaches`.
      const int gate = gates++;
      g.approach_gates[n].push_back(gate);
      for (const End& e : arriving[n])
        if (e.segment == a.segment) lanes[static_cast<std::size_t>(e.lane)].gate = gate;
    }
  }
  g.lanes->gate_open.assign(static_cast<std::size_t>(gates), 1);

  // Connectors through each node.
  for (std::size_t n = 0; n < nodes.size(); ++n) {
    const vec2 c = nodes[n].pos;
    std::vector<int> segs;
    for (const End& e : leaving[n])
      if (std::find(segs.begin(), segs.end(), e.segment) == segs.end()) segs.push_back(e.segment);
    for (const End& in : arriving[n]) {
      // Turning back is allowed only where no other road leaves. With three roads each arriving
      // lane gets two connectors; at a dead end it gets one, back along its own road.
      bool only_back = segs.size() <= 1;
      for (const End& out : leaving[n]) {
        if (out.segment == in.segment && !only_back) continue;
        int out_lanes = 0;
        for (const End& o : leaving[n])
          if (o.segment == out.segment) ++out_lanes;
        (void)out_lanes;
        // A quadratic curve whose control point is where the two lanes' lines meet.
        vec2 p0 = in.p, p2 = out.p, ctrl = c;
        // The sine of the angle between the two directions. Below 0.15, about 9 degrees, the lines
        // are nearly parallel and their meeting point is useless as a control point.
        float cross = in.dir.x * out.dir.y - in.dir.y * out.dir.x;
        if (std::abs(cross) > 0.15f) {
          vec2 w = p2 - p0;
          // Distance along `in.dir` to the meeting point. Arriving at (0, 0) heading (0, 1) and
          // leaving from (10, 10) heading (1, 0) gives t = 10 and a corner at (0, 10). A point
          // behind the car or 40 or more from the node is refused, leaving the node's centre.
          float t = (w.x * out.dir.y - w.y * out.dir.x) / cross;
          vec2 q = p0 + in.dir * t;
          if (t > 0.0f && glm::length(q - c) < 40.0f) ctrl = q;
        } else if (glm::dot(in.dir, out.dir) > 0.0f) {
          ctrl = (p0 + p2) * 0.5f;
        } else {
          ctrl = p0 + in.dir * (glm::length(p2 - p0) + 6.0f);  // turning round
        }
        eng::TrafficLane conn;
        // Nine points; the first and last are exactly p0 and p2, so the curve joins both lanes
        // without a gap.
        for (int i = 0; i <= 8; ++i) {
          float t = static_cast<float>(i) / 8.0f;
          vec2 p = (1 - t) * (1 - t) * p0 + 2 * (1 - t) * t * ctrl + t * t * p2;
          conn.points.push_back(V3(p));
        }
        conn.speed = 7.0f;
        conn.next.push_back(out.lane);
        const int id = static_cast<int>(lanes.size());
        lanes.push_back(std::move(conn));
        // Looked up again after the push, which may have moved the arriving lane.
        lanes[static_cast<std::size_t>(in.lane)].next.push_back(id);
      }
    }
  }
  g.lanes->finish();
  return g;
}

}  // namespace traffic
