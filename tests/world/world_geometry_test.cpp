/*
 * Checks the world built from the default road network: its render meshes, its colliders and the
 * navigation mesh baked for it. The helpers load the network, build the geometry and bake the mesh
 * once each, on first use, and the tests share the results read-only, so they can run in any
 * order. The geometry tests go through the arrays triangle by triangle and drive lines over the
 * ramps in plan view. The navigation tests ask for routes between junctions and anchors, then walk
 * them in short steps against the pavement or against fresh searches.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/nav/nav_corridor.h"
#include "platform/nav/nav_query.h"
#include "world/world_geometry.h"

using namespace world;
using eng::nav::NavStatus;

namespace {

// Loaded on the first call and kept. A failed load is recorded with ADD_FAILURE, because the
// ASSERT macros cannot be used in a function that returns a value. The failure counts against the
// first test that asks, and later ones get the empty network.
const RoadNetwork& network() {
  static const RoadNetwork net = [] {
    content::Status status;
    auto n = RoadNetwork::load(RoadNetwork::default_file(), &status);
    if (!n) ADD_FAILURE() << status.message();
    return n ? std::move(*n) : RoadNetwork{};
  }();
  return net;
}

// The bake fills `mesh` by reference, so a second static, `baked`, makes it run only once. The
// mesh is returned even when the bake failed, which is why a test should check ready() or the
// status of its paths. The cache folder outlives the run, so a later run may load the mesh instead
// of baking it; the printed line tells which happened.
const eng::nav::NavMesh& world_mesh() {
  static eng::nav::NavMesh mesh;
  static const bool baked = [] {
    const auto report = bake_world_navmesh(network(), mesh, std::filesystem::temp_directory_path() / "longhaul_test_nav_cache");
    EXPECT_EQ(report.status, NavStatus::Ok) << report.message;
    std::printf("world navmesh: %d tiles, %d polygons, %zu bytes, %.2f s%s\n", report.tiles, report.polygons,
                report.bytes, report.seconds, report.from_cache ? " (cache)" : "");
    return report.status == NavStatus::Ok;
  }();
  (void)baked;
  return mesh;
}

// The network is a flat plan: its y is the world's z, and the height is 0.
glm::vec3 node_pos(int i) {
  const glm::vec2 p = network().nodes()[static_cast<std::size_t>(i)].pos;
  return {p.x, 0.0f, p.y};
}

// Samples each leg every 4 m from its start, so a 10 m leg is tested at 0, 4 and 8 m. A leg of no
// length gets one sample, without dividing by zero. A path of fewer than two corners passes
// unchecked, so callers test the status first. A failed ASSERT leaves only this helper, not the
// calling test.
void expect_on_pavement(const std::vector<glm::vec3>& corners, const char* what) {
  for (std::size_t i = 1; i < corners.size(); ++i) {
    const float len = glm::distance(corners[i - 1], corners[i]);
    for (float t = 0; t <= len; t += 4.0f) {
      const glm::vec3 p = glm::mix(corners[i - 1], corners[i], len > 0 ? t / len : 0.0f);
      ASSERT_LT(network().distance_to_pavement({p.x, p.z}), 0.5f) << what << " leaves the roads at " << p.x << "," << p.z;
    }
  }
}

const WorldGeometry& geometry() {
  static const WorldGeometry g = build_world_geometry(network());
  return g;
}

// Two segments cross when each has its ends on opposite sides of the other. For (0,0)-(2,0) and
// (1,-1)-(1,1) the sides are -2 and 2, then 2 and -2, so both products are -4. Touching ends and
// collinear segments give a product of 0 and do not count.
bool crosses(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d) {
  auto side = [](glm::vec2 p, glm::vec2 q, glm::vec2 r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
  return side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
}

}  // namespace

TEST(WorldGeometry, BuildsEveryMaterialWithConsistentArrays) {
  const WorldGeometry& g = geometry();
  for (std::size_t k = 0; k < kMaterialKinds; ++k) EXPECT_GT(g.triangles(static_cast<MaterialKind>(k)), 0u) << k;
  const Extents& e = network().extents();
  for (const auto& c : g.chunks) {
    EXPECT_GE(c.min.x, e.min.x);
    EXPECT_LE(c.max.y, e.max.y);
    for (std::size_t k = 0; k < kMaterialKinds; ++k) {
      const MeshData& m = c.meshes[k];
      const std::vector<glm::vec3> normals = m.vertex_normals();
      ASSERT_EQ(m.uvs.size(), m.positions.size());
      ASSERT_EQ(m.indices.size() % 3, 0u);
      for (uint32_t i : m.indices) ASSERT_LT(i, m.positions.size());
      for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        const glm::vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], cc = m.positions[m.indices[t + 2]];
        const glm::vec3 n = glm::cross(b - a, cc - a);
        if (glm::length(n) < 1e-6f) continue;  // the closing triangle of a disc fan
        // A face's vertices are its own, all with its normal; flat paving faces up.
        ASSERT_GT(glm::dot(glm::normalize(n), normals[m.indices[t]]), 0.99f) << "material " << k;
        // In a y-up world, a positive y of this cross product means the winding faces upwards.
        if (k == static_cast<std::size_t>(MaterialKind::Asphalt) || k == static_cast<std::size_t>(MaterialKind::Ground)) {
          ASSERT_GT(n.y, 0.0f);
        }
      }
    }
  }
  // Ground covers the whole map; colliders come in chunk cells, every triangle inside its cell
  // (give or take its own size), none of the shipped pieces too wide for a cell.
  float ground_area = 0.0f;
  // Adds up the triangles that lie wholly below -0.02 m. One raised corner is enough to leave a
  // triangle out, so paving laid over the ground is not counted twice.
  for (const auto& c : g.collider_chunks) {
    const auto& m = c.mesh(ColliderKind::Surface);
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
      const auto& p = m.positions;
      const auto& ix = m.indices;
      if (std::max({p[ix[t]].y, p[ix[t + 1]].y, p[ix[t + 2]].y}) > -0.02f) continue;  // paving and kerbs stand above the ground
      ground_area += 0.5f * glm::length(glm::cross(p[ix[t + 1]] - p[ix[t]], p[ix[t + 2]] - p[ix[t]]));
    }
    // A triangle is kept whole in one cell, so its corners may reach over the border; 300 m is the
    // allowance for that.
    for (const auto& mesh : c.meshes) {
      for (uint32_t i : mesh.indices) ASSERT_LT(i, mesh.positions.size());
      for (const glm::vec3& p : mesh.positions) {
        ASSERT_GT(p.x, c.min.x - 300.0f);
        ASSERT_LT(p.x, c.max.x + 300.0f);
        ASSERT_GT(p.z, c.min.y - 300.0f);
        ASSERT_LT(p.z, c.max.y + 300.0f);
      }
    }
  }
  EXPECT_NEAR(ground_area, (e.max.x - e.min.x) * (e.max.y - e.min.y), 1000.0f);
  EXPECT_GT(g.collider_chunks.size(), 100u);
  // The two Large kinds take pieces too wide for a cell, and the shipped world must have none.
  EXPECT_EQ(g.collider_triangles(ColliderKind::LargeSurface) + g.collider_triangles(ColliderKind::LargeBuildings), 0u);
  EXPECT_EQ(g.building_colliders.size(), network().buildings().size());
  // A building's collider is a box: six faces of two triangles make 12.
  EXPECT_EQ(g.collider_triangles(ColliderKind::Buildings), 12 * network().buildings().size());
  // Centre height equal to half the height puts the box's foot at 0: a 10 m building has its
  // centre at 5 m.
  for (const auto& b : g.building_colliders) ASSERT_NEAR(b.centre.y, b.half_extents.y, 1e-3f);
  EXPECT_GT(g.collider_triangles(ColliderKind::Surface), g.nav_input.indices.size() / 3 + 2 * g.chunks.size());
  // The navmesh input is the drivable paving only, all facing up, one area per triangle.
  const auto& nav = g.nav_input;
  ASSERT_EQ(nav.areas.size(), nav.indices.size() / 3);
  for (std::size_t t = 0; t < nav.indices.size(); t += 3) {
    const glm::vec3 a = nav.vertices[nav.indices[t]], b = nav.vertices[nav.indices[t + 1]], c = nav.vertices[nav.indices[t + 2]];
    // Zero is let through, so a triangle without area passes, but one facing down fails.
    ASSERT_GE(glm::cross(b - a, c - a).y, 0.0f);
    ASSERT_LT(nav.areas[t / 3], eng::nav::kAreaCount);
  }
  // The navigation input can also be built without the rest of the world, and must then give the
  // same triangles as the full build.
  EXPECT_EQ(build_nav_input(network()).indices, nav.indices);
}

// A loading screen builds the world a slice a frame: in many steps, its bar moving on, to the
// very world a build at once makes.
TEST(WorldGeometry, ABuildInSlicesMakesTheSameWorld) {
  // A budget of 1e-9 is used up at once, so each step() does the least work it can and the build
  // is cut in as many places as possible. Progress may reach 1 only when step() returns true; that
  // last call is not counted in `steps`.
  WorldGeometryBuild build(network());
  int steps = 0;
  float last = build.progress();
  EXPECT_EQ(last, 0.0f);
  while (!build.step(1e-9)) {
    ++steps;
    ASSERT_GE(build.progress(), last);
    ASSERT_LT(build.progress(), 1.0f);
    last = build.progress();
    // Turns a build that never ends into a failure instead of a hang.
    ASSERT_LT(steps, 1000000);
  }
  EXPECT_EQ(build.progress(), 1.0f);
  EXPECT_GT(steps, 1000);  // a road, a building or a chunk's ground a step
  const WorldGeometry sliced = build.take();
  const WorldGeometry& whole = geometry();
  // The sizes are asserted first because the loops index both worlds by the whole one's counts.
  // Positions are compared exactly, without tolerance: slicing may change when work is done, not
  // its result.
  ASSERT_EQ(sliced.chunks.size(), whole.chunks.size());
  for (std::size_t c = 0; c < whole.chunks.size(); ++c) {
    ASSERT_EQ(sliced.chunks[c].min, whole.chunks[c].min);
    for (std::size_t k = 0; k < kMaterialKinds; ++k) {
      const MeshData &a = sliced.chunks[c].meshes[k], &b = whole.chunks[c].meshes[k];
      ASSERT_TRUE(a.positions == b.positions && a.uvs == b.uvs && a.colours == b.colours && a.indices == b.indices)
          << "chunk " << c << " material " << kMaterialNames[k];
    }
  }
  ASSERT_EQ(sliced.collider_chunks.size(), whole.collider_chunks.size());
  for (std::size_t c = 0; c < whole.collider_chunks.size(); ++c)
    for (std::size_t k = 0; k < kColliderKinds; ++k) {
      const TriangleMesh &a = sliced.collider_chunks[c].meshes[k], &b = whole.collider_chunks[c].meshes[k];
      ASSERT_TRUE(a.positions == b.positions && a.indices == b.indices) << "collider chunk " << c << " kind " << k;
    }
  EXPECT_EQ(sliced.building_colliders.size(), whole.building_colliders.size());
  EXPECT_EQ(sliced.nav_input.indices, whole.nav_input.indices);
}

// A rig joining the highway from a ramp runs over the highway's edge at a shallow angle for tens of
// metres: no kerb may stand across that, nor the ramp's own kerb across the highway's lanes.
TEST(WorldGeometry, RampsJoinTheHighwayWithoutKerbsInTheWay) {
  // A standing kerb face seen from above, as a line in plan.
  struct Wall {
    glm::vec2 a, b;
  };
  std::vector<Wall> walls;
  for (const auto& c : geometry().chunks)
    for (MaterialKind k : {MaterialKind::Kerb, MaterialKind::Sidewalk}) {
      const MeshData& m = c.mesh(k);
      const std::vector<glm::vec3> normals = m.vertex_normals();
      // Relies on the meshes storing each face as four vertices in a row, with the first and
      // fourth at its two ends along the ground. If that order changed so that these two stood one
      // above the other, each wall would shrink to a point, crosses() would find nothing and the
      // test would pass without checking.
      for (std::size_t q = 0; q + 3 < m.positions.size(); q += 4)
        if (std::abs(normals[q].y) < 0.1f)
          walls.push_back({{m.positions[q].x, m.positions[q].z}, {m.positions[q + 3].x, m.positions[q + 3].z}});
    }
  ASSERT_FALSE(walls.empty());
  const auto& segs = network().segments();
  int merges = 0;
  for (std::size_t n = 0; n < network().nodes().size(); ++n) {
    const Node& node = network().nodes()[n];
    if (node.kind != NodeKind::Merge) continue;
    for (int ri : node.segments) {
      const Segment& ramp = segs[static_cast<std::size_t>(ri)];
      if (ramp.kind != RoadKind::Ramp) continue;
      // Turned so that the last point is at the merge, whichever way the segment was drawn. The
      // direction of traffic plays no part, so a ramp drawn away from the merge is followed
      // backwards.
      std::vector<glm::vec2> in = ramp.points;  // towards the merge
      if (ramp.from == static_cast<int>(n)) std::reverse(in.begin(), in.end());
      const glm::vec2 arrive = glm::normalize(in.back() - in[in.size() - 2]);
      for (int hi : node.segments) {
        const Segment& hw = segs[static_cast<std::size_t>(hi)];
        if (hw.kind != RoadKind::Highway) continue;
        std::vector<glm::vec2> on = hw.points;  // away from the merge
        if (hw.to == static_cast<int>(n)) std::reverse(on.begin(), on.end());
        const glm::vec2 leave = glm::normalize(on[1] - on[0]);
        // A dot product of 0.9 allows a bend of about 26 degrees. The highway segment going back
        // the other way gives a value near -1.
        if (glm::dot(arrive, leave) < 0.9f) continue;  // the other way along the ring
        ++merges;
        // The ramp's lane lines, carried on along the highway for 80 m.
        for (float lateral : {-2.5f, 0.0f, 2.5f}) {
          // Shifts each point sideways at right angles to the leg that starts there: heading (1,
          // 0), a lateral of 2.5 moves it by (0, -2.5). The last point has no next leg and uses
          // the arrival direction.
          std::vector<glm::vec2> drive;
          for (std::size_t i = 0; i + 1 < in.size(); ++i) {
            const glm::vec2 d = glm::normalize(in[i + 1] - in[i]);
            drive.push_back(in[i] + glm::vec2(d.y, -d.x) * lateral);
          }
          drive.push_back(in.back() + glm::vec2(arrive.y, -arrive.x) * lateral);
          drive.push_back(drive.back() + leave * 80.0f);
          for (std::size_t i = 1; i < drive.size(); ++i)
            for (const Wall& w : walls)
              ASSERT_FALSE(crosses(drive[i - 1], drive[i], w.a, w.b))
                  << ramp.id << " into " << hw.id << " (lane " << lateral << ") meets a kerb at " << w.a.x << ","
                  << w.a.y;
        }
      }
    }
  }
  // Counts the ramp and highway pairs actually driven, so the test cannot pass by finding no
  // merges.
  EXPECT_GE(merges, 20);
}

TEST(WorldNavigation, PathsBetweenJunctionsFollowTheRoads) {
  const auto& mesh = world_mesh();
  ASSERT_TRUE(mesh.ready());
  eng::nav::NavQuery q(mesh);
  const int n = static_cast<int>(network().nodes().size());
  // Pairs across the map: first and last, and a spread of others.
  for (int k = 0; k < 12; ++k) {
    // Fixed factors make the same pairs on each run. With 100 nodes, k = 0 gives 0 and 50, and k =
    // 1 gives 37 and 51.
    const int a = (k * 37) % n, b = (k * 101 + n / 2) % n;
    if (a == b) continue;
    const auto r = q.find_path(node_pos(a), node_pos(b));
    ASSERT_EQ(r.status, NavStatus::Ok) << network().nodes()[static_cast<std::size_t>(a)].id << " -> "
                                       << network().nodes()[static_cast<std::size_t>(b)].id;
    EXPECT_LT(glm::distance(r.corners.back(), node_pos(b)), 2.0f);
    // No route can be shorter than the straight line between its ends; the metre allows for ends
    // that are not exactly on the nodes.
    EXPECT_GE(eng::nav::NavQuery::path_length(r.corners) + 1.0f, glm::distance(node_pos(a), node_pos(b)));
    expect_on_pavement(r.corners, "junction route");
  }
  // Off the roads, in the middle of a block: no path rather than a guess.
  const Block& blk = network().blocks().front();
  const glm::vec2 mid = (blk.min + blk.max) * 0.5f;
  std::vector<glm::vec3> corners;
  EXPECT_EQ(q.find_path(node_pos(0), {mid.x, 0, mid.y}, corners), NavStatus::NoPath);
}

// Drives each level in its two legs, truck start to trailer and trailer to drop. The second leg
// ends at the drop's first parking spot, not at the anchor's own position, so each drop anchor
// needs at least one spot.
TEST(WorldNavigation, EveryLevelRouteExists) {
  eng::nav::NavQuery q(world_mesh());
  for (int level = 0; level < 18; ++level) {
    char truck[32], trailer[32], drop[32];
    std::snprintf(truck, sizeof truck, "truck_start_%02d", level);
    std::snprintf(trailer, sizeof trailer, "trailer_spot_%02d", level);
    std::snprintf(drop, sizeof drop, "drop_parking_%02d", level);
    const Anchor* t = network().anchor(truck);
    const Anchor* tr = network().anchor(trailer);
    const Anchor* d = network().anchor(drop);
    ASSERT_TRUE(t && tr && d);
    const auto leg1 = q.find_path(t->position, tr->position);
    ASSERT_EQ(leg1.status, NavStatus::Ok) << truck;
    expect_on_pavement(leg1.corners, truck);
    const auto leg2 = q.find_path(tr->position, d->spots[0].position);
    ASSERT_EQ(leg2.status, NavStatus::Ok) << drop;
    expect_on_pavement(leg2.corners, drop);
    EXPECT_LT(glm::distance(leg2.corners.back(), d->spots[0].position), 1.0f) << drop;
  }
}

// Moves a point along a long route and compares the corridor, which carries its path over from one
// update to the next, with a new search from the same place. They must nearly always agree, and
// where they differ the corridor's way may not be noticeably longer.
TEST(WorldNavigation, CorridorMatchesFreshQueriesAlongALongRoute) {
  // The corridor has a query to itself, so the fresh searches cannot disturb it.
  eng::nav::NavQuery fresh_q(world_mesh()), q(world_mesh());
  eng::nav::NavCorridor corridor(q);
  const Anchor* from = network().anchor("trailer_spot_17");
  const Anchor* to = network().anchor("drop_parking_17");
  ASSERT_TRUE(from && to);
  const glm::vec3 end = to->spots[0].position;
  std::vector<glm::vec3> route, fresh, kept;
  ASSERT_EQ(fresh_q.find_path(from->position, end, route), NavStatus::Ok);
  // At a step of 8 m, 7000 m gives at least 875 comparisons.
  ASSERT_GT(eng::nav::NavQuery::path_length(route), 7000.0f);
  std::vector<glm::vec3> kept_full, fresh_full;
  int compared = 0, identical = 0;
  float worst = 0.0f;
  for (std::size_t i = 1; i < route.size(); ++i) {
    const float len = glm::distance(route[i - 1], route[i]);
    for (float t = 0; t < len; t += 8.0f) {
      const glm::vec3 p = glm::mix(route[i - 1], route[i], t / len);
      ASSERT_EQ(corridor.update(p, end, kept, 10), NavStatus::Ok);
      ASSERT_EQ(fresh_q.find_path(p, end, fresh, 10), NavStatus::Ok);
      ++compared;
      bool equal = kept.size() == fresh.size();
      for (std::size_t c = 0; equal && c < kept.size(); ++c) equal = glm::distance(kept[c], fresh[c]) < 0.05f;
      identical += equal;
      // Lengths need two full paths, so they are compared only when a difference falls on a
      // sixteenth sample; `worst` does not cover each difference.
      if (!equal && compared % 16 == 0) {
        // A grid has many ways of nearly the same length and the polygon search is not exact, so
        // a fresh search may pick another street: it must not be a longer way round.
        ASSERT_EQ(corridor.update(p, end, kept_full), NavStatus::Ok);
        ASSERT_EQ(fresh_q.find_path(p, end, fresh_full), NavStatus::Ok);
        // The extra length as a fraction: 5040 m kept against 5000 m fresh gives 0.008, which is
        // under the limit of 0.01.
        worst = std::max(worst, eng::nav::NavQuery::path_length(kept_full) / eng::nav::NavQuery::path_length(fresh_full) - 1.0f);
      }
    }
  }
  EXPECT_LT(worst, 0.01f);
  EXPECT_GE(identical, compared * 9 / 10) << identical << " of " << compared;
  // A corridor that searched anew at each update would match perfectly; this bound makes sure that
  // it really keeps its path.
  EXPECT_LT(corridor.replans(), 5);
}
