#include "platform/nav/nav_corridor.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <cmath>

#include "platform/nav/nav_query.h"

namespace eng::nav {

static_assert(sizeof(dtPolyRef) == sizeof(uint32_t), "32-bit polygon references expected");

namespace {
float dist2_xz(const float* a, glm::vec3 b) {
  const float dx = a[0] - b.x, dz = a[2] - b.z;
  return dx * dx + dz * dz;
}
bool finite(glm::vec3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
// How far the corridor's point may lag the requested one before the corridor is thought lost.
constexpr float kTolerance = 0.25f;
constexpr int kValidLookAhead = 8;
}  // namespace

NavCorridor::NavCorridor(NavQuery& query) : query_(query), corridor_(std::make_unique<dtPathCorridor>()) {
  corridor_->init(query_.options().max_polygons);
}

NavCorridor::~NavCorridor() = default;

void NavCorridor::reset() {
  valid_ = false;
  status_ = NavStatus::NoPath;
}

int NavCorridor::polygon_count() const { return valid_ ? corridor_->getPathCount() : 0; }

NavStatus NavCorridor::replan(glm::vec3 start, glm::vec3 end, std::vector<glm::vec3>& corners, int max_corners) {
  ++replans_;
  valid_ = false;
  requested_end_ = end;
  status_ = query_.find_path(start, end, corners, max_corners);
  if (status_ != NavStatus::Ok && status_ != NavStatus::Partial) return status_;
  // Load the corridor from the search just made.
  const NavQuery::LastSearch last = query_.last_search();
  if (last.count == 0) return status_;
  corridor_->reset(last.polys[0], &last.start.x);
  corridor_->setCorridor(&last.goal.x, last.polys, last.count);
  valid_ = true;
  return status_;
}

NavStatus NavCorridor::update(glm::vec3 start, glm::vec3 end, std::vector<glm::vec3>& corners, int max_corners) {
  if (!query_.ready()) {
    corners.clear();
    return status_ = NavStatus::NoMesh;
  }
  if (!finite(start) || !finite(end)) {
    corners.clear();
    return status_ = NavStatus::InvalidInput;
  }
  if (!valid_) return replan(start, end, corners, max_corners);
  dtNavMeshQuery* q = query_.detour();
  const dtQueryFilter* f = &query_.filter();

  // The end: slide the corridor's target along the surface; a partial route or a jump replans.
  if (end != requested_end_) {
    if (status_ == NavStatus::Partial) return replan(start, end, corners, max_corners);
    corridor_->moveTargetPosition(&end.x, q, f);
    if (dist2_xz(corridor_->getTarget(), end) > kTolerance * kTolerance) {
      glm::vec3 on;
      if (!query_.locate(end, on) || dist2_xz(corridor_->getTarget(), on) > kTolerance * kTolerance)
        return replan(start, end, corners, max_corners);
    }
    requested_end_ = end;
  }

  // The start: a corridor that grew took in polygons off the route (wrong turn, reversing).
  const int before = corridor_->getPathCount();
  if (!corridor_->movePosition(&start.x, q, f) || corridor_->getPathCount() > before)
    return replan(start, end, corners, max_corners);
  if (dist2_xz(corridor_->getPos(), start) > kTolerance * kTolerance) {
    glm::vec3 on;
    if (!query_.locate(start, on) || dist2_xz(corridor_->getPos(), on) > kTolerance * kTolerance)
      return replan(start, end, corners, max_corners);
  }
  if (!corridor_->isValid(kValidLookAhead, q, f)) return replan(start, end, corners, max_corners);

  // Sliding the target keeps its old height; put it back on the surface as a fresh query would.
  const float* p = corridor_->getPos();
  const float* t = corridor_->getTarget();
  glm::vec3 goal{t[0], t[1], t[2]};
  float h = 0.0f;
  if (dtStatusSucceed(q->getPolyHeight(corridor_->getLastPoly(), t, &h))) goal.y = h;
  if (query_.straight_path({p[0], p[1], p[2]}, goal, corridor_->getPath(), corridor_->getPathCount(),
                           corners, max_corners) != NavStatus::Ok)
    return replan(start, end, corners, max_corners);
  return status_;
}

}  // namespace eng::nav
