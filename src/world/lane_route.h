#pragma once
// A route drawn from corner to corner (the route finder's) cuts across the road, often down the
// oncoming lane; a rig steered along it meets the cars coming the other way head on. This moves
// it into the right-hand lane of the roads under it.
#include <vector>

#include <glm/vec2.hpp>

#include "world/road_network.h"

namespace world {

// Moves the road part of `road` (plan points, in driving order) `offset` metres right of the
// roads' middle where they are wide enough, and keeps its first point. With `round_left_turns`
// a left turn through a junction becomes one curve between the right-hand lanes (a turn for a
// driver who slows for it: taken at a cruising pace, the route's own cut corner is kinder).
// `first_dir`: the way the rig faces at the start.
void KeepRight(const RoadNetwork& network, std::vector<glm::vec2>& road, float offset, glm::vec2 first_dir,
               bool round_left_turns = true);

}  // namespace world
