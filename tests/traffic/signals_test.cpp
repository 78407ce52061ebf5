// The light cycle of a junction and the rule check of the truck at its stop lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_play_info.h"
#include "platform/render/components.h"
#include "platform/render/mesh.h"
#include "traffic/signals_and_turn_rules.h"
#include "traffic/signals_handling.h"

namespace {

// A junction of `poles` approaches, each pole with its six lamp renderers and its stop line.
struct Junction {
  eng::World world;
  SignalsHandling* signals = nullptr;
  std::vector<eng::MaterialPtr> mats;

  Junction(int poles, int green_index) {
    for (int i = 0; i < 6; ++i) mats.push_back(eng::make_material({1, 1, 1, 1}));
    auto* root = world.create("Junction");
    signals = root->add<SignalsHandling>();
    signals->signals_materials = mats;
    signals->green_light_time = 5.0f;
    signals->green_index = green_index;
    for (int p = 0; p < poles; ++p) {
      auto* pole = world.create("Pole", root);
      for (int k = 0; k < 6; ++k) world.create("Lamp", pole)->add<eng::MeshRenderer>()->mesh = eng::meshes::box();
      world.create("StopLine " + std::to_string(p), pole)->set_tag("Red");
      signals->poles.push_back(pole->ref());
    }
    signals->lanes = std::make_shared<eng::TrafficLanes>();
    for (int p = 0; p < poles; ++p) signals->gates.push_back(p);
  }
  std::string Tag(int pole) { return signals->poles[static_cast<std::size_t>(pole)]->child(6)->tag(); }
  eng::MaterialPtr Lamp(int pole, int child) {
    return signals->poles[static_cast<std::size_t>(pole)]->child(child)->get<eng::MeshRenderer>()->material();
  }
  int Green() {
    int g = -1;
    for (int p = 0; p < static_cast<int>(signals->poles.size()); ++p)
      if (Tag(p) == "Green") {
        EXPECT_EQ(g, -1) << "two approaches green";
        g = p;
      }
    return g;
  }
  void RunTo(double t) {
    while (world.time() < t - 1e-6) world.frame();
  }
};

struct CycleCase {
  int poles, scene_green;
  std::vector<int> greens;  // the green approach after each change
};

class SignalCycle : public ::testing::TestWithParam<CycleCase> {};

TEST_P(SignalCycle, GreensComeInTurnAfterOneSecondOfYellow) {
  const CycleCase& c = GetParam();
  Junction j(c.poles, c.scene_green);
  j.world.frame();
  // Each change comes 1 s into its yellow; a phase is green_light_time + 1 s long.
  for (std::size_t k = 0; k < c.greens.size(); ++k) {
    double change = 1.0 + 6.0 * static_cast<double>(k);
    j.RunTo(change + 0.1);
    EXPECT_EQ(j.Green(), c.greens[k]) << "after change " << k;
    EXPECT_EQ(j.Lamp(c.greens[k], 0), j.mats[0]);  // green lit
    EXPECT_EQ(j.Lamp(c.greens[k], 4), j.mats[5]);  // yellow dark again
    EXPECT_EQ(j.signals->lanes->gate_is_open(c.greens[k]), true);
  }
}

INSTANTIATE_TEST_SUITE_P(Poles, SignalCycle,
                         ::testing::Values(CycleCase{3, 0, {1, 2, 0, 1}}, CycleCase{3, 2, {0, 1, 2}},
                                           CycleCase{4, 0, {1, 2, 3, 0}}, CycleCase{1, 0, {0, 0, 0}}));

TEST(SignalCycle, DuringTheYellowSecondTheLosingApproachStillCountsAsGreen) {
  Junction j(3, 0);
  j.world.frame();
  j.RunTo(1.1);
  ASSERT_EQ(j.Green(), 1);
  j.RunTo(6.5);  // yellow from 6 s: 1 losing, 2 gaining
  EXPECT_EQ(j.Tag(1), "Green");
  EXPECT_EQ(j.Tag(2), "Red");
  EXPECT_EQ(j.Lamp(1, 4), j.mats[4]);
  EXPECT_EQ(j.Lamp(2, 4), j.mats[4]);
  EXPECT_EQ(j.Lamp(1, 0), j.mats[1]);  // its green went dark
  EXPECT_FALSE(j.signals->lanes->gate_is_open(1));  // AI cars stop for the yellow
  j.RunTo(7.1);
  EXPECT_EQ(j.Tag(1), "Red");
  EXPECT_EQ(j.Tag(2), "Green");
}

// The truck's rule check against a stop line, and its points on the hub.
struct Rules : ::testing::Test {
  eng::World world;
  GamePlayInfo* hub = world.create("GamePlay")->add<GamePlayInfo>();
  SignalsAndTurnRules* rules = world.create("Truck")->add<SignalsAndTurnRules>();
  void Leave(const std::string& line, const std::string& tag) {
    eng::CollisionInfo info;
    info.name = line;
    info.tag = tag;
    rules->on_trigger_exit(info);
  }
  void RunFor(double s) {
    double end = world.time() + s;
    while (world.time() < end - 1e-6) world.frame();
  }
};

TEST_F(Rules, AStopLineIsJudgedOncePerPassage) {
  world.frame();
  Leave("StopLine a", "Green");
  Leave("StopLine a", "Green");  // the truck's second collider
  EXPECT_EQ(hub->reward_points, 40);
  RunFor(5.0);
  Leave("StopLine a", "Green");
  EXPECT_EQ(hub->reward_points, 40);
  RunFor(3.0);
  Leave("StopLine a", "Green");
  EXPECT_EQ(hub->reward_points, 80);
  Leave("StopLine b", "Red");
  EXPECT_EQ(hub->rule_violation_points, 20);
  Leave("Kerb", "Untagged");
  EXPECT_EQ(hub->reward_points, 80);
  EXPECT_EQ(hub->rule_violation_points, 20);
}

}  // namespace
