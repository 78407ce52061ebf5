// The camera rig: where each mode puts the camera, and how it gets there.
#include "platform/packages/camera_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/backend/sdl/input.h"
#include "platform/render/components.h"

namespace {

using eng::CameraRig;
using eng::CameraRigMode;
using eng::Vec3;

class CameraRigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Input::instance().reset();
    target = world.create("Target");
    cam = world.create("Camera");
    cam->add<eng::Camera>();
    rig = cam->add<CameraRig>();
    rig->target = target;
    rig->look_at_offset = {0, 0, 0};
  }
  void TearDown() override { eng::Input::instance().reset(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.frame();
  }
  // Where the camera looks, as a unit direction.
  Vec3 Looking() const { return cam->forward(); }
  float DistanceToTarget() const { return glm::length(cam->position() - target->position()); }

  eng::World world;
  eng::GameObject* target = nullptr;
  eng::GameObject* cam = nullptr;
  CameraRig* rig = nullptr;
};

void ExpectNear(Vec3 a, Vec3 b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(CameraRigTest, FollowSettlesBehindTheTargetAtDistanceAndHeight) {
  struct Case {
    float yaw, distance, height;
    Vec3 at;
  };
  for (Case c : {Case{0, 10, 4, {0, 0, 0}}, Case{90, 6, 2, {30, 1, -5}}, Case{-135, 15, 7, {-100, 3, 40}}}) {
    SCOPED_TRACE(c.yaw);
    target->set_position(c.at);
    target->set_euler({0, c.yaw, 0});
    cam->set_position({50, 50, 50});  // far off: it has to travel
    rig->set_mode(CameraRigMode::Fixed);
    rig->set_mode(CameraRigMode::SmoothFollow);
    rig->distance = c.distance;
    rig->height = c.height;
    Frames(1);
    // Eases in rather than jumping.
    EXPECT_GT(std::fabs(cam->position().y - (c.at.y + c.height)), 1.0f);
    Frames(600);
    ExpectNear(cam->position(), c.at - target->forward() * c.distance + Vec3(0, c.height, 0), 0.05f);
    ExpectNear(Looking(), glm::normalize(c.at - cam->position()), 1e-3f);
  }
}

TEST_F(CameraRigTest, FollowVelocityLinesUpWithTheDirectionOfTravel) {
  // The target faces +z but slides along +x.
  struct Case {
    bool follow_velocity;
    Vec3 expected_back;  // where the camera ends up relative to the target
  };
  for (Case c : {Case{true, {-1, 0, 0}}, Case{false, {0, 0, -1}}}) {
    SCOPED_TRACE(c.follow_velocity);
    target->set_position({0, 0, 0});
    target->set_euler({0, 0, 0});
    rig->follow_velocity = c.follow_velocity;
    rig->distance = 8;
    rig->height = 0;
    rig->snap();
    for (int i = 0; i < 600; ++i) {
      target->set_position(target->position() + Vec3(10.0f / 60.0f, 0, 0));
      world.frame();
    }
    Vec3 back = glm::normalize(cam->position() - target->position());
    ExpectNear(back, c.expected_back, 0.02f);
    EXPECT_NEAR(DistanceToTarget(), 8.0f, 0.05f);
  }
}

TEST_F(CameraRigTest, BackingUpRaisesTheCameraToLookOverTheTarget) {
  // Facing +z, reversing along -z: the camera follows the travel, rises by
  // reverse_height and looks past the target at where it is going.
  for (float extra : {0.0f, 5.0f}) {
    SCOPED_TRACE(extra);
    target->set_position({0, 0, 0});
    target->set_euler({0, 0, 0});
    rig->follow_velocity = true;
    rig->distance = 8;
    rig->height = 2;
    rig->reverse_height = extra;
    rig->snap();
    for (int i = 0; i < 600; ++i) {
      target->set_position(target->position() - Vec3(0, 0, 3.0f / 60.0f));
      world.frame();
    }
    Vec3 rel = cam->position() - target->position();
    EXPECT_NEAR(rel.y, 2.0f + extra, 0.05f);
    EXPECT_NEAR(rel.z, 8.0f, 0.05f);  // off its nose, trailing the travel
    // The middle of the view lands on the ground past the target's tail, where it is going.
    Vec3 look = Looking();
    ASSERT_LT(look.y, 0.0f);
    Vec3 ground = cam->position() + look * (-cam->position().y / look.y);
    EXPECT_LT(ground.z, target->position().z - 1.0f);
  }
}

TEST_F(CameraRigTest, FollowHoldsItsHeadingWhenTheTargetStopsWithFollowVelocity) {
  rig->follow_velocity = true;
  rig->distance = 5;
  rig->height = 0;
  target->set_euler({0, 90, 0});
  rig->snap();  // starts behind the target's facing: -x
  Frames(120);
  ExpectNear(glm::normalize(cam->position() - target->position()), {-1, 0, 0}, 1e-3f);
}

TEST_F(CameraRigTest, OrbitKeepsTheMinimumDistanceWhileDragging) {
  target->set_position({10, 0, 10});
  cam->set_position({10, 1, 8});  // closer than allowed
  rig->orbit_min_distance = 15;
  rig->set_mode(CameraRigMode::Orbit);
  auto& in = eng::Input::instance();
  in.set_screen_size({1280, 720});
  eng::Vec2 finger{600, 300};
  in.touch_down(0, finger);
  float yaw0 = 0;
  for (int i = 0; i < 120; ++i) {
    finger += eng::Vec2(8, i < 60 ? -5 : 15);
    in.touch_move(0, finger);
    world.frame();
    in.begin_frame();
    if (i == 0) yaw0 = rig->orbit_yaw();
    ASSERT_GE(DistanceToTarget(), 15.0f - 1e-3f) << "frame " << i;
    ASSERT_GE(rig->orbit_pitch(), rig->min_pitch - 1e-4f);
    ASSERT_LE(rig->orbit_pitch(), rig->max_pitch + 1e-4f);
    ExpectNear(Looking(), glm::normalize(target->position() - cam->position()), 1e-3f);
  }
  EXPECT_NE(rig->orbit_yaw(), yaw0);              // the drag turned it
  EXPECT_FLOAT_EQ(rig->orbit_pitch(), rig->min_pitch);  // dragged up beyond the lowest pitch
  in.touch_up(0, finger);
  // A distant orbit keeps its distance.
  cam->set_position({10, 0, 40});
  rig->set_mode(CameraRigMode::Fixed);
  rig->set_mode(CameraRigMode::Orbit);
  Frames(2);
  EXPECT_NEAR(DistanceToTarget(), 30.0f, 1e-3f);
}

// Under a ceiling (a hall's roof) a drag tilts the orbit only as far as the ceiling, then on round it.
TEST_F(CameraRigTest, OrbitStaysUnderItsCeiling) {
  target->set_position({0, 0, 0});
  cam->set_position({0, 2, -12});
  rig->orbit_max_height = 6.0f;
  rig->set_mode(CameraRigMode::Orbit);
  auto& in = eng::Input::instance();
  in.set_screen_size({1280, 720});
  eng::Vec2 finger{600, 100};
  in.touch_down(0, finger);
  float highest = 0.0f;
  for (int i = 0; i < 120; ++i) {
    finger += eng::Vec2(4, i < 60 ? 10 : -10);
    in.touch_move(0, finger);
    world.frame();
    in.begin_frame();
    ASSERT_LE(cam->position().y, 6.0f + 1e-3f) << "frame " << i;
    highest = std::max(highest, cam->position().y);
    ExpectNear(Looking(), glm::normalize(target->position() - cam->position()), 1e-3f);
  }
  in.touch_up(0, finger);
  EXPECT_NEAR(highest, 6.0f, 1e-2f) << "the drag never tilted it up to the ceiling";
}

TEST_F(CameraRigTest, FixedSitsAtTheAnchorAndLooksAtTheTarget) {
  auto* anchor = world.create("Anchor");
  anchor->set_position({5, 3, -2});
  anchor->set_euler({0, 45, 0});
  rig->fixed_anchor = anchor;
  rig->set_mode(CameraRigMode::Fixed);
  target->set_position({5, 3, 20});
  Frames(1);
  ExpectNear(cam->position(), anchor->position(), 1e-5f);
  ExpectNear(Looking(), {0, 0, 1}, 1e-4f);
  // Without a target it takes the anchor's turn.
  rig->target.reset();
  Frames(1);
  ExpectNear(Looking(), anchor->forward(), 1e-4f);
}

TEST_F(CameraRigTest, DisabledOrTargetlessRigLeavesTheCameraAlone) {
  cam->set_position({1, 2, 3});
  rig->set_enabled(false);
  Frames(10);
  ExpectNear(cam->position(), {1, 2, 3}, 0);
  rig->set_enabled(true);
  rig->target.reset();
  for (CameraRigMode m : {CameraRigMode::Fixed, CameraRigMode::SmoothFollow, CameraRigMode::Orbit}) {
    rig->set_mode(m);
    Frames(3);
    ExpectNear(cam->position(), {1, 2, 3}, 0);
  }
  EXPECT_NE(rig->camera(), nullptr);
}

}  // namespace
