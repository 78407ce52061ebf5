#pragma once
// Meshes: triangles with positions, normals, texture coordinates and vertex
// colours, split into sub-meshes (one material each). CPU data only; the
// renderer uploads a mesh when it first draws it and again after changed().
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/math.h"

namespace eng {

struct Vertex {
  Vec3 position{0};
  Vec3 normal{0, 1, 0};
  Vec2 uv{0};
  Vec4 color{1};
};

// A vertex as the GPU keeps a static mesh's: the normal and colour in bytes, 28 bytes in place of
// 48. A big mesh that nothing on the CPU reads is built straight in this form.
struct PackedVertex {
  float position[3];
  std::int8_t normal[4];
  float uv[2];
  std::uint8_t color[4];

  static PackedVertex from(Vec3 position, Vec3 normal, Vec2 uv, Vec4 color = Vec4(1));
  static PackedVertex from(const Vertex& v) { return from(v.position, v.normal, v.uv, v.color); }
};

struct SubMesh {
  std::uint32_t first = 0;  // first index
  std::uint32_t count = 0;  // index count
};

struct Mesh {
  std::string name;
  std::vector<Vertex> vertices;
  // In place of `vertices` (then empty) for a static mesh only the GPU reads.
  std::vector<PackedVertex> packed_vertices;
  std::vector<std::uint32_t> indices;
  std::vector<SubMesh> submeshes;  // empty: one sub-mesh over every index
  Vec3 bounds_min{0}, bounds_max{0};
  std::uint32_t version = 0;
  // False: the renderer frees the CPU arrays once it has uploaded them (big
  // static meshes held once, on the GPU side); counts and bounds stay.
  bool keep_cpu_copy = true;
  std::uint32_t released_indices = 0;  // index count when the arrays were freed
  // Set on a freed mesh whose arrays can come back (from a MeshStore): a renderer that needs
  // them again calls it, uploads, and frees them once more. False: they could not.
  std::function<bool(Mesh&)> reload;

  std::size_t index_count() const { return indices.empty() ? released_indices : indices.size(); }
  bool released() const { return indices.empty() && released_indices > 0; }

  // Call after editing: recomputes bounds and asks for a new upload.
  void changed();
  int submesh_count() const { return submeshes.empty() ? 1 : static_cast<int>(submeshes.size()); }
  SubMesh submesh(int i) const;
};
using MeshPtr = std::shared_ptr<Mesh>;

// Builds meshes from simple parts. Parts go into the current sub-mesh; start
// another with next_submesh().
class MeshBuilder {
 public:
  explicit MeshBuilder(std::string name = {}) { mesh_.name = std::move(name); }
  MeshBuilder& color(Color c) { color_ = {c.r, c.g, c.b, c.a}; return *this; }
  MeshBuilder& next_submesh();
  // Axis-aligned box centred at `center`, optionally turned by `rot`.
  MeshBuilder& box(Vec3 center, Vec3 size, Quat rot = Quat(1, 0, 0, 0));
  // Cylinder along `axis` (unit), capped.
  MeshBuilder& cylinder(Vec3 center, Vec3 axis, float radius, float length, int segments = 16);
  // Upward quad in the XZ plane; uv repeats every `uv_tile` metres.
  MeshBuilder& plane(Vec3 center, Vec2 size, float uv_tile = 0.0f, float yaw_deg = 0.0f);
  // A cone (for trees) from base centre up `height`.
  MeshBuilder& cone(Vec3 base, float radius, float height, int segments = 10);
  MeshBuilder& quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec2 uv_max = {1, 1});
  Mesh& mesh() { return mesh_; }
  MeshPtr build();

 private:
  std::uint32_t add(Vec3 p, Vec3 n, Vec2 uv);
  Mesh mesh_;
  Vec4 color_{1};
  std::uint32_t sub_start_ = 0;
};

// Procedural models, so the game needs no model files. Sizes in metres; the
// model's forward is +z, up +y, origin on the ground at its centre unless noted.
namespace meshes {
MeshPtr box(Vec3 size = {1, 1, 1});
MeshPtr cylinder(float radius = 0.5f, float length = 1.0f, int segments = 16);  // along x
// A wheel along x: tyre (sub-mesh 0) and rim (1).
MeshPtr wheel(float radius = 0.5f, float width = 0.35f);
MeshPtr plane(Vec2 size = {10, 10}, float uv_tile = 0.0f);
// A straight road strip along +z from z=0 to `length`: asphalt (sub-mesh 0),
// kerbs (1), white markings (2): edge lines and dashed lane lines.
MeshPtr road_strip(float length, float width = 12.0f, int lanes = 2, float kerb = 0.4f);
// A truck cab: paint (0), glass (1), dark trim and tyres (2), chrome and lights (3).
MeshPtr truck_cab(float length = 6.0f, float width = 2.5f, float height = 3.6f);
// A flatbed or box trailer: paint (0), frame and tyres (2) [glass empty] (1).
MeshPtr trailer(float length = 12.0f, float width = 2.5f, bool box = true);
MeshPtr cargo_crate(Vec3 size = {1.2f, 1.2f, 1.2f});
// Walls (0), windows (1), roof (2).
MeshPtr building(Vec3 size = {12, 20, 12}, float floor_height = 3.2f);
// Trunk (0), leaves (1).
MeshPtr tree(float height = 7.0f);
// Pole (0), lamp head (1).
MeshPtr lamp_post(float height = 8.0f);
}  // namespace meshes

}  // namespace eng
