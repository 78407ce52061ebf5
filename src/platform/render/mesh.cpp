/*
 * Builds triangle meshes from simple solids and composes them into ready-made models such as
 * vehicles, buildings and trees. The builder appends vertices in the current colour and indices in
 * counter-clockwise order, and closing a submesh turns the indices added since the last one into a
 * range of its own. The final build step moves the data into a shared mesh and computes its
 * bounds. Models rely on the order in which ranges are closed, because a range is found by its
 * number. The vertex packing here is what GPU uploads use to shrink full vertices.
 */
#include "platform/render/mesh.h"

#include <algorithm>
#include <cmath>

namespace eng {

// Quantizes one vertex: positions and texture coordinates stay floats, while the normal and colour
// shrink to bytes.
PackedVertex PackedVertex::from(Vec3 position, Vec3 normal, Vec2 uv, Vec4 color) {
  PackedVertex p{};
  // Inputs are clamped before scaling so they cannot overflow a byte. A component of 1 gives 127,
  // and -0.5 gives -64, as lround rounds halves away from zero.
  auto snorm = [](float x) { return static_cast<std::int8_t>(std::lround(std::clamp(x, -1.0f, 1.0f) * 127.0f)); };
  auto unorm = [](float x) { return static_cast<std::uint8_t>(std::lround(std::clamp(x, 0.0f, 1.0f) * 255.0f)); };
  const float len = glm::length(normal);
  // A zero-length normal would divide by zero, so it becomes straight up.
  const Vec3 n = len > 1e-6f ? normal / len : Vec3(0, 1, 0);
  for (int i = 0; i < 3; ++i) {
    p.position[i] = position[i];
    p.normal[i] = snorm(n[i]);
  }
  p.uv[0] = uv.x;
  p.uv[1] = uv.y;
  for (int i = 0; i < 4; ++i) p.color[i] = unorm(color[i]);
  return p;
}

// Call after editing the arrays: it recomputes the bounds and raises the version, without which
// GpuCache would keep drawing its old copy.
void Mesh::changed() {
  released_indices = 0;  // new contents supersede what was freed
  if (vertices.empty() && !packed_vertices.empty()) {
    // Starts from a real vertex rather than zero, which would pull the origin into the bounds of a
    // mesh that lies away from it.
    bounds_min = bounds_max = Vec3(packed_vertices[0].position[0], packed_vertices[0].position[1], packed_vertices[0].position[2]);
    for (const auto& v : packed_vertices) {
      const Vec3 p{v.position[0], v.position[1], v.position[2]};
      bounds_min = glm::min(bounds_min, p);
      bounds_max = glm::max(bounds_max, p);
    }
  } else if (vertices.empty()) {
    bounds_min = bounds_max = Vec3(0);
  } else {
    bounds_min = bounds_max = vertices[0].position;
    for (const auto& v : vertices) {
      bounds_min = glm::min(bounds_min, v.position);
      bounds_max = glm::max(bounds_max, v.position);
    }
  }
  ++version;
}

SubMesh Mesh::submesh(int i) const {
  // A mesh without submeshes is drawn whole, whatever number is asked for. A number out of range
  // yields a default SubMesh instead of an error.
  if (submeshes.empty()) return {0, static_cast<std::uint32_t>(index_count())};
  if (i < 0 || i >= static_cast<int>(submeshes.size())) return {};
  return submeshes[static_cast<std::size_t>(i)];
}

// Returns the index of the new vertex, from which the shapes count their corners. The colour is
// fixed at this point, so color() must be called before the shape it should affect.
std::uint32_t MeshBuilder::add(Vec3 p, Vec3 n, Vec2 uv) {
  mesh_.vertices.push_back({p, n, uv, color_});
  return static_cast<std::uint32_t>(mesh_.vertices.size() - 1);
}

// Closes the range of indices added since the previous call. With nothing added it still records
// an empty range, which keeps the numbers of later ones in place. In wheel(), the tyre's 20
// segments of 12 indices give {0, 240} and the rim's 12 segments give {240, 144}.
MeshBuilder& MeshBuilder::next_submesh() {
  auto end = static_cast<std::uint32_t>(mesh_.indices.size());
  mesh_.submeshes.push_back({sub_start_, end - sub_start_});
  sub_start_ = end;
  return *this;
}

// Corners go counter-clockwise seen from the front, and the normal follows from that order. Each
// quad gets four vertices of its own, so neighbouring faces keep hard edges.
MeshBuilder& MeshBuilder::quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec2 uv_max) {
  Vec3 n = glm::cross(b - a, d - a);
  float len = glm::length(n);
  // A degenerate quad has no direction, so it gets an upward normal instead of a division by zero.
  n = len > 1e-8f ? n / len : Vec3(0, 1, 0);
  std::uint32_t i0 = add(a, n, {0, 0});
  add(b, n, {uv_max.x, 0});
  add(c, n, {uv_max.x, uv_max.y});
  add(d, n, {0, uv_max.y});
  for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) mesh_.indices.push_back(i0 + k);
  return *this;
}

// The size is the full extent, and the rotation turns the box about its centre. Texture
// coordinates run to the face size, so a face of 2 by 3 units spans 2 by 3 repeats of a repeating
// texture.
MeshBuilder& MeshBuilder::box(Vec3 c, Vec3 s, Quat r) {
  Vec3 h = s * 0.5f;
  auto P = [&](float x, float y, float z) { return c + r * Vec3(x * h.x, y * h.y, z * h.z); };
  // Counter-clockwise seen from outside.
  quad(P(-1, -1, 1), P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1), {s.x, s.y});      // +z
  quad(P(1, -1, -1), P(-1, -1, -1), P(-1, 1, -1), P(1, 1, -1), {s.x, s.y});  // -z
  quad(P(1, -1, 1), P(1, -1, -1), P(1, 1, -1), P(1, 1, 1), {s.z, s.y});      // +x
  quad(P(-1, -1, -1), P(-1, -1, 1), P(-1, 1, 1), P(-1, 1, -1), {s.z, s.y});  // -x
  quad(P(-1, 1, 1), P(1, 1, 1), P(1, 1, -1), P(-1, 1, -1), {s.x, s.z});      // +y
  quad(P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1), P(-1, -1, 1), {s.x, s.z});  // -y
  return *this;
}

// The axis must not be zero, since it is normalized. The length is centred on c, and fewer than
// three segments are raised to three.
MeshBuilder& MeshBuilder::cylinder(Vec3 c, Vec3 axis, float radius, float length, int seg) {
  seg = std::max(3, seg);
  axis = glm::normalize(axis);
  // The helper vector must not be parallel to the axis, or the cross product would vanish; an axis
  // close to vertical therefore uses X.
  Vec3 t = std::fabs(axis.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
  Vec3 u = glm::normalize(glm::cross(axis, t));
  // Already unit length, as both inputs are unit and perpendicular. Angles from u towards v run
  // counter-clockwise seen from the b end.
  Vec3 v = glm::cross(axis, u);
  Vec3 a = c - axis * (length * 0.5f), b = c + axis * (length * 0.5f);
  for (int i = 0; i < seg; ++i) {
    float t0 = 6.2831853f * static_cast<float>(i) / static_cast<float>(seg);
    float t1 = 6.2831853f * static_cast<float>(i + 1) / static_cast<float>(seg);
    Vec3 d0 = u * std::cos(t0) + v * std::sin(t0), d1 = u * std::cos(t1) + v * std::sin(t1);
    // Side normals point straight out from the axis, so neighbouring segments shade as one round
    // surface. The caps need separate vertices because their normals run along the axis.
    std::uint32_t i0 = add(a + d0 * radius, d0, {0, 0});
    add(b + d0 * radius, d0, {0, 1});
    add(b + d1 * radius, d1, {1, 1});
    add(a + d1 * radius, d1, {1, 0});
    for (std::uint32_t k : {0u, 3u, 2u, 0u, 2u, 1u}) mesh_.indices.push_back(i0 + k);
    // Caps.
    std::uint32_t ca = add(a, -axis, {0.5f, 0.5f});
    std::uint32_t a0 = add(a + d0 * radius, -axis, {0, 0});
    std::uint32_t a1 = add(a + d1 * radius, -axis, {1, 0});
    // The rim order is reversed relative to the other cap, since this one is seen from the
    // opposite side.
    mesh_.indices.insert(mesh_.indices.end(), {ca, a1, a0});
    std::uint32_t cb = add(b, axis, {0.5f, 0.5f});
    std::uint32_t b0 = add(b + d0 * radius, axis, {0, 0});
    std::uint32_t b1 = add(b + d1 * radius, axis, {1, 0});
    mesh_.indices.insert(mesh_.indices.end(), {cb, b0, b1});
  }
  return *this;
}

// Stands upright on its base, with the tip at base.y + height.
MeshBuilder& MeshBuilder::cone(Vec3 base, float radius, float height, int seg) {
  seg = std::max(3, seg);
  Vec3 tip = base + Vec3(0, height, 0);
  for (int i = 0; i < seg; ++i) {
    float t0 = 6.2831853f * static_cast<float>(i) / static_cast<float>(seg);
    float t1 = 6.2831853f * static_cast<float>(i + 1) / static_cast<float>(seg);
    Vec3 p0 = base + Vec3(std::cos(t0), 0, std::sin(t0)) * radius;
    Vec3 p1 = base + Vec3(std::cos(t1), 0, std::sin(t1)) * radius;
    float tm = 0.5f * (t0 + t1);
    // Perpendicular to the slope at the middle of the segment, so each side is shaded flat. With
    // radius 3 and height 4 it leans 0.8 outward and 0.6 up.
    Vec3 n = glm::normalize(Vec3(std::cos(tm) * height, radius, std::sin(tm) * height));
    std::uint32_t i0 = add(p0, n, {0, 0});
    add(tip, n, {0.5f, 1});
    add(p1, n, {1, 0});
    mesh_.indices.insert(mesh_.indices.end(), {i0, i0 + 1, i0 + 2});
    std::uint32_t c0 = add(base, {0, -1, 0}, {0.5f, 0.5f});
    add(p0, {0, -1, 0}, {0, 0});
    add(p1, {0, -1, 0}, {1, 0});
    mesh_.indices.insert(mesh_.indices.end(), {c0, c0 + 1, c0 + 2});
  }
  return *this;
}

// A horizontal quad facing up; s.y is its extent along z before the yaw.
MeshBuilder& MeshBuilder::plane(Vec3 c, Vec2 s, float uv_tile, float yaw_deg) {
  Quat r = glm::angleAxis(glm::radians(yaw_deg), Vec3(0, 1, 0));
  Vec3 hx = r * Vec3(s.x * 0.5f, 0, 0), hz = r * Vec3(0, 0, s.y * 0.5f);
  // The tile size is in world units: 10 by 100 units with a tile of 4 gives 2.5 by 25 repeats.
  // Zero or less stretches the texture once over the whole plane.
  Vec2 uv = uv_tile > 0 ? s / uv_tile : Vec2(1, 1);
  return quad(c - hx + hz, c + hx + hz, c + hx - hz, c - hx - hz, uv);
}

MeshPtr MeshBuilder::build() {
  // Indices left over after the last closed range get one too, or no submesh would cover them. A
  // builder that never closed a range stays without submeshes and is drawn whole.
  if (!mesh_.submeshes.empty() && sub_start_ < mesh_.indices.size()) next_submesh();
  // Moves the contents out, so a builder is good for one build.
  auto m = std::make_shared<Mesh>(std::move(mesh_));
  m->changed();
  return m;
}

namespace meshes {

namespace {
constexpr Color kWhite{1, 1, 1, 1};
}

MeshPtr box(Vec3 size) { return MeshBuilder("box").box({0, 0, 0}, size).build(); }

MeshPtr cylinder(float radius, float length, int segments) {
  return MeshBuilder("cylinder").cylinder({0, 0, 0}, {1, 0, 0}, radius, length, segments).build();
}

// Range 0 is the tyre and range 1 the rim. The axle lies along X. The rim is 4% wider so that its
// caps show in front of the tyre's: at width 0.3 it stands out 0.006 on each side.
MeshPtr wheel(float radius, float width) {
  MeshBuilder b("wheel");
  b.color({0.12f, 0.12f, 0.12f, 1}).cylinder({0, 0, 0}, {1, 0, 0}, radius, width, 20);
  b.next_submesh();
  b.color(kWhite).cylinder({0, 0, 0}, {1, 0, 0}, radius * 0.6f, width * 1.04f, 12);
  b.next_submesh();
  return b.build();
}

MeshPtr plane(Vec2 size, float uv_tile) { return MeshBuilder("plane").plane({0, 0, 0}, size, uv_tile).build(); }

// Runs from z = 0 to z = length, centred on x. Ranges are the surface, the kerbs and the line
// markings; the kerbs lie outside the given width.
MeshPtr road_strip(float length, float width, int lanes, float kerb) {
  lanes = std::max(1, lanes);
  MeshBuilder b("road");
  b.color(kWhite).plane({0, 0, length * 0.5f}, {width, length}, 4.0f);
  b.next_submesh();
  for (float side : {-1.0f, 1.0f}) b.box({side * (width * 0.5f + kerb * 0.5f), 0.08f, length * 0.5f}, {kerb, 0.16f, length});
  b.next_submesh();
  // Lines are raised slightly above the surface at y = 0 so the two do not flicker against each
  // other.
  const float line_w = 0.15f, y = 0.012f;
  for (float side : {-1.0f, 1.0f})
    b.plane({side * (width * 0.5f - 0.35f), y, length * 0.5f}, {line_w, length});
  const float dash = 3.0f, gap = 6.0f;
  for (int l = 1; l < lanes; ++l) {
    float x = -width * 0.5f + width * static_cast<float>(l) / static_cast<float>(lanes);
    // Only whole dashes are placed: at length 30 they start at 3, 12 and 21. Starting half a gap
    // in keeps the spacing even where strips whose length is a multiple of 9 meet.
    for (float z = gap * 0.5f; z + dash <= length; z += dash + gap) b.plane({x, y, z + dash * 0.5f}, {line_w, dash});
  }
  b.next_submesh();
  return b.build();
}

// The front faces +z and the ground is y = 0. Ranges are paint, glass, dark parts and bright
// parts. H must exceed the frame height of 1, or box sizes turn negative.
MeshPtr truck_cab(float L, float W, float H) {
  MeshBuilder b("truck_cab");
  const float wheel_r = 0.55f, frame_h = 1.0f;
  // At L = 6 the cab is 2.4 long and centred at z = 1.8; at L = 4 the proportional limit takes
  // over and gives 1.8.
  const float cab_len = std::min(2.4f, L * 0.45f);
  const float cab_z = L * 0.5f - cab_len * 0.5f;
  // Paint: cab body and roof fairing.
  b.color(kWhite)
      .box({0, frame_h + (H - frame_h) * 0.45f, cab_z}, {W, (H - frame_h) * 0.9f, cab_len})
      .box({0, H - 0.1f, cab_z - 0.2f}, {W * 0.95f, 0.2f, cab_len * 0.8f});
  b.next_submesh();
  // Glass: windscreen and side windows.
  float gy = frame_h + (H - frame_h) * 0.62f, gh = (H - frame_h) * 0.38f;
  // Panes straddle the paint surface and stand 0.03 out of it, so they are not hidden inside the
  // cab.
  b.color(kWhite)
      .box({0, gy, cab_z + cab_len * 0.5f + 0.01f}, {W * 0.9f, gh, 0.04f})
      .box({W * 0.5f + 0.01f, gy, cab_z + cab_len * 0.15f}, {0.04f, gh * 0.9f, cab_len * 0.5f})
      .box({-W * 0.5f - 0.01f, gy, cab_z + cab_len * 0.15f}, {0.04f, gh * 0.9f, cab_len * 0.5f});
  b.next_submesh();
  // Dark trim: chassis frame, bumper, fifth wheel, tyres.
  b.color({0.15f, 0.15f, 0.16f, 1})
      .box({0, frame_h * 0.75f, 0}, {W * 0.8f, 0.35f, L})
      .box({0, frame_h * 0.55f, L * 0.5f + 0.05f}, {W, 0.45f, 0.2f})
      .box({0, frame_h + 0.05f, -L * 0.25f}, {1.2f, 0.12f, 1.2f});
  b.color({0.08f, 0.08f, 0.08f, 1});
  // One front axle and two at the rear; the centre height equals the radius, so the tyres touch
  // the ground.
  for (float z : {L * 0.5f - cab_len * 0.6f, -L * 0.2f, -L * 0.4f})
    for (float side : {-1.0f, 1.0f}) b.cylinder({side * (W * 0.5f - 0.2f), wheel_r, z}, {1, 0, 0}, wheel_r, 0.45f, 16);
  b.next_submesh();
  // Chrome and lights: headlights, grille, exhaust stacks.
  b.color({1.0f, 0.97f, 0.85f, 1});
  for (float side : {-1.0f, 1.0f}) b.box({side * (W * 0.5f - 0.35f), frame_h * 0.8f, L * 0.5f + 0.16f}, {0.4f, 0.22f, 0.04f});
  b.color({0.75f, 0.75f, 0.78f, 1}).box({0, frame_h + 0.6f, cab_z + cab_len * 0.5f + 0.02f}, {W * 0.5f, 0.8f, 0.04f});
  for (float side : {-1.0f, 1.0f})
    b.cylinder({side * (W * 0.5f + 0.12f), H * 0.6f, cab_z - cab_len * 0.5f - 0.1f}, {0, 1, 0}, 0.09f, H * 0.7f, 8);
  b.next_submesh();
  return b.build();
}

// Keeps the range order of truck_cab. A boxed body fills y from 1.4 to 4.1, while the flat one is
// a slab from 1.3 to 1.5.
MeshPtr trailer(float L, float W, bool boxed) {
  MeshBuilder b("trailer");
  const float deck = 1.4f, wheel_r = 0.55f;
  if (boxed) b.color(kWhite).box({0, deck + 1.35f, 0}, {W, 2.7f, L});
  else b.color(kWhite).box({0, deck, 0}, {W, 0.2f, L});
  b.next_submesh();
  // The empty range keeps the dark parts at number 2 and the lights at number 3.
  b.next_submesh();  // no glass
  b.color({0.15f, 0.15f, 0.16f, 1}).box({0, deck - 0.3f, 0}, {W * 0.7f, 0.4f, L});
  b.box({0, 0.7f, L * 0.3f}, {0.2f, 1.2f, 0.2f});  // landing legs
  b.color({0.08f, 0.08f, 0.08f, 1});
  // Axles are measured from the rear end, so they stay there for any length: at L = 12 they sit at
  // z = -4.8 and -3.6.
  for (float z : {-L * 0.5f + 1.2f, -L * 0.5f + 2.4f})
    for (float side : {-1.0f, 1.0f}) b.cylinder({side * (W * 0.5f - 0.25f), wheel_r, z}, {1, 0, 0}, wheel_r, 0.5f, 16);
  b.next_submesh();
  b.color({0.9f, 0.1f, 0.05f, 1});
  for (float side : {-1.0f, 1.0f}) b.box({side * (W * 0.5f - 0.2f), deck - 0.2f, -L * 0.5f - 0.02f}, {0.3f, 0.15f, 0.04f});
  b.next_submesh();
  return b.build();
}

// Stands on y = 0 and closes no range, so body and slats are drawn together.
MeshPtr cargo_crate(Vec3 s) {
  MeshBuilder b("crate");
  b.color(kWhite).box({0, s.y * 0.5f, 0}, s);
  b.color({0.7f, 0.7f, 0.7f, 1});
  // Slats on the sides read as a crate even without a texture.
  for (float y : {0.15f, 0.85f}) b.box({0, s.y * y, 0}, {s.x * 1.02f, s.y * 0.08f, s.z * 1.02f});
  return b.build();
}

// Ranges are walls, windows and roof. The floor height must be positive.
MeshPtr building(Vec3 s, float floor_h) {
  MeshBuilder b("building");
  b.color(kWhite).box({0, s.y * 0.5f, 0}, s);
  b.next_submesh();
  int floors = std::max(1, static_cast<int>(s.y / floor_h));
  const float win_w = 1.4f, win_h = floor_h * 0.5f;
  b.color(kWhite);
  for (int f = 0; f < floors; ++f) {
    float y = floor_h * (static_cast<float>(f) + 0.55f);
    // Stops before a window would come within 0.3 of the top. With s.y = 3 and floor_h = 4 even
    // the first row fails, and the window range stays empty.
    if (y + win_h * 0.5f > s.y - 0.3f) break;
    for (int face = 0; face < 4; ++face) {
      float span = face < 2 ? s.x : s.z;
      int n = std::max(1, static_cast<int>(span / 3.0f));
      for (int i = 0; i < n; ++i) {
        // Centres the windows in equal cells: a span of 10 gives three, at about -3.33, 0 and
        // 3.33.
        float u = -span * 0.5f + span * (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
        Vec3 c, sz;
        if (face == 0) { c = {u, y, s.z * 0.5f + 0.02f}; sz = {win_w, win_h, 0.04f}; }
        else if (face == 1) { c = {u, y, -s.z * 0.5f - 0.02f}; sz = {win_w, win_h, 0.04f}; }
        else if (face == 2) { c = {s.x * 0.5f + 0.02f, y, u}; sz = {0.04f, win_h, win_w}; }
        else { c = {-s.x * 0.5f - 0.02f, y, u}; sz = {0.04f, win_h, win_w}; }
        b.box(c, sz);
      }
    }
  }
  b.next_submesh();
  // The roof slab lies on top of the walls, so the mesh is 0.3 taller than s.y.
  b.color(kWhite).box({0, s.y + 0.15f, 0}, {s.x * 1.02f, 0.3f, s.z * 1.02f});
  b.next_submesh();
  return b.build();
}

// Range 0 is the trunk and range 1 the foliage. At h = 10 the trunk ends at 4 and the cones cover
// 3 to 7.5 and 5.5 to 10, overlapping so no gaps show.
MeshPtr tree(float h) {
  MeshBuilder b("tree");
  b.color(kWhite).cylinder({0, h * 0.2f, 0}, {0, 1, 0}, h * 0.04f, h * 0.4f, 8);
  b.next_submesh();
  b.color(kWhite).cone({0, h * 0.3f, 0}, h * 0.28f, h * 0.45f).cone({0, h * 0.55f, 0}, h * 0.2f, h * 0.45f);
  b.next_submesh();
  return b.build();
}

// The arm reaches out along +z. The lamp head is a range of its own, apart from the post and arm.
MeshPtr lamp_post(float h) {
  MeshBuilder b("lamp_post");
  b.color(kWhite).cylinder({0, h * 0.5f, 0}, {0, 1, 0}, 0.09f, h, 8).box({0, h - 0.05f, 0.6f}, {0.1f, 0.1f, 1.3f});
  b.next_submesh();
  b.color(kWhite).box({0, h - 0.15f, 1.2f}, {0.35f, 0.12f, 0.5f});
  b.next_submesh();
  return b.build();
}

}  // namespace meshes
}  // namespace eng
