// Road blocks at a junction: opened and closed every physics step the truck's body stays in the
// junction's volume (the fixed ones as listed, the dynamic ones as listed or towards the route's
// target); as the gameplay scene places them by the yards; and AI cars keeping out of a road a
// shown block closes.
#include <gtest/gtest.h>

#include <vector>

#include "core/game_play_info.h"
#include "navigation/shortest_path_handling.h"
#include "platform/packages/traffic_spawner.h"
#include "support/drive_fixture.h"
#include "traffic/junction_hurdles.h"
#include "world/world_service.h"

namespace {

struct Blocks : ::testing::Test {
  eng::World world;
  GamePlayInfo* hub = world.create("GamePlay")->add<GamePlayInfo>();
  ShortestPathHandling* route = world.create("Route")->add<ShortestPathHandling>();
  eng::GameObject* target = world.create("Target");
  JunctionHurdles* junction = world.create("Junction")->add<JunctionHurdles>();
  JunctionHandling* volume = world.create("Volume")->add<JunctionHandling>();

  void SetUp() override {
    hub->shortest_path = route;
    route->target = target;
    volume->junction = junction;
    // Four exits (north, east, south, west) and two fixed blocks.
    const eng::Vec3 at[] = {{0, 0, 20}, {20, 0, 0}, {0, 0, -20}, {-20, 0, 0}};
    for (const eng::Vec3& p : at) {
      eng::GameObject* b = world.create("Dynamic", &junction->object());
      b->set_position(p);
      junction->dynamic_hurdles.push_back(b->ref());
    }
    for (int i = 0; i < 2; ++i) junction->hurdles.push_back(world.create("Fixed", &junction->object())->ref());
  }
  void Stay(const char* tag = "PlayerBody") {
    eng::CollisionInfo c;
    c.tag = tag;
    volume->on_trigger_stay(c);
  }
  std::vector<bool> Shown(const std::vector<eng::ObjectRef>& list) {
    std::vector<bool> out;
    for (const auto& r : list) out.push_back(r->active_self());
    return out;
  }
};

TEST_F(Blocks, TheDynamicBlockNearestTheTargetIsOpenAndFollowsIt) {
  target->set_position({300, 0, 40});  // off to the east
  Stay();
  EXPECT_EQ(Shown(junction->dynamic_hurdles), (std::vector<bool>{true, false, true, true}));
  target->set_position({-10, 0, 500});  // moved (a new job): north opens, east closes
  Stay();
  EXPECT_EQ(Shown(junction->dynamic_hurdles), (std::vector<bool>{false, true, true, true}));
  target->set_position({0, 0, 0});  // as near to all four: the first wins
  Stay();
  EXPECT_EQ(Shown(junction->dynamic_hurdles), (std::vector<bool>{false, true, true, true}));
  // Only the truck's body sets them.
  target->set_position({0, 0, -300});
  Stay("Traffic");
  EXPECT_EQ(Shown(junction->dynamic_hurdles), (std::vector<bool>{false, true, true, true}));
}

TEST_F(Blocks, ListedBlocksAreOpenTheRestClosed) {
  struct Case {
    std::vector<int> path, dynamic;
    std::vector<bool> fixed_shown, dynamic_shown;
  };
  for (const Case& c : {Case{{0, 1}, {0, 1, 2, 3}, {false, false}, {false, false, false, false}},
                        Case{{}, {2}, {true, true}, {true, true, false, true}},
                        Case{{1}, {1, 3}, {true, false}, {true, false, true, false}}}) {
    volume->path_index = c.path;
    volume->dynamic_path = c.dynamic;
    Stay();
    EXPECT_EQ(Shown(junction->hurdles), c.fixed_shown);
    EXPECT_EQ(Shown(junction->dynamic_hurdles), c.dynamic_shown);
  }
}

// In the real world: the junctions by each yard carry blocks; driven into one, the truck finds
// the roads away from its route's target closed, and AI cars keep out of those roads.
class YardJunction : public DriveFixture {};

TEST_F(YardJunction, TheTruckInTheJunctionClosesTheRoadsAwayFromItsTarget) {
  Load(1);
  const world::RoadNetwork* net = world.service<world::WorldService>().network();
  ASSERT_NE(net, nullptr);
  const world::Lot* yard = net->lot(net->anchor("truck_start_01")->lot);
  ASSERT_NE(yard, nullptr);
  const std::vector<int> nodes = traffic::LotRoadJunctions(*net, *yard);
  ASSERT_FALSE(nodes.empty());
  const world::Node& node = net->nodes()[static_cast<std::size_t>(nodes.front())];
  eng::GameObject* root = world.find("RoadBlocks " + node.id);
  ASSERT_NE(root, nullptr) << "no road blocks by the truck's yard";
  auto* blocks = root->get<JunctionHurdles>();
  ASSERT_GE(blocks->dynamic_hurdles.size(), 3u);
  for (const auto& b : blocks->dynamic_hurdles) EXPECT_FALSE(b->active_self()) << "closed before the truck came";

  // The truck's route leads to its trailer, back in the yard.
  eng::GameObject* target = hub->shortest_path->target.get();
  ASSERT_NE(target, nullptr);
  Truck()->get<eng::Rigidbody>()->teleport({node.pos.x, 0.6f, node.pos.y}, Truck()->rotation(), false);
  Frames(3);
  std::size_t open = 0, shown = 0;
  float nearest = 1e9f;
  for (std::size_t i = 0; i < blocks->dynamic_hurdles.size(); ++i) {
    eng::GameObject* b = blocks->dynamic_hurdles[i].get();
    const float d = glm::distance(b->position(), target->position());
    if (d < nearest) nearest = d, open = i;
    shown += b->active_self() ? 1 : 0;
  }
  EXPECT_FALSE(blocks->dynamic_hurdles[open]->active_self()) << "the way to the target is closed";
  EXPECT_EQ(shown, blocks->dynamic_hurdles.size() - 1);

  // A shown block closes its road to the AI cars (a car picking its way does not turn into it).
  auto* spawner = world.find_component<eng::TrafficSpawner>();
  ASSERT_NE(spawner, nullptr);
  int closed = 0;
  for (const auto& b : blocks->dynamic_hurdles) {
    const eng::Vec3 p = b->position();
    const eng::TrafficLanes::Sample s = spawner->lanes->nearest(p, 6.0f);
    ASSERT_GE(s.lane, 0);
    closed += spawner->lane_blocked(s.lane, 0.0f, s.s + 5.0f) ? 1 : 0;
  }
  EXPECT_EQ(closed, static_cast<int>(shown));
}

}  // namespace
