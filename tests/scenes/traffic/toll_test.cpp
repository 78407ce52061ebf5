// The toll barrier: opens for the truck's "Trigger" collider, charges once per passage, closes
// on the next entry, and never moves for anything else or when it is not set to react; and the
// rod at a yard's gate, lifting for the truck that drives out through it.
#include <gtest/gtest.h>

#include <cmath>

#include "core/game_play_info.h"
#include "platform/physics/physics.h"
#include "support/drive_fixture.h"
#include "traffic/toll_plaza.h"
#include "world/world_service.h"

namespace {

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
  RunFor(1.9);
  EXPECT_EQ(hub->rule_violation_points, 0);
  EXPECT_FALSE(arm->IsOpen);
  RunFor(0.2);
  EXPECT_EQ(hub->rule_violation_points, 50);
  EXPECT_TRUE(arm->IsOpen);
  EXPECT_EQ(green->material(), on);
  EXPECT_TRUE(barrier->close_collider->enabled());
  RunFor(2.0);
  EXPECT_GT(std::abs(arm->angle()), 60.0f) << "the arm did not swing up";
  Enter("Trigger");  // into the closing volume beyond the arm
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
  for (EnteranceState s : {EnteranceState::Open, EnteranceState::Close}) {
    barrier->enterance_state = s;
    Enter("Trigger");
    RunFor(3.0);
    EXPECT_FALSE(arm->IsOpen);
  }
  EXPECT_EQ(hub->rule_violation_points, 0);
}

}  // namespace

namespace {

// The rod at a yard's gate, as the gameplay scene places it: it lifts as the truck comes up to it
// from inside the yard, before the truck is there, and drops with its lamp lit once it is past.
class YardGate : public DriveFixture {};

TEST_F(YardGate, TheRodLiftsForTheTruckLeavingItsYardAndDropsBehindIt) {
  Load(1);
  const world::RoadNetwork* net = world.service<world::WorldService>().network();
  ASSERT_NE(net, nullptr);
  const world::Anchor* start = net->anchor("truck_start_01");
  ASSERT_NE(start, nullptr);
  const world::Lot* yard = net->lot(start->lot);
  ASSERT_NE(yard, nullptr);
  eng::GameObject* gate = world.find("YardGate " + yard->id);
  ASSERT_NE(gate, nullptr) << "no gate at the truck's yard";
  std::vector<EnteranceRodTrigger*> triggers;
  gate->get_all_in_children<EnteranceRodTrigger>(triggers);
  ASSERT_EQ(triggers.size(), 4u);
  BarrierArm* rod = triggers[0]->animator.get();
  eng::GameObject* lamp = triggers[0]->other_trigger.get();
  ASSERT_NE(rod, nullptr);
  ASSERT_NE(lamp, nullptr);
  EXPECT_FALSE(rod->IsOpen);

  // The truck's body drawn along the way out: from 30 m inside to 40 m beyond the entrance.
  const glm::vec2 in = world::heading_direction(yard->heading);
  eng::GameObject* truck = hub->truck.get();
  auto* rb = truck->get<eng::Rigidbody>();
  const eng::Quat out = glm::angleAxis(glm::radians(yard->heading + 180.0f), eng::Vec3(0, 1, 0));
  bool lifted_before = false;
  for (float along = 30.0f; along > -40.0f; along -= 0.25f) {
    const glm::vec2 p = yard->entrance + in * along;
    rb->teleport({p.x, 0.6f, p.y}, out, false);
    world.frame();
    if (along > 4.0f && rod->IsOpen) lifted_before = true;
    if (along > 0.0f && along < 1.0f) {
      EXPECT_TRUE(rod->IsOpen) << "down as the truck passes";
      EXPECT_FALSE(lamp->active_self());
    }
  }
  EXPECT_TRUE(lifted_before) << "the rod lifted only once the truck was at it";
  EXPECT_FALSE(rod->IsOpen) << "still up behind the truck";
  EXPECT_TRUE(lamp->active_self());
}

}  // namespace
