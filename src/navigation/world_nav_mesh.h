#pragma once
// The world's navigation mesh, as a world service: the scene builder bakes (or loads) it once,
// and every component that needs a route reaches it with world.service<WorldNavMesh>(). It
// outlives scene loads, so reloading the gameplay scene does not bake again.
//
// Components never keep a pointer to the mesh itself: they hold a NavAccess, which makes their
// own query (and corridor) on the current mesh and rebuilds both when the mesh is replaced.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/nav/nav_corridor.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_query.h"
#include "platform/scene/world.h"

namespace world {
class RoadNetwork;
}

class WorldNavMesh : public eng::Service {
 public:
  explicit WorldNavMesh(eng::World&) {}

  bool ready() const { return mesh_.ready(); }
  const eng::nav::NavMesh& mesh() const { return mesh_; }
  // Changes whenever the mesh is replaced; 0 until a mesh was set.
  std::uint64_t generation() const { return generation_; }

  // Takes a baked mesh. A mesh that is not ready is refused (the old one stays).
  bool set_mesh(eng::nav::NavMesh mesh);
  // Loads the road network's mesh from the cache under cache_dir, or bakes and caches it. Does
  // nothing when the mesh of that same network is already in place.
  eng::nav::BakeReport bake_world(const world::RoadNetwork& network, const std::filesystem::path& cache_dir);

 private:
  eng::nav::NavMesh mesh_;
  std::uint64_t generation_ = 0;
};

// The ordered corner points of the last query, from the start to the end; empty when no path.
struct NavigationPath {
  std::vector<eng::Vec3> corners;
  eng::nav::NavStatus status = eng::nav::NavStatus::NoPath;
  void clear() {
    corners.clear();
    status = eng::nav::NavStatus::NoPath;
  }
};

// One component's query (and corridor) on the world's mesh.
class NavAccess {
 public:
  // Null while the world has no mesh.
  eng::nav::NavQuery* query(eng::World& world);
  eng::nav::NavCorridor* corridor(eng::World& world);

 private:
  bool refresh(eng::World& world);
  std::uint64_t generation_ = 0;
  std::unique_ptr<eng::nav::NavQuery> query_;
  std::unique_ptr<eng::nav::NavCorridor> corridor_;
};
