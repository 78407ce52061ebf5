/*
 * Keeps one component's query and corridor in step with the world service's navigation mesh,
 * checking on every call, so callers should ask again each time rather than keep the returned
 * pointers.
 */
#include "navigation/nav_access.h"

#include "world/world_service.h"

bool NavAccess::refresh(eng::World& world) {
  const eng::nav::NavMesh* mesh = world.service<world::WorldService>().navmesh();
  if (!mesh || !mesh->ready()) {
    corridor_.reset();
    query_.reset();
    mesh_ = nullptr;
    return false;
  }
  // The address alone would miss a mesh replaced in place, so its inner mesh and input key are
  // compared as well.
  if (!query_ || mesh != mesh_ || mesh->detour() != detour_ || mesh->key() != key_) {
    // The corridor refers to the query, the query to the mesh: drop them in that order.
    corridor_.reset();
    query_ = std::make_unique<eng::nav::NavQuery>(*mesh);
    mesh_ = mesh;
    detour_ = mesh->detour();
    key_ = mesh->key();
  }
  return query_->ready();
}

eng::nav::NavQuery* NavAccess::query(eng::World& world) { return refresh(world) ? query_.get() : nullptr; }

eng::nav::NavCorridor* NavAccess::corridor(eng::World& world) {
  if (!refresh(world)) return nullptr;
  // Made only when asked for; refresh drops it whenever the query is replaced, so it never
  // outlives the query it refers to.
  if (!corridor_) corridor_ = std::make_unique<eng::nav::NavCorridor>(*query_);
  return corridor_.get();
}
