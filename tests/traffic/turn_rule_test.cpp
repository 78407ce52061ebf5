// The turn judge on a real truck: its front wheel's steer angle, its speed and the indicator
// switches decide the verdict, once per entry into a turn zone.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "core/game_play_info.h"
#include "driving/lights_handling.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/templates.h"
#include "platform/vehicle/vehicle.h"
#include "traffic/signals_and_turn_rules.h"

namespace {

// Steering runs from -1 for full left to 1 for full right. The three flags are the switches
// pressed before driving off, and the last two numbers the points expected. Zero for both means
// that no verdict falls.
struct TurnCase {
  const char* name;
  float steering, throttle;
  bool left, right, hazard;
  int reward, penalty;
};

class TurnRule : public ::testing::TestWithParam<TurnCase> {};

TEST_P(TurnRule, JudgesTheTurnByItsWheelAndIndicators) {
  const TurnCase& c = GetParam();
  eng::World world;
  eng::PhysicsSystem physics(world);
  auto* ground = world.create("Road")->add<eng::MeshCollider>();
  // A flat square of 1000 m at height zero, its two triangles wound to face up. The truck starts 5
  // cm above it and settles on its wheels.
  ground->vertices = {{-500, 0, -500}, {-500, 0, 500}, {500, 0, 500}, {500, 0, -500}};
  ground->indices = {0, 1, 2, 0, 2, 3};
  eng::GameObject* truck = world.instantiate(eng::truck_template({}), eng::Vec3(0, 0.05f, 0), eng::Quat(1, 0, 0, 0));
  auto* vc = truck->get<eng::VehicleController>();
  auto* hub = world.create("GamePlay")->add<GamePlayInfo>();
  // The hub gets truck, controller and lights before the judge is created. The test does not hand
  // the judge a wheel, so the check after the first frame shows that it found one itself.
  hub->truck = truck->ref();
  hub->truck_vehicle_controller = vc;
  auto* lights = world.create("Lights")->add<LightsHandling>();
  hub->lights_handling = lights;
  if (c.left) lights->LeftIndicator();
  if (c.right) lights->RightIndicator();
  if (c.hazard) lights->Alert();
  auto* judge = world.create("IndicatorHandling")->add<IndicatorHandling>();
  world.frame();
  ASSERT_NE(judge->front_left_wheel.get(), nullptr);
  judge->TurnCheck(true);  // inside a turn zone
  vc->input().set_throttle(c.throttle);
  vc->input().set_steering(c.steering);
  // The inputs stay held for all 240 frames, so a zone judged more than once would add up to 40
  // points instead of 20.
  for (int i = 0; i < 240; ++i) world.frame();
  EXPECT_EQ(hub->reward_points, c.reward) << c.name;
  EXPECT_EQ(hub->rule_violation_points, c.penalty) << c.name;
  // Without an argument the call reads whether the zone is still armed. It must be in the last two
  // cases, straight on and standing, where no points are given.
  EXPECT_EQ(judge->TurnCheck(), c.reward == 0 && c.penalty == 0) << c.name << ": one verdict disarms the zone";
}

INSTANTIATE_TEST_SUITE_P(
    Turns, TurnRule,
    ::testing::Values(TurnCase{"right with the right indicator", 1.0f, 0.5f, false, true, false, 20, 0},
                      TurnCase{"left with the left indicator", -1.0f, 0.5f, true, false, false, 20, 0},
                      TurnCase{"right with the left indicator", 1.0f, 0.5f, true, false, false, 0, 10},
                      TurnCase{"right with hazards on too", 1.0f, 0.5f, false, true, true, 0, 10},
                      TurnCase{"right without signalling", 1.0f, 0.5f, false, false, false, 0, 10},
                      TurnCase{"straight on", 0.0f, 0.5f, false, false, false, 0, 0},
                      TurnCase{"turned but standing", 1.0f, 0.0f, false, true, false, 0, 0}),
    [](const auto& p) {
      std::string n = p.param.name;
      // Test names may hold no spaces, so "straight on" becomes "straight_on". The cast matters
      // because isalnum is undefined for negative char values.
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

}  // namespace
