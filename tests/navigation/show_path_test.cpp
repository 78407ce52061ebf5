/*
 * Builds a small road world with a selected truck and a drop point, and checks the route line
 * drawn between them. The fixture leaves the object that carries the component inactive, so each
 * test first sets the start, target and fallback fields, then activates it and steps the world
 * frame by frame. What the component did is read back from the points of its line renderer. Timing
 * matters throughout: a route is recomputed only at intervals, so tests that change something must
 * step past one interval before they look.
 */
#include "navigation/show_path.h"

#include <gtest/gtest.h>

#include "route_fixture.h"
#include "vehicle/vehicles.h"

using routetest::dist_xz;

namespace {

constexpr glm::vec3 kTruckStart{10, 0, 0};
constexpr glm::vec3 kDropPoint{590, 0, 200};

class RouteLine : public routetest::RouteWorld {
 protected:
  void SetUp() override {
    RouteWorld::SetUp();
    truck = world.create("Truck");
    truck->set_position(kTruckStart);
    // The catalogue's current truck is the line's default start.
    vehicles = world.create("Vehicles")->add<Vehicles>();
    // Index 1 must exist before CurrentVehicle(1) selects it. Slot 0 keeps no vehicle, so finding
    // the truck proves that the selected index is used and not simply the first entry.
    vehicles->vehicleInfos.resize(2);
    vehicles->vehicleInfos[1].vehicle = truck;
    vehicles->CurrentVehicle(1);
    end = world.create("End");
    end->set_position(kDropPoint);
    holder = world.create("ShowPath");
    // Inactive before the component is added, so that it cannot start running with its fields
    // still unset.
    holder->set_active(false);
    show = holder->add<ShowPath>();
    show->lineRendererTemplate = {"PathLine", [](eng::GameObject& root) { root.add<eng::LineRenderer>(); }};
  }
  // Null until the component has made its line, and null again once that line object is destroyed.
  eng::LineRenderer* Line() const { return show->_lineRenderer.get(); }

  eng::GameObject* truck = nullptr;
  eng::GameObject* end = nullptr;
  eng::GameObject* holder = nullptr;
  Vehicles* vehicles = nullptr;
  ShowPath* show = nullptr;
};

TEST_F(RouteLine, DrawsAFlatTexturedLineFromTheSelectedTruckToTheFallbackTarget) {
  show->endTransform = end;
  holder->set_active(true);
  world.frame();  // takes the fallback, then draws a frame later
  world.frame();
  EXPECT_EQ(show->player.get(), truck);
  EXPECT_EQ(show->target.get(), end) << "no target: the fallback";
  eng::LineRenderer* line = Line();
  ASSERT_NE(line, nullptr);
  eng::GameObject& line_object = line->object();
  EXPECT_EQ(line_object.layer(), 12);
  EXPECT_LT(glm::distance(line_object.local_euler(), glm::vec3(90, 0, 0)), 1e-3f);
  EXPECT_FLOAT_EQ(line->width_multiplier, 10.0f);
  EXPECT_EQ(line->own_material().texture_scale("_MainTex"), eng::Vec2(0.08f, 1.0f));

  // The expected route is worked out separately by the fixture. Only x and z are compared with it,
  // because the drawn points are all lifted to a height of 2.
  const auto fresh = fresh_path(kTruckStart, kDropPoint);
  ASSERT_EQ(line->points.size(), fresh.size());
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    EXPECT_LT(dist_xz(line->points[i], fresh[i]), 0.05f) << i;
    EXPECT_FLOAT_EQ(line->points[i].y, 2.0f) << i;
  }
}

TEST_F(RouteLine, RedrawsEveryOneAndAQuarterSecondsAndFollowsItsOwnStartAndTarget) {
  eng::GameObject* start = world.create("Start");
  start->set_position({300, 0, 100});
  show->startTransform = start;
  show->endTransform = end;
  eng::GameObject* other = world.create("Other");
  other->set_position({0, 0, 300});
  show->target = other;
  holder->set_active(true);
  // One frame is enough here because the target is already set; the fallback case above needs a
  // second one.
  world.frame();
  const std::vector<glm::vec3> first = Line()->points;
  ASSERT_FALSE(first.empty());
  EXPECT_LT(dist_xz(first.front(), {300, 0, 100}), 1.0f) << "a set start wins over the truck";
  EXPECT_LT(dist_xz(first.back(), {0, 0, 300}), 1.0f);

  // A change shows at the next redraw: not before 1.25 s, at most one frame after.
  other->set_position({600, 0, 300});
  int frames = 0;
  // The cap makes a line that never redraws fail the bounds below instead of hanging the test. At
  // 60 frames a second, 1.25 s is 75 frames, which the range 74 to 77 brackets.
  while (Line()->points == first && frames < 200) {
    world.frame();
    ++frames;
  }
  EXPECT_GE(frames, 74);
  EXPECT_LE(frames, 77);
  EXPECT_LT(dist_xz(Line()->points.back(), {600, 0, 300}), 1.0f);

  // Takes effect at once: the target is back to the fallback with no frame in between.
  show->ResetTarget();
  EXPECT_EQ(show->target.get(), end);
}

TEST_F(RouteLine, WaitsForATargetAndDrawsNothingMeanwhile) {
  holder->set_active(true);
  for (int i = 0; i < 10; ++i) world.frame();
  ASSERT_NE(Line(), nullptr);
  EXPECT_TRUE(Line()->points.empty());
  show->endTransform = end;
  world.frame();
  world.frame();
  EXPECT_FALSE(Line()->points.empty()) << "picks up the fallback target as soon as there is one";

  // Unreachable (off every road): a line of no points.
  end->set_position({2000, 0, 2000});
  // 80 frames outlast one redraw interval, so the old route must have been replaced by the empty
  // one.
  for (int i = 0; i < 80; ++i) world.frame();
  EXPECT_TRUE(Line()->points.empty());
}

TEST_F(RouteLine, DisablingRemovesTheLineForGood) {
  show->endTransform = end;
  holder->set_active(true);
  world.frame();
  // A weak handle taken while the line still exists: it reads null after the object is destroyed,
  // where a plain pointer would dangle.
  eng::ObjectRef line_object = &Line()->object();
  show->set_enabled(false);
  world.frame();
  EXPECT_EQ(line_object.get(), nullptr);
  EXPECT_EQ(Line(), nullptr);
  show->set_enabled(true);
  // Longer than a redraw interval, so a line brought back late by the periodic redraw would be
  // caught too.
  for (int i = 0; i < 100; ++i) world.frame();
  EXPECT_EQ(Line(), nullptr) << "the line is made only when the component first runs";
  EXPECT_EQ(world.find("PathLine"), nullptr);
}

TEST_F(RouteLine, SceneDataMistakesAreLoggedNotFatal) {
  show->lineRendererTemplate = {"Empty", [](eng::GameObject&) {}};  // no line renderer on it
  show->endTransform = end;
  vehicles->vehicleInfos.clear();  // no current truck either
  holder->set_active(true);
  for (int i = 0; i < 80; ++i) world.frame();
  EXPECT_EQ(Line(), nullptr);
  EXPECT_EQ(show->player.get(), nullptr);
}

}  // namespace
