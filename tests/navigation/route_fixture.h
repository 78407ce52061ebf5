#pragma once
// A small road network with its real baked navigation mesh for the route tests, reached the way
// the game reaches it: through the world service.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <glm/geometric.hpp>

#include "core/data_storage.h"
#include "core/game_play_info.h"
#include "platform/nav/nav_query.h"
#include "platform/render/components.h"
#include "platform/scene/world.h"
#include "world/world_service.h"

namespace routetest {

// Rows 200 m long at z = -400, -360, ... joined alternately at their east and west ends.
inline constexpr int kRows = 7;
inline constexpr float kSerpentineX0 = 1200, kSerpentineX1 = 1400, kSerpentineZ0 = -400, kRowGap = 40;
inline glm::vec3 serpentine_start() { return {kSerpentineX0 + 10, 0, kSerpentineZ0}; }
inline glm::vec3 serpentine_end() { return {kSerpentineX0 + 10, 0, kSerpentineZ0 + kRowGap * (kRows - 1)}; }

// The road network as the game's content file has it: 8 m streets.
//   main route  (0,0) -> (300,0) -> (300,200) -> (600,200)   (about 790 m)
//   detour      (0,0) -> (0,400) -> (600,400) -> (600,200)   (about 1200 m)
//   island      a street at (1000..1100, 1000) that no road reaches
//   serpentine  south-east of it all, turning far more than ten times
inline std::string network_json() {
  std::string nodes, segs;
  auto node = [&](const std::string& id, float x, float z) {
    nodes += (nodes.empty() ? "" : ",") + std::string("{\"id\":\"") + id + "\",\"pos\":[" + std::to_string(x) + "," +
             std::to_string(z) + "]}";
  };
  auto seg = [&](const std::string& from, const std::string& to) {
    segs += (segs.empty() ? "" : ",") + std::string("{\"id\":\"") + from + "-" + to + "\",\"from\":\"" + from +
            "\",\"to\":\"" + to + "\",\"kind\":\"street\"}";
  };
  node("a", 0, 0), node("b", 300, 0), node("c", 300, 200), node("d", 600, 200), node("e", 0, 400), node("f", 600, 400);
  seg("a", "b"), seg("b", "c"), seg("c", "d"), seg("a", "e"), seg("e", "f"), seg("f", "d");
  node("i0", 1000, 1000), node("i1", 1100, 1000);
  seg("i0", "i1");
  for (int i = 0; i < kRows; ++i) {
    const float z = kSerpentineZ0 + kRowGap * static_cast<float>(i);
    node("w" + std::to_string(i), kSerpentineX0, z), node("x" + std::to_string(i), kSerpentineX1, z);
    seg("w" + std::to_string(i), "x" + std::to_string(i));
    if (i > 0) {
      const std::string side = (i % 2 == 1) ? "x" : "w";
      seg(side + std::to_string(i - 1), side + std::to_string(i));
    }
  }
  return R"({"extents":{"min":[-100,-500],"max":[1500,1200],"centre":[700,350]},)"
         R"("profiles":{"street":{"lanes":2,"lane_width":4,"sidewalk":0}},"nodes":[)" +
         nodes + R"(],"segments":[)" + segs + "]}";
}

inline const std::filesystem::path& temp_dir() {
  static const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("longhaul_route_test_" + std::to_string(::getpid()));
  return dir;
}

// Points the world service at the small network; its mesh is baked on first use, then cached.
inline void use_small_network(eng::World& world) {
  std::filesystem::create_directories(temp_dir());
  const auto file = temp_dir() / "road_network.json";
  if (!std::filesystem::exists(file)) std::ofstream(file) << network_json();
  auto& service = world.service<world::WorldService>();
  service.set_cache_dir(temp_dir() / "cache");
  service.set_network_file(file);
}

inline const world::RoadNetwork& network(eng::World& world) { return *world.service<world::WorldService>().network(); }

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
    std::filesystem::remove_all(temp_dir(), ec);
  }
  void SetUp() override {
    store = world.create("DataStorage")->add<DataStorage>();
    hub = world.create("GamePlayInfo")->add<GamePlayInfo>();
    use_small_network(world);
    ASSERT_NE(world.service<world::WorldService>().navmesh(), nullptr);
  }
  bool on_roads(glm::vec3 p, float margin = 1.0f) { return network(world).on_pavement(p, margin); }
  // A fresh query over the same mesh, for comparison.
  std::vector<glm::vec3> fresh_path(glm::vec3 from, glm::vec3 to, int max_corners = 0) {
    eng::nav::NavQuery q(*world.service<world::WorldService>().navmesh());
    std::vector<glm::vec3> corners;
    q.find_path(from, to, corners, max_corners);
    return corners;
  }

  eng::World world;
  DataStorage* store = nullptr;
  GamePlayInfo* hub = nullptr;
};

}  // namespace routetest
