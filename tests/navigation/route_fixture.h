#pragma once
// A small road map with a real baked navigation mesh for the route tests: the navigation
// module's fixture (a main route, a longer detour, an unreachable island) plus a serpentine
// whose shortest path turns far more than ten times.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include <unistd.h>

#include <glm/geometric.hpp>

#include "core/data_storage.h"
#include "core/game_play_info.h"
#include "navigation/world_nav_mesh.h"
#include "platform/nav/road_fixture.h"
#include "platform/render/components.h"
#include "platform/scene/world.h"

namespace routetest {

// Rows 200 m long at z = -400, -360, ... joined alternately at their east and west ends.
inline constexpr int kRows = 7;
inline constexpr float kSerpentineX0 = 1200, kSerpentineX1 = 1400, kSerpentineZ0 = -400, kRowGap = 40;
inline glm::vec3 serpentine_start() { return {kSerpentineX0 + 5, 0, kSerpentineZ0}; }
inline glm::vec3 serpentine_end() { return {kSerpentineX0 + 5, 0, kSerpentineZ0 + kRowGap * (kRows - 1)}; }

inline eng::nav::NavGeometry geometry() {
  eng::nav::NavGeometry g = navtest::road_geometry();
  for (int i = 0; i < kRows; ++i) {
    const float z = kSerpentineZ0 + kRowGap * static_cast<float>(i);
    navtest::add_rect(g, {kSerpentineX0 - 6, z - 6, kSerpentineX1 + 6, z + 6});
    if (i + 1 == kRows) break;
    const float x = (i % 2 == 0) ? kSerpentineX1 : kSerpentineX0;
    navtest::add_rect(g, {x - 6, z - 6, x + 6, z + kRowGap + 6});
  }
  return g;
}

// Baked once per test program, then loaded from the cache by every world.
inline const std::filesystem::path& cache_dir() {
  static const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("longhaul_route_test_" + std::to_string(::getpid()));
  return dir;
}

inline void install_mesh(eng::World& world) {
  eng::nav::NavMesh mesh;
  const auto report = mesh.load_or_bake(geometry(), navtest::fixture_settings(), cache_dir());
  ASSERT_EQ(report.status, eng::nav::NavStatus::Ok) << report.message;
  ASSERT_TRUE(world.service<WorldNavMesh>().set_mesh(std::move(mesh)));
}

inline float dist_xz(glm::vec3 a, glm::vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Points every `step` metres along a corner list.
inline std::vector<glm::vec3> sample(const std::vector<glm::vec3>& corners, float step) {
  std::vector<glm::vec3> out;
  for (std::size_t i = 1; i < corners.size(); ++i) {
    const float len = glm::distance(corners[i - 1], corners[i]);
    const int n = std::max(1, static_cast<int>(len / step));
    for (int k = 0; k < n; ++k) out.push_back(glm::mix(corners[i - 1], corners[i], static_cast<float>(k) / n));
  }
  if (!corners.empty()) out.push_back(corners.back());
  return out;
}

// A world with the store, the hub and the mesh; removes the mesh cache when the program ends.
class RouteWorld : public ::testing::Test {
 protected:
  static void TearDownTestSuite() {
    std::error_code ec;
    std::filesystem::remove_all(cache_dir(), ec);
  }
  void SetUp() override {
    store = world.create("DataStorage")->add<DataStorage>();
    hub = world.create("GamePlayInfo")->add<GamePlayInfo>();
    install_mesh(world);
  }
  // A fresh query over the same mesh, for comparison.
  std::vector<glm::vec3> fresh_path(glm::vec3 from, glm::vec3 to, int max_corners = 0) {
    eng::nav::NavQuery q(world.service<WorldNavMesh>().mesh());
    std::vector<glm::vec3> corners;
    q.find_path(from, to, corners, max_corners);
    return corners;
  }

  eng::World world;
  DataStorage* store = nullptr;
  GamePlayInfo* hub = nullptr;
};

}  // namespace routetest
