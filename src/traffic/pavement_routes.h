#pragma once
// Where a city block's pedestrians walk: round the block along the middle of its pavements,
// across the block's own paved corners clear of the junctions, and over the zebra crossings at
// the block's corners (kerb to kerb, the walk that waits for the road to be clear).
#include <vector>

#include <glm/vec2.hpp>

#include "world/road_network.h"

namespace traffic {

struct WalkRoutes {
  std::vector<glm::vec2> ring;  // round the block, in order
  struct Crossing {
    glm::vec2 near_kerb{0.0f}, far_kerb{0.0f};  // near_kerb on this block's pavement
  };
  std::vector<Crossing> crossings;
};

WalkRoutes PavementRoutes(const world::RoadNetwork& net, const world::Block& block);

// From a road's middle line to the middle of its pavement.
float PavementMiddle(const world::RoadProfile& profile);

}  // namespace traffic
