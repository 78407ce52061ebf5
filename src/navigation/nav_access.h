#pragma once
// How route components reach the world's navigation mesh: the world service
// (world::WorldService) owns the one mesh of the road network for the whole run; a NavAccess
// is one component's own query (and corridor) on it, made on first use and made again when the
// service's mesh is replaced (another network loaded). Components keep no pointer to the mesh.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/nav/nav_corridor.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_query.h"
#include "platform/scene/world.h"

// The ordered corner points of the last query, from the start to the end; empty when no path.
struct NavigationPath {
  std::vector<eng::Vec3> corners;
  eng::nav::NavStatus status = eng::nav::NavStatus::NoPath;
  void clear() {
    corners.clear();
    status = eng::nav::NavStatus::NoPath;
  }
};

class NavAccess {
 public:
  // Null while the world has no mesh (no network, or the bake failed).
  eng::nav::NavQuery* query(eng::World& world);
  eng::nav::NavCorridor* corridor(eng::World& world);

 private:
  bool refresh(eng::World& world);
  const eng::nav::NavMesh* mesh_ = nullptr;
  const void* detour_ = nullptr;
  std::uint64_t key_ = 0;
  std::unique_ptr<eng::nav::NavQuery> query_;
  std::unique_ptr<eng::nav::NavCorridor> corridor_;
};
