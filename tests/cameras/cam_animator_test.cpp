// Scripted camera flights and the glide to a truck's presentation point.
#include "cameras/cam_animator.h"

#include <gtest/gtest.h>

#include "platform/packages/camera_rig.h"
#include "vehicle/vehicles.h"

namespace {

using eng::GameObject;
using eng::Vec3;

// Stands in for a camera component a flight switches off.
class FollowProbe : public eng::Component {
  // Registers the probe under the name that the flights' disableAtStart and enableAtEnd lists use,
  // so renaming the class means changing those strings too.
  ENG_COMPONENT(FollowProbe)
};

class Flight : public ::testing::Test {
 protected:
  GameObject* Point(const std::string& name, Vec3 at, float yaw = 0.0f) {
    GameObject* p = world.create(name);
    p->set_position(at);
    p->set_euler({0.0f, yaw, 0.0f});
    return p;
  }
  CamAnimator* Camera(std::vector<CamAnimation> flights) {
    cam = world.create("Camera");
    // The camera stays inactive until its flights and the completion callback are in place, so the
    // animator first wakes with its full set-up.
    cam->set_active(false);
    probe = cam->add<FollowProbe>();
    auto* a = cam->add<CamAnimator>();
    a->animations = std::move(flights);
    a->level_complete = [this] { ++completed; };
    cam->set_active(true);
    return a;
  }
  void Seconds(float s) {
    // Adding 0.5 rounds to the nearest whole frame, as a product just under an integer would
    // otherwise lose one: 0.9 s gives 54 frames.
    for (int i = 0; i < static_cast<int>(s * 60.0f + 0.5f); ++i) world.frame();
  }
  eng::World world;
  GameObject* cam = nullptr;
  FollowProbe* probe = nullptr;
  int completed = 0;
};

// The two waits bracket the start delay: 54 frames leave the flight idle, and 12 more, 66 in all,
// find it playing.
TEST_F(Flight, StartsAfterASecondAndTheEndOfItsOnlySegmentCompletesTheLevelOnce) {
  CamAnimationFrame f;
  f.startTransform = Point("A", {0, 10, 0}, 90.0f);
  f.endTransform = Point("B", {0, 10, 30});
  // The second name matches no component on the camera, and the flight has to run on regardless.
  f.disableAtStart = {"FollowProbe", "NoSuchComponent"};
  f.enableAtEnd = {"FollowProbe"};
  CamAnimator* a = Camera({CamAnimation{{f}}});
  Seconds(0.9f);
  EXPECT_FALSE(a->playing());
  EXPECT_TRUE(probe->enabled());
  Seconds(0.2f);
  EXPECT_TRUE(a->playing());
  EXPECT_FALSE(probe->enabled()) << "switched off for the segment";
  EXPECT_NEAR(cam->position().y, 10.0f, 1e-4f);
  // One step every 0.1 s of 30 units/s x a 1/60 s frame: half a unit per step, 5 units a second.
  float z0 = cam->position().z;
  // Ten steps fall in this second, and the window may catch one more or one less, so the tolerance
  // is just above a single half-unit step.
  Seconds(1.0f);
  EXPECT_NEAR(cam->position().z - z0, 5.0f, 0.6f);
  EXPECT_EQ(completed, 0);
  // At 5 units a second the 30 units take about 6 s, and at least 7 s have passed since the start
  // once this wait is over.
  Seconds(6.0f);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(a->playing());
  EXPECT_TRUE(probe->enabled());
  EXPECT_GT(glm::dot(cam->forward(), Vec3(1, 0, 0)), 0.0f) << "turned toward the start point's heading";
  // A callback that fired again after the end would raise the count during these two seconds.
  Seconds(2.0f);
  EXPECT_EQ(completed, 1);
}

// Only the first segment switches the probe off and only the second lists it for switching on, so
// it must stay off across the join. The second segment is 200 units long so that it is still under
// way when Skip is called.
TEST_F(Flight, SegmentsChainAndSkippingLeavesTheCameraWithoutCompleting) {
  CamAnimationFrame first, second;
  first.startTransform = Point("A", {0, 5, 0});
  first.endTransform = Point("B", {0, 5, 2});
  first.disableAtStart = {"FollowProbe"};
  second.startTransform = Point("C", {100, 5, 0});
  second.endTransform = Point("D", {100, 5, 200});
  second.enableAtEnd = {"FollowProbe"};
  CamAnimator* a = Camera({CamAnimation{{first, second}}});
  Seconds(2.5f);
  EXPECT_EQ(a->currentAnimationFrameIndex, 1);
  EXPECT_GT(cam->position().x, 99.0f) << "put at the next segment's start";
  EXPECT_FALSE(probe->enabled());
  // Skip must leave the camera where it was caught, neither at the end point nor back at the
  // start.
  Vec3 at = cam->position();
  a->Skip();
  EXPECT_FALSE(a->playing());
  EXPECT_TRUE(probe->enabled());
  Seconds(1.0f);
  EXPECT_EQ(cam->position(), at);
  EXPECT_EQ(completed, 0);
}

TEST_F(Flight, GlideReachesTheTrucksPresentationPointThenTheRigHoldsIt) {
  GameObject* truck = world.create("Truck");
  // The truck stands at the origin without rotation, so this child's world position is also its
  // offset from the truck.
  GameObject* view = world.create("SelectionView", truck);
  view->set_position({8, 3, -6});
  auto* cat = world.create("Vehicles")->add<Vehicles>();
  VehicleInfo info;
  info.vehicle = truck;
  cat->vehicleInfos.push_back(info);
  GameObject* cam_obj = world.create("Camera");
  auto* rig = cam_obj->add<eng::CameraRig>();
  auto* glide = cam_obj->add<CameraAnim>();
  world.frame();
  glide->StartViewAnim(0);
  EXPECT_FALSE(rig->enabled());
  // Half a second is enough to have left the origin but not to have arrived, which rules out a
  // jump straight to the point.
  Seconds(0.5f);
  EXPECT_GT(glm::length(cam_obj->position()), 0.5f);
  EXPECT_GT(glm::length(cam_obj->position() - view->position()), CameraAnim::kReach);
  Seconds(20.0f);
  EXPECT_LT(glm::length(cam_obj->position() - view->position()), CameraAnim::kReach);
  EXPECT_EQ(rig->mode, eng::CameraRigMode::Fixed);
  EXPECT_EQ(rig->fixed_anchor.get(), view);
  EXPECT_FALSE(rig->enabled()) << "whatever enables it again belongs to the scene";

  glide->StartViewAnim(5);  // no such truck
  EXPECT_TRUE(world.log().contains("CameraAnim: truck 5 has no SelectionView"));
}

}  // namespace
