// Looking round the cab: the drag turns the pivot and the camera within the
// limits, the view eases back to its rest once the finger lifts, and a finger
// shows the right mirror's view from quality 2 up.
#include "cameras/camera_cabin.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/data_storage.h"
#include "platform/backend/sdl/input.h"
#include "platform/render/components.h"
#include "vehicle/vehicles.h"

namespace {

using eng::GameObject;

class CabinLook : public ::testing::Test {
 protected:
  void SetUp() override {
    // The input object is shared by the whole process, so a finger left down by one test would
    // still be down in the next; TearDown resets it for the same reason.
    eng::Input::instance().reset();
    store = world.create("DataStorage")->add<DataStorage>();
    GameObject* main = world.create("Main Camera");
    main->set_tag("MainCamera");
    main_cam = main->add<eng::Camera>();
    GameObject* truck = world.create("Truck");
    // The truck is turned by 30 degrees so that local and world rotations differ, and the pivot
    // has to be turned relative to the truck.
    truck->set_euler({0.0f, 30.0f, 0.0f});
    pivot = world.create("CabinPivot", truck);
    pivot->set_local_position({-0.5f, 2.7f, 2.3f});
    GameObject* cam = world.create("DashboardCamera", pivot);
    look = cam->add<CameraCabin>();
    // The three rest values differ from each other and from zero, so a test can tell which one the
    // view eased to: yaw 5 with the mirror setting off, -20 with it on, and pitch -8 in both
    // cases.
    look->stableX = 5.0f;
    look->stableX_mirror = -20.0f;
    look->stableY = -8.0f;

    right_mirror = world.create("SideMirrorRight", truck);
    right_mirror->set_active(false);
    auto* cat = world.create("Vehicles")->add<Vehicles>();
    VehicleInfo info;
    info.vehicle = truck;
    info.side_mirrors_right = right_mirror;
    cat->vehicleInfos.push_back(info);
  }
  void TearDown() override { eng::Input::instance().reset(); }

  // One frame with this drag (axis units) applied to the camera.
  void Drag(float dx, float dy, int frames = 1) {
    // Look is called directly, without touches or world frames, so each pass is exactly one
    // smoothing step.
    for (int i = 0; i < frames; ++i) look->Look(dx, dy);
  }

  eng::World world;
  DataStorage* store = nullptr;
  eng::Camera* main_cam = nullptr;
  GameObject* pivot = nullptr;
  GameObject* right_mirror = nullptr;
  CameraCabin* look = nullptr;
};

// Sixty steps of 40 units push far beyond the limits, so what remains is the clamp: 60 degrees to
// either side, 15 up and -5 down.
TEST_F(CabinLook, WhileDraggingTheViewStopsAtItsLimits) {
  struct Case {
    const char* name;
    float dx, dy;
    float yaw, pitch;
  };
  for (Case c : {Case{"far right", 40.0f, 0.0f, 60.0f, -8.0f}, Case{"far left", -40.0f, 0.0f, -60.0f, -8.0f},
                 Case{"up", 0.0f, 40.0f, 0.0f, 15.0f}, Case{"down", 0.0f, -40.0f, 0.0f, -5.0f}}) {
    SCOPED_TRACE(c.name);
    look->mouseLook = {0.0f, -8.0f};
    // The smoothed drag carries over from one step to the next, so it is cleared or the previous
    // case's direction would leak into this one.
    look->smoothV = {0.0f, 0.0f};
    look->drag = true;
    Drag(c.dx, c.dy, 60);
    // -8 is below the lowest dragged pitch: the first dragged frame lifts it to -5.
    float pitch = c.dy == 0.0f ? -5.0f : c.pitch;
    EXPECT_FLOAT_EQ(look->mouseLook.x, c.yaw);
    EXPECT_FLOAT_EQ(look->mouseLook.y, pitch);
    // The pivot turns left and right, the camera itself up and down, and the main camera rides on it.
    EXPECT_NEAR(glm::degrees(glm::angle(pivot->local_rotation())), std::abs(c.yaw), 1e-3f);
    EXPECT_NEAR(glm::distance(main_cam->object().position(), look->object().position()), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(main_cam->object().forward(), look->object().forward()), 1.0f, 1e-5f);
    // The angle of a quaternion has no sign, so it is compared with the absolute value; the
    // direction is covered by the mouseLook checks above.
    EXPECT_NEAR(glm::degrees(glm::angle(look->object().local_rotation())), std::abs(pitch), 1e-3f);
  }
}

TEST_F(CabinLook, AfterTheFingerLiftsTheViewEasesBackToItsRest) {
  struct Case {
    bool mirror;
    float rest_yaw;
  };
  for (Case c : {Case{false, 5.0f}, Case{true, -20.0f}}) {
    SCOPED_TRACE(c.mirror ? "mirror on" : "mirror off");
    // The mirror setting picks the rest yaw, so it has to be stored before the first easing step.
    store->Mirror(c.mirror);
    look->drag = false;
    look->smoothV = {0.0f, 0.0f};
    look->mouseLook = {45.0f, 10.0f};
    // With the mirror off this step takes the yaw from 45 to 41, with it on from 45 to 38.5, and
    // the pitch from 10 to 8.2 in both cases.
    Drag(0.0f, 0.0f);
    // A tenth of the remaining angle in one frame.
    EXPECT_NEAR(look->mouseLook.x, 45.0f + 0.1f * (c.rest_yaw - 45.0f), 1e-4f);
    EXPECT_NEAR(look->mouseLook.y, 10.0f + 0.1f * (-8.0f - 10.0f), 1e-4f);
    // After 121 steps a share of 0.9 to the power 121 is left, about 0.000003, so even the widest
    // gap of 65 degrees has shrunk to roughly 0.0002.
    Drag(0.0f, 0.0f, 120);
    EXPECT_NEAR(look->mouseLook.x, c.rest_yaw, 1e-3f);
    EXPECT_NEAR(look->mouseLook.y, -8.0f, 1e-3f);
  }
}

// The drag flag follows the finger at every quality, while the mirror also needs quality 2 or
// more, so the loop checks the two separately on both sides of that threshold.
TEST_F(CabinLook, AFingerShowsTheRightMirrorFromQualityTwoAndACancelledTouchKeepsTheDrag) {
  eng::Input& in = eng::Input::instance();
  struct Case {
    int quality;
    bool shown;
  };
  for (Case c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{3, true}}) {
    SCOPED_TRACE(c.quality);
    store->QualitySettingIndex(c.quality);
    // A new input frame is opened before each touch event, so that on_frame meets the press and
    // the lift in separate frames.
    in.begin_frame();
    in.touch_down(1, {600, 300});
    look->on_frame();
    EXPECT_TRUE(look->drag);
    EXPECT_EQ(right_mirror->active_self(), c.shown);
    in.begin_frame();
    in.touch_up(1, {600, 300});
    look->on_frame();
    EXPECT_FALSE(look->drag);
    EXPECT_FALSE(right_mirror->active_self());
    in.begin_frame();
  }
  in.begin_frame();
  in.touch_down(2, {600, 300});
  look->on_frame();
  in.begin_frame();
  // The last argument marks the touch as cancelled, unlike the plain lifts in the loop above.
  in.touch_up(2, {600, 300}, true);
  look->on_frame();
  EXPECT_TRUE(look->drag) << "a cancelled touch is not a lifted finger";
  EXPECT_TRUE(world.log().contains("right mirror True"));
  EXPECT_TRUE(world.log().contains("right mirror False"));
}

TEST_F(CabinLook, OnlyADragOutsideTheControlsTurnsTheView) {
  eng::Input& in = eng::Input::instance();
  struct Case {
    const char* name;
    bool over_ui;
    bool turns;
  };
  for (Case c : {Case{"on the steering wheel", true, false}, Case{"on the open view", false, true}}) {
    SCOPED_TRACE(c.name);
    look->mouseLook = {0.0f, -8.0f};
    look->smoothV = {0.0f, 0.0f};
    // Both cases use finger 3, so the input is emptied before the second one presses it again.
    in.reset();
    in.begin_frame();
    // Whether the finger lies over the controls is given with the press alone; the moves that
    // follow do not repeat it, so the press decides for the whole drag.
    in.touch_down(3, {400, 300}, false, c.over_ui);
    look->on_frame();
    for (int i = 1; i <= 20; ++i) {
      in.begin_frame();
      in.touch_move(3, {400.0f + 10.0f * static_cast<float>(i), 300});
      look->on_frame();
    }
    // The threshold of 10 degrees lies above the rest yaw of 5, so a view that merely eases to its
    // rest does not count as turned.
    EXPECT_EQ(look->mouseLook.x > 10.0f, c.turns) << look->mouseLook.x;
    in.begin_frame();
    in.touch_up(3, {600, 300});
    look->on_frame();
  }
}

}  // namespace
