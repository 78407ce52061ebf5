#pragma once
// Plain geometry generated from the road network: vertex and index arrays per material kind for
// the renderer, triangle meshes and boxes for static colliders, and the road-surface triangles
// the navigation mesh is baked from. Knows neither renderer nor physics; they take these arrays.
//
// Triangles wind counter-clockwise seen from the side their normal points to; y is up.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/nav/nav_mesh.h"
#include "world/road_network.h"

namespace world {

// Building is the city's towers; the other districts have their own walls and roofs. Street
// furniture (trees, lamps, guard rails) is batched into its chunk's meshes like the roads.
// Building and Office are the city's two kinds of tower, Shopfront the shops on their ground floors.
// One kind's faces differ by vertex colour (a house's paint, a shed's cladding, a tree's leaves).
enum class MaterialKind : uint8_t {
  Asphalt, LaneMarking, Kerb, Sidewalk, Building, Ground,
  Roof, HouseWall, HouseRoof, Shed, Container, Foliage, Trunk, Metal, LampGlow,
  Water, Crane, Sign, Concrete, Shopfront, Office
};
inline constexpr std::size_t kMaterialKinds = 21;
// Names by kind (the render meshes' and materials' names).
inline constexpr const char* kMaterialNames[kMaterialKinds] = {
    "Asphalt", "LaneMarking", "Kerb", "Sidewalk", "Building", "Ground", "Roof", "HouseWall",
    "HouseRoof", "Shed", "Container", "Foliage", "Trunk", "Metal", "LampGlow", "Water", "Crane", "Sign", "Concrete",
    "Shopfront", "Office"};

// What stands up in a chunk (walls, towers, roofs, sheds, containers, cranes): it casts shadows.
// The rest lies flat (roads, ground, water) or is too thin to cast a shadow worth its cost
// (furniture).
inline bool stands_up(MaterialKind k) {
  return k == MaterialKind::Building || k == MaterialKind::Office || k == MaterialKind::Roof ||
         k == MaterialKind::HouseWall || k == MaterialKind::HouseRoof || k == MaterialKind::Shed ||
         k == MaterialKind::Container || k == MaterialKind::Crane;
}

// Every face of the world is flat and has vertices of its own (a quad's two triangles share
// theirs): its normal is its winding's, so none is stored (the world is large while it is built).
struct MeshData {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec2> uvs;
  std::vector<uint32_t> colours;  // multiplies the material's colour: RGBA8, red in the low byte
  std::vector<uint32_t> indices;
  bool empty() const { return indices.empty(); }
  std::size_t triangles() const { return indices.size() / 3; }
  // Each vertex's normal: that of the faces it belongs to (cross(b - a, c - a) of a triangle a-b-c;
  // up where only empty triangles use it).
  std::vector<glm::vec3> vertex_normals() const;
  // A colour as `colours` holds it (components 0..1).
  static uint32_t pack(glm::vec3 c);
  static glm::vec3 unpack(uint32_t c);
};

// A square piece of the world (for culling), with one mesh per material kind.
struct GeometryChunk {
  glm::vec2 min{0.0f}, max{0.0f};  // plan bounds of the chunk's cell
  std::array<MeshData, kMaterialKinds> meshes;
  MeshData& mesh(MaterialKind k) { return meshes[static_cast<std::size_t>(k)]; }
  const MeshData& mesh(MaterialKind k) const { return meshes[static_cast<std::size_t>(k)]; }
};

struct TriangleMesh {
  std::vector<glm::vec3> positions;
  std::vector<uint32_t> indices;
};

struct BoxCollider {
  glm::vec3 centre{0.0f};
  glm::vec3 half_extents{0.0f};
  float heading = 0.0f;  // degrees about y
};

// Static colliders of one chunk cell, each kind its own triangle mesh, so that no collider spans
// the whole world. A piece lies in the cell of its centre; a piece wider than a cell goes to the
// cell's Large mesh of its layer, so that it cannot stretch the cell's ordinary meshes.
enum class ColliderKind : uint8_t { Surface, Buildings, LargeSurface, LargeBuildings };
inline constexpr std::size_t kColliderKinds = 4;

struct ColliderChunk {
  glm::vec2 min{0.0f}, max{0.0f};  // plan bounds of the cell
  std::array<TriangleMesh, kColliderKinds> meshes;
  TriangleMesh& mesh(ColliderKind k) { return meshes[static_cast<std::size_t>(k)]; }
  const TriangleMesh& mesh(ColliderKind k) const { return meshes[static_cast<std::size_t>(k)]; }
};

struct WorldGeometry {
  std::vector<GeometryChunk> chunks;     // only chunks that hold something
  // Surfaces (asphalt, lots, kerbs and sidewalks, and the ground under the whole map) and
  // buildings, by chunk; only cells that hold something.
  std::vector<ColliderChunk> collider_chunks;
  std::vector<BoxCollider> building_colliders;
  eng::nav::NavGeometry nav_input;       // drivable surfaces only, with their area kinds
  std::size_t triangles(MaterialKind k) const;
  std::size_t collider_triangles(ColliderKind k) const;
  std::size_t collider_triangles() const;
  // Bytes held by the collider meshes' arrays.
  std::size_t collider_bytes() const;
};

struct GeometryOptions {
  float chunk_size = 512.0f;
  float ground_y = -0.03f;      // just below the roads, so they never fight for the same pixels
  float marking_y = 0.02f;      // lane paint above the asphalt
  float max_piece_length = 40.0f;  // long straights are cut so chunks and texture scales stay local
  bool lane_markings = true;
  bool street_furniture = true;  // trees, lamps, guard rails
};

inline constexpr float kKerbTopWidth = 0.25f;  // the kerb stone's top, between a road and its pavement

// A town road's zebra crossings: on streets and avenues with pavements, a few metres back from
// each end's junction. `zebra_distance` is from the node to the crossing's middle line, along the road.
bool has_zebra(const Segment& s);
float zebra_distance(const RoadNetwork& network, int node);
inline constexpr float kZebraDepth = 3.0f;  // the stripes' length along the road

WorldGeometry build_world_geometry(const RoadNetwork& network, const GeometryOptions& options = {});

// The same build a part at a time (a road, a building, a chunk's ground...), for a loading
// stage that must not hold up a frame: step() works for about `budget_seconds` (0: to the end)
// and is true once done; take() then hands over what build_world_geometry would have made.
// The network must outlive the build.
class WorldGeometryBuild {
 public:
  explicit WorldGeometryBuild(const RoadNetwork& network, const GeometryOptions& options = {});
  ~WorldGeometryBuild();
  WorldGeometryBuild(const WorldGeometryBuild&) = delete;
  WorldGeometryBuild& operator=(const WorldGeometryBuild&) = delete;
  bool step(double budget_seconds);
  float progress() const;  // 0..1
  WorldGeometry take();

 private:
  struct State;
  std::unique_ptr<State> s_;
};
// The drivable surfaces alone (what build_world_geometry puts in nav_input).
eng::nav::NavGeometry build_nav_input(const RoadNetwork& network);

// Bake settings for trucks on this world; and the bake itself, cached under cache_dir.
eng::nav::BakeSettings world_nav_settings();
eng::nav::BakeReport bake_world_navmesh(const RoadNetwork& network, eng::nav::NavMesh& mesh,
                                        const std::filesystem::path& cache_dir);

}  // namespace world
