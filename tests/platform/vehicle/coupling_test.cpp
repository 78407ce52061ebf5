// Backing onto a trailer, coupling, pulling and uncoupling on real physics;
// the input record and the driver controls.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/vehicle/controls.h"
#include "rig.h"

using namespace rig;

namespace {

struct CouplingRig : Rig {
  TrailerHandler* handler = nullptr;
  std::vector<float> gauge;
  std::vector<bool> prompts;
  int auto_coupled = 0, uncoupled = 0, lights_off = 0;
  std::vector<GameObject*> trailer_changes;
  std::vector<eng::Connection> listening;

  // The truck stands ahead of the trailer with 7 units between the coupling points.
  CouplingRig() {
    add_trailer({0, 0.05f, 0});
    add_truck({0, 0.05f, 5.0f + 1.9f + 7.0f});
    handler = truck->get<TrailerHandler>();
    listening.push_back(handler->on_gauge.connect([this](float d) { gauge.push_back(d); }));
    listening.push_back(handler->on_prompt.connect([this](bool on) { prompts.push_back(on); }));
    listening.push_back(handler->on_auto_coupled.connect([this] {
      ++auto_coupled;
      EXPECT_LT(glm::distance(fifth_wheel(), kingpin()), 0.01f);  // moved together first
    }));
    listening.push_back(handler->on_uncoupled.connect([this](TrailerHandler& h) {
      ++uncoupled;
      EXPECT_EQ(&h, handler);
    }));
    listening.push_back(handler->on_trailer_changed.connect([this](GameObject* t) { trailer_changes.push_back(t); }));
    listening.push_back(trailer->get<TrailerHandler>()->on_lights_off.connect([this] { ++lights_off; }));
    run(1.5f);
  }
  void back_in() {
    vc->input().set_throttle(-0.25f);
    for (int i = 0; i < 60 * 30 && !handler->attached(); ++i) world.frame();
    vc->input().set_throttle(0);
  }
};

TEST(Coupling, BackingInShowsTheGaugeFromJustUnderSixAndCouplesBelowHalfOnce) {
  CouplingRig r;
  EXPECT_TRUE(r.gauge.empty());  // 7 units away: no prompt yet
  r.back_in();
  ASSERT_TRUE(r.handler->attached());
  ASSERT_FALSE(r.gauge.empty());
  EXPECT_LT(r.gauge.front(), 6.0f);
  EXPECT_GT(r.gauge.front(), 5.8f);
  EXPECT_LT(r.gauge.back(), 0.5f + 0.05f);
  for (std::size_t i = 1; i < r.gauge.size(); ++i) EXPECT_LE(r.gauge[i], r.gauge[i - 1] + 0.01f);
  EXPECT_EQ(r.auto_coupled, 1);
  ASSERT_EQ(r.prompts.size(), 2u);  // shown, then hidden on coupling
  EXPECT_TRUE(r.prompts[0]);
  EXPECT_FALSE(r.prompts[1]);
  ASSERT_EQ(r.trailer_changes.size(), 1u);
  EXPECT_EQ(r.trailer_changes[0], r.trailer);
  EXPECT_TRUE(r.tvc->active());
  EXPECT_FALSE(r.trailer->find_child("LandingLegs")->active_self());
  EXPECT_EQ(r.handler->trailer(), r.tvc);
  EXPECT_TRUE(r.trailer->get<TrailerHandler>()->attached());

  // Pull away: the points stay together and the trailer follows on the shared input.
  r.vc->speed_limiter = 12;
  r.vc->input().set_throttle(1);
  r.run(12);
  EXPECT_LT(glm::distance(r.fifth_wheel(), r.kingpin()), 0.01f);
  EXPECT_GT(r.trailer->position().z, 80.0f);
  EXPECT_EQ(r.auto_coupled, 1);
  EXPECT_EQ(r.tvc->gear(), 1);
  EXPECT_EQ(&r.tvc->input(), &r.vc->input());
}

TEST(Coupling, UncoupleRequestShowsTheLegsAndParksTheTrailer) {
  CouplingRig r;
  r.back_in();
  ASSERT_TRUE(r.handler->attached());
  r.run(1);
  int lights_before = r.lights_off;
  r.vc->input().trailer_request = true;
  r.world.frame();
  EXPECT_FALSE(r.handler->attached());
  EXPECT_FALSE(r.trailer->get<TrailerHandler>()->attached());
  EXPECT_EQ(r.uncoupled, 1);
  EXPECT_TRUE(r.trailer->find_child("LandingLegs")->active_self());
  EXPECT_GT(r.lights_off, lights_before);
  EXPECT_FALSE(r.tvc->active());
  EXPECT_FALSE(r.vc->input().trailer_request);
  ASSERT_EQ(r.trailer_changes.size(), 2u);
  EXPECT_EQ(r.trailer_changes[1], nullptr);
  EXPECT_NE(&r.tvc->input(), &r.vc->input());
  // Scanning waits for the game to re-arm it: no recoupling while standing there.
  r.run(2);
  EXPECT_EQ(r.handler->joint(), nullptr);
  EXPECT_EQ(r.trailer->get<PointJoint>(), nullptr);
  EXPECT_EQ(r.uncoupled, 1);
  EXPECT_EQ(r.auto_coupled, 1);

  // The truck drives off; the trailer stays on its legs without creeping.
  Vec3 parked = r.trailer->position();
  r.vc->speed_limiter = 8;
  r.vc->input().set_throttle(1);
  r.run(6);
  EXPECT_GT(glm::distance(r.fifth_wheel(), r.kingpin()), 20.0f);
  EXPECT_LT(glm::distance(r.trailer->position(), parked), 0.05f);
  EXPECT_NEAR(r.trailer->euler().x > 180 ? r.trailer->euler().x - 360 : r.trailer->euler().x, 0.0f, 1.5f);
}

TEST(Coupling, ApproachAndLeaveHidesThePromptAndADisabledTrailerIsNeverOffered) {
  CouplingRig r;
  r.vc->input().set_throttle(-0.25f);
  while (r.gauge.empty() || r.gauge.back() > 3.0f) r.world.frame();
  r.vc->input().set_throttle(1);
  r.vc->speed_limiter = 4;
  r.run(5);
  ASSERT_GE(r.prompts.size(), 2u);
  EXPECT_FALSE(r.prompts.back());
  EXPECT_EQ(r.auto_coupled, 0);

  r.tvc->set_enabled(false);
  r.gauge.clear();
  r.vc->input().set_throttle(-0.25f);
  r.run(12);
  EXPECT_TRUE(r.gauge.empty());
  EXPECT_FALSE(r.handler->attached());
}

TEST(Coupling, BrokenJointUncouples) {
  CouplingRig r;
  r.back_in();
  ASSERT_TRUE(r.handler->attached());
  r.handler->joint()->break_force = 10.0f;
  r.handler->joint()->refresh();
  r.vc->input().set_throttle(1);
  r.run(1);
  EXPECT_FALSE(r.handler->attached());
  EXPECT_EQ(r.uncoupled, 1);
}

TEST(VehicleInput, ClampsAxesAndIgnoresWritesWhileNotAccepting) {
  struct Case {
    float in, steering, throttle, clutch;
  } cases[] = {{2.0f, 1, 1, 1}, {-3.0f, -1, -1, 0}, {0.4f, 0.4f, 0.4f, 0.4f}, {NAN, 0, 0, 0}};
  for (const Case& c : cases) {
    VehicleInput in;
    in.set_steering(c.in);
    in.set_throttle(c.in);
    in.set_clutch(c.in);
    in.set_handbrake(c.in);
    EXPECT_FLOAT_EQ(in.steering(), c.steering);
    EXPECT_FLOAT_EQ(in.throttle(), c.throttle);
    EXPECT_FLOAT_EQ(in.clutch(), c.clutch);
    EXPECT_FLOAT_EQ(in.handbrake(), c.clutch);
  }
  VehicleInput in;
  in.set_throttle(0.5f);
  in.set_accepting(false);
  in.set_throttle(-1);
  in.set_steering(1);
  EXPECT_FLOAT_EQ(in.throttle(), 0.5f);
  EXPECT_FLOAT_EQ(in.steering(), 0.0f);
}

TEST(Controls, SteeringWheelTurnsByDragClampsAndSpringsBack) {
  World world;
  GameObject* o = world.create("SteeringWheel");
  auto* wheel = o->add<SteeringWheelWidget>();
  GameObject* graphic = world.create("Graphic", o);
  wheel->graphic = ObjectRef(graphic);
  wheel->center = {100, 100};
  // Screen points are y up: from the wheel's right edge down to its foot is a quarter turn clockwise, a right turn.
  wheel->pointer_down({200, 100});
  wheel->pointer_drag({100, 0});  // a quarter turn clockwise on the screen (y up): right
  EXPECT_NEAR(wheel->wheel_angle(), 90.0f, 0.01f);
  EXPECT_NEAR(wheel->value(), 90.0f / 450.0f, 1e-4f);
  for (int i = 0; i < 12; ++i) {  // keep circling: three more turns, clamped at full lock
    Vec2 p = Vec2(100, 100) + 100.0f * Vec2(std::cos(glm::radians(-90.0f - 90.0f * float(i + 1))),
                                             std::sin(glm::radians(-90.0f - 90.0f * float(i + 1))));
    wheel->pointer_drag(p);
  }
  EXPECT_FLOAT_EQ(wheel->value(), 1.0f);
  world.frame();
  EXPECT_NEAR(graphic->local_euler().z, 360.0f - 450.0f + 360.0f, 0.5f);  // shown turned (-450 = 270 mod 360)
  wheel->pointer_up();
  for (int i = 0; i < 120; ++i) world.frame();
  EXPECT_FLOAT_EQ(wheel->value(), 0.0f);
}

TEST(Controls, KeyboardDrivesTheInputRecord) {
  Rig r;
  r.add_truck({0, 0.05f, 0});
  GameObject* o = r.world.create("Keyboard");
  auto* kb = o->add<KeyboardInputManager>();
  kb->vehicle_controller = r.vc;
  kb->key_down("Up");
  kb->key_down("Right");
  r.run(1);
  EXPECT_FLOAT_EQ(r.vc->input().throttle(), 1.0f);
  EXPECT_FLOAT_EQ(r.vc->input().steering(), 1.0f);
  EXPECT_GT(r.vc->forward_velocity(), 1.0f);
  kb->key_up("Right");
  kb->key_down("L");
  kb->key_down("T");
  r.run(1);
  EXPECT_FLOAT_EQ(r.vc->input().steering(), 0.0f);
  EXPECT_TRUE(r.vc->input().low_beam);
  kb->key_down("E");
  EXPECT_FALSE(r.vc->engine_running());
  kb->key_up("Up");
  kb->key_down("Space");
  r.run(0.1f);
  EXPECT_FLOAT_EQ(r.vc->input().handbrake(), 1.0f);
}

}  // namespace

namespace {

// The relative yaw of the trailer against the truck, degrees (0 in line).
float fold_angle(const Rig& r) {
  Vec3 a = r.truck->forward(), b = r.trailer->forward();
  return glm::degrees(std::atan2(a.x * b.z - a.z * b.x, glm::dot(Vec3(a.x, 0, a.z), Vec3(b.x, 0, b.z))));
}

// Backed with full lock, a coupled trailer folds round the kingpin until it meets
// the cab and stops there; with the two bodies' contacts off it folds on through.
TEST(Coupling, AJackknifedTrailerStopsAtTheCab) {
  struct Case {
    const char* name;
    bool touch;
  };
  for (Case c : {Case{"parts touch", true}, Case{"no contact at all", false}}) {
    SCOPED_TRACE(c.name);
    CouplingRig r;
    r.back_in();
    ASSERT_TRUE(r.handler->attached());
    if (!c.touch) {
      r.handler->joint()->enable_collision = false;
      r.handler->joint()->refresh();
    }
    // Backing with full lock folds the trailer round the kingpin.
    r.vc->input().set_steering(1.0f);
    r.vc->input().set_throttle(-0.6f);
    float worst = 0.0f, at_rest = 0.0f, low = 360.0f, high = 0.0f;
    bool lifted = false;
    for (int i = 0; i < 20 * 60; ++i) {
      if (i == 16 * 60) r.vc->input().set_throttle(0.0f);
      r.world.frame();
      ASSERT_TRUE(finite(r.trailer->position()));
      worst = std::max(worst, std::abs(fold_angle(r)));
      lifted = lifted || r.truck->position().y > 1.0f;
      if (i >= 17 * 60) {  // standing: the fold must hold still, not shake against the cab
        low = std::min(low, std::abs(fold_angle(r)));
        high = std::max(high, std::abs(fold_angle(r)));
      }
    }
    at_rest = std::abs(fold_angle(r));
    if (c.touch) {
      // The deck's side meets the cab's rear corner at about 132 degrees.
      EXPECT_LT(worst, 140.0f);
      EXPECT_GT(worst, 120.0f);
      EXPECT_NEAR(at_rest, worst, 3.0f);  // held at the cab, not bounced off it
      EXPECT_LT(high - low, 0.2f);
      EXPECT_FALSE(lifted);
      EXPECT_LT(glm::distance(r.fifth_wheel(), r.kingpin()), 0.1f);
    } else {
      EXPECT_GT(worst, 160.0f);
    }
  }
}

}  // namespace
