#include <gtest/gtest.h>

#include <vector>

#include <glm/geometric.hpp>

#include "world/lane_route.h"

using namespace world;

namespace {

// A T junction at (100, 0): a street west to east through it, and one leaving it towards +z
// (left, for a rig going east). Streets: two 4 m lanes.
RoadNetwork TJunction() {
  content::Status status;
  auto net = RoadNetwork::parse(
      R"({"extents":{"min":[-50,-50],"max":[250,150]},"profiles":{"street":{"lanes":2,"lane_width":4}},)"
      R"("nodes":[{"id":"w","pos":[0,0]},{"id":"c","pos":[100,0]},{"id":"e","pos":[200,0]},{"id":"n","pos":[100,100]}],)"
      R"("segments":[{"id":"a","from":"w","to":"c","kind":"street"},{"id":"b","from":"c","to":"e","kind":"street"},)"
      R"({"id":"d","from":"c","to":"n","kind":"street"}]})",
      &status);
  if (!net) ADD_FAILURE() << status.message();
  return net ? std::move(*net) : RoadNetwork{};
}

bool Passes(const std::vector<glm::vec2>& path, glm::vec2 p) {
  for (glm::vec2 q : path)
    if (glm::distance(q, p) < 0.01f) return true;
  return false;
}

}  // namespace

// A route drawn down the road's middle (or its far side) is moved 2 m to the right of the way it
// goes, whichever way that is; its first point (where the rig stands) stays.
TEST(LaneRoute, MovesARouteIntoTheRightHandLaneWhicheverWayItGoes) {
  const RoadNetwork net = TJunction();
  struct Case {
    const char* what;
    std::vector<glm::vec2> route;
    float lane_z;
  } cases[] = {
      {"east, down the middle", {{5, 0}, {195, 0}}, -2.0f},
      {"east, on the oncoming side", {{5, 2}, {195, 2}}, -2.0f},
      {"west", {{195, 0}, {5, 0}}, 2.0f},
  };
  for (const Case& c : cases) {
    std::vector<glm::vec2> path = c.route;
    KeepRight(net, path, 2.0f, glm::normalize(c.route[1] - c.route[0]), false);
    ASSERT_GT(path.size(), 4u) << c.what;
    EXPECT_EQ(path.front(), c.route.front()) << c.what;
    for (std::size_t i = 1; i + 1 < path.size(); ++i) EXPECT_NEAR(path[i].y, c.lane_z, 0.01f) << c.what << " point " << i;
  }
}

// Turning left at the junction: the corner the route finder drew stays for a driver on the
// pedals (route assist), and becomes one curve between the right-hand lanes for the autopilot,
// which slows for it. Either way both legs run in their right-hand lanes.
TEST(LaneRoute, ALeftTurnKeepsItsCornerOrIsRoundedBetweenTheLanes) {
  const RoadNetwork net = TJunction();
  for (bool round : {false, true}) {
    std::vector<glm::vec2> path{{5, 0}, {100, 0}, {100, 95}};
    KeepRight(net, path, 2.0f, {1, 0}, round);
    EXPECT_EQ(Passes(path, {100, 0}), !round) << "rounded " << round;
    EXPECT_TRUE(Passes(path, {25, -2})) << "rounded " << round;
    EXPECT_TRUE(Passes(path, {102, 60})) << "rounded " << round;
    for (glm::vec2 p : path) EXPECT_LT(glm::distance(p, {100.0f, 0.0f}), 100.0f);
  }
}
