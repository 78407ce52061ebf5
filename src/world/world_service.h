#pragma once
// The world's content for the whole app run: the road network, its geometry
// and the navigation mesh of its roads. Loaded on first use and kept across
// scene loads; the navigation mesh is baked once and cached on disk.
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/render/mesh.h"
#include "platform/render/mesh_store.h"

#include "platform/nav/nav_mesh.h"
#include "platform/scene/world.h"
#include "world/road_network.h"
#include "world/world_geometry.h"

namespace world {

// One square of the world's render meshes: what stands up (walls, roofs: it casts shadows) and
// what lies flat or is thin, each one mesh with a sub-mesh per material kind it has, so that a
// renderer draws each in one call. Null where the chunk has none.
struct RenderChunk {
  glm::vec2 min{0.0f}, max{0.0f};
  struct Part {
    eng::MeshPtr mesh;
    std::vector<MaterialKind> kinds;  // by sub-mesh
  };
  Part solids, surfaces;
};

class WorldService : public eng::Service {
 public:
  explicit WorldService(eng::World& w);
  ~WorldService() override;

  // Where the baked navigation mesh is kept (default: a folder under the system's temporary folder).
  void set_cache_dir(std::filesystem::path dir) { cache_dir_ = std::move(dir); }
  // Another network file (tests); resets what was loaded.
  void set_network_file(std::filesystem::path file);

  // Null, with an error logged once, when the network file is bad.
  const RoadNetwork* network();
  // Render arrays are gone once render_chunks() has made the meshes from them.
  const WorldGeometry* geometry();
  // The render meshes, made once and shared by every scene load; each frees its CPU copy once
  // a renderer has uploaded it, so the world's looks are held once.
  const std::vector<RenderChunk>* render_chunks();
  // Make the geometry, then the render meshes, a part at a time (as prepare_navmesh): true
  // once geometry() / render_chunks() have their answer. A budget of 0 is no limit.
  bool prepare_geometry(double budget_seconds);
  bool prepare_render_chunks(double budget_seconds);
  float geometry_progress() const;
  float render_chunks_progress() const;
  // Null when there is no network or the bake failed.
  eng::nav::NavMesh* navmesh();
  // Makes the navigation mesh a part at a time, for a loading stage that
  // must not hold up the frame: true once navmesh() has its answer. A budget
  // of 0 is no limit: it is made at once, as navmesh() makes it.
  bool prepare_navmesh(double budget_seconds);
  float navmesh_progress() const { return nav_job_ ? nav_job_->progress() : (tried_nav_ ? 1.0f : 0.0f); }

 private:
  eng::World& world_;
  std::filesystem::path cache_dir_;
  std::filesystem::path file_;
  bool tried_network_ = false, tried_nav_ = false;
  std::optional<RoadNetwork> network_;
  std::unique_ptr<WorldGeometry> geometry_;
  std::optional<std::vector<RenderChunk>> render_chunks_;
  std::unique_ptr<WorldGeometryBuild> geometry_job_;
  // Render meshes made so far, and the scratch file they are parked in, while prepared a chunk at a time.
  std::vector<RenderChunk> chunks_pending_;
  std::unique_ptr<eng::MeshStore> store_;
  std::unique_ptr<eng::nav::NavMesh> navmesh_;
  std::unique_ptr<eng::nav::NavMesh> nav_pending_;  // the mesh a job is making
  std::unique_ptr<eng::nav::NavBakeJob> nav_job_;
  void adopt_navmesh(std::unique_ptr<eng::nav::NavMesh> mesh, const eng::nav::BakeReport& report);
};

}  // namespace world
