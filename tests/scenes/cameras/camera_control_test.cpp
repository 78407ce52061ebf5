// The gameplay cameras: the six views and their cycling, the trailer's
// anchors, the chase distances, the service fly-through and the
// level-complete view, on a real truck and trailer.
#include "cameras/camera_control.h"

#include <gtest/gtest.h>

#include <string>

#include "core/data_storage.h"
#include "core/game_play_info.h"
#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "platform/vehicle/templates.h"
#include "platform/vehicle/vehicle.h"
#include "ui/ui_manager.h"
#include "vehicle/vehicles.h"

namespace {

using eng::CameraRigMode;
using eng::GameObject;
using eng::Vec3;

// A flat square reaching 500 units each way from the origin, where the truck is placed, so the
// driving tests have room. The two triangles share the diagonal from corner 0 to corner 2, and
// their corner order makes both face up.
GameObject* Ground(eng::World& w) {
  GameObject* g = w.create("Road");
  auto* mesh = g->add<eng::MeshCollider>();
  mesh->vertices = {{-500, 0, -500}, {-500, 0, 500}, {500, 0, 500}, {500, 0, -500}};
  mesh->indices = {0, 1, 2, 0, 2, 3};
  return g;
}

// Builds by hand what the camera code works on: settings store, hub, UI, truck with its anchors,
// and a camera with its rig. The tests press the camera button or call the camera methods, run
// frames where motion matters, then read the rig's fields. Anchors are told apart by name,
// "Truck0" to "Truck6" and "Trailer0" to "Trailer5".
class CameraControlTest : public ::testing::Test {
 protected:
  // The truck comes before its parts, which are parented to it, and the references are in place
  // before the single frame at the end runs.
  void SetUp() override {
    Ground(world);
    store = world.create("DataStorage")->add<DataStorage>();
    hub = world.create("GamePlay")->add<GamePlayInfo>();
    ui = world.create("Canvas")->add<UIManager>();
    free_cam = world.create("FreeCamPrompt", &ui->object());
    // Hidden at first, so finding it shown in the free view proves that the view switched it on.
    free_cam->set_active(false);
    ui->prompts.push_back({PromotType::FreeCam, free_cam, 0.0f});
    hub->ui_manager = ui;
    hub->view = ui;

    truck = world.instantiate(eng::truck_template({}), {0, 0, 0}, eng::euler_degrees({0, 0, 0}));
    vc = truck->get<eng::VehicleController>();
    hub->truck = truck;
    hub->truck_vehicle_controller = vc;

    VehicleInfo info;
    info.vehicle = truck;
    GameObject* angles = world.create("CameraAngles", truck);
    // Six views need seven anchors because the chase view has two, slots 5 and 6. Each anchor has
    // its own x, from -3 for Truck0 to 3 for Truck6.
    for (int i = 0; i < 7; ++i) {
      GameObject* a = world.create("Truck" + std::to_string(i), angles);
      a->set_local_position({static_cast<float>(i) - 3.0f, 3.0f, -8.0f});
    }
    // The two chase slots get different distances and heights, so a test can tell from the rig's
    // values which of them is in use.
    AddChaseInfo(angles->child(5), 10, 4);
    AddChaseInfo(angles->child(6), 14, 6);
    info.camera_angles = angles;
    // The parts start in mixed states. The right mirror starts shown although the views are
    // expected to hide it, so a test fails if nothing turns it off.
    info.dashboard_camera = Part("DashboardCamera", {-0.5f, 2.6f, 2.0f}, false);
    info.driver = Part("Driver", {}, true);
    info.hands = Part("Hands", {}, false);
    info.vehicle_glass = Part("Glass", {}, true);
    info.side_mirrors_left = Part("MirrorLeft", {}, false);
    info.side_mirrors_right = Part("MirrorRight", {}, true);
    // This copy refers to the same objects as the entry given to Vehicles, so tests see what the
    // camera code shows and hides.
    parts = info;
    auto* vehicles = world.create("Vehicles")->add<Vehicles>();
    vehicles->vehicleInfos.push_back(info);

    camera_obj = world.create("GameplayCamera");
    camera_obj->set_tag("MainCamera");
    camera_obj->add<eng::Camera>();
    rig = camera_obj->add<eng::CameraRig>();
    cc = camera_obj->add<CameraControl>();
    hub->camera_control = cc;
    touch = world.create("TouchCanvas");
    touch->set_active(false);
    cc->touch_canvas = touch;
    world.frame();
  }

  void AddChaseInfo(GameObject* anchor, float distance, float height) {
    auto* ci = anchor->add<CameraInfo>();
    ci->distance = distance;
    ci->height = height;
    ci->follow_velocity = true;
  }
  GameObject* Part(const std::string& name, Vec3 at, bool active) {
    GameObject* o = world.create(name, truck);
    o->set_local_position(at);
    o->set_active(active);
    return o;
  }
  // Makes a trailer behind the truck with six anchors of its own. Only Trailer4 and Trailer5 carry
  // chase data, as they take over slots 5 and 6. The GameOverView point stands 12 to the side and
  // is turned by -90 degrees to look across at the trailer.
  GameObject* MakeTrailer() {
    GameObject* t = world.instantiate(eng::trailer_template({}), {0, 0, -9}, eng::euler_degrees({0, 0, 0}));
    GameObject* views = world.create("CameraView", t);
    for (int i = 0; i < 6; ++i) world.create("Trailer" + std::to_string(i), views)->set_local_position({0, 6, -20});
    AddChaseInfo(views->child(4), 25, 9);
    AddChaseInfo(views->child(5), 30, 11);
    GameObject* over = world.create("GameOverView", t);
    over->set_local_position({12, 2, 4});
    over->set_local_euler({0, -90, 0});
    hub->trailer = t;
    return t;
  }
  // Stands in for coupling without any physics: the trailer and the flag are set on the hub first,
  // then the camera is told.
  void Attach() {
    MakeTrailer();
    hub->is_trailer_attach = true;
    cc->SetTrailerCamera();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.frame();
  }
  std::string SlotName(int i) const { return cc->vehicle_views[static_cast<std::size_t>(i)]->name(); }
  // An empty reference gives "none", so a missing anchor shows up as a failed name comparison
  // instead of a null access.
  std::string Named(const eng::ObjectRef& o) const { return o ? o->name() : "none"; }

  eng::World world;
  // Declared after the world it is built on, so it is constructed later and destroyed earlier.
  eng::PhysicsSystem physics{world};
  DataStorage* store = nullptr;
  GamePlayInfo* hub = nullptr;
  UIManager* ui = nullptr;
  GameObject* free_cam = nullptr;
  GameObject* truck = nullptr;
  eng::VehicleController* vc = nullptr;
  VehicleInfo parts;
  GameObject* camera_obj = nullptr;
  eng::CameraRig* rig = nullptr;
  CameraControl* cc = nullptr;
  GameObject* touch = nullptr;
};

TEST_F(CameraControlTest, CameraButtonCyclesTheSixViews) {
  store->Mirror(false);
  cc->SetCamera();
  // The start view chases slot 5, with no view selected yet.
  EXPECT_EQ(cc->current_index, -1);
  EXPECT_TRUE(rig->enabled());
  EXPECT_EQ(rig->mode, CameraRigMode::SmoothFollow);
  EXPECT_EQ(Named(rig->target), "Truck5");

  struct Step {
    int index;
    bool rig_on;
    CameraRigMode mode;
    const char* anchor;  // the rig's target (orbit, chase) or fixed anchor
    bool touch_area, prompt, in_cab;
  };
  // Seven presses take the index from -1 through 0 to 5 and round to 0 again. The start view used
  // slot 5, so the chase at index 5 moves on to slot 6.
  const Step steps[] = {
      {0, false, CameraRigMode::SmoothFollow, "Truck5", true, false, true},
      {1, true, CameraRigMode::Orbit, "Truck1", true, true, false},
      {2, true, CameraRigMode::Fixed, "Truck2", false, false, false},
      {3, true, CameraRigMode::Fixed, "Truck3", false, false, false},
      {4, true, CameraRigMode::Fixed, "Truck4", false, false, false},
      {5, true, CameraRigMode::SmoothFollow, "Truck6", false, false, false},  // 5 was the start view
      {0, false, CameraRigMode::SmoothFollow, "Truck6", true, false, true},
  };
  for (const Step& s : steps) {
    cc->invoke("IndexUpdate", "");
    SCOPED_TRACE(s.index);
    EXPECT_EQ(cc->current_index, s.index);
    EXPECT_EQ(rig->enabled(), s.rig_on);
    // With the rig off, mode and anchor are not compared, so those values in the two rows for
    // index 0 have no effect.
    if (s.rig_on) {
      EXPECT_EQ(rig->mode, s.mode);
      EXPECT_EQ(Named(s.mode == CameraRigMode::Fixed ? rig->fixed_anchor : rig->target), s.anchor);
    }
    EXPECT_EQ(touch->active_self(), s.touch_area);
    EXPECT_EQ(free_cam->active_self(), s.prompt);
    EXPECT_EQ(parts.dashboard_camera->active_self(), s.in_cab);
    EXPECT_EQ(parts.hands->active_self(), s.in_cab);
    EXPECT_EQ(parts.driver->active_self(), !s.in_cab);
    EXPECT_EQ(parts.vehicle_glass->active_self(), !s.in_cab);
    EXPECT_FALSE(parts.side_mirrors_right->active_self());
    EXPECT_FALSE(parts.side_mirrors_left->active_self());  // the mirror setting is off
    // No frame has run since the press, so the press itself must put the camera at the dashboard.
    if (s.in_cab) {
      EXPECT_EQ(camera_obj->position(), parts.dashboard_camera->position());
    }
  }
}

TEST_F(CameraControlTest, DashboardShowsOnlyTheLeftMirrorWhenTheSettingIsOn) {
  store->Mirror(true);
  cc->SetCamera();
  cc->IndexUpdate();  // dashboard
  EXPECT_TRUE(parts.side_mirrors_left->active_self());
  EXPECT_FALSE(parts.side_mirrors_right->active_self());
  cc->IndexUpdate();  // free view: outside, no mirror
  EXPECT_FALSE(parts.side_mirrors_left->active_self());
  // The settings panel switching the mirror on outside the cab shows nothing.
  cc->invoke("SideMirrorsHandling", "false");
  EXPECT_FALSE(parts.side_mirrors_left->active_self());
}

TEST_F(CameraControlTest, AttachedTrailerReplacesAllButSlotsZeroAndTwo) {
  cc->SetCamera();
  // From -1, six presses reach index 5, which chases Truck6. Attaching must therefore go back to
  // slot 5 as well as swap the anchors.
  for (int i = 0; i < 6; ++i) cc->IndexUpdate();  // chase view selected
  ASSERT_EQ(cc->current_index, 5);
  Attach();
  // Slot 1 takes Trailer0 and slots 3 to 6 take Trailer2 to Trailer5. Trailer1 is used by no slot.
  const char* expected[] = {"Truck0", "Trailer0", "Truck2", "Trailer2", "Trailer3", "Trailer4", "Trailer5"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(SlotName(i), expected[i]) << "slot " << i;
  // In the chase view the new anchors apply at once, starting again at slot 5.
  EXPECT_EQ(Named(rig->target), "Trailer4");
  EXPECT_EQ(rig->distance, 25.0f);
  EXPECT_EQ(Named(cc->gameover_view), "GameOverView");

  // The free view keeps its distance from the longer rig.
  cc->IndexUpdate();
  cc->IndexUpdate();
  ASSERT_EQ(cc->current_index, 1);
  EXPECT_EQ(rig->orbit_min_distance, 15.0f);
  EXPECT_EQ(Named(rig->target), "Trailer0");
  Frames(3);
  // The distance is measured from the point the rig looks at, the anchor plus its offset. The
  // small allowance covers float rounding.
  EXPECT_GE(glm::length(camera_obj->position() - cc->vehicle_views[1]->position() - rig->look_at_offset), 15.0f - 1e-3f);
}

// Index -1 means the start's chase view, so attaching must update the rig as it does at index 5.
// The index stays at -1, so the cycle has not moved on.
TEST_F(CameraControlTest, AttachingBeforeAnyViewIsPickedFramesTheWholeRig) {
  cc->SetCamera();  // the start's chase view, no button pressed yet
  ASSERT_EQ(cc->current_index, -1);
  Attach();
  EXPECT_EQ(Named(rig->target), "Trailer4");
  EXPECT_EQ(rig->distance, 25.0f);
  EXPECT_EQ(cc->current_index, -1);
}

// The slots change at once, but a fixed rig keeps its anchor until the next press. Slot 2 is the
// truck's either way; slot 3 then gives Trailer2 instead of Truck3.
TEST_F(CameraControlTest, AttachingOutsideTheChaseViewWaitsForTheNextView) {
  cc->SetCamera();
  cc->IndexUpdate();
  cc->IndexUpdate();
  cc->IndexUpdate();  // fixed at slot 2
  Attach();
  EXPECT_EQ(Named(rig->fixed_anchor), "Truck2");
  cc->IndexUpdate();
  EXPECT_EQ(Named(rig->fixed_anchor), "Trailer2");
}

TEST_F(CameraControlTest, DetachingInAFixedViewGoesBackToTheChaseAndKeepsTheCycle) {
  cc->SetCamera();
  for (int i = 0; i < 4; ++i) cc->IndexUpdate();  // fixed at slot 3
  Attach();
  // The flag is cleared before the call, so the camera code finds the rig already uncoupled.
  hub->is_trailer_attach = false;
  cc->SetTruckCamera();
  EXPECT_EQ(cc->current_index, 3);
  EXPECT_EQ(rig->mode, CameraRigMode::SmoothFollow);
  EXPECT_EQ(Named(rig->target), "Truck5");
  for (int i = 0; i < 7; ++i) EXPECT_EQ(SlotName(i), "Truck" + std::to_string(i));
  // The index stayed at 3 while the rig went to the chase, so this press leads to view 4.
  cc->IndexUpdate();
  EXPECT_EQ(rig->mode, CameraRigMode::Fixed);
  EXPECT_EQ(Named(rig->fixed_anchor), "Truck4");
  // Without a trailer the free view may come closer.
  cc->IndexUpdate();
  cc->IndexUpdate();
  cc->IndexUpdate();
  EXPECT_EQ(rig->orbit_min_distance, 5.0f);
}

// Both chase anchors ask for follow_velocity, so only the delay can hold it off. At sixty frames a
// second, 55 frames fall just short of one second and 65 just past it.
TEST_F(CameraControlTest, ChaseLinesUpWithTravelOnlyAfterTheFirstSecond) {
  cc->SetCamera();
  EXPECT_FALSE(rig->follow_velocity);
  Frames(55);
  EXPECT_FALSE(rig->follow_velocity);
  Frames(10);
  EXPECT_TRUE(rig->follow_velocity);
}

TEST_F(CameraControlTest, HandBrakeBringsTheChaseCloserAndFullThrottleBack) {
  struct Case {
    int presses;  // camera button presses after the set-up
    float distance, height, offset;
  };
  // Slot 5 closes in by 2, slot 6 by 1.
  for (Case c : {Case{0, 10, 4, 2}, Case{6, 14, 6, 1}}) {
    SCOPED_TRACE(c.presses);
    // Makes the passes independent: the start view is slot 5 again, and six presses from -1 then
    // reach the chase on slot 6.
    cc->prev_smoothfollow_index = 0;
    cc->current_index = -1;
    cc->SetCamera();
    for (int i = 0; i < c.presses; ++i) cc->IndexUpdate();
    EXPECT_EQ(rig->distance, c.distance);
    vc->input().set_handbrake(1.0f);
    Frames(1);
    // For slot 5 the gap is 2, so one frame gives 10 - 0.05 * 2 = 9.9; for slot 6 it is 1, giving
    // 13.95. After 300 more frames the remaining gap is far below the tolerance.
    EXPECT_NEAR(rig->distance, c.distance - 0.05f * c.offset, 1e-4f);  // a twentieth of the gap per frame
    Frames(300);
    EXPECT_NEAR(rig->distance, c.distance - c.offset, 1e-3f);
    EXPECT_NEAR(rig->height, c.height - c.offset, 1e-3f);
    // Part throttle changes nothing; full throttle eases back out.
    vc->input().set_handbrake(0.0f);
    vc->input().set_throttle(0.5f);
    Frames(30);
    EXPECT_NEAR(rig->distance, c.distance - c.offset, 1e-3f);
    vc->input().set_throttle(1.0f);
    Frames(300);
    EXPECT_NEAR(rig->distance, c.distance, 1e-3f);
    EXPECT_NEAR(rig->height, c.height, 1e-3f);
    // A truck still rolling at 10 or more keeps the camera out.
    ASSERT_GE(vc->speed(), 10.0f);
    vc->input().set_throttle(0.0f);
    vc->input().set_handbrake(1.0f);
    const float out = rig->distance;
    Frames(1);
    EXPECT_EQ(rig->distance, out);
    // Both passes share one truck, so it is braked almost to a stop; at 10 or more the next pass's
    // hand brake would not move the camera.
    for (int f = 0; f < 1200 && vc->speed() > 0.1f; ++f) world.frame();
    vc->input().reset();
  }
}

TEST_F(CameraControlTest, ServiceFlyThroughVisitsEveryWaypointAndRestartsOnASecondVisit) {
  cc->SetCamera();
  for (int i = 0; i < 3; ++i) cc->IndexUpdate();  // fixed at slot 2
  std::vector<Vec3> points = {{30, 5, 0}, {30, 5, 30}, {0, 8, 30}};
  for (Vec3 p : points) {
    GameObject* w = world.create("Waypoint");
    w->set_position(p);
    cc->workshop_view.push_back(w);
  }
  // The first waypoint is 30 away along x only, so the first step, taken inside the call, moves
  // the camera by 0.3.
  camera_obj->set_position({0, 5, 0});
  cc->invoke("workshopView", "");
  EXPECT_FALSE(rig->enabled());
  // Each step closes a hundredth of the gap: it starts slowly.
  EXPECT_NEAR(camera_obj->position().x, 0.3f, 1e-4f);
  int visited = 0;
  for (int f = 0; f < 3000 && cc->index < 3; ++f) {
    world.frame();
    // The index moves on when a waypoint is reached, so the old count still names the point that
    // the camera must now be near.
    if (cc->index > visited) {
      EXPECT_LT(glm::length(camera_obj->position() - points[static_cast<std::size_t>(visited)]), 1.0f);
      visited = cc->index;
    }
  }
  ASSERT_EQ(visited, 3);
  Vec3 rest = camera_obj->position();
  Frames(30);
  EXPECT_EQ(camera_obj->position(), rest);  // the flight is over

  // A second visit flies the whole path again.
  cc->workshopView();
  EXPECT_EQ(cc->index, 0);
  Frames(5);
  // The flight ended near the last waypoint, at x close to 0, and the first one is at x = 30, so x
  // must grow.
  EXPECT_GT(camera_obj->position().x, rest.x);  // heading back to the first waypoint

  // Stopping in mid-flight restores the view from before the visit, fixed at slot 2, and the next
  // frame puts the camera there.
  cc->invoke("WorkShopViewStop", "");
  EXPECT_TRUE(rig->enabled());
  EXPECT_EQ(rig->mode, CameraRigMode::Fixed);
  Frames(1);
  EXPECT_EQ(camera_obj->position(), cc->vehicle_views[2]->position());
}

TEST_F(CameraControlTest, LevelCompleteRisesFromTheTrailersPointThenShowsTheDriver) {
  store->Mirror(true);
  cc->SetCamera();
  // Starting in the cab with the mirror setting on gives the level-complete view cab parts to
  // hide.
  cc->IndexUpdate();  // in the cab
  Attach();
  GameObject* over = hub->trailer->find_child("GameOverView");
  cc->LevelCompleteView();
  EXPECT_FALSE(rig->enabled());
  EXPECT_FALSE(parts.dashboard_camera->active_self());
  EXPECT_FALSE(parts.side_mirrors_left->active_self());
  EXPECT_TRUE(parts.vehicle_glass->active_self());
  const Vec3 start = over->position();
  EXPECT_EQ(camera_obj->position(), start);
  // The point is 2 above the trailer's origin at height 0, so the camera rises from 2 towards 22.
  EXPECT_FLOAT_EQ(cc->y_position, start.y + 20.0f);
  Frames(60);
  float y = camera_obj->position().y;
  EXPECT_GT(y, start.y + 1.0f);
  EXPECT_LT(y, cc->y_position);
  EXPECT_TRUE(parts.hands->active_self());  // still rising
  EXPECT_EQ(camera_obj->position().x, start.x);
  EXPECT_EQ(camera_obj->position().z, start.z);
  Frames(900);
  EXPECT_NEAR(camera_obj->position().y, cc->y_position, 0.11f);
  // From up there the parked rig is still in the middle of the picture, not an empty field.
  Vec3 to_rig = glm::normalize(hub->trailer->position() - camera_obj->position());
  // A cosine above 0.99 means within about 8 degrees. Looking level from 20 higher up would miss
  // the rig by far, so the camera must have tilted down.
  EXPECT_GT(glm::dot(camera_obj->forward(), to_rig), 0.99f);
  EXPECT_TRUE(parts.driver->active_self());
  EXPECT_FALSE(parts.hands->active_self());
  // The rig stays off for the rest of the scene.
  cc->IndexUpdate();
  // Both calls turn the rig back on in other tests; after the level is complete they must not.
  cc->WorkShopViewStop();
  EXPECT_FALSE(rig->enabled());
}

// The world holds nothing but the camera component. Seven presses go through the six views and
// wrap round, so each branch of the cycle meets the missing objects, and the checks look for the
// logged messages.
TEST(CameraControlAlone, MissingTruckRigAndTrailerAreLoggedNotFatal) {
  eng::World world;
  auto* bare = world.create("Camera")->add<CameraControl>();
  bare->SetCamera();
  bare->SetTrailerCamera();
  for (int i = 0; i < 7; ++i) bare->IndexUpdate();
  bare->workshopView();
  bare->WorkShopViewStop();
  bare->LevelCompleteView();
  world.frame();
  EXPECT_TRUE(bare->level_complete_view);
  EXPECT_TRUE(world.log().contains("CameraControl: no camera rig"));
  EXPECT_TRUE(world.log().contains("CameraControl: no current truck"));
  EXPECT_TRUE(world.log().contains("CameraControl: no trailer"));
}

}  // namespace
