#pragma once
// The sea off the port: open water from just off the quay westwards, past the
// map's edge, along the whole coast. The world's looks and the maps both draw it.
#include <optional>

#include <glm/vec2.hpp>

#include "world/road_network.h"

namespace world {

struct Sea {
  glm::vec2 min{0.0f};  // x: far out to sea
  glm::vec2 max{0.0f};  // x: the shore
  float shore() const { return max.x; }
};

// None when the network has no port district.
std::optional<Sea> FindSea(const RoadNetwork& net);

}  // namespace world
