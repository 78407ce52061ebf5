// The full-screen map on the real gameplay scene: opening and closing, the
// zoom and pan limits, the distance read-out, and a manual route target.
#include <gtest/gtest.h>

#include "navigation/full_screen_map_handling.h"
#include "navigation/shortest_path_handling.h"
#include "platform/nav/nav_query.h"
#include "support/gameplay_fixture.h"
#include "world/world_service.h"

namespace {

// Steers the open map by zoom slider, zoom buttons, pan sliders and finger drags, and reads the
// outcome off the map camera. The camera's orthographic size is a hundred times the zoom slider's
// value, and that size decides how far the pan sliders reach about the fixed centre (-3882, 211),
// so a test sets the zoom before it pans. Other tests cover the distance panel, the scaling of a
// marker's pop-ups, and the route that follows a manual target through the UI and the hub.
class FullScreenMap : public GameplayFixture {
 protected:
  void SetUp() override {
    Load(1);
    map = hub->full_screen_map.get();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->camer_size_slider.get(), nullptr);
    ASSERT_NE(map->x_position.get(), nullptr);
    ASSERT_NE(map->z_position.get(), nullptr);
  }
  eng::Camera& Cam() { return *map->map_camera.get(); }
  // SetUp asserts both pan sliders, and a fatal failure there keeps the test body from running, so
  // X() and Z() dereference without a check.
  eng::ui::Slider& X() { return *map->x_position.get(); }
  eng::ui::Slider& Z() { return *map->z_position.get(); }
  FullScreenMapHandling* map = nullptr;
};

TEST_F(FullScreenMap, OpensOverTheTruckInPlaceOfTheHudAndClosesBack) {
  map->MapOpenClose(true);
  ASSERT_NE(map->map_camera.get(), nullptr);
  EXPECT_TRUE(Cam().object().active_self());
  EXPECT_FLOAT_EQ(Cam().orthographic_size, 1200.0f);
  EXPECT_FLOAT_EQ(map->camer_size_slider->value(), 12.0f);
  EXPECT_TRUE(X().object().active_self()) << "zoomed in: the map pans";
  EXPECT_TRUE(Z().object().active_self());
  const eng::Vec3 truck = hub->truck->position();
  EXPECT_NEAR(Cam().object().position().x, truck.x, 0.01f) << "centred on the truck";
  EXPECT_NEAR(Cam().object().position().z, truck.z, 0.01f);
  EXPECT_TRUE(Shown(DialogueType::FullScreenMapUI));
  EXPECT_FALSE(Shown(DialogueType::GamePlayUI));
  EXPECT_TRUE(map->map.get()->active_self());

  map->MapOpenClose(false);
  EXPECT_FALSE(Cam().object().active_self());
  EXPECT_FALSE(Shown(DialogueType::FullScreenMapUI));
  EXPECT_TRUE(Shown(DialogueType::GamePlayUI));
  EXPECT_FALSE(hub->shortest_path->distance_shown());
}

// The HUD comes up a second after the engine starts; a map opened in that
// second stays up, and closing it brings the HUD back.
TEST_F(FullScreenMap, AMapOpenedWhileTheEngineStartsStaysUpUntilClosed) {
  ui->EngnieStart();
  map->MapOpenClose(true);
  Seconds(1.5f);
  EXPECT_TRUE(Shown(DialogueType::FullScreenMapUI));
  EXPECT_FALSE(Shown(DialogueType::GamePlayUI));
  map->MapOpenClose(false);
  EXPECT_TRUE(Shown(DialogueType::GamePlayUI));
}

TEST_F(FullScreenMap, ZoomSliderSetsTheSizeAndThePanRanges) {
  struct Case {
    float zoom, size;
    bool x_pans, z_pans;
    float x_half, z_half;  // ranges about the centre, when panning
  };
  // The expected halves fit 1.7 * (2600 - size) for x and 1.105 * (4000 - size) for z, with
  // nothing below zero. At zoom 20 the size is 2000, giving 1.7 * 600 = 1020 and 1.105 * 2000 =
  // 2210. At zoom 30 x has run out while z still has 1105 to give, and at 40 z reaches zero too,
  // so its slider is hidden.
  for (Case c : {Case{20, 2000, true, true, 1020, 2210}, Case{4, 400, true, true, 3740, 3978},
                 Case{30, 3000, false, true, 0, 1105}, Case{40, 4000, false, false, 0, 0},
                 Case{44, 4400, false, false, 0, 0}}) {
    map->MapOpenClose(true);
    map->camer_size_slider->set_value(c.zoom);
    EXPECT_FLOAT_EQ(Cam().orthographic_size, c.size) << c.zoom;
    EXPECT_EQ(X().object().active_self(), c.x_pans) << c.zoom;
    EXPECT_EQ(Z().object().active_self(), c.z_pans) << c.zoom;
    // With a half of zero, minimum and maximum both equal the centre, so a hidden slider can hold
    // no other position.
    EXPECT_FLOAT_EQ(X().min_value, -3882.0f - c.x_half) << c.zoom;
    EXPECT_FLOAT_EQ(X().max_value, -3882.0f + c.x_half) << c.zoom;
    EXPECT_FLOAT_EQ(Z().min_value, 211.0f - c.z_half) << c.zoom;
    EXPECT_FLOAT_EQ(Z().max_value, 211.0f + c.z_half) << c.zoom;
    map->MapOpenClose(false);
  }
}

TEST_F(FullScreenMap, PanningStaysWithinTheRangeAndNarrowingTheRangePullsTheCameraIn) {
  map->MapOpenClose(true);
  map->camer_size_slider->set_value(4);
  // Both values lie far outside the range at size 400, so the slider has to clamp them: x ends at
  // -3882 - 3740 = -7622 and z at 211 + 3978 = 4189.
  X().set_value(-3882.0f - 10000.0f);
  Z().set_value(211.0f + 10000.0f);
  EXPECT_FLOAT_EQ(Cam().object().position().x, -3882.0f - 3740.0f);
  EXPECT_FLOAT_EQ(Cam().object().position().z, 211.0f + 3978.0f);
  map->camer_size_slider->set_value(20);  // narrower: the camera comes back inside
  EXPECT_FLOAT_EQ(Cam().object().position().x, -3882.0f - 1020.0f);
  EXPECT_FLOAT_EQ(Cam().object().position().z, 211.0f + 2210.0f);
  map->camer_size_slider->set_value(44);  // whole map: back on the centre
  EXPECT_FLOAT_EQ(Cam().object().position().x, -3882.0f);
  EXPECT_FLOAT_EQ(Cam().object().position().z, 211.0f);
}

TEST_F(FullScreenMap, ZoomButtonsStopAtTheClosestAndTheWidestView) {
  map->MapOpenClose(true);
  map->zoom_ratio = 300;
  // Twenty steps of 300 from the opening size of 1200 would reach 7200, so the size must stop at
  // 4400. The same number of steps back would fall below zero, and stops at 400.
  for (int i = 0; i < 20; ++i) map->CameraSize(1);
  EXPECT_FLOAT_EQ(Cam().orthographic_size, 4400.0f);
  EXPECT_FALSE(X().object().active_self()) << "the whole world: no panning";
  EXPECT_FLOAT_EQ(Cam().object().position().x, -3882.0f);
  for (int i = 0; i < 20; ++i) map->CameraSize(-1);
  EXPECT_FLOAT_EQ(Cam().orthographic_size, 400.0f);
  EXPECT_TRUE(X().object().active_self());  // the pan limits follow the buttons too
  EXPECT_FLOAT_EQ(X().max_value, -3882.0f + 3740.0f);
  // The argument multiplies the step: 400 + 2 * 300 = 1000.
  map->CameraSize(2);
  EXPECT_FLOAT_EQ(Cam().orthographic_size, 1000.0f);
}

TEST_F(FullScreenMap, DistanceReadsWholeMetresAndHidesWithItsPanel) {
  map->ShowDistance(true, 1234);
  EXPECT_EQ(map->distance->text, "1234m");
  EXPECT_TRUE(map->distance->object().parent()->active_self());
  map->ShowDistance(false, 0);
  EXPECT_FALSE(map->distance->object().parent()->active_self());
}

TEST_F(FullScreenMap, PopUpsKeepTheirSizeOnScreenAsTheMapZooms) {
  eng::GameObject* marker = world.create("Destination");
  // Only child 2 is active, so it stands for the pop-up now showing, and its scale is the one read
  // below.
  for (int i = 0; i < 4; ++i) world.create("Child" + std::to_string(i), marker)->set_active(i == 2);
  hub->destination_update = marker;
  map->MapOpenClose(true);
  // The scale is size / 628 + 0.5. Zoom 6.28 gives size 628 and a scale of 1.5, and zoom 44 gives
  // about 7.51.
  for (auto [zoom, scale] : {std::pair{6.28f, 1.5f}, std::pair{44.0f, 4400.0f / 628.0f + 0.5f}}) {
    map->camer_size_slider->set_value(zoom);
    EXPECT_NEAR(marker->child(2)->local_scale().x, scale, 1e-3f) << zoom;
  }
}

TEST_F(FullScreenMap, AManualTargetLeadsTheRouteUntilRemoved) {
  auto* route = hub->shortest_path.get();
  ASSERT_NE(route, nullptr);
  eng::GameObject* marker = world.create("Destination");
  // Created before its siblings so that it is child 0, the one SetTarget hands to the route as its
  // target.
  eng::GameObject* point = world.create("Target", marker);
  const world::Anchor* far = world.service<world::WorldService>().network()->anchor("drop_parking_05");
  ASSERT_NE(far, nullptr);
  point->set_position(far->position);
  for (int i = 1; i < 4; ++i) world.create("Child" + std::to_string(i), marker)->set_active(false);
  hub->destination_update = marker;
  hub->trailer.reset();  // no job under way, which would keep its route
  ui->SetTarget();
  EXPECT_EQ(route->target.get(), point);
  Frames(2);
  // The route's corners (only the first few are drawn, at the lines' heights) are those of the way to the point.
  ASSERT_FALSE(route->n_path.corners.empty());
  // A separate query over the same navmesh gives the expected way, independent of what the route
  // object has stored.
  eng::nav::NavQuery fresh(*world.service<world::WorldService>().navmesh());
  std::vector<glm::vec3> way;
  ASSERT_EQ(fresh.find_path(route->object().position(), point->position(), way), eng::nav::NavStatus::Ok);
  eng::Vec3 end = way.back();
  EXPECT_LT(glm::distance(eng::Vec2(end.x, end.z), eng::Vec2(point->position().x, point->position().z)), 60.0f);
  // The stored route may hold fewer corners than the full way but not more, which also keeps
  // way[i] in bounds in the loop.
  ASSERT_LE(route->n_path.corners.size(), way.size());
  // Corners are compared in plan only, on x and z, because the route's are set at the height of
  // its lines.
  for (std::size_t i = 1; i < route->n_path.corners.size(); ++i)
    EXPECT_LT(glm::distance(eng::Vec2(route->n_path.corners[i].x, route->n_path.corners[i].z), eng::Vec2(way[i].x, way[i].z)), 1.0f)
        << i;
  ui->RemoveTarget();
  EXPECT_EQ(route->target.get(), nullptr);
  EXPECT_EQ(hub->destination_update.get(), nullptr);
}

}  // namespace

namespace {

// Unnamed namespaces in one source file are the same namespace, so the fixture above is in reach
// here.
TEST_F(FullScreenMap, DraggingMovesTheMapWithTheFingerWithinThePanRange) {
  eng::GameObject* area = map->map->find_child("MapDragArea");
  ASSERT_NE(area, nullptr);
  auto* drag = area->get<MapDrag>();
  ASSERT_NE(drag, nullptr);
  map->MapOpenClose(true);
  map->camer_size_slider->set_value(44);
  drag->drag_begin({600, 300}, {640, 360});
  drag->drag_move({700, 300});  // zoomed out: nothing pans
  EXPECT_FLOAT_EQ(Cam().object().position().x, -3882.0f);

  map->camer_size_slider->set_value(20);  // 2000 m half-height over 720 pixels
  const float per_pixel = 2.0f * 2000.0f / static_cast<float>(world.device().screen_height());
  drag->drag_begin({600, 300}, {640, 360});
  // The map follows the finger, so the camera goes the opposite way. On a 720 pixel high screen a
  // pixel is about 5.56 m: 100 pixels right takes x down by some 556 m, and the drop of 50 in the
  // pointer's y takes z up by some 278 m. Both are inside the ranges of 1020 and 2210.
  drag->drag_move({700, 250});
  EXPECT_NEAR(Cam().object().position().x, -3882.0f - 100.0f * per_pixel, 0.01f);
  EXPECT_NEAR(Cam().object().position().z, 211.0f + 50.0f * per_pixel, 0.01f);
  drag->drag_move({2700, 250});  // far past the range: stops at its end
  EXPECT_FLOAT_EQ(Cam().object().position().x, -3882.0f - 1020.0f);
  drag->drag_end();
  // Back at the x where the drag began, a live drag would return the camera to the centre. It
  // stays at the range's end because drag_end has let go.
  drag->drag_move({600, 250});
  EXPECT_FLOAT_EQ(Cam().object().position().x, -3882.0f - 1020.0f);
}

}  // namespace
