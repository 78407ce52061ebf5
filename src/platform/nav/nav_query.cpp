/*
 * Answers route queries through one Detour query object per NavQuery. find_path() snaps both ends
 * onto the mesh with locate(), has Detour fill polys_ with the polygon corridor between them, and
 * straight_path() turns that corridor into corner points. last_ points into polys_, so its
 * corridor holds only until the next search overwrites the buffer. When no query could be set up,
 * query_ stays null and find_path() and nearest_point() report NoMesh.
 */
#include "platform/nav/nav_query.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/nav/nav_mesh.h"

namespace eng::nav {

namespace {
bool finite(glm::vec3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
}  // namespace

NavQuery::NavQuery(const NavMesh& mesh, const QueryOptions& options)
    : options_(options), filter_(std::make_unique<dtQueryFilter>()) {
  // All areas, every flag: the route never avoids any kind of road.
  filter_->setIncludeFlags(0xffff);
  filter_->setExcludeFlags(0);
  // Detour takes at most 65535 nodes. A request for 10 becomes 64, one for 100000 becomes 65535,
  // and options() returns the clamped values.
  options_.max_nodes = std::clamp(options_.max_nodes, 64, 65535);
  options_.max_polygons = std::clamp(options_.max_polygons, 16, 1 << 16);
  if (!mesh.ready()) return;
  query_ = dtAllocNavMeshQuery();
  if (query_ && dtStatusFailed(query_->init(mesh.detour(), options_.max_nodes))) {
    dtFreeNavMeshQuery(query_);
    query_ = nullptr;
  }
  // Sized only here, so the pointer kept in last_ survives later searches even though the contents
  // change.
  polys_.resize(static_cast<std::size_t>(options_.max_polygons));
}

NavQuery::~NavQuery() {
  if (query_) dtFreeNavMeshQuery(query_);
}

uint32_t NavQuery::locate(glm::vec3 p, glm::vec3& on_mesh) const {
  if (!query_ || !finite(p)) return 0;
  dtPolyRef ref = 0;
  float pt[3];
  // Detour also succeeds when the box holds no polygon and then leaves ref at 0, so both are
  // tested. on_mesh is written only on success.
  if (dtStatusFailed(query_->findNearestPoly(&p.x, &options_.search_extents.x, filter_.get(), &ref, pt)) || !ref)
    return 0;
  on_mesh = {pt[0], pt[1], pt[2]};
  return ref;
}

NavStatus NavQuery::nearest_point(glm::vec3 p, glm::vec3& on_mesh) const {
  if (!query_) return NavStatus::NoMesh;
  // locate() would reject this too, but its 0 would be reported as NoPath.
  if (!finite(p)) return NavStatus::InvalidInput;
  return locate(p, on_mesh) ? NavStatus::Ok : NavStatus::NoPath;
}

NavStatus NavQuery::straight_path(glm::vec3 start, glm::vec3 end, const uint32_t* polys, int count,
                                  std::vector<glm::vec3>& corners, int max_corners) {
  corners.clear();
  if (count <= 0) return NavStatus::NoPath;
  // Without a limit the cap covers the whole route: 5 polygons share 4 edges to turn at, plus two
  // ends, within a cap of 7. With a smaller cap Detour stops when the buffer is full and still
  // succeeds, so corners holds the first part of the route.
  int cap = max_corners > 0 ? max_corners : count + 2;
  cap = std::max(cap, 2);
  straight_.resize(static_cast<std::size_t>(cap) * 3);
  int n = 0;
  const dtStatus st = query_->findStraightPath(&start.x, &end.x, polys, count, straight_.data(), nullptr,
                                               nullptr, &n, cap);
  if (dtStatusFailed(st)) return NavStatus::NoPath;
  corners.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    corners.emplace_back(straight_[static_cast<std::size_t>(i) * 3], straight_[static_cast<std::size_t>(i) * 3 + 1],
                         straight_[static_cast<std::size_t>(i) * 3 + 2]);
  return NavStatus::Ok;
}

NavStatus NavQuery::find_path(glm::vec3 start, glm::vec3 end, std::vector<glm::vec3>& corners, int max_corners) {
  corners.clear();
  // Reset before any early return, so a failed search leaves no old corridor in last_search().
  last_ = {};
  if (!query_) return NavStatus::NoMesh;
  if (!finite(start) || !finite(end)) return NavStatus::InvalidInput;
  glm::vec3 s, e;
  const dtPolyRef sref = locate(start, s);
  const dtPolyRef eref = locate(end, e);
  if (!sref || !eref) return NavStatus::NoPath;
  int npolys = 0;
  // A corridor longer than polys_ is cut short, yet the call still succeeds. Its last polygon then
  // differs from eref, which marks the result as partial.
  const dtStatus st = query_->findPath(sref, eref, &s.x, &e.x, filter_.get(), polys_.data(), &npolys,
                                       static_cast<int>(polys_.size()));
  if (dtStatusFailed(st) || npolys == 0) return NavStatus::NoPath;
  // A partial corridor ends in the polygon closest to the end: aim at the nearest point on it.
  bool partial = dtStatusDetail(st, DT_PARTIAL_RESULT) || polys_[static_cast<std::size_t>(npolys - 1)] != eref;
  glm::vec3 goal = e;
  if (partial) {
    float closest[3];
    if (dtStatusFailed(query_->closestPointOnPoly(polys_[static_cast<std::size_t>(npolys - 1)], &e.x, closest, nullptr)))
      return NavStatus::NoPath;
    goal = {closest[0], closest[1], closest[2]};
  }
  if (straight_path(s, goal, polys_.data(), npolys, corners, max_corners) != NavStatus::Ok) return NavStatus::NoPath;
  last_ = {polys_.data(), npolys, s, goal};
  return partial ? NavStatus::Partial : NavStatus::Ok;
}

PathResult NavQuery::find_path(glm::vec3 start, glm::vec3 end) {
  PathResult r;
  r.status = find_path(start, end, r.corners, 0);
  return r;
}

float NavQuery::path_length(const std::vector<glm::vec3>& corners) {
  // Fewer than two corners give 0. Corners (0,0,0), (3,0,4), (3,0,10) give 5 + 6 = 11.
  float len = 0.0f;
  for (std::size_t i = 1; i < corners.size(); ++i) len += glm::distance(corners[i - 1], corners[i]);
  return len;
}

}  // namespace eng::nav
