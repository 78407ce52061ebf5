/*
 * Holds the baked navigation mesh of the road network and lets components query it. bake_world
 * replaces the mesh only when its input has changed and the new one is usable, and set_mesh then
 * raises a generation number. NavAccess compares that number on each call and rebuilds its query
 * when it differs.
 */
#include "navigation/world_nav_mesh.h"

#include "world/world_geometry.h"

bool WorldNavMesh::set_mesh(eng::nav::NavMesh mesh) {
  // A mesh that is not ready is refused, leaving the current one and its generation untouched.
  if (!mesh.ready()) return false;
  mesh_ = std::move(mesh);
  ++generation_;
  return true;
}

eng::nav::BakeReport WorldNavMesh::bake_world(const world::RoadNetwork& network,
                                              const std::filesystem::path& cache_dir) {
  const eng::nav::NavGeometry input = world::build_nav_input(network);
  const auto settings = world::world_nav_settings();
  // The same input and settings give the same key, so the mesh is kept and existing queries stay
  // valid; its old report is returned, marked as cached.
  if (mesh_.ready() && mesh_.key() == eng::nav::NavMesh::input_key(input, settings)) {
    eng::nav::BakeReport same = mesh_.stats();
    same.from_cache = true;
    return same;
  }
  // Baked into a local first, so a failed bake does not disturb the mesh in use.
  eng::nav::NavMesh baked;
  eng::nav::BakeReport report = baked.load_or_bake(input, settings, cache_dir);
  if (report.status == eng::nav::NavStatus::Ok) set_mesh(std::move(baked));
  return report;
}

bool NavAccess::refresh(eng::World& world) {
  WorldNavMesh& nav = world.service<WorldNavMesh>();
  if (!nav.ready()) return false;
  // A new mesh is moved into the same member, so only the generation tells that it has changed.
  if (nav.generation() != generation_ || !query_) {
    // The corridor refers to the query, the query to the mesh: drop them in that order.
    corridor_.reset();
    query_ = std::make_unique<eng::nav::NavQuery>(nav.mesh());
    generation_ = nav.generation();
  }
  return query_->ready();
}

eng::nav::NavQuery* NavAccess::query(eng::World& world) { return refresh(world) ? query_.get() : nullptr; }

eng::nav::NavCorridor* NavAccess::corridor(eng::World& world) {
  if (!refresh(world)) return nullptr;
  // Built on the first request after a new query, as refresh has dropped the old one.
  if (!corridor_) corridor_ = std::make_unique<eng::nav::NavCorridor>(*query_);
  return corridor_.get();
}
