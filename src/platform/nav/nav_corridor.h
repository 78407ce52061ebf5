#pragma once
// A route that is refreshed every frame, cheaply.
//
// The first update() searches the whole path; later updates move the start and the end along the
// kept polygon corridor (dtPathCorridor) and only rebuild the straight path through it. That
// gives the corners a fresh query would, as long as the start stays on the corridor: when the
// start leaves it (a wrong turn, reversing past its first polygon, a jump), the end moves off the
// corridor's last polygon, or the corridor is no longer valid, the update searches afresh.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/nav/nav_types.h"

class dtPathCorridor;

namespace eng::nav {

class NavQuery;

class NavCorridor {
 public:
  // The query must outlive the corridor.
  explicit NavCorridor(NavQuery& query);
  ~NavCorridor();
  NavCorridor(const NavCorridor&) = delete;
  NavCorridor& operator=(const NavCorridor&) = delete;

  // Moves start and end and writes the corners into `corners` (capacity reused).
  // max_corners limits how many corners are produced, counted from the start (0 = all).
  NavStatus update(glm::vec3 start, glm::vec3 end, std::vector<glm::vec3>& corners,
                   int max_corners = 0);
  // Forgets the corridor: the next update searches afresh.
  void reset();

  int polygon_count() const;
  // How many updates ran a full search (the first one included).
  int replans() const { return replans_; }
  NavStatus status() const { return status_; }

 private:
  NavStatus replan(glm::vec3 start, glm::vec3 end, std::vector<glm::vec3>& corners, int max_corners);

  NavQuery& query_;
  std::unique_ptr<dtPathCorridor> corridor_;
  NavStatus status_ = NavStatus::NoPath;
  glm::vec3 requested_end_{0.0f};
  bool valid_ = false;
  int replans_ = 0;
};

}  // namespace eng::nav
