#include "navigation/shortest_path_handling.h"

#include <gtest/gtest.h>

#include <cmath>

#include "route_fixture.h"

using routetest::dist_xz;

namespace {

constexpr glm::vec3 kTruckStart{10, 0, 0};
constexpr glm::vec3 kDropPoint{590, 0, 200};  // end of the main route
constexpr glm::vec3 kDetourEnd{300, 0, 400};  // reached by the detour road only

class RouteFinder : public routetest::RouteWorld {
 protected:
  void SetUp() override {
    RouteWorld::SetUp();
    truck = world.create("Truck");
    truck->set_position(kTruckStart);
    eng::GameObject* finder_object = world.create("ShortestPath", truck);
    finder_object->set_local_position({0, 1, 0});  // the child sits above the chassis
    finder = finder_object->add<ShortestPathHandling>();
    trail = world.create("Trail")->add<eng::LineRenderer>();
    map_line = world.create("MapLine")->add<eng::LineRenderer>();
    full_line = world.create("FullScreenLine")->add<eng::LineRenderer>();
    finder->lineR = {trail, map_line};
    finder->full_screen_line_renderer = full_line;
    hub->shortest_path = finder;
    drop = world.create("Drop");
    drop->set_position(kDropPoint);
  }
  glm::vec3 from() const { return finder->object().position(); }
  void Target(glm::vec3 p) {
    drop->set_position(p);
    finder->target = drop;
  }
  // Trail = first corners 0.25 up, map line = first corners flat at -2, both at most 10.
  void ExpectLinesFollow(const std::vector<glm::vec3>& fresh, bool trail_on, const char* when) {
    const std::size_t n = std::min<std::size_t>(fresh.size(), 10);
    ASSERT_GT(n, 0u) << when;
    EXPECT_EQ(finder->line_renderer_length, static_cast<int>(n)) << when;
    ASSERT_EQ(map_line->points.size(), n) << when;
    ASSERT_EQ(trail->points.size(), trail_on ? n : 0u) << when;
    for (std::size_t i = 0; i < n; ++i) {
      EXPECT_LT(dist_xz(map_line->points[i], fresh[i]), 0.05f) << when << " corner " << i;
      EXPECT_FLOAT_EQ(map_line->points[i].y, -2.0f) << when << " corner " << i;
      if (trail_on) {
        EXPECT_LT(glm::distance(trail->points[i], fresh[i] + glm::vec3(0, 0.25f, 0)), 0.05f) << when << " corner " << i;
      }
    }
  }

  eng::GameObject* truck = nullptr;
  eng::GameObject* drop = nullptr;
  ShortestPathHandling* finder = nullptr;
  eng::LineRenderer* trail = nullptr;
  eng::LineRenderer* map_line = nullptr;
  eng::LineRenderer* full_line = nullptr;
};

TEST_F(RouteFinder, LeadsFromTheTruckAlongTheRoadToTheTarget) {
  Target(kDropPoint);
  world.frame();
  const auto fresh = fresh_path(from(), kDropPoint);
  ASSERT_GE(fresh.size(), 3u) << "the main route turns twice";
  ExpectLinesFollow(fresh, true, "first frame");
  EXPECT_LT(dist_xz(trail->points.front(), kTruckStart), 1.0f);
  EXPECT_LT(dist_xz(trail->points.back(), kDropPoint), 1.0f);
  // Every leg of the drawn line stays on the roads: it never cuts across the blocks.
  for (const auto& p : routetest::sample(map_line->points, 2.0f))
    EXPECT_TRUE(on_roads({p.x, 0, p.z}, 1.0f)) << p.x << ", " << p.z;
  // The short way, not the detour.
  EXPECT_LT(eng::nav::NavQuery::path_length(trail->points), 820.0f);
}

TEST_F(RouteFinder, DrawsOnlyTheFirstTenCornersOfALongRoute) {
  truck->set_position(routetest::serpentine_start());
  Target(routetest::serpentine_end());
  world.frame();
  const auto fresh = fresh_path(from(), routetest::serpentine_end());
  ASSERT_GT(fresh.size(), 14u);
  ExpectLinesFollow(fresh, true, "serpentine");
  EXPECT_EQ(finder->line_renderer_length, 10);

  // The full-screen map shows every corner, high above the world.
  finder->FullScreenMapPath(true);
  ASSERT_EQ(full_line->points.size(), fresh.size());
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    EXPECT_LT(dist_xz(full_line->points[i], fresh[i]), 0.05f) << i;
    EXPECT_FLOAT_EQ(full_line->points[i].y, 1005.0f) << i;
  }
}

TEST_F(RouteFinder, TrailFollowsTheSettingWhileTheMapLineStays) {
  Target(kDropPoint);
  for (bool on : {true, false, true}) {
    store->DirectionalTrails(on);
    world.frame();
    ExpectLinesFollow(fresh_path(from(), kDropPoint), on, on ? "trails on" : "trails off");
  }
}

TEST_F(RouteFinder, NoTargetEmptiesTheLinesButNotTheFullScreenRoute) {
  Target(kDropPoint);
  world.frame();
  finder->FullScreenMapPath(true);
  const std::size_t full = full_line->points.size();
  ASSERT_GT(full, 0u);

  finder->target = nullptr;
  world.frame();
  EXPECT_TRUE(trail->points.empty());
  EXPECT_TRUE(map_line->points.empty());
  EXPECT_EQ(full_line->points.size(), full) << "only a full-screen call clears the full-screen route";

  // A destroyed target reads as none, too.
  Target(kDropPoint);
  world.frame();
  ASSERT_FALSE(map_line->points.empty());
  world.destroy(drop);
  world.frame();
  world.frame();
  EXPECT_TRUE(map_line->points.empty());

  finder->FullScreenMapPath(true);  // asked to draw, but there is nothing to lead to
  EXPECT_TRUE(full_line->points.empty());
  EXPECT_FALSE(finder->distance_shown());
}

TEST_F(RouteFinder, FullScreenMapShowsTheStraightDistanceAndTheWholeRouteUntilClosed) {
  Target(kDropPoint);
  world.frame();
  finder->FullScreenMapPath(true);
  const float straight = glm::distance(from(), kDropPoint);
  EXPECT_TRUE(finder->distance_shown());
  EXPECT_EQ(finder->shown_distance(), static_cast<int>(std::trunc(straight)));
  const auto fresh = fresh_path(from(), kDropPoint);
  ASSERT_EQ(full_line->points.size(), fresh.size());
  // The label is as the crow flies: well short of the road's bend.
  EXPECT_LT(static_cast<float>(finder->shown_distance()) + 100.0f, eng::nav::NavQuery::path_length(fresh));

  // Drawn once: driving on while the map is open leaves it as it was.
  const auto drawn = full_line->points;
  truck->set_position({100, 0, 0});
  world.frame();
  EXPECT_EQ(full_line->points, drawn);
  EXPECT_EQ(finder->shown_distance(), static_cast<int>(std::trunc(straight)));

  finder->FullScreenMapPath(false);
  EXPECT_TRUE(full_line->points.empty());
  EXPECT_FALSE(finder->distance_shown());
  EXPECT_EQ(finder->shown_distance(), 0);
}

TEST_F(RouteFinder, ANewTargetReroutesAtOnce) {
  Target(kDropPoint);
  world.frame();
  ExpectLinesFollow(fresh_path(from(), kDropPoint), true, "to the drop point");

  // As when the trailer is coupled and the route turns to the parking: another object.
  eng::GameObject* parking = world.create("Parking");
  parking->set_position(kDetourEnd);
  finder->target = parking;
  world.frame();
  const auto fresh = fresh_path(from(), kDetourEnd);
  ExpectLinesFollow(fresh, true, "to the parking");
  EXPECT_LT(dist_xz(map_line->points.back(), kDetourEnd), 1.0f);
  EXPECT_LT(map_line->points[1].x, 10.0f) << "the detour starts north along x = 0";

  // The same target object moved (a marker dragged, a trailer pushed).
  parking->set_position({450, 0, 200});
  world.frame();
  ExpectLinesFollow(fresh_path(from(), {450, 0, 200}), true, "moved target");
}

TEST_F(RouteFinder, TargetOffTheRoadsKeepsTheLastRouteAndAnIslandGetsTheClosestReach) {
  Target(kDropPoint);
  world.frame();
  const auto before = map_line->points;
  const auto trail_before = trail->points;
  ASSERT_FALSE(before.empty());
  Target({2000, 0, 2000});  // no road anywhere near: no path at all
  for (int i = 0; i < 3; ++i) world.frame();
  EXPECT_EQ(finder->line_renderer_length, 0);
  EXPECT_EQ(map_line->points, before);
  EXPECT_EQ(trail->points, trail_before);

  // On a piece of road no road leads to: the route goes as close as the roads allow.
  Target({1000, 0, 1000});
  world.frame();
  const auto fresh = fresh_path(from(), {1000, 0, 1000});
  ExpectLinesFollow(fresh, true, "island");
  EXPECT_GT(dist_xz(map_line->points.back(), {1000, 0, 1000}), 300.0f);
  EXPECT_TRUE(on_roads(map_line->points.back(), 1.0f));
}

// The per-frame route runs on a kept corridor; it must still match a fresh search every frame.
// (Not on the serpentine: there Detour's search picks a slightly different polygon chain from
// different starts, so even two fresh searches disagree on a far corner now and then.)
TEST_F(RouteFinder, CornersAgreeWithAFreshQueryAsTheTruckDrives) {
  struct Case {
    const char* name;
    glm::vec3 start, end;
  } cases[] = {
      {"main route", kTruckStart, kDropPoint},
      {"detour", {0, 0, 20}, kDetourEnd},
      {"back again", kDetourEnd, {20, 0, 0}},
  };
  for (const auto& c : cases) {
    truck->set_position(c.start);
    Target(c.end);
    world.frame();
    const auto route = fresh_path(from(), c.end);
    // About 1 m a frame, weaving across the lane as a truck does.
    const auto points = routetest::sample(route, 1.0f);
    for (std::size_t i = 0; i + 1 < points.size(); i += 3) {
      const glm::vec3 dir = points[i + 1] - points[i];
      const glm::vec3 side = glm::length(dir) > 0 ? glm::normalize(glm::vec3(-dir.z, 0, dir.x)) : glm::vec3(0);
      truck->set_position(points[i] + side * (1.2f * std::sin(static_cast<float>(i) * 0.1f)) - glm::vec3(0, 0.25f, 0));
      world.frame();
      ExpectLinesFollow(fresh_path(from(), c.end, 10), true, c.name);
      if (HasFailure()) return;
    }
  }
}

TEST(RouteFinderWithoutMesh, DrawsNothingUntilTheWorldHasAMesh) {
  eng::World world;
  world.service<world::WorldService>().set_network_file("/nonexistent/road_network.json");
  world.create("DataStorage")->add<DataStorage>();
  eng::GameObject* truck = world.create("Truck");
  truck->set_position(kTruckStart);
  auto* finder = world.create("ShortestPath", truck)->add<ShortestPathHandling>();
  auto* line = world.create("MapLine")->add<eng::LineRenderer>();
  finder->lineR = {nullptr, line};  // a missing trail line is skipped
  eng::GameObject* drop = world.create("Drop");
  drop->set_position(kDropPoint);
  finder->target = drop;
  world.frame();
  EXPECT_TRUE(line->points.empty());
  finder->FullScreenMapPath(true);  // no full-screen line set: only the distance
  EXPECT_TRUE(finder->distance_shown());

  routetest::use_small_network(world);
  world.frame();
  EXPECT_GT(line->points.size(), 2u);
  EXPECT_LT(dist_xz(line->points.back(), kDropPoint), 1.0f);

  // The network loaded again: a new mesh under the route finder.
  routetest::use_small_network(world);
  world.frame();
  EXPECT_LT(dist_xz(line->points.back(), kDropPoint), 1.0f);
}

}  // namespace
