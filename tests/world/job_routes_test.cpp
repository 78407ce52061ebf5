// The jobs' routes over the real world's navigation mesh, the way the route finder and the
// autopilot take them: which of them pass a toll plaza (and so pay its toll on the way).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "content/free_mode_content.h"
#include "platform/nav/nav_query.h"
#include "platform/scene/world.h"
#include "world/world_service.h"

namespace {

using glm::vec2;

// Whether the polyline crosses the line across the road at a plaza (its width, at right angles
// to its heading).
bool Crosses(const std::vector<glm::vec3>& path, const world::Anchor& plaza) {
  const vec2 c{plaza.position.x, plaza.position.z};
  const vec2 d = world::heading_direction(plaza.heading);
  const float half = plaza.width > 0.0f ? plaza.width * 0.5f : 9.0f;
  for (std::size_t i = 1; i < path.size(); ++i) {
    const vec2 a{path[i - 1].x, path[i - 1].z}, b{path[i].x, path[i].z};
    const float sa = glm::dot(a - c, d), sb = glm::dot(b - c, d);
    if ((sa < 0.0f) == (sb < 0.0f) || sa == sb) continue;
    const vec2 at = a + (b - a) * (sa / (sa - sb));
    if (glm::length(at - c) <= half + 1.0f) return true;
  }
  return false;
}

class JobRoutes : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& service = world.service<world::WorldService>();
    service.set_cache_dir(std::filesystem::temp_directory_path() / "longhaul_job_routes_test");
    net = service.network();
    ASSERT_NE(net, nullptr);
    ASSERT_NE(service.navmesh(), nullptr);
    query = std::make_unique<eng::nav::NavQuery>(*service.navmesh());
    plazas = net->anchors_of(world::AnchorKind::TollPlaza);
    ASSERT_FALSE(plazas.empty());
  }
  // The plazas the route between two points passes.
  std::vector<std::string> PlazasOn(glm::vec3 from, glm::vec3 to) {
    std::vector<glm::vec3> path;
    const auto status = query->find_path(from, to, path);
    EXPECT_EQ(status, eng::nav::NavStatus::Ok);
    std::vector<std::string> out;
    for (const world::Anchor* p : plazas)
      if (Crosses(path, *p)) out.push_back(p->name);
    return out;
  }
  eng::World world;
  const world::RoadNetwork* net = nullptr;
  std::unique_ptr<eng::nav::NavQuery> query;
  std::vector<const world::Anchor*> plazas;
};

// The career levels and the free-roaming jobs that run along the west side of the ring highway
// pay a toll on the way; the routes through the city do not.
TEST_F(JobRoutes, TheLevelsAndJobsOnTheHighwayPassAPlaza) {
  std::vector<int> levels;
  for (int n = 0; n < 18; ++n) {
    char name[3][32];
    std::snprintf(name[0], sizeof name[0], "trailer_spot_%02d", n);
    std::snprintf(name[1], sizeof name[1], "drop_parking_%02d", n);
    const world::Anchor* trailer = net->anchor(name[0]);
    const world::Anchor* drop = net->anchor(name[1]);
    ASSERT_NE(trailer, nullptr) << n;
    ASSERT_NE(drop, nullptr) << n;
    const std::vector<std::string> on = PlazasOn(trailer->position, drop->position);
    EXPECT_LE(on.size(), 1u) << "level " << n << " passes two plazas";
    if (!on.empty()) levels.push_back(n);
  }
  EXPECT_EQ(levels, (std::vector<int>{3, 5, 7, 9, 11, 15}));

  // A free-roaming job goes from its spot to its drop lot's entrance.
  eng::Log log;
  const content::FreeModeLayout layout = content::LoadFreeMode(log).data;
  ASSERT_FALSE(layout.spots.empty());
  std::vector<std::string> jobs;
  for (const content::JobSpotData& spot : layout.spots) {
    const world::Anchor* from = net->anchor(spot.job_spot);
    const world::Lot* lot = spot.drop_lot.empty() ? nullptr : net->lot(spot.drop_lot);
    if (!from || !lot) continue;
    if (!PlazasOn(from->position, {lot->entrance.x, 0.0f, lot->entrance.y}).empty()) jobs.push_back(spot.job_spot);
  }
  EXPECT_EQ(jobs, (std::vector<std::string>{"job_spot_08", "job_spot_10"}));
}

// Every start marker stands off the roads' lanes, in a yard: no AI car drives where the
// truck waits for the player.
TEST_F(JobRoutes, EveryTruckStartStandsInAYardClearOfTheRoads) {
  for (const world::Anchor* start : net->anchors_of(world::AnchorKind::TruckStart)) {
    const vec2 p{start->position.x, start->position.z};
    bool in_lot = false;
    for (const world::Lot& lot : net->lots()) in_lot = in_lot || lot.contains(p, -8.0f);
    EXPECT_TRUE(in_lot) << start->name << " is not well inside a lot";
    for (const world::Segment& s : net->segments()) {
      if (s.kind == world::RoadKind::Driveway) continue;
      for (std::size_t i = 1; i < s.points.size(); ++i) {
        const vec2 a = s.points[i - 1], b = s.points[i];
        const float t = glm::clamp(glm::dot(p - a, b - a) / glm::dot(b - a, b - a), 0.0f, 1.0f);
        EXPECT_GT(glm::length(p - (a + (b - a) * t)), s.profile.width() * 0.5f + 10.0f) << start->name << " by " << s.id;
      }
    }
  }
}

}  // namespace
