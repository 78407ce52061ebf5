/*
 * Joins the bounds of the port blocks and lays the water off their low-x side: a lowest x of 500
 * puts the shore at 494.
 */
#include "world/sea.h"

#include <algorithm>

#include <glm/common.hpp>

namespace world {

std::optional<Sea> FindSea(const RoadNetwork& net) {
  glm::vec2 lo{1e9f}, hi{-1e9f};
  for (const Block& bl : net.blocks())
    if (bl.district == "port") {
      lo = glm::min(lo, bl.min);
      hi = glm::max(hi, bl.max);
    }
  // With no port block, lo stays above hi.
  if (!(lo.x < hi.x)) return std::nullopt;
  Sea s;
  s.max.x = lo.x - 6.0f;  // the quay wall drops to it
  s.min.x = s.max.x - 4000.0f;
  s.min.y = std::min(lo.y, net.extents().min.y) - 2000.0f;
  s.max.y = std::max(hi.y, net.extents().max.y) + 2000.0f;
  return s;
}

}  // namespace world
