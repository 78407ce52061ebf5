#pragma once
// Shortest-path queries over a baked NavMesh with the all-areas filter.
//
// find_path() runs a full search (findPath + findStraightPath) and writes the ordered corner
// points: the start (moved onto the mesh), every turn of the shortest path, and the end point,
// or the reachable point closest to it when the status is Partial. A query object keeps its own
// search buffers; use one per caller (not thread safe). The mesh must outlive it.
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/nav/nav_types.h"

class dtNavMeshQuery;
class dtQueryFilter;

namespace eng::nav {

class NavMesh;

struct PathResult {
  NavStatus status = NavStatus::NoPath;
  std::vector<glm::vec3> corners;  // empty unless status is Ok or Partial
};

struct QueryOptions {
  glm::vec3 search_extents = kDefaultSearchExtents;
  int max_nodes = 16384;       // search node pool; long routes over a big world need thousands
  int max_polygons = 4096;     // longest corridor a path may hold
};

class NavQuery {
 public:
  explicit NavQuery(const NavMesh& mesh, const QueryOptions& options = {});
  ~NavQuery();
  NavQuery(const NavQuery&) = delete;
  NavQuery& operator=(const NavQuery&) = delete;

  bool ready() const { return query_ != nullptr; }

  PathResult find_path(glm::vec3 start, glm::vec3 end);
  // Same, into a caller-owned vector (reused capacity: no allocation once warm). max_corners 0 = all.
  NavStatus find_path(glm::vec3 start, glm::vec3 end, std::vector<glm::vec3>& corners,
                      int max_corners = 0);

  // The point of the mesh nearest to p within the search extents; NoPath when there is none.
  NavStatus nearest_point(glm::vec3 p, glm::vec3& on_mesh) const;

  // Length along a corner list.
  static float path_length(const std::vector<glm::vec3>& corners);

  // For the corridor of this module.
  dtNavMeshQuery* detour() const { return query_; }
  const dtQueryFilter& filter() const { return *filter_; }
  const QueryOptions& options() const { return options_; }
  // Nearest polygon (0 when none) and the point on it.
  uint32_t locate(glm::vec3 p, glm::vec3& on_mesh) const;
  // Straight path through a polygon list; max_corners 0 = all.
  NavStatus straight_path(glm::vec3 start, glm::vec3 end, const uint32_t* polys, int count,
                          std::vector<glm::vec3>& corners, int max_corners);
  // The polygon corridor of the last successful find_path, with its start and end on the mesh.
  struct LastSearch {
    const uint32_t* polys = nullptr;
    int count = 0;
    glm::vec3 start{0.0f}, goal{0.0f};
  };
  LastSearch last_search() const { return last_; }

 private:
  QueryOptions options_;
  dtNavMeshQuery* query_ = nullptr;
  std::unique_ptr<dtQueryFilter> filter_;
  std::vector<uint32_t> polys_;
  std::vector<float> straight_;
  LastSearch last_;
};

}  // namespace eng::nav
