// The autopilot's driving on the real truck and trailer (Bullet physics on a
// flat test road), through pedal presses and steering-wheel drags only.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "platform/vehicle/controls.h"
#include "platform/vehicle/rig.h"

using namespace autopilot;

namespace {

// The touch controls' pedal and gear operations as the game binds them, on
// the truck's input record: technique 0 gear selector and hand-brake pedal,
// technique 1 forward and backward pedals.
class TestPedals : public eng::Component {
  ENG_COMPONENT(TestPedals)
 public:
  eng::Ref<eng::VehicleController> vc;
  eng::Ref<eng::SteeringWheelWidget> wheel;
  int technique = 0;
  int gear_value = 1;
  std::vector<std::string> log;

  void on_frame() override {
    if (auto* w = wheel.get(); w && vc.get()) vc->input().set_steering(w->value());
  }
  ENG_OPERATIONS(TestPedals)
  eng::VehicleInput& in() { return vc->input(); }
  void ThrottleDown() {
    log.emplace_back("ThrottleDown");
    in().set_throttle(technique == 0 ? static_cast<float>(gear_value) : 1.0f);
  }
  void ThrottleUp() {
    log.emplace_back("ThrottleUp");
    in().set_throttle(0.0f);
  }
  void BrakeDown() {
    log.emplace_back("BrakeDown");
    if (technique == 0) {
      in().set_handbrake(1.0f);
      in().set_clutch(1.0f);
    } else {
      in().set_throttle(-1.0f);
    }
  }
  void BrakeUp() {
    log.emplace_back("BrakeUp");
    if (technique == 0) {
      in().set_handbrake(0.0f);
      in().set_clutch(0.0f);
    } else {
      in().set_throttle(0.0f);
    }
  }
  void GearValue() {
    log.emplace_back("GearValue");
    gear_value = gear_value == -1 ? 1 : -1;
  }
};
eng::OperationTable TestPedals::describe_operations() {
  return eng::OperationTable()
      .add("ThrottleDown", &TestPedals::ThrottleDown)
      .add("ThrottleUp", &TestPedals::ThrottleUp)
      .add("BrakeDown", &TestPedals::BrakeDown)
      .add("BrakeUp", &TestPedals::BrakeUp)
      .add("GearValue", &TestPedals::GearValue);
}

struct Yard : rig::Rig {
  TestPedals* pedals = nullptr;
  eng::SteeringWheelWidget* widget = nullptr;
  TouchDriver driver;
  PathFollower follower;

  explicit Yard(int technique = 0) {
    eng::GameObject* hud = world.create("Hud");
    widget = hud->add<eng::SteeringWheelWidget>();
    widget->center = {300, 500};
    pedals = hud->add<TestPedals>();
    pedals->technique = technique;
    pedals->wheel = widget;
    driver.pedals = eng::Ref<eng::Component>(pedals);
    driver.wheel = widget;
    driver.technique = technique;
  }
  void place(eng::Vec3 truck_at, float truck_heading) {
    add_truck(truck_at, truck_heading);
    pedals->vc = vc;
  }
  P2 rear_axle() const {
    P2 s{0.0f};
    int n = 0;
    for (eng::Wheel* w : vc->wheels())
      if (!w->steer) s += Plan(w->object().position()), ++n;
    return s / static_cast<float>(n);
  }
  // Runs the follower until it is done and the truck stands, or the time runs out.
  double follow(std::vector<P2> path, int direction, float seconds, bool fifth_wheel = false) {
    follower.SetPath(std::move(path), direction);
    int frames = 0;
    for (; frames < static_cast<int>(seconds * 60); ++frames) {
      P2 ref = fifth_wheel ? Plan(this->fifth_wheel()) : rear_axle();
      follower.Step(*vc, driver, ref, HeadingOf(*truck));
      world.frame(1.0f / 60.0f);
      if (truck->get<eng::TrailerHandler>()->attached() && direction < 0) break;
      if (follower.done() && std::abs(vc->forward_velocity()) < 0.05f) break;
    }
    return frames / 60.0;
  }
};

// ---- plan geometry ----

TEST(Dubins, ReachesTheGoalPoseWithTurnsNoTighterThanTheRadius) {
  struct Case {
    Pose from, to;
  };
  const std::vector<Case> cases = {
      {{{0, 0}, 0}, {{0, 80}, 0}},        // straight on
      {{{0, 0}, 0}, {{0, -40}, 180}},     // turn back
      {{{0, 0}, 90}, {{10, 10}, 270}},    // close and facing away
      {{{5, -3}, 45}, {{-60, 30}, 300}},  // anywhere
      {{{0, 0}, 0}, {{3, 0}, 0}},         // side step: needs loops
  };
  const float radius = 12.0f;
  for (const Case& c : cases) {
    std::vector<P2> p = DubinsPath(c.from, c.to, radius, 1.0f);
    ASSERT_GE(p.size(), 2u);
    EXPECT_LT(glm::distance(p.front(), c.from.p), 1e-3f);
    EXPECT_LT(glm::distance(p.back(), c.to.p), 0.5f);
    // The path leaves along the start heading and arrives along the goal heading.
    EXPECT_LT(std::abs(AngleDiff(HeadingOf(p[1] - p[0]), c.from.heading)), 6.0f);
    EXPECT_LT(std::abs(AngleDiff(HeadingOf(p[p.size() - 1] - p[p.size() - 3]), c.to.heading)), 8.0f);
    for (std::size_t i = 2; i + 1 < p.size(); ++i) {
      float turn = std::abs(AngleDiff(HeadingOf(p[i] - p[i - 1]), HeadingOf(p[i - 1] - p[i - 2])));
      EXPECT_LT(turn, 1.0f / radius * 57.3f * 1.2f + 0.5f) << "at " << i;
    }
  }
}

TEST(Dubins, AvoidsBlockedGroundOrGivesNothing) {
  Pose from{{0, 0}, 0}, to{{0, 60}, 0};
  auto wall = [](P2 q) { return std::abs(q.x) < 4.0f && q.y > 20.0f && q.y < 30.0f; };
  EXPECT_TRUE(DubinsPath(from, to, 12.0f, 1.0f, wall).empty());  // the straight one is blocked, the others too
  auto post = [](P2 q) { return glm::distance(q, P2{0, 30}) < 2.0f; };
  std::vector<P2> p = DubinsPath({{0, 0}, 90}, {{0, 60}, 0}, 12.0f, 1.0f, post);
  ASSERT_FALSE(p.empty());
  for (P2 q : p) EXPECT_FALSE(post(q));
}

// ---- the driver's hands and feet ----

TEST(TouchDriver, TurnsTheWheelByDragsAndHoldsIt) {
  Yard y;
  y.place({0, 0.05f, 0}, 0);
  for (float v : {0.5f, -1.0f, 0.05f, 1.0f}) {
    y.driver.Steer(v);
    EXPECT_NEAR(y.widget->value(), v, 1e-3f);
    y.run(0.5f);  // held: no spring back
    EXPECT_NEAR(y.widget->value(), v, 1e-3f);
    EXPECT_TRUE(y.widget->pressed());
  }
  y.driver.LetGoOfWheel();
  y.run(3);
  EXPECT_NEAR(y.widget->value(), 0.0f, 1e-3f);
}

TEST(TouchDriver, PressesOnlyOnChangesAndUsesEachTechniquesPedals) {
  struct Case {
    int technique;
    std::vector<std::string> forward_then_reverse;
  };
  const std::vector<Case> cases = {
      {0, {"ThrottleDown", "ThrottleUp", "BrakeDown", "GearValue", "BrakeUp", "ThrottleDown"}},
      {1, {"ThrottleDown", "ThrottleUp", "BrakeDown"}},
  };
  for (const Case& c : cases) {
    Yard y(c.technique);
    y.place({0, 0.05f, 0}, 0);
    y.driver.Pedals(1, false, 0.0f);
    y.driver.Pedals(1, false, 3.0f);  // held: nothing new
    y.driver.Pedals(0, true, 3.0f);   // brake while rolling on
    y.driver.Pedals(-1, false, 0.1f); // stopped: reverse
    EXPECT_EQ(y.pedals->log, c.forward_then_reverse) << "technique " << c.technique;
  }
}

// ---- driving the real truck ----

// From the yard gate to the trailer's staging point, back onto the kingpin, out
// through a right-angle turn and into a bay, at the speeds and alignment a
// parking spot asks for. Prints the game-time to wall-time factor.
TEST(PathFollower, StagesBacksOntoTheKingpinAndParksInABay) {
  for (int technique : {0, 1}) {
    Yard y(technique);
    y.add_trailer({40, 0.05f, 60}, 270);  // facing -x, kingpin at x = 35
    y.place({0, 0.05f, 0}, 0);
    y.run(1);
    auto wall_start = std::chrono::steady_clock::now();
    double game = 1;

    // To the staging point 36 m ahead of the kingpin along the trailer's heading.
    P2 k = Plan(y.kingpin());
    P2 f = Dir(270);
    P2 staging = k + f * 36.0f;
    std::vector<P2> path = StagingPath({y.rear_axle(), HeadingOf(*y.truck)}, k, Plan(y.trailer->position()), 270);
    ASSERT_LT(glm::distance(path.back(), staging), 0.1f);
    for (P2 q : path)  // clear of the trailer
      EXPECT_FALSE(std::abs(q.y - 60.0f) < 3.0f && std::abs(q.x - 40.0f) < 8.0f) << q.x << "," << q.y;
    y.follower.cruise_speed = 7.0f;
    game += y.follow(path, 1, 90);
    EXPECT_LT(glm::distance(y.rear_axle(), staging), 1.0f) << "technique " << technique;
    EXPECT_LT(std::abs(AngleDiff(HeadingOf(*y.truck), 270)), 4.0f);

    // Back in until it couples.
    game += y.follow({Plan(y.fifth_wheel()), k - f * 6.0f}, -1, 90, true);
    ASSERT_TRUE(y.truck->get<eng::TrailerHandler>()->attached()) << "technique " << technique;

    // Out to the west, a right-angle turn north, and into a bay facing north.
    P2 bay{-150, 160};
    P2 end = bay + Dir(0) * (4.5f - 2.05f);
    y.follower.cruise_speed = 15.0f;
    game += y.follow({y.rear_axle(), {-150, 60}, bay - Dir(0) * 40.0f, bay - Dir(0) * 20.0f, end}, 1, 200);
    P2 middle = Plan(y.truck->position());
    EXPECT_LT(glm::distance(middle, bay + Dir(0) * 4.5f), 1.0f) << "technique " << technique;
    float b = HeadingOf(*y.truck), t = HeadingOf(*y.trailer);
    EXPECT_LT(std::abs(AngleDiff(b, 0)), 2.0f);
    EXPECT_LT(std::abs(AngleDiff(t, b)), 3.0f);
    EXPECT_LT(y.vc->speed(), 0.3f);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    std::printf("[autopilot] technique %d: %.0f game s in %.3f wall s, real-time factor %.0f, %.3f ms per frame\n",
                technique, game, wall, game / wall, wall * 1000.0 / (game * 60.0));
  }
}

}  // namespace
