// The toll barrier: opens for the truck's "Trigger" collider, charges once per passage, closes
// on the next entry, and never moves for anything else or when it is not set to react.
#include <gtest/gtest.h>

#include <cmath>

#include "core/game_play_info.h"
#include "platform/physics/physics.h"
#include "traffic/toll_plaza.h"

namespace {

// No physics system runs here: Enter calls the handler directly with a collider name, so what an
// entry does depends on the barrier's present state and not on where anything stands.
struct Barrier : ::testing::Test {
  eng::World world;
  GamePlayInfo* hub = world.create("GamePlay")->add<GamePlayInfo>();
  eng::GameObject* gate = world.create("Barrier");
  EnteranceHandling* barrier = nullptr;
  BarrierArm* arm = nullptr;
  eng::MaterialPtr on = eng::make_material({1, 0, 0, 1}), off = eng::make_material({0, 0, 0, 1});
  eng::MeshRenderer* green = nullptr;

  void SetUp() override {
    gate->add<eng::BoxCollider>(eng::Vec3(10, 4, 14), eng::Vec3(0), true);
    // This volume spans z 24 to 32, well beyond the first, which ends at z 7.
    gate->add<eng::BoxCollider>(eng::Vec3(10, 4, 8), eng::Vec3(0, 0, 28), true);
    barrier = gate->add<EnteranceHandling>();
    arm = world.create("Hinge", gate)->add<BarrierArm>();
    barrier->anim.push_back(arm);
    green = world.create("GreenLamp", gate)->add<eng::MeshRenderer>();
    barrier->green_signal = {on, off, {green}};
    world.frame();
  }
  void Enter(const std::string& name) {
    eng::CollisionInfo info;
    info.name = name;
    barrier->on_trigger_enter(info);
  }
  void RunFor(double s) {
    double end = world.time() + s;
    while (world.time() < end - 1e-6) world.frame();
  }
};

TEST_F(Barrier, OnePassageChargesOnceOnOpeningAndTheNextChargesAgain) {
  EXPECT_FALSE(barrier->close_collider->enabled());
  Enter("Trigger");
  // The two checks at 1.9 s and 2.1 s bracket the delay of about 2 s between entry and opening.
  // Charge, open flag, lamp and closing collider must all have changed by the second.
  RunFor(1.9);
  EXPECT_EQ(hub->rule_violation_points, 0);
  EXPECT_FALSE(arm->IsOpen);
  RunFor(0.2);
  EXPECT_EQ(hub->rule_violation_points, 50);
  EXPECT_TRUE(arm->IsOpen);
  EXPECT_EQ(green->material(), on);
  EXPECT_TRUE(barrier->close_collider->enabled());
  RunFor(2.0);
  // The open flag is set before the swing is done, hence the extra 2 s. The absolute value accepts
  // either direction of swing.
  EXPECT_GT(std::abs(arm->angle()), 60.0f) << "the arm did not swing up";
  Enter("Trigger");  // into the closing volume beyond the arm
  // Closing takes the same delay but adds no charge. It also switches the closing collider off
  // again, so the next entry counts as a new passage and brings the total from 50 to 100.
  RunFor(2.1);
  EXPECT_EQ(hub->rule_violation_points, 50);
  EXPECT_FALSE(arm->IsOpen);
  EXPECT_FALSE(barrier->close_collider->enabled());
  Enter("Trigger");
  RunFor(2.1);
  EXPECT_EQ(hub->rule_violation_points, 100);
}

TEST_F(Barrier, OtherCollidersAndBarriersNotSetToReactNeverMoveIt) {
  Enter("FrontVolume");
  Enter("Body");
  RunFor(3.0);
  EXPECT_FALSE(arm->IsOpen);
  // The name is now the right one, so the state alone must keep the arm down.
  for (EnteranceState s : {EnteranceState::Open, EnteranceState::Close}) {
    barrier->enterance_state = s;
    Enter("Trigger");
    RunFor(3.0);
    EXPECT_FALSE(arm->IsOpen);
  }
  EXPECT_EQ(hub->rule_violation_points, 0);
}

}  // namespace
