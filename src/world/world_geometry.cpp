#include "world/world_geometry.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vec4.hpp>

#include "platform/scene/math.h"
#include "world/sea.h"

namespace world {

namespace {

constexpr float kKerbTop = kKerbTopWidth;
constexpr float kRoadTrim = 0.5f;    // a road's surface reaches this far into its junctions' discs
constexpr float kZebraBack = 2.4f;   // a crossing's middle from the road's trimmed end
constexpr float kMarkWidth = 0.15f;
// Dash and gap in metres; together they make the 9 m period that dashes() carries along a line.
constexpr float kDash = 3.0f, kGap = 6.0f;
constexpr glm::vec3 kUp{0, 1, 0};

glm::vec3 at(glm::vec2 p, float y) { return {p.x, y, p.y}; }
// The sideways direction used throughout for "right": heading 0 runs along (0, 1) and its right is
// (1, 0), which is +x. Quads that go forward first and then to this side get an upward normal.
glm::vec2 right_of(glm::vec2 fwd) { return {fwd.y, -fwd.x}; }

struct Builder {
  const RoadNetwork& net;
  const GeometryOptions& opt;
  WorldGeometry& out;
  // Whole-map collider soup while building; split into chunks at the end.
  TriangleMesh road_collider{}, ground_collider{};
  bool render = true;
  glm::vec2 origin{0.0f};
  int nx = 1, nz = 1;
  glm::vec3 tint{1.0f};  // the vertex colour of what is emitted next

  // Finds the chunk for a plan point, row by row in z. With origin.x at -1000 and 512 m chunks, x
  // = 30 gives 1030 / 512 = 2.01, so column 2. Points off the map are clamped to the border
  // chunks, so what lies outside the extents, such as the sea, is still kept, and a chunk's min
  // and max do not bound its meshes.
  GeometryChunk& chunk_at(glm::vec2 p) {
    const int cx = std::clamp(static_cast<int>(std::floor((p.x - origin.x) / opt.chunk_size)), 0, nx - 1);
    const int cz = std::clamp(static_cast<int>(std::floor((p.y - origin.y) / opt.chunk_size)), 0, nz - 1);
    return out.chunks[static_cast<std::size_t>(cz * nx + cx)];
  }

  static void tri_to(TriangleMesh& m, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    const auto base = static_cast<uint32_t>(m.positions.size());
    m.positions.insert(m.positions.end(), {a, b, c});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
  }

  // Quad a-b-c-d, normal cross(b - a, c - a). uv: per corner.
  void quad(MaterialKind k, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, const glm::vec2 (&uv)[4],
            TriangleMesh* collider, int nav_area) {
    if (render) {
      MeshData& m = chunk_at(glm::vec2((a.x + c.x) * 0.5f, (a.z + c.z) * 0.5f)).mesh(k);
      const auto base = static_cast<uint32_t>(m.positions.size());
      m.positions.insert(m.positions.end(), {a, b, c, d});
      m.uvs.insert(m.uvs.end(), {uv[0], uv[1], uv[2], uv[3]});
      m.colours.insert(m.colours.end(), 4, MeshData::pack(tint));
      m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    if (collider) {
      tri_to(*collider, a, b, c);
      tri_to(*collider, a, c, d);
    }
    if (nav_area >= 0) {
      auto& g = out.nav_input;
      const auto base = static_cast<uint32_t>(g.vertices.size());
      g.vertices.insert(g.vertices.end(), {a, b, c, d});
      g.indices.insert(g.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
      g.areas.insert(g.areas.end(), 2, static_cast<uint8_t>(nav_area));
    }
  }

  // Takes the texture coordinates from world x and z, so neighbouring quads with the same scale
  // join without a seam. A scale of 8 means one texture unit every 8 m.
  void flat_quad(MaterialKind k, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, float uv_scale,
                 TriangleMesh* collider, int nav_area) {
    const glm::vec2 uv[4] = {{a.x / uv_scale, a.z / uv_scale}, {b.x / uv_scale, b.z / uv_scale},
                             {c.x / uv_scale, c.z / uv_scale}, {d.x / uv_scale, d.z / uv_scale}};
    quad(k, a, b, c, d, uv, collider, nav_area);
  }

  // A closed box without its bottom, standing on `base` (its foot's centre), turned by `heading` degrees.
  void box(MaterialKind k, glm::vec3 base, glm::vec3 size, float heading) {
    // f is the direction of the box's depth (size.z) and r that of its width (size.x). The corners
    // run near-left, far-left, far-right, near-right, which gives the top an upward normal.
    const glm::vec2 f = heading_direction(heading), r{f.y, -f.x};
    const glm::vec2 c{base.x, base.z}, hx = r * (size.x / 2), hz = f * (size.z / 2);
    const glm::vec2 corners[4] = {c - hx - hz, c - hx + hz, c + hx + hz, c + hx - hz};
    const float y0 = base.y, y1 = base.y + size.y;
    // Walking from corner i + 1 back to corner i puts the outside on the right, the side wall()
    // faces.
    for (int i = 0; i < 4; ++i) wall(k, corners[(i + 1) % 4], corners[i], y0, y1, nullptr);
    const glm::vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    quad(k, at(corners[0], y1), at(corners[1], y1), at(corners[2], y1), at(corners[3], y1), uv, nullptr, -1);
  }

  // One triangle a-b-c, normal cross(b - a, c - a), uv per corner.
  void tri(MaterialKind k, glm::vec3 a, glm::vec3 b, glm::vec3 c, const glm::vec2 (&uv)[3]) {
    if (!render) return;
    MeshData& m = chunk_at(glm::vec2((a.x + b.x + c.x) / 3.0f, (a.z + b.z + c.z) / 3.0f)).mesh(k);
    const auto base = static_cast<uint32_t>(m.positions.size());
    m.positions.insert(m.positions.end(), {a, b, c});
    m.uvs.insert(m.uvs.end(), {uv[0], uv[1], uv[2]});
    m.colours.insert(m.colours.end(), 3, MeshData::pack(tint));
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
  }

  // A square beam `w` thick from p0 to p1 (any direction: braces, booms, stays).
  void beam(MaterialKind k, glm::vec3 p0, glm::vec3 p1, float w) {
    const glm::vec3 d = p1 - p0;
    const float len = glm::length(d);
    if (len < 1e-4f) return;
    const glm::vec3 dir = d / len;
    const glm::vec3 ref = std::abs(dir.y) < 0.9f ? kUp : glm::vec3(1, 0, 0);
    const glm::vec3 s = glm::normalize(glm::cross(dir, ref)) * (w / 2), u = glm::normalize(glm::cross(s, dir)) * (w / 2);
    const glm::vec3 c[8] = {p0 - s - u, p0 + s - u, p0 + s + u, p0 - s + u, p1 - s - u, p1 + s - u, p1 + s + u, p1 - s + u};
    const int faces[6][4] = {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}, {3, 2, 1, 0}, {4, 5, 6, 7}};
    const glm::vec3 mid = (p0 + p1) * 0.5f;
    for (const auto& f : faces) {
      glm::vec3 a = c[f[0]], bb = c[f[1]], cc = c[f[2]], dd = c[f[3]];
      if (glm::dot(glm::cross(bb - a, cc - a), (a + cc) * 0.5f - mid) < 0) std::swap(bb, dd);
      const glm::vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
      quad(k, a, bb, cc, dd, uv, nullptr, -1);
    }
  }

  // A pointed crown of `sides` faces (trees): from a ring of `radius` at `base` up to `height` above it.
  void crown(MaterialKind k, glm::vec3 base, float radius, float height, int sides, float turn) {
    const glm::vec3 apex = base + glm::vec3(0, height, 0);
    for (int i = 0; i < sides; ++i) {
      const float a0 = turn + 6.2831853f * static_cast<float>(i) / static_cast<float>(sides);
      const float a1 = turn + 6.2831853f * static_cast<float>(i + 1) / static_cast<float>(sides);
      const glm::vec3 p0 = base + glm::vec3(std::cos(a0), 0, std::sin(a0)) * radius;
      const glm::vec3 p1 = base + glm::vec3(std::cos(a1), 0, std::sin(a1)) * radius;
      const glm::vec2 uv[3] = {{0, 0}, {0.5f, 1}, {1, 0}};
      tri(k, p1, p0, apex, uv);
    }
  }

  // Vertical face from p to q between heights y0 and y1, facing right of p->q.
  void wall(MaterialKind k, glm::vec2 p, glm::vec2 q, float y0, float y1, TriangleMesh* collider) {
    const float len = glm::distance(p, q);
    const glm::vec2 uv[4] = {{0, y0}, {0, y1}, {len, y1}, {len, y0}};
    quad(k, at(p, y0), at(p, y1), at(q, y1), at(q, y0), uv, collider, -1);
  }
};

// Sets the builder's tint for a scope.
struct Tinted {
  Builder& b;
  glm::vec3 old;
  Tinted(Builder& builder, glm::vec3 c) : b(builder), old(builder.tint) { b.tint = c; }
  ~Tinted() { b.tint = old; }
};

using eng::hash01;

template <std::size_t N>
glm::vec3 pick(const glm::vec3 (&list)[N], std::uint32_t i, std::uint32_t channel) {
  return list[static_cast<std::size_t>(hash01(i, channel) * static_cast<float>(N)) % N];
}

// A lumpy ball of flat faces (a tree's crown): an icosahedron, its corners pushed in and out a
// little; `radii` its half sizes, `seed` its lumps.
void blob(Builder& b, MaterialKind k, glm::vec3 centre, glm::vec3 radii, std::uint32_t seed) {
  constexpr float t = 1.618034f;
  static const glm::vec3 kCorners[12] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                                         {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  static const int kFaces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                                    {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                                    {3, 8, 9},  {4, 9, 5},  {2, 4, 11},  {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
  glm::vec3 p[12];
  for (int i = 0; i < 12; ++i)
    p[i] = centre + glm::normalize(kCorners[i]) * radii * (0.82f + 0.3f * hash01(static_cast<std::uint32_t>(i), seed));
  for (const auto& f : kFaces) {
    glm::vec3 a = p[f[0]], c = p[f[1]], d = p[f[2]];
    // Outward: the face's normal points away from the middle.
    if (glm::dot(glm::cross(c - a, d - a), (a + c + d) / 3.0f - centre) < 0) std::swap(c, d);
    const glm::vec2 uv[3] = {{0, 0}, {1, 0}, {0.5f, 1}};
    b.tri(k, a, c, d, uv);
  }
}

// Centre line of a segment with its ends cut back to the junction discs, in pieces of at most max_len.
std::vector<glm::vec2> trimmed(const std::vector<glm::vec2>& pts, float cut_start, float cut_end, float max_len) {
  float total = 0.0f;
  for (std::size_t i = 1; i < pts.size(); ++i) total += glm::distance(pts[i - 1], pts[i]);
  // Each cut is limited to half the length, so cuts that together exceed the road meet in the
  // middle and give an empty line instead of crossing. A 100 m road cut by 12 and 8 m keeps the
  // stretch from 12 to 92.
  const float s0 = std::min(cut_start, total * 0.5f), s1 = std::max(total - cut_end, total * 0.5f);
  std::vector<glm::vec2> out;
  if (s1 - s0 < 0.05f) return out;
  float acc = 0.0f;
  // Finds the point at distance s along the uncut line. The last stretch is taken even if rounding
  // puts s slightly past the end, and a stretch of no length returns its first point.
  auto point_at = [&](float s) {
    float a = 0.0f;
    for (std::size_t i = 1; i < pts.size(); ++i) {
      const float l = glm::distance(pts[i - 1], pts[i]);
      if (a + l >= s || i + 1 == pts.size()) return glm::mix(pts[i - 1], pts[i], l > 0 ? (s - a) / l : 0.0f);
      a += l;
    }
    return pts.back();
  };
  out.push_back(point_at(s0));
  for (std::size_t i = 1; i < pts.size(); ++i) {
    const float l = glm::distance(pts[i - 1], pts[i]);
    const float a = acc, b = acc + l;
    acc = b;
    const float lo = std::max(a, s0), hi = std::min(b, s1);
    if (hi <= lo) continue;
    // Each original stretch is divided on its own, so the bends stay as points. With a bend at 30
    // m, a kept range of 12 to 92 and max_len 40, the points fall at 12, 30, 61 and 92.
    const int pieces = std::max(1, static_cast<int>(std::ceil((hi - lo) / max_len)));
    for (int k = 1; k <= pieces; ++k) out.push_back(point_at(lo + (hi - lo) * static_cast<float>(k) / pieces));
  }
  // Drop points that came out doubled at corners.
  std::vector<glm::vec2> clean;
  // offset() normalises the step between neighbouring points, and two equal points would give it a
  // zero vector to divide by.
  for (glm::vec2 p : out)
    if (clean.empty() || glm::distance(clean.back(), p) > 0.01f) clean.push_back(p);
  return clean;
}

// The line at a sideways offset (positive: right of travel), mitred at the bends.
std::vector<glm::vec2> offset(const std::vector<glm::vec2>& pts, float lateral) {
  // Needs at least two points, with no neighbours equal. The result has one point for each input
  // point, so callers can pair two offset lines index by index.
  std::vector<glm::vec2> out(pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const glm::vec2 din = i > 0 ? glm::normalize(pts[i] - pts[i - 1]) : glm::normalize(pts[1] - pts[0]);
    const glm::vec2 dout = i + 1 < pts.size() ? glm::normalize(pts[i + 1] - pts[i]) : din;
    // The sum of both normals points along the mitre. It vanishes when the line turns straight
    // back, and then the incoming normal is used.
    glm::vec2 n = right_of(din) + right_of(dout);
    const float l = glm::length(n);
    n = l > 1e-4f ? n / l : right_of(din);
    // c is the cosine of half the bend, and dividing by it keeps both stretches at the full
    // offset. At a right angle c is 0.707, so an offset of 4 m moves the corner 5.66 m. The floor
    // of 0.5 limits a spike to twice the offset on bends sharper than 120 degrees.
    const float c = std::max(0.5f, glm::dot(n, right_of(din)));
    out[i] = pts[i] + n * (lateral / c);
  }
  return out;
}

int area_of(RoadKind k) {
  if (k == RoadKind::Highway || k == RoadKind::Ramp) return eng::nav::kAreaHighway;
  if (k == RoadKind::Driveway) return eng::nav::kAreaLot;
  return eng::nav::kAreaRoad;
}

// Lays a flat strip between two offsets of a line. l0 must be the smaller one: with the two
// reversed, the quads would face down.
void band(Builder& b, MaterialKind k, const std::vector<glm::vec2>& line, float l0, float l1, float y, float uv_scale,
          TriangleMesh* collider, int nav_area) {
  const auto left = offset(line, l0), right = offset(line, l1);
  for (std::size_t i = 0; i + 1 < line.size(); ++i)
    b.flat_quad(k, at(left[i], y), at(left[i + 1], y), at(right[i + 1], y), at(right[i], y), uv_scale, collider, nav_area);
}

// A vertical face is visible from one side only, so face_right picks the side by choosing the
// direction in which each piece is walked.
void wall_line(Builder& b, MaterialKind k, const std::vector<glm::vec2>& line, float lateral, float y0, float y1,
               bool face_right, TriangleMesh* collider) {
  const auto edge = offset(line, lateral);
  for (std::size_t i = 0; i + 1 < edge.size(); ++i) {
    if (face_right) b.wall(k, edge[i], edge[i + 1], y0, y1, collider);
    else b.wall(k, edge[i + 1], edge[i], y0, y1, collider);
  }
}

// Paints dashes as thin quads without collider or navigation. The pattern runs on across bends: a
// first piece of 10 m ends 1 m into its second dash, so phase becomes 1 and the next piece starts
// with the 2 m that remain of it.
void dashes(Builder& b, const std::vector<glm::vec2>& line, float lateral, float y) {
  const auto mid = offset(line, lateral);
  float phase = 0.0f;  // distance into the current dash + gap period
  for (std::size_t i = 0; i + 1 < mid.size(); ++i) {
    const glm::vec2 p = mid[i], q = mid[i + 1];
    const float len = glm::distance(p, q);
    if (len < 1e-3f) continue;
    const glm::vec2 f = (q - p) / len, r = right_of(f) * (kMarkWidth / 2);
    float s = 0.0f;
    while (s < len) {
      const float in_period = std::fmod(phase + s, kDash + kGap);
      if (in_period < kDash) {
        const float e = std::min(len, s + (kDash - in_period));
        const glm::vec2 a = p + f * s, c = p + f * e;
        const glm::vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        b.quad(MaterialKind::LaneMarking, at(a - r, y), at(c - r, y), at(c + r, y), at(a + r, y), uv, nullptr, -1);
        s = e;
      } else {
        // In a gap: jump straight to the start of the next dash.
        s += (kDash + kGap) - in_period;
      }
    }
    phase = std::fmod(phase + len, kDash + kGap);
  }
}

// Projects p on each stretch and clamps to its ends. A stretch of no length counts as its first
// point, and a line with fewer than two points gives the largest float, which callers read as far
// away.
float dist_to_polyline(glm::vec2 p, const std::vector<glm::vec2>& pts) {
  float best = std::numeric_limits<float>::max();
  for (std::size_t i = 1; i < pts.size(); ++i) {
    const glm::vec2 a = pts[i - 1], ab = pts[i] - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    best = std::min(best, glm::distance(p, a + ab * t));
  }
  return best;
}

// The stretches of a road's edge at `lateral` that do not lie on the carriageway of a road meeting it
// at one of its ends. Where a ramp runs into a highway at a shallow angle the two overlap for tens of
// metres; a kerb there would stand across the lanes a rig merges over. Each stretch is a piece of
// the centre line, refined to about a metre near such overlaps.
std::vector<std::vector<glm::vec2>> open_edge_runs(const RoadNetwork& net, const Segment& s, int self,
                                                   const std::vector<glm::vec2>& line, float lateral, float max_len) {
  // Collects the roads that share an end node with this one. The search keeps a road that meets it
  // at both ends from being tested twice.
  std::vector<const Segment*> others;
  for (int node : {s.from, s.to}) {
    if (node < 0 || node >= static_cast<int>(net.nodes().size())) continue;
    for (int si : net.nodes()[static_cast<std::size_t>(node)].segments) {
      const Segment* o = &net.segments()[static_cast<std::size_t>(si)];
      if (si != self && o->points.size() >= 2 && std::find(others.begin(), others.end(), o) == others.end())
        others.push_back(o);
    }
  }
  // The 0.1 m margin keeps an edge that just touches the other carriageway open. A 7 m wide road
  // covers points closer than 3.4 m to its centre line.
  auto covered = [&](glm::vec2 p) {
    for (const Segment* o : others)
      if (dist_to_polyline(p, o->points) < o->profile.width() / 2 - 0.1f) return true;
    return false;
  };
  auto near_others = [&](glm::vec2 p, float reach) {
    for (const Segment* o : others)
      if (dist_to_polyline(p, o->points) < o->profile.width() / 2 + reach) return true;
    return false;
  };
  std::vector<std::vector<glm::vec2>> runs(1);
  // Tests the point on the edge but stores the one on the centre line, since callers apply the
  // offset themselves. A covered point closes the current run; a run with a single point is
  // cleared and reused, so every run before the last has at least two.
  auto visit = [&](glm::vec2 p, glm::vec2 dir) {
    if (covered(p + right_of(dir) * lateral)) {
      if (runs.back().size() >= 2) runs.emplace_back();
      else runs.back().clear();
    } else {
      runs.back().push_back(p);
    }
  };
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const glm::vec2 a = line[i], c = line[i + 1];
    const float len = glm::distance(a, c);
    if (len < 1e-4f) continue;
    const glm::vec2 dir = (c - a) / len;
    // No point of this piece's edge is farther from the midpoint than half the length plus the
    // offset. If the other roads are beyond that reach none of it can be covered, and testing the
    // ends is enough.
    const bool refine = !others.empty() && near_others((a + c) * 0.5f, len * 0.5f + std::abs(lateral) + 1.0f);
    const int pieces = refine ? std::max(1, static_cast<int>(std::ceil(len))) : 1;
    // Later pieces start where the one before ended, so only the first has to visit its own start.
    if (i == 0) visit(a, dir);
    for (int k = 1; k <= pieces; ++k) visit(a + (c - a) * (static_cast<float>(k) / pieces), dir);
  }
  // The last run may be empty or hold one point. Dropping it leaves runs of two or more points, or
  // no runs when the whole edge is covered.
  if (runs.back().size() < 2) runs.pop_back();
  // The metre steps only serve to find where a run ends: merge them back on straight stretches,
  // so kerbs and sidewalks cost a few quads per piece, not one per metre.
  for (auto& run : runs) {
    std::vector<glm::vec2> merged{run.front()};
    for (std::size_t i = 1; i + 1 < run.size(); ++i) {
      const glm::vec2 a = merged.back(), p = run[i], c = run[i + 1];
      const float lac = glm::distance(a, c);
      // The cross product divided by the length of a-c is the distance of p from that line. A
      // point less than 2 cm off it is left out, unless the merged piece would become longer than
      // max_len: a straight 100 m run of metre steps with max_len 40 keeps points near 0, 40, 80
      // and 100.
      const bool straight = lac > 1e-4f && std::abs((p.x - a.x) * (c.y - a.y) - (p.y - a.y) * (c.x - a.x)) / lac < 0.02f;
      if (!straight || lac > max_len) merged.push_back(p);
    }
    merged.push_back(run.back());
    run.swap(merged);
  }
  return runs;
}

// Calls fn(point, direction) every `step` metres along `line`, the first `first` metres in.
template <class F>
void walk(const std::vector<glm::vec2>& line, float first, float step, F fn) {
  float next = first, walked = 0.0f;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const float len = glm::distance(line[i], line[i + 1]);
    if (len < 1e-3f) continue;
    const glm::vec2 dir = (line[i + 1] - line[i]) / len;
    for (; next < walked + len; next += step) fn(line[i] + dir * (next - walked), dir);
    walked += len;
  }
}

// A flat quad `along` by `across` metres centred at `c`, turned with `dir`.
void flat_patch(Builder& b, MaterialKind k, glm::vec2 c, glm::vec2 dir, float along, float across, float y) {
  const glm::vec2 f = dir * (along / 2), r = right_of(dir) * (across / 2);
  const glm::vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  b.quad(k, at(c - f - r, y), at(c + f - r, y), at(c + f + r, y), at(c - f + r, y), uv, nullptr, -1);
}

// What traffic leaves on a road: the wheels' darker, polished tracks in each lane, drains along the
// kerbs, manhole covers, and zebra crossings where city streets meet a junction.
void road_wear(Builder& b, const Segment& s, const std::vector<glm::vec2>& line) {
  const RoadProfile& p = s.profile;
  const float hw = p.width() / 2, y = b.opt.marking_y * 0.6f;
  const int half = p.lanes / 2;
  auto lane_centre = [&](int k) {
    float l = -hw + (static_cast<float>(k) + 0.5f) * p.lane_width;
    if (k >= half && p.median > 0.0f) l += p.median;
    return l;
  };
  if (s.kind == RoadKind::Highway || s.kind == RoadKind::Arterial || s.kind == RoadKind::Street) {
    // The tracks need no texture of their own: one quad for each straight run.
    std::vector<glm::vec2> runs{line.front()};
    for (std::size_t i = 1; i + 1 < line.size(); ++i) {
      const glm::vec2 a = runs.back(), q = line[i], c = line[i + 1];
      const float lac = glm::distance(a, c);
      if (lac > 400.0f || lac < 1e-4f || std::abs((q.x - a.x) * (c.y - a.y) - (q.y - a.y) * (c.x - a.x)) / lac > 0.05f)
        runs.push_back(q);
    }
    runs.push_back(line.back());
    Tinted worn(b, glm::vec3(0.9f));
    for (int k = 0; k < p.lanes; ++k)
      for (float side : {-1.0f, 1.0f}) {
        const float c = lane_centre(k) + side * 0.85f;
        band(b, MaterialKind::Asphalt, runs, c - 0.38f, c + 0.38f, y, 8.0f, nullptr, -1);
      }
  }
  {
    // Patches where the road was dug up and filled again, a few per kilometre.
    const auto seed = static_cast<std::uint32_t>(&s - b.net.segments().data());
    walk(line, 60.0f + 90.0f * hash01(seed, 9), 170.0f, [&](glm::vec2 q, glm::vec2 dir) {
      const float k = hash01(static_cast<std::uint32_t>(q.x * 7.0f + q.y * 13.0f), seed);
      Tinted patch(b, glm::vec3(k < 0.5f ? 0.76f : 0.88f));  // fresher asphalt is darker
      const float lateral = lane_centre(static_cast<int>(k * 7.0f) % std::max(1, p.lanes));
      flat_patch(b, MaterialKind::Asphalt, q + right_of(dir) * lateral, dir, 2.0f + 4.0f * k, 1.6f + 1.2f * k, y * 1.4f);
    });
  }
  const bool town = s.kind == RoadKind::Street || s.kind == RoadKind::Arterial || s.kind == RoadKind::Industrial;
  if (!town) return;
  if (p.kerb_height > 0.0f) {
    Tinted grate(b, glm::vec3(0.28f));
    for (float side : {-1.0f, 1.0f})
      walk(line, side > 0 ? 9.0f : 33.0f, 48.0f, [&](glm::vec2 q, glm::vec2 dir) {
        flat_patch(b, MaterialKind::Metal, q + right_of(dir) * (side * (hw - 0.3f)), dir, 0.9f, 0.45f, y + 0.004f);
      });
  }
  {
    Tinted iron(b, glm::vec3(0.4f));
    walk(line, 37.0f, 120.0f, [&](glm::vec2 q, glm::vec2 dir) {
      flat_patch(b, MaterialKind::Metal, q + right_of(dir) * lane_centre(0), dir, 0.75f, 0.75f, y + 0.004f);
    });
  }
  if (!has_zebra(s)) return;
  // The crossings, a few metres back from each end's junction.
  for (int end = 0; end < 2; ++end) {
    const int node = end == 0 ? s.from : s.to;
    if (node < 0 || b.net.junction_radius(node) <= 0.0f) continue;
    const glm::vec2 tip = end == 0 ? line.front() : line.back();
    const glm::vec2 next = end == 0 ? line[1] : line[line.size() - 2];
    if (glm::distance(tip, next) < 6.0f) continue;
    const glm::vec2 into = glm::normalize(next - tip);
    const glm::vec2 c = tip + into * kZebraBack;
    for (float x = -hw + 0.6f; x < hw - 0.4f; x += 1.1f)
      flat_patch(b, MaterialKind::LaneMarking, c + right_of(into) * (x + 0.28f), into, kZebraDepth, 0.55f, b.opt.marking_y);
  }
}

}  // namespace

bool has_zebra(const Segment& s) {
  return (s.kind == RoadKind::Street || s.kind == RoadKind::Arterial) && s.profile.sidewalk > 0.0f;
}

float zebra_distance(const RoadNetwork& network, int node) {
  return std::max(0.0f, network.junction_radius(node) - kRoadTrim) + kZebraBack;
}

namespace {

void road(Builder& b, const Segment& s) {
  const float r0 = b.net.junction_radius(s.from), r1 = b.net.junction_radius(s.to);
  const auto line = trimmed(s.points, std::max(0.0f, r0 - kRoadTrim), std::max(0.0f, r1 - kRoadTrim), b.opt.max_piece_length);
  if (line.size() < 2) return;
  const RoadProfile& p = s.profile;
  const float hw = p.width() / 2;
  band(b, MaterialKind::Asphalt, line, -hw, hw, 0.0f, 8.0f, &b.road_collider, area_of(s.kind));
  if (p.kerb_height > 0.0f) {
    const int self = static_cast<int>(&s - b.net.segments().data());
    for (int side : {-1, 1}) {
      const float inner = hw * static_cast<float>(side), outer = (hw + kKerbTop) * static_cast<float>(side);
      const float far = (hw + kKerbTop + p.sidewalk) * static_cast<float>(side);
      for (const auto& run : open_edge_runs(b.net, s, self, line, inner, b.opt.max_piece_length)) {
        wall_line(b, MaterialKind::Kerb, run, inner, 0.0f, p.kerb_height, side < 0, &b.road_collider);
        band(b, MaterialKind::Kerb, run, std::min(inner, outer), std::max(inner, outer), p.kerb_height, 1.0f,
             &b.road_collider, -1);
        if (p.sidewalk > 0.0f)
          band(b, MaterialKind::Sidewalk, run, std::min(outer, far), std::max(outer, far), p.kerb_height, 2.0f,
               &b.road_collider, -1);
        wall_line(b, p.sidewalk > 0.0f ? MaterialKind::Sidewalk : MaterialKind::Kerb, run, far, b.opt.ground_y,
                  p.kerb_height, side > 0, &b.road_collider);
      }
    }
  }
  if (!b.opt.lane_markings || s.kind == RoadKind::Driveway) return;
  road_wear(b, s, line);
  const float y = b.opt.marking_y;
  auto solid = [&](float l) { band(b, MaterialKind::LaneMarking, line, l - kMarkWidth / 2, l + kMarkWidth / 2, y, 1.0f, nullptr, -1); };
  solid(-hw + 0.4f);
  solid(hw - 0.4f);
  const int half = p.lanes / 2;
  for (int k = 1; k < p.lanes; ++k) {
    float l = -hw + static_cast<float>(k) * p.lane_width;
    if (k >= half && p.median > 0.0f) l += p.median;
    if (k == half && p.lanes % 2 == 0) {
      if (p.median > 0.0f) {
        solid(l - p.median + 0.3f);  // both edges of the median
        solid(l - 0.3f);
      } else {
        solid(l - 0.15f);
        solid(l + 0.15f);
      }
    } else {
      dashes(b, line, l, y);
    }
  }
}

void disc(Builder& b, glm::vec2 c, float r, int area) {
  constexpr int kSides = 24;
  for (int i = 0; i < kSides; ++i) {
    const float a0 = 6.2831853f * static_cast<float>(i) / kSides, a1 = 6.2831853f * static_cast<float>(i + 1) / kSides;
    const glm::vec2 p0 = c + r * glm::vec2(std::cos(a0), std::sin(a0)), p1 = c + r * glm::vec2(std::cos(a1), std::sin(a1));
    // Degenerate quad (centre twice) keeps one emit path; cross(b - a, c - a) points up.
    b.flat_quad(MaterialKind::Asphalt, at(c, 0.0f), at(p1, 0.0f), at(p0, 0.0f), at(c, 0.0f), 8.0f, nullptr, -1);
    // Collider and navigation get the one real triangle directly, because going through
    // flat_quad() would also give them the empty second one.
    Builder::tri_to(b.road_collider, at(c, 0.0f), at(p1, 0.0f), at(p0, 0.0f));
    if (area >= 0) {
      auto& g = b.out.nav_input;
      const auto base = static_cast<uint32_t>(g.vertices.size());
      g.vertices.insert(g.vertices.end(), {at(c, 0.0f), at(p1, 0.0f), at(p0, 0.0f)});
      g.indices.insert(g.indices.end(), {base, base + 1, base + 2});
      g.areas.push_back(static_cast<uint8_t>(area));
    }
  }
}

void lot(Builder& b, const Lot& l) {
  const glm::vec2 f = heading_direction(l.heading), r = right_of(f);
  const glm::vec2 hx = r * (l.size.x / 2), hz = f * (l.size.y / 2);
  const glm::vec2 c = l.centre;
  // Corners: near-left, far-left, far-right, near-right (near = entrance side).
  b.flat_quad(MaterialKind::Asphalt, at(c - hx - hz, 0.0f), at(c - hx + hz, 0.0f), at(c + hx + hz, 0.0f),
              at(c + hx - hz, 0.0f), 8.0f, &b.road_collider, eng::nav::kAreaLot);
}

// Paints both long sides and the end a parked truck faces; the end behind it stays open for
// driving in. Each line is centred on the spot's border.
void spot_lines(Builder& b, const Spot& s) {
  const glm::vec2 f = heading_direction(s.heading), r = right_of(f);
  const glm::vec2 c{s.position.x, s.position.z};
  const float y = b.opt.marking_y;
  const glm::vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int side : {-1, 1}) {  // the two long sides and the far end
    const glm::vec2 o = c + r * (static_cast<float>(side) * s.size.x / 2);
    const glm::vec2 a = o - f * (s.size.y / 2), e = o + f * (s.size.y / 2), w = r * (kMarkWidth / 2);
    b.quad(MaterialKind::LaneMarking, at(a - w, y), at(e - w, y), at(e + w, y), at(a + w, y), uv, nullptr, -1);
  }
  const glm::vec2 endc = c + f * (s.size.y / 2), hw = r * (s.size.x / 2), w = f * (kMarkWidth / 2);
  b.quad(MaterialKind::LaneMarking, at(endc - hw - w, y), at(endc - hw + w, y), at(endc + hw + w, y),
         at(endc + hw - w, y), uv, nullptr, -1);
}

// How a district's buildings look: wall and roof kinds, and the metres one texture tile spans
// across and up (the façade textures hold whole bays and floors).
struct Style {
  MaterialKind wall, roof;
  float tile_u, tile_v;
  bool pitched = false;
  bool whole_height = false;  // one tile from the ground to the eaves (sheds)
};

Style style_of(const RoadNetwork& net, const Building& bl) {
  const std::string* d = nullptr;
  if (bl.block >= 0 && bl.block < static_cast<int>(net.blocks().size()))
    d = &net.blocks()[static_cast<std::size_t>(bl.block)].district;
  if (d && *d == "suburb") return {MaterialKind::HouseWall, MaterialKind::HouseRoof, 6.0f, 3.0f, true};
  if (d && *d == "industrial") return {MaterialKind::Shed, MaterialKind::Roof, 8.0f, 1.0f, false, true};
  if (d && *d == "port") return {MaterialKind::Container, MaterialKind::Container, 12.2f, 10.4f};
  // Towers: glass bays or bands of office windows, one in three.
  const auto i = static_cast<std::uint32_t>(&bl - net.buildings().data());
  if (hash01(i, 3) < 0.35f) return {MaterialKind::Office, MaterialKind::Roof, 9.0f, 7.0f};
  return {MaterialKind::Building, MaterialKind::Roof, 8.0f, 7.0f};
}

// Tints a district's buildings take, so that a street of them is not one colour.
constexpr glm::vec3 kStone[] = {{1.0f, 1.0f, 1.0f}, {0.93f, 0.9f, 0.84f}, {0.84f, 0.87f, 0.93f}, {1.0f, 0.94f, 0.82f},
                                {0.78f, 0.78f, 0.8f}, {0.95f, 0.85f, 0.78f}};
constexpr glm::vec3 kHousePaint[] = {{1.0f, 1.0f, 1.0f}, {1.0f, 0.97f, 0.82f}, {1.0f, 0.86f, 0.76f}, {0.88f, 0.94f, 1.0f},
                                     {0.9f, 1.0f, 0.88f}, {0.82f, 0.56f, 0.46f}, {1.0f, 0.93f, 0.6f}};
constexpr glm::vec3 kRoofTiles[] = {{1.0f, 1.0f, 1.0f}, {0.52f, 0.5f, 0.52f}, {0.78f, 0.58f, 0.48f}, {0.55f, 0.62f, 0.68f},
                                    {0.9f, 0.75f, 0.6f}};
constexpr glm::vec3 kCladding[] = {{1.0f, 1.0f, 1.0f}, {0.62f, 0.76f, 1.0f}, {0.76f, 0.9f, 0.76f}, {1.0f, 0.95f, 0.8f},
                                   {0.86f, 0.86f, 0.9f}, {1.0f, 0.8f, 0.72f}};

// A band round a building's walls standing `out` metres proud: a cornice, a parapet.
void band_round(Builder& b, MaterialKind k, const glm::vec2 (&corners)[4], float y0, float y1, float out) {
  glm::vec2 c{0.0f};
  for (const glm::vec2& p : corners) c += p * 0.25f;
  glm::vec2 grown[4];
  for (int i = 0; i < 4; ++i) {
    const glm::vec2 d = corners[i] - c;
    grown[i] = corners[i] + glm::normalize(d) * (out * 1.4142f);
  }
  for (int i = 0; i < 4; ++i) b.wall(k, grown[(i + 1) % 4], grown[i], y0, y1, nullptr);
}

void building(Builder& b, const Building& bl, int index) {
  const Style st = style_of(b.net, bl);
  const glm::vec2 f = heading_direction(bl.heading), r = right_of(f);
  const glm::vec2 hx = r * (bl.size.x / 2), hz = f * (bl.size.z / 2);
  const glm::vec2 c = bl.centre;
  const glm::vec2 corners[4] = {c - hx - hz, c - hx + hz, c + hx + hz, c + hx - hz};
  const float h = bl.size.y, y0 = b.opt.ground_y;
  // Neighbours differ: each building starts its façade at another bay (and a stack at another colour).
  const float u0 = static_cast<float>((index * 7) % 5) * 0.5f;
  const float v0 = st.wall == MaterialKind::Container ? static_cast<float>(index % 4) * 0.25f : 0.0f;
  const auto id = static_cast<std::uint32_t>(index);
  const bool tower = st.wall == MaterialKind::Building || st.wall == MaterialKind::Office;
  const glm::vec3 paint = tower                                  ? pick(kStone, id, 1)
                          : st.wall == MaterialKind::HouseWall ? pick(kHousePaint, id, 1)
                          : st.wall == MaterialKind::Shed      ? pick(kCladding, id, 1)
                                                               : glm::vec3(1.0f);
  // A tower's ground floor is shops, under a cornice; the floors above start over it.
  const float shops = tower && h > 9.0f ? 4.4f : y0;
  Tinted tinted(b, paint);
  for (int i = 0; i < 4; ++i) {
    // Walls face outward: from corner i+1 to i keeps the outside on the right.
    const glm::vec2 p = corners[(i + 1) % 4], q = corners[i];
    const float len = glm::distance(p, q);
    const float top = st.whole_height ? 1.0f : h / st.tile_v;
    const float bottom = st.whole_height ? 0.0f : (shops - y0) / st.tile_v;
    const glm::vec2 uv[4] = {{u0, v0 + bottom}, {u0, v0 + top}, {u0 + len / st.tile_u, v0 + top}, {u0 + len / st.tile_u, v0 + bottom}};
    b.quad(st.wall, at(p, shops), at(p, h), at(q, h), at(q, shops), uv, nullptr, -1);
    if (shops > y0) {
      Tinted plain(b, glm::vec3(1.0f));
      const float su = static_cast<float>((index * 3 + i) % 4) * 0.25f;  // each side starts at another shop
      const glm::vec2 suv[4] = {{su, 0}, {su, 1}, {su + len / 26.0f, 1}, {su + len / 26.0f, 0}};
      b.quad(MaterialKind::Shopfront, at(p, y0), at(p, shops), at(q, shops), at(q, y0), suv, nullptr, -1);
    }
    if (st.wall == MaterialKind::Shed && i == 0 && len > 10.0f) {
      // Roller doors along one long side, a little proud of the cladding.
      Tinted door(b, glm::vec3(0.55f, 0.57f, 0.6f));
      const glm::vec2 along = (q - p) / len, out = glm::vec2(along.y, -along.x) * -0.06f;
      const int doors = std::min(4, static_cast<int>(len / 12.0f));
      for (int d = 0; d < doors; ++d) {
        const float mid = len * (static_cast<float>(d) + 0.5f) / static_cast<float>(doors);
        const glm::vec2 a0 = p + along * (mid - 2.4f) + out, a1 = p + along * (mid + 2.4f) + out;
        const glm::vec2 duv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        b.quad(MaterialKind::Metal, at(a0, y0), at(a0, std::min(5.2f, h - 1.0f)), at(a1, std::min(5.2f, h - 1.0f)), at(a1, y0),
               duv, nullptr, -1);
      }
    }
  }
  if (shops > y0) {
    Tinted stone(b, paint * 0.92f);
    band_round(b, MaterialKind::Kerb, corners, shops - 0.1f, shops + 0.3f, 0.35f);  // the cornice over the shops
    band_round(b, MaterialKind::Kerb, corners, h - 0.05f, h + 0.9f, 0.05f);         // the parapet round the roof
  }
  if (st.pitched) {
    // A gable roof along the longer side, with a little overhang.
    const bool along_z = bl.size.z >= bl.size.x;
    const glm::vec2 ridge_dir = along_z ? f : r, span_dir = along_z ? r : f;
    const float half_len = (along_z ? bl.size.z : bl.size.x) / 2 + 0.4f;
    const float half_span = (along_z ? bl.size.x : bl.size.z) / 2 + 0.5f;
    const float rise = std::min(half_span * 0.7f, 4.5f);
    const glm::vec2 e0 = c - ridge_dir * half_len, e1 = c + ridge_dir * half_len;
    const float eave = h - 0.25f;
    for (float side : {-1.0f, 1.0f}) {
      const glm::vec2 o = span_dir * (half_span * side);
      const float slope = std::hypot(half_span, rise);
      const glm::vec2 uv[4] = {{0, 0}, {0, slope / 2}, {2 * half_len / 2, slope / 2}, {2 * half_len / 2, 0}};
      glm::vec3 a = at(e0 + o, eave), bb = at(e0, eave + rise), cc = at(e1, eave + rise), d = at(e1 + o, eave);
      if (glm::dot(glm::cross(bb - a, cc - a), glm::vec3(o.x, 0, o.y)) < 0) std::swap(a, d), std::swap(bb, cc);
      Tinted tiles(b, pick(kRoofTiles, id, 2));
      b.quad(st.roof, a, bb, cc, d, uv, nullptr, -1);
    }
    if (id % 2 == 0) {  // A chimney through one slope, in brick, on every other house.
      Tinted brick(b, glm::vec3(0.72f, 0.42f, 0.34f));
      const glm::vec2 at_ridge = c + ridge_dir * (half_len * 0.45f) + span_dir * (half_span * 0.4f);
      b.box(MaterialKind::Kerb, {at_ridge.x, eave + rise * 0.4f, at_ridge.y}, {0.7f, rise * 0.6f + 1.2f, 0.7f}, bl.heading);
    }
    for (float end : {-1.0f, 1.0f}) {  // the gables close the roof's ends, in the walls' colour
      const glm::vec2 e = c + ridge_dir * ((half_len - 0.4f) * end);
      glm::vec3 a = at(e - span_dir * (half_span - 0.5f), h), d = at(e + span_dir * (half_span - 0.5f), h);
      const glm::vec3 top = at(e, eave + rise - 0.35f);
      if (glm::dot(glm::cross(d - a, top - a), glm::vec3(ridge_dir.x, 0, ridge_dir.y) * end) < 0) std::swap(a, d);
      const glm::vec2 uv[4] = {{0.1f, 0.9f}, {0.5f, 0.99f}, {0.5f, 0.99f}, {0.9f, 0.9f}};
      b.quad(st.wall, a, d, top, top, uv, nullptr, -1);
    }
  } else if (st.wall == MaterialKind::Container) {
    // The top of the stack in its top container's colour.
    const float v = v0 + h / st.tile_v - 0.05f, u1 = u0 + bl.size.x / st.tile_u;
    const glm::vec2 uv[4] = {{u0, v}, {u0, v}, {u1, v}, {u1, v}};
    b.quad(st.roof, at(corners[0], h), at(corners[1], h), at(corners[2], h), at(corners[3], h), uv, nullptr, -1);
  } else {
    b.flat_quad(st.roof, at(corners[0], h), at(corners[1], h), at(corners[2], h), at(corners[3], h), 8.0f, nullptr, -1);
    if (tower && h > 20.0f) {
      // Plant on the towers' roofs: a lift house and air-conditioning units.
      Tinted plant(b, glm::vec3(0.9f));
      const glm::vec2 m = c + hx * 0.3f - hz * 0.2f;
      const float s = std::min(bl.size.x, bl.size.z) * 0.18f;
      b.box(MaterialKind::Roof, {m.x, h, m.y}, {s, 3.0f, s}, bl.heading);
      const glm::vec2 ac = c - hx * 0.35f + hz * 0.2f;
      b.box(MaterialKind::Metal, {ac.x, h, ac.y}, {2.4f, 1.2f, 1.6f}, bl.heading);
    }
  }
  b.out.building_colliders.push_back({{c.x, h / 2, c.y}, {bl.size.x / 2, h / 2, bl.size.z / 2}, bl.heading});
}

void junction(Builder& b, std::size_t i) {
  const Node& n = b.net.nodes()[i];
  if (n.segments.empty()) return;
  int area = eng::nav::kAreaRoad;
  for (int si : n.segments) area = std::max(area, area_of(b.net.segments()[static_cast<std::size_t>(si)].kind));
  disc(b, n.pos, b.net.junction_radius(static_cast<int>(i)), area);
}

void surfaces(Builder& b) {
  for (const auto& s : b.net.segments()) road(b, s);
  for (std::size_t i = 0; i < b.net.nodes().size(); ++i) junction(b, i);
  for (const auto& l : b.net.lots()) lot(b, l);
}

// Street furniture, batched into the chunks' meshes: lamps along streets and yards, trees along
// suburban streets and in the country beside the highway, guard rails on the highway's edges.
// Looks only: nothing here collides, so a rig that clips a kerb corner is not caught on a post.
struct Scatter {
  std::uint32_t s;
  float next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    // Keeps the low 24 bits and divides by 2^24. A float holds these exactly, so the result lies
    // in [0, 1) and does not round up to 1.
    return static_cast<float>(s & 0xffffff) / 16777216.0f;
  }
};

// Returns the first block whose bounds, grown by margin, hold the point, or null when none does.
// The pointer refers into the network.
const std::string* district_at(const RoadNetwork& net, glm::vec2 p, float margin) {
  for (const Block& bl : net.blocks())
    if (p.x >= bl.min.x - margin && p.x <= bl.max.x + margin && p.y >= bl.min.y - margin && p.y <= bl.max.y + margin)
      return &bl.district;
  return nullptr;
}

// Trees of a few kinds: firs of stacked cones, broad-leaved trees with lumpy crowns, tall poplars
// and birches with pale bark, the leaves each tree's own green (now and then turning).
void tree(Builder& b, glm::vec2 p, Scatter& rnd) {
  // On the foliage's grey: greens from dark to yellowish, the firs' bluer, and an autumn one.
  static constexpr glm::vec3 kLeaves[] = {{0.42f, 0.84f, 0.34f}, {0.34f, 0.72f, 0.3f}, {0.5f, 0.86f, 0.32f},
                                          {0.3f, 0.64f, 0.42f}, {0.46f, 0.8f, 0.26f}, {0.92f, 0.6f, 0.2f}};
  const float h = 6.0f + rnd.next() * 5.0f, turn = rnd.next() * 3.0f;
  const float kind = rnd.next();
  const auto seed = static_cast<std::uint32_t>(rnd.next() * 1e6f);
  const glm::vec3 leaves = kLeaves[static_cast<std::size_t>(rnd.next() * 5.999f) % (kind < 0.3f ? 5 : 6)];
  const bool birch = kind > 0.85f;
  {
    Tinted bark(b, birch ? glm::vec3(0.85f, 0.84f, 0.8f) : glm::vec3(0.36f, 0.26f, 0.18f));
    b.box(MaterialKind::Trunk, at(p, b.opt.ground_y), {birch ? 0.25f : 0.35f, h * 0.5f, birch ? 0.25f : 0.35f}, turn * 30.0f);
  }
  Tinted green(b, leaves);
  if (kind < 0.3f) {  // a fir: two tiers
    b.crown(MaterialKind::Foliage, at(p, h * 0.22f), h * 0.26f, h * 0.46f, 6, turn);
    b.crown(MaterialKind::Foliage, at(p, h * 0.52f), h * 0.17f, h * 0.46f, 6, turn + 0.5f);
  } else if (kind < 0.7f) {  // broad-leaved: a wide lumpy crown
    blob(b, MaterialKind::Foliage, at(p, h * 0.66f), {h * 0.32f, h * 0.28f, h * 0.32f}, seed);
  } else if (kind < 0.85f) {  // a poplar: tall and narrow
    blob(b, MaterialKind::Foliage, at(p, h * 0.72f), {h * 0.14f, h * 0.42f, h * 0.14f}, seed);
  } else {  // a birch: a light, loose crown
    blob(b, MaterialKind::Foliage, at(p, h * 0.7f), {h * 0.2f, h * 0.3f, h * 0.2f}, seed);
  }
}

// A pole with an arm reaching over the road (`toward`) and the lamp under its end.
void lamp(Builder& b, glm::vec2 p, glm::vec2 toward, float h) {
  // The inverse of heading_direction(), whose vector is (sin, cos). `toward` must have length 1,
  // because the arm is centred 0.9 m along it and is 1.8 m long, which makes it start at the pole.
  const float heading = glm::degrees(std::atan2(toward.x, toward.y));
  b.box(MaterialKind::Metal, at(p, 0.0f), {0.2f, h, 0.2f}, heading);
  const glm::vec2 mid = p + toward * 0.9f, end = p + toward * 1.8f;
  b.box(MaterialKind::Metal, at(mid, h - 0.12f), {0.12f, 0.12f, 1.8f}, heading);
  b.box(MaterialKind::LampGlow, at(end, h - 0.3f), {0.35f, 0.22f, 0.7f}, heading);
}

// A rail strip on posts along `line` at `lateral`, both faces.
void guard_rail(Builder& b, const std::vector<glm::vec2>& line, float lateral) {
  const auto edge = offset(line, lateral);
  float since_post = 0.0f;
  for (std::size_t i = 0; i + 1 < edge.size(); ++i) {
    // wall() is seen from one side only, so the strip is drawn once in each direction.
    b.wall(MaterialKind::Metal, edge[i], edge[i + 1], 0.45f, 0.8f, nullptr);
    b.wall(MaterialKind::Metal, edge[i + 1], edge[i], 0.45f, 0.8f, nullptr);
    const float len = glm::distance(edge[i], edge[i + 1]);
    // Posts stand 16 m apart along the whole line, not per piece. After a 20 m piece since_post is
    // 4, so the next piece sets its first post at 12 m.
    for (float d = 16.0f - since_post; d < len; d += 16.0f)
      b.box(MaterialKind::Metal, at(glm::mix(edge[i], edge[i + 1], d / len), 0.0f), {0.12f, 0.75f, 0.12f}, 0.0f);
    since_post = std::fmod(since_post + len, 16.0f);
  }
}

// Things to steer by: the sea beyond the port with gantry cranes on its quay, a tower over the
// city's middle, and tall signs over the fuel and service stations (u 0..0.5 of the sign
// texture is fuel, 0.5..1 service).
void sign_board(Builder& b, glm::vec2 p, float heading, float y0, glm::vec2 size, float u0) {
  const glm::vec2 f = heading_direction(heading), r = right_of(f);
  const glm::vec2 hx = r * (size.x / 2);
  for (float side : {-1.0f, 1.0f}) {
    const glm::vec2 c = p + f * (0.15f * side);
    glm::vec3 a = at(c - hx * side, y0), bb = at(c - hx * side, y0 + size.y), cc = at(c + hx * side, y0 + size.y),
              d = at(c + hx * side, y0);
    const glm::vec2 uv[4] = {{u0, 0}, {u0, 1}, {u0 + 0.5f, 1}, {u0 + 0.5f, 0}};
    // A face whose normal would point into the board is turned over by swapping its ends.
    if (glm::dot(glm::cross(bb - a, cc - a), glm::vec3(f.x, 0, f.y) * side) < 0) std::swap(a, d), std::swap(bb, cc);
    b.quad(MaterialKind::Sign, a, bb, cc, d, uv, nullptr, -1);
  }
  b.box(MaterialKind::Metal, at(p, y0 + size.y), {size.x + 0.2f, 0.2f, 0.5f}, heading);
}

// A ship-to-shore crane standing on the quay at x (the sea towards -x): a braced portal on four
// legs, the A-frame over it with its stays, the boom reaching out over the water with the trolley
// and the driver's cab under it, the machinery house on the back reach.
void gantry_crane(Builder& b, float x, float z) {
  const MaterialKind steel = MaterialKind::Crane;
  const float legs_x[2] = {x - 8.0f, x + 8.0f}, legs_z[2] = {z - 7.0f, z + 7.0f};
  for (float lx : legs_x)
    for (float lz : legs_z) b.box(steel, {lx, 0.0f, lz}, {1.3f, 30.0f, 1.3f}, 0.0f);
  for (float lz : legs_z) {
    b.beam(steel, {legs_x[0], 18.0f, lz}, {legs_x[1], 18.0f, lz}, 1.2f);       // portal beam
    b.beam(steel, {legs_x[0], 29.0f, lz}, {legs_x[1], 29.0f, lz}, 1.4f);
    b.beam(steel, {legs_x[0], 18.0f, lz}, {legs_x[1], 29.0f, lz}, 0.6f);       // its brace
    Tinted bogie(b, glm::vec3(0.35f));
    b.box(MaterialKind::Metal, {x, 0.0f, lz}, {18.5f, 1.2f, 1.8f}, 90.0f);     // sill beam on its bogies
  }
  for (float lx : legs_x) {
    b.beam(steel, {lx, 29.0f, legs_z[0]}, {lx, 29.0f, legs_z[1]}, 1.2f);
    b.beam(steel, {lx, 22.0f, legs_z[0]}, {lx, 29.0f, legs_z[1]}, 0.5f);
  }
  // The boom, two chords braced together, from the back reach (+x) out over the sea (-x).
  const float boom_y = 36.0f, back = x + 24.0f, tip = x - 55.0f;
  for (float dz : {-2.2f, 2.2f}) {
    b.beam(steel, {back, boom_y, z + dz}, {tip, boom_y, z + dz}, 1.1f);
    b.beam(steel, {back, boom_y + 2.6f, z + dz}, {tip + 8.0f, boom_y + 2.6f, z + dz}, 0.7f);
    for (float bx = tip + 8.0f; bx < back - 4.0f; bx += 8.0f)
      b.beam(steel, {bx, boom_y, z + dz}, {bx + 4.0f, boom_y + 2.6f, z + dz}, 0.35f);
  }
  for (float bx = tip + 2.0f; bx < back; bx += 10.0f) b.beam(steel, {bx, boom_y, z - 2.2f}, {bx, boom_y, z + 2.2f}, 0.5f);
  // The A-frame over the portal and its stays down to the boom.
  const glm::vec3 apex{x + 2.0f, 58.0f, z};
  for (float lx : legs_x)
    for (float lz : legs_z) b.beam(steel, {lx, 29.0f, lz}, apex + glm::vec3(0, 0, (lz - z) * 0.2f), 1.0f);
  {
    Tinted cable(b, glm::vec3(0.3f));
    for (float sx : {tip + 6.0f, x - 30.0f, back})
      for (float dz : {-2.0f, 2.0f}) b.beam(MaterialKind::Metal, apex + glm::vec3(0, -0.5f, dz * 0.5f), {sx, boom_y + 2.8f, z + dz}, 0.15f);
  }
  // Trolley and cab under the boom, the machinery house on the back reach, the warning lamp at the tip.
  b.box(MaterialKind::Shed, {x - 20.0f, boom_y - 4.2f, z}, {4.0f, 3.0f, 3.2f}, 0.0f);
  b.box(MaterialKind::Shed, {x + 16.0f, boom_y + 0.6f, z}, {10.0f, 4.5f, 6.5f}, 0.0f);
  b.box(MaterialKind::LampGlow, {tip + 0.5f, boom_y + 0.6f, z}, {0.7f, 0.7f, 0.7f}, 0.0f);
}

void landmarks(Builder& b) {
  const RoadNetwork& net = b.net;

  glm::vec2 port_lo{1e9f}, port_hi{-1e9f};
  for (const Block& bl : net.blocks())
    if (bl.district == "port") {
      port_lo = glm::min(port_lo, bl.min);
      port_hi = glm::max(port_hi, bl.max);
    }
  if (port_lo.x < port_hi.x) {
    // The sea from just off the quay out past the map's edge; the quay wall drops to it.
    const Sea sea = *FindSea(net);
    const float shore = sea.shore(), far = sea.min.x, y = -0.01f;
    for (float z = sea.min.y; z < sea.max.y; z += 500.0f) {
      const float ze = std::min(z + 500.0f, sea.max.y);
      b.flat_quad(MaterialKind::Water, at({far, z}, y), at({far, ze}, y), at({shore, ze}, y), at({shore, z}, y), 40.0f,
                  nullptr, -1);
    }
    // Ship-to-shore cranes along the quay, their booms out over the water.
    for (float z = port_lo.y + 120.0f; z < port_hi.y - 60.0f; z += 260.0f) gantry_crane(b, port_lo.x + 4.0f, z);
  }
  // The city's tower: a shaft, a pod and a mast with its beacon.
  bool city = false;
  glm::vec2 clo{1e9f}, chi{-1e9f};
  for (const Block& bl : net.blocks())
    if (bl.district == "city") {
      city = true;
      clo = glm::min(clo, bl.min);
      chi = glm::max(chi, bl.max);
    }
  if (city) {
    glm::vec2 c = (clo + chi) * 0.5f;
    // Stand it on open ground near the middle: step away from roads and buildings.
    for (int tries = 0; tries < 40 && net.distance_to_pavement(c) < 25.0f; ++tries) c += glm::vec2(17.0f, 11.0f);
    b.box(MaterialKind::Kerb, at(c, 0.0f), {7.0f, 150.0f, 7.0f}, 45.0f);
    b.box(MaterialKind::Building, at(c, 150.0f), {20.0f, 14.0f, 20.0f}, 45.0f);
    b.box(MaterialKind::Roof, at(c, 164.0f), {22.0f, 1.0f, 22.0f}, 45.0f);
    b.box(MaterialKind::Metal, at(c, 165.0f), {1.0f, 45.0f, 1.0f}, 0.0f);
    b.box(MaterialKind::LampGlow, at(c, 210.0f), {1.6f, 1.6f, 1.6f}, 0.0f);
  }
  // Station signs: tall masts by the entrance, readable over the roofs.
  for (const Lot& l : net.lots()) {
    if (l.kind != LotKind::Fuel && l.kind != LotKind::Service) continue;
    const glm::vec2 f = heading_direction(l.heading), r = right_of(f);
    const glm::vec2 mast = l.entrance + r * (l.size.x / 2 + 3.0f) + f * 3.0f;
    const float h = l.kind == LotKind::Fuel ? 14.0f : 18.0f;
    b.box(MaterialKind::Metal, at(mast, 0.0f), {0.6f, h, 0.6f}, l.heading);
    sign_board(b, mast, l.heading, h, {6.0f, 3.5f}, l.kind == LotKind::Fuel ? 0.0f : 0.5f);
    if (l.kind == LotKind::Fuel) {
      // The canopy over the pumps, high enough for any rig.
      const glm::vec2 cc = l.centre;
      for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f})
          b.box(MaterialKind::Metal, at(cc + r * (sx * 12.0f) + f * (sz * 6.0f), 0.0f), {0.5f, 6.5f, 0.5f}, l.heading);
      b.box(MaterialKind::Sign, at(cc, 6.5f), {30.0f, 1.0f, 16.0f}, l.heading);
    }
  }
}

// One segment's furniture; `rnd` runs on from segment to segment in the network's order.
void street_furniture(Builder& b, std::size_t si, Scatter& rnd) {
  const RoadNetwork& net = b.net;
  const Segment& s = net.segments()[si];
  const float hw = s.profile.width() / 2;
  const float cut0 = net.junction_radius(s.from) + 10.0f, cut1 = net.junction_radius(s.to) + 10.0f;
  const auto line = trimmed(s.points, cut0, cut1, 1e9f);
  if (line.size() < 2) return;
  if (s.kind == RoadKind::Highway) {
    const int self = static_cast<int>(si);
    for (float side : {-1.0f, 1.0f})
      for (const auto& run : open_edge_runs(net, s, self, line, side * (hw + 0.9f), b.opt.max_piece_length))
        guard_rail(b, run, side * (hw + 0.9f));
  }
  // Walk the line in steps, dropping things at their spacing.
  const bool lit = s.kind == RoadKind::Street || s.kind == RoadKind::Arterial || s.kind == RoadKind::Industrial ||
                   s.kind == RoadKind::Port;
  const float lamp_step = s.kind == RoadKind::Arterial ? 45.0f : 60.0f;
  const float lamp_h = s.kind == RoadKind::Port || s.kind == RoadKind::Industrial ? 11.0f : 8.0f;
  float walked = 0.0f, next_lamp = lamp_step * 0.5f, next_tree = 11.0f;
  int lamp_count = 0;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const glm::vec2 a = line[i], c = line[i + 1];
    const float len = glm::distance(a, c);
    if (len < 1e-3f) continue;
    const glm::vec2 fwd = (c - a) / len, right = right_of(fwd);
    for (; lit && next_lamp < walked + len; next_lamp += lamp_step) {
      const float side = (lamp_count++ % 2) ? 1.0f : -1.0f;
      const float lateral = hw + (s.profile.sidewalk > 0.0f ? kKerbTop + 0.5f : 1.2f);
      const glm::vec2 p = a + fwd * (next_lamp - walked) + right * (side * lateral);
      if (net.distance_to_pavement(p) > 0.3f) lamp(b, p, -right * side, lamp_h);
    }
    const bool suburb_street = s.kind == RoadKind::Street;
    const bool country = s.kind == RoadKind::Highway;
    for (; (suburb_street || country) && next_tree < walked + len; next_tree += suburb_street ? 17.0f : 23.0f) {
      const glm::vec2 base = a + fwd * (next_tree - walked);
      for (float side : {-1.0f, 1.0f}) {
        const float lateral = suburb_street ? hw + kKerbTop + s.profile.sidewalk + 1.8f : hw + 9.0f + rnd.next() * 30.0f;
        const glm::vec2 p = base + right * (side * lateral) + fwd * (rnd.next() * 4.0f - 2.0f);
        if (rnd.next() < (suburb_street ? 0.25f : 0.55f)) continue;
        const std::string* d = district_at(net, p, suburb_street ? 20.0f : 0.0f);
        if (suburb_street ? !(d && *d == "suburb") : d != nullptr) continue;
        if (net.distance_to_pavement(p) < (suburb_street ? 2.5f : 8.0f)) continue;
        bool on_lot = false;
        for (const Lot& l : net.lots()) on_lot = on_lot || l.contains(p, 6.0f);
        if (!on_lot) tree(b, p, rnd);
      }
    }
    walked += len;
  }
}

// The eight corners of a building's box and its twelve outward-facing triangles.
void box_triangles(TriangleMesh& m, const BoxCollider& b) {
  static const uint32_t kFaces[] = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                    1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
  const float rad = glm::radians(b.heading);
  const glm::vec2 f{std::sin(rad), std::cos(rad)}, r{f.y, -f.x};  // local +z turned by the heading, and local +x
  const auto base = static_cast<uint32_t>(m.positions.size());
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 c((i == 1 || i == 2 || i == 5 || i == 6) ? 1.0f : -1.0f, i < 4 ? -1.0f : 1.0f,
                      (i == 2 || i == 3 || i == 6 || i == 7) ? 1.0f : -1.0f);
    const glm::vec3 l = c * b.half_extents;
    const glm::vec2 p = glm::vec2(b.centre.x, b.centre.z) + r * l.x + f * l.z;
    m.positions.emplace_back(p.x, b.centre.y + l.y, p.y);
  }
  for (uint32_t i : kFaces) m.indices.push_back(base + i);
}

// Collider soup split by chunk cell: each triangle goes to the cell of its centre, or to that
// cell's Large mesh when it is wider than a cell.
struct ColliderSplit {
  glm::vec2 origin;
  float size;
  int nx, nz;
  std::vector<ColliderChunk> cells;

  // Needs at least one cell in each direction. Unlike the render chunks, border cells keep their
  // full size and are not clipped to the map.
  ColliderSplit(glm::vec2 o, float s, int x, int z) : origin(o), size(s), nx(x), nz(z), cells(std::size_t(x * z)) {
    for (int j = 0; j < nz; ++j)
      for (int i = 0; i < nx; ++i) {
        auto& c = cells[std::size_t(j * nx + i)];
        c.min = origin + glm::vec2(float(i), float(j)) * size;
        c.max = c.min + glm::vec2(size);
      }
  }
  ColliderChunk& cell_at(glm::vec2 p) {
    const int cx = std::clamp(static_cast<int>(std::floor((p.x - origin.x) / size)), 0, nx - 1);
    const int cz = std::clamp(static_cast<int>(std::floor((p.y - origin.y) / size)), 0, nz - 1);
    return cells[static_cast<std::size_t>(cz * nx + cx)];
  }
  // The extra metre keeps ground quads that fill exactly one cell in the ordinary mesh despite
  // rounding. With 512 m cells, a triangle 600 m wide goes to the Large mesh.
  bool too_wide(glm::vec2 lo, glm::vec2 hi) const { return hi.x - lo.x > size + 1.0f || hi.y - lo.y > size + 1.0f; }

  // Triangles stay whole and go by the centre of their bounds, so one may reach over its cell's
  // border into the next.
  void add(const TriangleMesh& soup, ColliderKind kind, ColliderKind large) {
    for (std::size_t t = 0; t + 2 < soup.indices.size(); t += 3) {
      const glm::vec3 a = soup.positions[soup.indices[t]], b = soup.positions[soup.indices[t + 1]],
                      c = soup.positions[soup.indices[t + 2]];
      const glm::vec2 lo{std::min({a.x, b.x, c.x}), std::min({a.z, b.z, c.z})};
      const glm::vec2 hi{std::max({a.x, b.x, c.x}), std::max({a.z, b.z, c.z})};
      TriangleMesh& m = cell_at((lo + hi) * 0.5f).mesh(too_wide(lo, hi) ? large : kind);
      Builder::tri_to(m, a, b, c);
    }
  }
  void add(const std::vector<BoxCollider>& boxes) {
    for (const BoxCollider& b : boxes) {
      // Uses the plan diagonal, the widest a box can be at any heading. A building of 300 by 450 m
      // has a diagonal of 541 m and counts as large for 512 m cells.
      const bool wide = 2.0f * std::hypot(b.half_extents.x, b.half_extents.z) > size + 1.0f;  // plan span, any heading
      box_triangles(cell_at({b.centre.x, b.centre.z}).mesh(wide ? ColliderKind::LargeBuildings : ColliderKind::Buildings), b);
    }
  }
};

}  // namespace

std::vector<glm::vec3> MeshData::vertex_normals() const {
  std::vector<glm::vec3> out(positions.size(), kUp);
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    const uint32_t i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
    const glm::vec3 n = glm::cross(positions[i1] - positions[i0], positions[i2] - positions[i0]);
    const float len = glm::length(n);
    if (len < 1e-9f) continue;  // an empty triangle leaves its vertices to the face beside it
    for (uint32_t i : {i0, i1, i2}) out[i] = n / len;
  }
  return out;
}

uint32_t MeshData::pack(glm::vec3 c) {
  auto to8 = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return to8(c.r) | to8(c.g) << 8 | to8(c.b) << 16 | 255u << 24;
}

glm::vec3 MeshData::unpack(uint32_t c) {
  return glm::vec3(static_cast<float>(c & 255u), static_cast<float>(c >> 8 & 255u), static_cast<float>(c >> 16 & 255u)) / 255.0f;
}

std::size_t WorldGeometry::triangles(MaterialKind k) const {
  std::size_t n = 0;
  for (const auto& c : chunks) n += c.mesh(k).triangles();
  return n;
}

std::size_t WorldGeometry::collider_triangles(ColliderKind k) const {
  std::size_t n = 0;
  for (const auto& c : collider_chunks) n += c.mesh(k).indices.size() / 3;
  return n;
}

std::size_t WorldGeometry::collider_triangles() const {
  std::size_t n = 0;
  for (std::size_t k = 0; k < kColliderKinds; ++k) n += collider_triangles(static_cast<ColliderKind>(k));
  return n;
}

// Counts reserved capacity, not just used elements, for the vertex and index arrays.
std::size_t WorldGeometry::collider_bytes() const {
  std::size_t n = 0;
  for (const auto& c : collider_chunks)
    for (const auto& m : c.meshes) n += m.positions.capacity() * sizeof(glm::vec3) + m.indices.capacity() * sizeof(uint32_t);
  return n;
}

namespace {

// Ground over one chunk: grass, with the blocks paved (plazas in the city, yards in industry and
// at the port; suburbs keep their gardens). Cut on the blocks' edges so that paving and grass
// share one plane without overlapping.
void ground(Builder& b, const GeometryChunk& c) {
  const float y = b.opt.ground_y;
  std::vector<std::pair<glm::vec4, MaterialKind>> pads;  // min x, min z, max x, max z
  std::vector<float> xs{c.min.x, c.max.x}, zs{c.min.y, c.max.y};
  constexpr float kVerge = 14.0f;  // paving reaches out to the roads around the block
  for (const Block& bl : b.net.blocks()) {
    const glm::vec2 bmin = bl.min - kVerge, bmax = bl.max + kVerge;
    if (bl.district == "suburb" || bmax.x <= c.min.x || bmin.x >= c.max.x || bmax.y <= c.min.y || bmin.y >= c.max.y)
      continue;
    const glm::vec2 lo = glm::max(bmin, c.min), hi = glm::min(bmax, c.max);
    pads.push_back({{lo.x, lo.y, hi.x, hi.y}, MaterialKind::Concrete});
    xs.insert(xs.end(), {lo.x, hi.x});
    zs.insert(zs.end(), {lo.y, hi.y});
  }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::sort(zs.begin(), zs.end());
  zs.erase(std::unique(zs.begin(), zs.end()), zs.end());
  for (std::size_t j = 0; j + 1 < zs.size(); ++j)
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
      const glm::vec2 lo{xs[i], zs[j]}, hi{xs[i + 1], zs[j + 1]}, mid = (lo + hi) * 0.5f;
      MaterialKind k = MaterialKind::Ground;
      for (const auto& [r, kind] : pads)
        if (mid.x > r.x && mid.x < r.z && mid.y > r.y && mid.y < r.w) k = kind;
      b.flat_quad(k, at(lo, y), at({lo.x, hi.y}, y), at(hi, y), at({hi.x, lo.y}, y), k == MaterialKind::Ground ? 16.0f : 4.0f,
                  &b.ground_collider, -1);
    }
}

// Empty chunks go; the collider soup is split by chunk cell.
void finish(Builder& b) {
  WorldGeometry& out = b.out;
  std::erase_if(out.chunks, [](const GeometryChunk& c) {
    return std::all_of(c.meshes.begin(), c.meshes.end(), [](const MeshData& m) { return m.empty(); });
  });
  ColliderSplit split(b.origin, b.opt.chunk_size, b.nx, b.nz);
  split.add(b.road_collider, ColliderKind::Surface, ColliderKind::LargeSurface);
  b.road_collider = {};
  split.add(b.ground_collider, ColliderKind::Surface, ColliderKind::LargeSurface);
  b.ground_collider = {};
  split.add(out.building_colliders);
  for (auto& c : split.cells)
    for (auto& m : c.meshes) {
      m.positions.shrink_to_fit();
      m.indices.shrink_to_fit();
    }
  std::erase_if(split.cells, [](const ColliderChunk& c) {
    return std::all_of(c.meshes.begin(), c.meshes.end(), [](const TriangleMesh& m) { return m.indices.empty(); });
  });
  out.collider_chunks = std::move(split.cells);
}

}  // namespace

// The build's parts in order, each a list of items: roads, junctions, lots, parking lines,
// buildings, street furniture, landmarks, the ground chunk by chunk, and the finish.
struct WorldGeometryBuild::State {
  enum Part { Roads, Junctions, Lots, Spots, Buildings, Furniture, Landmarks, Ground, Finish, Parts };
  GeometryOptions opt;
  WorldGeometry out;
  Builder b;
  Scatter rnd{0x2545f491u};
  int part = 0;
  std::size_t item = 0;
  std::size_t done = 0, total = 0;

  State(const RoadNetwork& net, const GeometryOptions& options) : opt(options), b{net, opt, out} {}

  std::size_t items(int p) const {
    const RoadNetwork& net = b.net;
    switch (p) {
      case Roads: return net.segments().size();
      case Junctions: return net.nodes().size();
      case Lots: return net.lots().size();
      case Spots: return net.anchors().size();
      case Buildings: return net.buildings().size();
      case Furniture: return opt.street_furniture ? net.segments().size() : 0;
      case Landmarks: return opt.street_furniture ? 1 : 0;
      case Ground: return out.chunks.size();
      case Finish: return 1;
      default: return 0;
    }
  }

  void run(int p, std::size_t i) {
    const RoadNetwork& net = b.net;
    switch (p) {
      case Roads: road(b, net.segments()[i]); break;
      case Junctions: junction(b, i); break;
      case Lots: lot(b, net.lots()[i]); break;
      case Spots:
        for (const auto& s : net.anchors()[i].spots) spot_lines(b, s);
        break;
      case Buildings: building(b, net.buildings()[i], static_cast<int>(i)); break;
      case Furniture: street_furniture(b, i, rnd); break;
      case Landmarks: landmarks(b); break;
      case Ground: ground(b, out.chunks[i]); break;
      case Finish: finish(b); break;
      default: break;
    }
  }
};

WorldGeometryBuild::WorldGeometryBuild(const RoadNetwork& net, const GeometryOptions& options) {
  GeometryOptions opt = options;
  if (!(opt.chunk_size >= 16.0f)) opt.chunk_size = 512.0f;
  if (!(opt.max_piece_length >= 1.0f)) opt.max_piece_length = 40.0f;
  s_ = std::make_unique<State>(net, opt);
  Builder& b = s_->b;
  const Extents& e = net.extents();
  b.origin = e.min;
  b.nx = std::max(1, static_cast<int>(std::ceil((e.max.x - e.min.x) / opt.chunk_size)));
  b.nz = std::max(1, static_cast<int>(std::ceil((e.max.y - e.min.y) / opt.chunk_size)));
  WorldGeometry& out = s_->out;
  out.chunks.resize(static_cast<std::size_t>(b.nx * b.nz));
  for (int z = 0; z < b.nz; ++z)
    for (int x = 0; x < b.nx; ++x) {
      auto& c = out.chunks[static_cast<std::size_t>(z * b.nx + x)];
      c.min = e.min + glm::vec2(static_cast<float>(x), static_cast<float>(z)) * opt.chunk_size;
      c.max = glm::min(c.min + glm::vec2(opt.chunk_size), e.max);
    }
  for (int p = 0; p < State::Parts; ++p) s_->total += s_->items(p);
}

WorldGeometryBuild::~WorldGeometryBuild() = default;

bool WorldGeometryBuild::step(double budget_seconds) {
  State& s = *s_;
  const auto start = std::chrono::steady_clock::now();
  while (s.part < State::Parts) {
    if (s.item >= s.items(s.part)) {
      ++s.part;
      s.item = 0;
      continue;
    }
    s.run(s.part, s.item++);
    ++s.done;
    if (budget_seconds > 0 && std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= budget_seconds)
      return s.done >= s.total;
  }
  return true;
}

float WorldGeometryBuild::progress() const {
  return s_->total ? static_cast<float>(s_->done) / static_cast<float>(s_->total) : 1.0f;
}

WorldGeometry WorldGeometryBuild::take() { return std::move(s_->out); }

WorldGeometry build_world_geometry(const RoadNetwork& net, const GeometryOptions& options) {
  WorldGeometryBuild build(net, options);
  build.step(0);
  return build.take();
}

eng::nav::NavGeometry build_nav_input(const RoadNetwork& net) {
  WorldGeometry out;
  GeometryOptions opt;
  // Paint would produce nothing here, as it has no navigation area and rendering is off; skipping
  // it saves the work.
  opt.lane_markings = false;
  Builder b{net, opt, out};
  b.render = false;
  surfaces(b);
  // Moved explicitly because a member of a local object is otherwise copied on return.
  return std::move(out.nav_input);
}

eng::nav::BakeSettings world_nav_settings() {
  eng::nav::BakeSettings s;
  s.cell_size = 1.0f;
  s.cell_height = 0.25f;
  s.agent_radius = 1.5f;
  s.agent_height = 3.5f;
  s.agent_max_climb = 0.3f;   // kerbs (0.15) yes, nothing taller
  s.tile_size = 256;
  return s;
}

// The navigation input is built on each call, before the mesh decides whether to load or bake.
eng::nav::BakeReport bake_world_navmesh(const RoadNetwork& net, eng::nav::NavMesh& mesh,
                                        const std::filesystem::path& cache_dir) {
  return mesh.load_or_bake(build_nav_input(net), world_nav_settings(), cache_dir);
}

}  // namespace world
