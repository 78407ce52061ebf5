/*
 * Runs the navigation code over a road network: baking a mesh, finding corner paths, following a
 * moving start and target, driving crowd agents and caching the bake on disk. The fixture bakes
 * one mesh for its whole suite, and its tests read that mesh through their own query, corridor or
 * crowd objects, so none of them may bake into it again. The path from kStart to kEnd serves as
 * the yardstick: it is held against the roads, a fresh query and a mesh loaded from the cache. The
 * bake and cache tests create their own meshes, since they replace them or make them fail.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "platform/nav/nav_corridor.h"
#include "platform/nav/nav_crowd.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_query.h"
#include "road_fixture.h"

using namespace eng::nav;

namespace {

class NavFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Runs once before the suite's first test. The report is kept so that a test can assert on it,
    // since the bake's outcome isn't checked here.
    mesh_ = new NavMesh();
    report_ = mesh_->bake(navtest::road_geometry(), navtest::fixture_settings());
  }
  static void TearDownTestSuite() {
    delete mesh_;
    mesh_ = nullptr;
  }
  static NavMesh* mesh_;
  static BakeReport report_;
};
// Non-inline static members need this definition outside the class to link.
NavMesh* NavFixture::mesh_ = nullptr;
BakeReport NavFixture::report_;

constexpr glm::vec3 kStart{10, 0, 0};
constexpr glm::vec3 kEnd{590, 0, 200};

// Points every `step` metres along a corner list.
std::vector<glm::vec3> sample(const std::vector<glm::vec3>& corners, float step) {
  std::vector<glm::vec3> out;
  for (std::size_t i = 1; i < corners.size(); ++i) {
    const float len = glm::distance(corners[i - 1], corners[i]);
    // At least one step, so a leg shorter than `step` still yields its start. Rounding down can
    // space points wider than asked: a 5 m leg with step 2 gives n = 2 and points 2.5 m apart.
    const int n = std::max(1, static_cast<int>(len / step));
    // k stops before n, because the end of this leg is the start of the next and would appear
    // twice. The very last corner is added after the loop; an empty list stays empty.
    for (int k = 0; k < n; ++k) out.push_back(glm::mix(corners[i - 1], corners[i], static_cast<float>(k) / n));
  }
  if (!corners.empty()) out.push_back(corners.back());
  return out;
}

// Leaves height out, because the mesh surface may lie a little above or below the road it was
// baked from.
float dist_xz(glm::vec3 a, glm::vec3 b) { return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z)); }

}  // namespace

TEST_F(NavFixture, BakesTiledMeshOverTheRoads) {
  ASSERT_EQ(report_.status, NavStatus::Ok) << report_.message;
  EXPECT_GT(report_.tiles, 20);  // 64 m tiles over about 1 km: many tiles, empty ones skipped
  EXPECT_GT(report_.polygons, report_.tiles);
  EXPECT_GT(report_.bytes, 0u);
}

TEST_F(NavFixture, ShortestPathFollowsTheRoadsFromStartToEnd) {
  NavQuery q(*mesh_);
  const PathResult r = q.find_path(kStart, kEnd);
  ASSERT_EQ(r.status, NavStatus::Ok);
  // Stops the test here if there are too few corners, since front() and back() need a non-empty
  // list.
  ASSERT_GE(r.corners.size(), 4u);  // start, two bends, end
  EXPECT_LT(dist_xz(r.corners.front(), kStart), 0.5f);
  EXPECT_LT(dist_xz(r.corners.back(), kEnd), 0.5f);
  // Takes the short route, not the detour: about 790 m less corner cutting.
  const float len = NavQuery::path_length(r.corners);
  // The straight line between the two points is only about 614 m, so the lower bound catches a
  // path cutting across the fields, and the upper one catches the detour.
  EXPECT_GT(len, 760.0f);
  EXPECT_LT(len, 800.0f);
  // Checking corners alone would miss a leg that leaves the road between two good ones, so the
  // legs are sampled too.
  for (glm::vec3 p : sample(r.corners, 2.0f)) {
    EXPECT_TRUE(navtest::on_roads(p)) << p.x << "," << p.z;
    EXPECT_NEAR(p.y, 0.0f, 0.6f);  // on the surface, a cell height or so above it
  }
}

TEST_F(NavFixture, ReportsPartialOrNoPathInsteadOfGuessing) {
  NavQuery q(*mesh_);
  struct Case {
    const char* what;
    glm::vec3 end;
    NavStatus expected;
  } cases[] = {
      {"island no road reaches", {1000, 0, 1000}, NavStatus::Partial},
      {"field far from every road", {150, 0, 100}, NavStatus::NoPath},
      {"not a number", {NAN, 0, 0}, NavStatus::InvalidInput},
  };
  for (const auto& c : cases) {
    // Starts with a junk corner, so the checks for an empty list prove that a failed search clears
    // old output.
    std::vector<glm::vec3> corners{{1, 2, 3}};
    const NavStatus st = q.find_path(kStart, c.end, corners);
    EXPECT_EQ(st, c.expected) << c.what;
    if (st == NavStatus::Partial) {
      ASSERT_FALSE(corners.empty()) << c.what;
      // A partial path still gives usable corners, but they have to end well short of the island.
      EXPECT_GT(dist_xz(corners.back(), c.end), 300.0f) << c.what;  // stops where the roads end
      EXPECT_TRUE(navtest::on_roads(corners.back())) << c.what;
    } else {
      EXPECT_TRUE(corners.empty()) << c.what;
    }
  }
  // A mesh that was never baked has its own status, distinct from finding no path.
  NavMesh empty;
  NavQuery none(empty);
  std::vector<glm::vec3> corners;
  EXPECT_EQ(none.find_path(kStart, kEnd, corners), NavStatus::NoMesh);
}

TEST_F(NavFixture, CornerLimitGivesTheFirstCornersOfTheFullPath) {
  NavQuery q(*mesh_);
  std::vector<glm::vec3> all, first;
  ASSERT_EQ(q.find_path(kStart, kEnd, all), NavStatus::Ok);
  // A cut-off corner list still counts as Ok: the limit shortens the output and doesn't make the
  // path partial.
  ASSERT_EQ(q.find_path(kStart, kEnd, first, 2), NavStatus::Ok);
  ASSERT_EQ(first.size(), 2u);
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_LT(glm::distance(first[i], all[i]), 1e-3f);
}

TEST_F(NavFixture, CorridorGivesTheCornersOfAFreshQueryAsTheStartMoves) {
  // The corridor works on one query and the comparison on another, so the reference searches don't
  // run through the object under test.
  NavQuery fresh_q(*mesh_), corridor_q(*mesh_);
  NavCorridor corridor(corridor_q);
  std::vector<glm::vec3> route, fresh, kept;
  ASSERT_EQ(fresh_q.find_path(kStart, kEnd, route), NavStatus::Ok);
  auto same = [&](const char* when, std::size_t step) {
    // ASSERT leaves just this lambda, not the test, but that is enough to protect the indexing
    // below from lists of different length.
    ASSERT_EQ(kept.size(), fresh.size()) << when << " step " << step;
    for (std::size_t i = 0; i < kept.size(); ++i)
      EXPECT_LT(glm::distance(kept[i], fresh[i]), 0.05f) << when << " step " << step << " corner " << i;
  };
  // Drive along the route in frame-sized steps (about 1 m), weaving across the lane as a truck does.
  const auto points = sample(route, 1.0f);
  // The direction needs a following point, so the last point is not driven to.
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const glm::vec3 dir = points[i + 1] - points[i];
    // Turns the direction a quarter in the ground plane: (1, 0, 0) gives (0, 0, 1). A zero-length
    // step gets no side offset, because normalizing it would produce NaN.
    const glm::vec3 side = glm::length(dir) > 0 ? glm::normalize(glm::vec3(-dir.z, 0, dir.x)) : glm::vec3(0);
    // Swings up to 1.5 m to either side, with a full wave about every 63 steps. If that leaves the
    // roads, the next line falls back to the route point itself.
    glm::vec3 p = points[i] + side * (1.5f * std::sin(static_cast<float>(i) * 0.1f));
    if (!navtest::on_roads(p, -2.0f)) p = points[i];
    ASSERT_EQ(corridor.update(p, kEnd, kept), NavStatus::Ok);
    ASSERT_EQ(fresh_q.find_path(p, kEnd, fresh), NavStatus::Ok);
    same("along the route", i);
  }
  // The single search is the one for the first update, when there was no corridor yet.
  EXPECT_EQ(corridor.replans(), 1) << "moving along the route must not search afresh";

  // A wrong turn onto the detour road, then a target that moves.
  const int before = corridor.replans();
  // Jumps from the end of the route to a place off the old corridor, which forces at least one new
  // search. The corners must still match the fresh query at every step.
  for (float z = 10; z <= 60; z += 1.0f) {
    const glm::vec3 p{0, 0, z};
    ASSERT_EQ(corridor.update(p, kEnd, kept), NavStatus::Ok);
    ASSERT_EQ(fresh_q.find_path(p, kEnd, fresh), NavStatus::Ok);
    same("wrong turn", static_cast<std::size_t>(z));
  }
  EXPECT_GT(corridor.replans(), before);
  // Now the start stands still and the target moves. Whole-number floats of this size are exact,
  // so the loop makes exactly 31 steps.
  for (float x = 590; x >= 560; x -= 1.0f) {
    const glm::vec3 end{x, 0, 200};
    ASSERT_EQ(corridor.update({0, 0, 60}, end, kept), NavStatus::Ok);
    ASSERT_EQ(fresh_q.find_path({0, 0, 60}, end, fresh), NavStatus::Ok);
    same("moving target", static_cast<std::size_t>(x));
  }
}

TEST_F(NavFixture, CorridorReportsUnreachableTargets) {
  NavQuery q(*mesh_);
  NavCorridor corridor(q);
  std::vector<glm::vec3> corners;
  EXPECT_EQ(corridor.update(kStart, {150, 0, 100}, corners), NavStatus::NoPath);
  EXPECT_TRUE(corners.empty());
  // The same corridor goes from no path to a partial one to a full one, so an earlier failure must
  // not stick to later updates.
  EXPECT_EQ(corridor.update(kStart, {1000, 0, 1000}, corners), NavStatus::Partial);
  EXPECT_FALSE(corners.empty());
  EXPECT_EQ(corridor.update(kStart, kEnd, corners), NavStatus::Ok);
  EXPECT_LT(dist_xz(corners.back(), kEnd), 0.5f);
}

TEST_F(NavFixture, CrowdAgentDrivesToItsDestinationStopsAndResumes) {
  NavCrowd crowd(*mesh_, 8);
  ASSERT_TRUE(crowd.ready());
  const AgentId car = crowd.add_agent(kStart, {.max_speed = 10.0f});
  ASSERT_TRUE(crowd.valid(car));
  ASSERT_EQ(crowd.set_destination(car, {300, 0, 150}), NavStatus::Ok);
  auto run = [&](float seconds) {
    // Fixed steps of 1/60 s, so run(2.0f) makes 120 updates.
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) crowd.update(1.0f / 60.0f);
  };
  const glm::vec3 dest{300, 0, 150};
  float last = dist_xz(crowd.position(car), dest);
  for (int s = 0; s < 5; ++s) {
    run(2.0f);
    const float now = dist_xz(crowd.position(car), dest);
    // At 10 m/s an agent covers at most 20 m in two seconds. Asking for more than 5 m leaves room
    // for speeding up and for bends, where the straight-line distance shrinks more slowly.
    EXPECT_LT(now, last - 5.0f) << "second " << s * 2;
    EXPECT_TRUE(navtest::on_roads(crowd.position(car)));
    last = now;
  }
  ASSERT_EQ(crowd.stop(car), NavStatus::Ok);
  // The position is taken after the braking time, so the second run measures standing still and
  // not the stopping distance.
  run(2.0f);  // brake
  const glm::vec3 held = crowd.position(car);
  run(2.0f);
  EXPECT_LT(dist_xz(crowd.position(car), held), 0.1f);
  EXPECT_TRUE(crowd.state(car).stopped);
  ASSERT_EQ(crowd.resume(car), NavStatus::Ok);
  // Up to 400 m at full speed, on top of the at most 100 m driven in the first ten seconds; the
  // destination lies about 326 m from the start in a straight line.
  run(40.0f);
  EXPECT_TRUE(crowd.state(car).arrived) << dist_xz(crowd.position(car), dest);

  // Speed 0 holds an agent; a removed agent's id stays dead.
  const AgentId other = crowd.add_agent({300, 0, 20});
  ASSERT_EQ(crowd.set_speed(other, 0.0f), NavStatus::Ok);
  // The destination is accepted even at speed 0, so the agent has somewhere to go and stays put
  // because of its speed alone.
  ASSERT_EQ(crowd.set_destination(other, {300, 0, 190}), NavStatus::Ok);
  run(3.0f);
  EXPECT_LT(dist_xz(crowd.position(other), {300, 0, 20}), 1.0f);
  crowd.remove_agent(other);
  EXPECT_FALSE(crowd.valid(other));
  EXPECT_EQ(crowd.set_destination(other, kEnd), NavStatus::InvalidInput);
  // The car is still valid, so this status is about the target, unlike the dead id above.
  EXPECT_EQ(crowd.set_destination(car, {150, 0, 100}), NavStatus::NoPath);
  EXPECT_FALSE(crowd.valid(crowd.add_agent({150, 0, 100})));  // off the mesh
}

TEST(NavBake, RefusesBadGeometryWithAMessage) {
  NavMesh mesh;
  // Each case breaks one rule. With three vertices the valid indices are 0 to 2, so 7 is out of
  // range; two indices don't make a triangle; one triangle can't have two areas.
  struct Case {
    const char* what;
    NavGeometry geo;
  } cases[] = {
      {"empty", {}},
      {"index out of range", {{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 7}, {}}},
      {"half a triangle", {{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1}, {}}},
      {"areas not one per triangle", {{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 2, 1}, {0, 0}}},
      {"non-finite vertex", {{{0, 0, 0}, {INFINITY, 0, 0}, {0, 0, 1}}, {0, 2, 1}, {}}},
  };
  for (const auto& c : cases) {
    const BakeReport r = mesh.bake(c.geo);
    EXPECT_EQ(r.status, NavStatus::InvalidInput) << c.what;
    EXPECT_FALSE(r.message.empty()) << c.what;
    EXPECT_FALSE(mesh.ready()) << c.what;
  }
  BakeSettings bad;
  bad.cell_size = 0;
  // The geometry is good this time, so the refusal must come from the zero cell size.
  EXPECT_EQ(mesh.bake(navtest::road_geometry(), bad).status, NavStatus::InvalidInput);
}

TEST(NavCache, BakesOnceThenLoadsTheSameMeshAndRebakesDamagedFiles) {
  const auto dir = std::filesystem::temp_directory_path() / ("lh_nav_cache_" + std::to_string(::getpid()));
  // The process id keeps parallel runs apart, but ids are reused. A leftover folder would let the
  // first start load from cache and break the from_cache check below.
  std::filesystem::remove_all(dir);
  const auto geo = navtest::road_geometry();
  const auto settings = navtest::fixture_settings();

  NavMesh first;
  const BakeReport baked = first.load_or_bake(geo, settings, dir);
  ASSERT_EQ(baked.status, NavStatus::Ok) << baked.message;
  EXPECT_FALSE(baked.from_cache);
  const auto file = dir / NavMesh::cache_file_name(NavMesh::input_key(geo, settings));
  ASSERT_TRUE(std::filesystem::exists(file));

  NavMesh second;
  const BakeReport loaded = second.load_or_bake(geo, settings, dir);
  ASSERT_EQ(loaded.status, NavStatus::Ok) << loaded.message;
  EXPECT_TRUE(loaded.from_cache);
  EXPECT_EQ(loaded.polygons, baked.polygons);
  NavQuery a(first), b(second);
  const auto pa = a.find_path(kStart, kEnd), pb = b.find_path(kStart, kEnd);
  ASSERT_EQ(pa.corners.size(), pb.corners.size());
  // Exact equality, not a tolerance: the loaded mesh is meant to be the one that was baked, so the
  // same search must give identical corners.
  for (std::size_t i = 0; i < pa.corners.size(); ++i) EXPECT_EQ(pa.corners[i], pb.corners[i]);

  // Another input has another key; a damaged file is baked again, never trusted.
  auto moved = geo;
  moved.vertices[0].x += 1.0f;
  EXPECT_NE(NavMesh::input_key(moved, settings), NavMesh::input_key(geo, settings));
  auto thicker = settings;
  thicker.agent_radius = 2.0f;
  EXPECT_NE(NavMesh::input_key(geo, thicker), NavMesh::input_key(geo, settings));
  {
    // Opening for both reading and writing keeps the existing content, so one byte changes and the
    // length stays. The block closes the stream, which flushes the byte before the load below.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(200);
    f.put('\x5a');
  }
  NavMesh third;
  // The plain load reports the damage; the load_or_bake after it must recover by baking, using the
  // same mesh object.
  EXPECT_EQ(third.load(file, NavMesh::input_key(geo, settings)).status, NavStatus::IoError);
  const BakeReport rebaked = third.load_or_bake(geo, settings, dir);
  EXPECT_EQ(rebaked.status, NavStatus::Ok);
  EXPECT_FALSE(rebaked.from_cache);
  // Cuts the newly written file. `third` already holds a good mesh by now, and loading without a
  // key must report the error all the same.
  std::filesystem::resize_file(file, 100);
  EXPECT_EQ(third.load(file).status, NavStatus::IoError);
  EXPECT_EQ(third.load(dir / "missing.bin").status, NavStatus::IoError);
  std::filesystem::remove_all(dir);
}
