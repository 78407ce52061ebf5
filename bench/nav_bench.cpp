// Route finding on the world's navmesh: the per-frame route update (corridor) against a fresh
// search on a long route, and the bake itself.
#include <benchmark/benchmark.h>

#include <filesystem>

#include <glm/geometric.hpp>

#include "platform/nav/nav_corridor.h"
#include "platform/nav/nav_query.h"
#include "world/world_geometry.h"

namespace {

struct WorldNav {
  world::RoadNetwork net;
  eng::nav::NavMesh mesh;
  std::vector<glm::vec3> route;  // the long route, in 1 m steps
  glm::vec3 end{0.0f};
  WorldNav() {
    auto n = world::RoadNetwork::load(world::RoadNetwork::default_file());
    if (!n) return;
    net = std::move(*n);
    world::bake_world_navmesh(net, mesh, std::filesystem::temp_directory_path() / "longhaul_bench_nav_cache");
    // The longest level route: its trailer spot to its drop point, across the map.
    const auto* a = net.anchor("trailer_spot_17");
    const auto* b = net.anchor("drop_parking_17");
    if (!a || !b) return;
    end = b->spots[0].position;
    eng::nav::NavQuery q(mesh);
    std::vector<glm::vec3> corners;
    q.find_path(a->position, end, corners);
    for (std::size_t i = 1; i < corners.size(); ++i) {
      const float len = glm::distance(corners[i - 1], corners[i]);
      for (float t = 0; t < len; t += 1.0f) route.push_back(glm::mix(corners[i - 1], corners[i], t / len));
    }
  }
};

WorldNav& world_nav() {
  static WorldNav w;
  return w;
}

// One frame of the route finder: the truck moved about a metre; get the corners to draw.
void BM_RouteUpdateCorridor(benchmark::State& state) {
  auto& w = world_nav();
  if (w.route.empty()) return state.SkipWithError("no world route");
  eng::nav::NavQuery q(w.mesh);
  eng::nav::NavCorridor corridor(q);
  std::vector<glm::vec3> corners;
  const int max_corners = static_cast<int>(state.range(0));
  std::size_t i = 0;
  for (auto _ : state) {
    if (i == w.route.size() / 2) {  // start over from the far end of the first half: a jump, replanned
      state.PauseTiming();
      i = 0;
      corridor.reset();
      corridor.update(w.route[0], w.end, corners, max_corners);
      state.ResumeTiming();
    }
    corridor.update(w.route[i++], w.end, corners, max_corners);
    benchmark::DoNotOptimize(corners.data());
  }
  state.counters["corners"] = static_cast<double>(corners.size());
  state.counters["polygons"] = corridor.polygon_count();
  state.counters["replans"] = corridor.replans();
}
BENCHMARK(BM_RouteUpdateCorridor)->Arg(10)->Arg(0)->Unit(benchmark::kMicrosecond);

// The same frame answered by a full search from scratch.
void BM_RouteFreshQuery(benchmark::State& state) {
  auto& w = world_nav();
  if (w.route.empty()) return state.SkipWithError("no world route");
  eng::nav::NavQuery q(w.mesh);
  std::vector<glm::vec3> corners;
  const int max_corners = static_cast<int>(state.range(0));
  std::size_t i = 0;
  for (auto _ : state) {
    q.find_path(w.route[i], w.end, corners, max_corners);
    i = (i + 1) % (w.route.size() / 2);
    benchmark::DoNotOptimize(corners.data());
  }
  state.counters["route_m"] = static_cast<double>(w.route.size());
}
BENCHMARK(BM_RouteFreshQuery)->Arg(10)->Arg(0)->Unit(benchmark::kMicrosecond);

// Baking the whole world from its road surfaces (what the cache saves at each later load).
void BM_BakeWorldNavmesh(benchmark::State& state) {
  auto& w = world_nav();
  const auto input = world::build_nav_input(w.net);
  auto settings = world::world_nav_settings();
  settings.threads = static_cast<int>(state.range(0));
  eng::nav::BakeReport r;
  for (auto _ : state) {
    eng::nav::NavMesh mesh;
    r = mesh.bake(input, settings);
    benchmark::DoNotOptimize(r.polygons);
  }
  state.counters["tiles"] = r.tiles;
  state.counters["polygons"] = r.polygons;
  state.counters["MiB"] = static_cast<double>(r.bytes) / (1024.0 * 1024.0);
  state.counters["triangles"] = static_cast<double>(input.indices.size() / 3);
}
BENCHMARK(BM_BakeWorldNavmesh)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(2);

// Loading the cached bake: what a scene load pays.
void BM_LoadCachedNavmesh(benchmark::State& state) {
  auto& w = world_nav();
  const auto dir = std::filesystem::temp_directory_path() / "longhaul_bench_nav_cache";
  for (auto _ : state) {
    eng::nav::NavMesh mesh;
    auto r = world::bake_world_navmesh(w.net, mesh, dir);
    if (!r.from_cache) state.SkipWithError("cache missed");
    benchmark::DoNotOptimize(r.polygons);
  }
}
BENCHMARK(BM_LoadCachedNavmesh)->Unit(benchmark::kMillisecond);

// Generating all render and collider geometry from the network.
void BM_BuildWorldGeometry(benchmark::State& state) {
  auto& w = world_nav();
  std::size_t tris = 0;
  for (auto _ : state) {
    auto g = world::build_world_geometry(w.net);
    tris = 0;
    for (std::size_t k = 0; k < world::kMaterialKinds; ++k) tris += g.triangles(static_cast<world::MaterialKind>(k));
    benchmark::DoNotOptimize(tris);
  }
  state.counters["render_triangles"] = static_cast<double>(tris);
}
BENCHMARK(BM_BuildWorldGeometry)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
