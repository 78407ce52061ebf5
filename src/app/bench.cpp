// Built-in performance scenarios for --bench: one JSON line per figure.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

#include "app/bench_scene.h"
#include "app/autopilot.h"
#include "app/bench_memory.h"
#include "app/run.h"
#include "app/bench_print.h"
#include "app/bench_run.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "frontend/level_selection.h"
#include "platform/nav/nav_corridor.h"
#include "platform/nav/nav_query.h"
#include "scenes/game_systems.h"
#include "scenes/scene_list.h"
#include "world/world_service.h"
#include "platform/scene/world.h"

namespace app {

void RunTrafficBench(const std::filesystem::path& dir);  // bench_traffic.cpp
void RunMiniMapBench(const std::filesystem::path& dir);  // bench_minimap.cpp
void RunDrawCallBench(const std::filesystem::path& dir);  // bench_draws.cpp
void RunAutopilotBench(const std::filesystem::path& dir);  // bench_autopilot.cpp

namespace {

using Clock = std::chrono::steady_clock;

// The real gameplay scene: its load, the route finder's per-frame update on the
// longest route against a fresh search, and a career level driven by the autopilot.
void RunGameplayBench(const std::filesystem::path& dir) {
  GameRun run(dir, "gameplay");
  eng::World& world = run.world;
  auto& ws = world.service<world::WorldService>();
  if (!ws.navmesh()) return;  // bakes once into the cache, like a first run

  // Route: from the trailer of the longest level to its drop point, the start moving along the route.
  if (const world::RoadNetwork* net = ws.network()) {
    const world::Anchor* from = net->anchor("trailer_spot_17");
    const world::Anchor* to = net->anchor("drop_parking_17");
    eng::nav::NavQuery query(*ws.navmesh());
    if (from && to && query.ready()) {
      std::vector<glm::vec3> path, corners;
      query.find_path(from->position, to->position, path);
      std::vector<glm::vec3> starts;
      for (std::size_t i = 1; i < path.size(); ++i)
        for (int k = 0; k < 20; ++k) starts.push_back(glm::mix(path[i - 1], path[i], float(k) / 20.0f));
      eng::nav::NavCorridor corridor(query);
      corridor.update(starts.front(), to->position, corners, 10);
      auto t0 = Clock::now();
      for (const auto& p : starts) corridor.update(p, to->position, corners, 10);
      auto t1 = Clock::now();
      const std::size_t fresh_n = std::min<std::size_t>(starts.size(), 100);
      for (std::size_t i = 0; i < fresh_n; ++i) query.find_path(starts[i * starts.size() / fresh_n], to->position, corners, 10);
      auto t2 = Clock::now();
      double update_ms = std::chrono::duration<double, std::milli>(t1 - t0).count() / double(starts.size());
      double fresh_ms = std::chrono::duration<double, std::milli>(t2 - t1).count() / double(fresh_n);
      BenchPrint("route_update_per_frame_long_route", update_ms, "ms");
      BenchPrint("route_fresh_query_long_route", fresh_ms, "ms");
      BenchPrint("route_update_speedup_over_fresh_query", update_ms > 0 ? fresh_ms / update_ms : 0.0, "x");
    }
  }

  // Career level 0 on the autopilot.
  LevelSelection::current_level = 0;
  auto t0 = Clock::now();
  world.load_scene_now(scenes::kGameplay);
  auto t1 = Clock::now();
  BenchPrint("gameplay_scene_load", std::chrono::duration<double, std::milli>(t1 - t0).count(), "ms");
  autopilot::Autopilot pilot(world);
  world.add_system(&pilot);
  const double start_time = world.time();
  std::uint64_t frames = 0;
  t0 = Clock::now();
  while (!pilot.finished() && frames < 60 * 1800) {
    world.frame(1.0f / 60.0f);
    ++frames;
  }
  t1 = Clock::now();
  world.remove_system(&pilot);
  double wall = std::chrono::duration<double>(t1 - t0).count();
  BenchPrint("autopilot_gameplay_frame", frames ? wall * 1000.0 / double(frames) : 0.0, "ms");
  BenchPrint("autopilot_realtime_factor", wall > 0 ? (world.time() - start_time) / wall : 0.0, "game_s_per_wall_s");
  BenchPrint("autopilot_level0_completed", pilot.succeeded() ? 1.0 : 0.0, "bool");
  run.systems.physics->flush();
  BenchPrint("world_static_collider_bytes", double(run.systems.physics->stats().static_mesh_bytes), "bytes");

}

// Frame time of the gameplay scene of level 0 in a 1280x720 window (SDL's
// offscreen driver where there is no display) at each quality level.
void RunRenderBench(const std::filesystem::path& dir) {
  GameRun run(dir, "render");
  eng::World& world = run.world;
  if (!world.service<world::WorldService>().navmesh()) return;
  LevelSelection::current_level = 0;
  eng::SdlBackendOptions so;
  so.offscreen = true;
  so.audio = false;
  eng::SdlBackend window(world, so);
  if (!window.ok()) BenchPrint("render_frame_unavailable", 1.0, "bool");
  for (int q = 0; window.ok() && q <= 3; ++q) {
    // The player's level decides the scenery placed when the scene is built.
    world.prefs().set_int("QualitySettingIndex", q);
    world.load_scene_now(scenes::kGameplay);
    world.set_quality_level(q);
    window.run(10);  // warm up: uploads, shadow maps
    // The median frame: other work on the machine makes single frames slow now and then.
    std::vector<double> ms;
    for (int i = 0; i < 60; ++i) {
      auto r0 = Clock::now();
      window.run(1);
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - r0).count());
    }
    std::nth_element(ms.begin(), ms.begin() + 30, ms.end());
    std::string name = "render_frame_1280x720_quality_" + std::to_string(q);
    BenchPrint(name.c_str(), ms[30], "ms");
    BenchPrint(("render_triangles_quality_" + std::to_string(q)).c_str(), double(window.renderer().stats().triangles), "triangles");
  }
}

// The first frames after the gameplay scene appears, in a fresh world as a
// player's run meets them (the baked mesh already cached by an earlier run):
// anything built lazily on the first frames shows here as a freeze.
void RunFirstFramesBench(const std::filesystem::path& dir) {
  eng::WorldOptions wo;
  wo.prefs_path = (dir / "first_frames.sqlite3").string();
  eng::World world(wo);
  scenes::GameSystems systems(world);
  world.service<world::WorldService>().set_cache_dir(dir / "cache");
  world.set_scenes(scenes::All());
  LevelSelection::current_level = 0;
  world.load_scene_now(scenes::kGameplay);
  double slowest = 0.0;
  for (int i = 0; i < 10; ++i) {
    auto t0 = Clock::now();
    world.frame(1.0f / 60.0f);
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    slowest = std::max(slowest, ms);
  }
  BenchPrint("gameplay_first_frames_max_ms", slowest, "ms");
}

}  // namespace

int RunBench() {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("longhaul-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // LONGHAUL_BENCH_ONLY=render,physics runs only the named groups.
  const char* only_env = std::getenv("LONGHAUL_BENCH_ONLY");
  const std::string only = only_env ? std::string(",") + only_env + "," : "";
  auto wanted = [&](const char* group) { return only.empty() || only.find(std::string(",") + group + ",") != std::string::npos; };
  if (wanted("memory")) RunMemoryBench(dir);  // first, while this process is small: its children start from it
  if (wanted("core")) {
    eng::WorldOptions wo;
    wo.prefs_path = (dir / "prefs.sqlite3").string();
    eng::World world(wo);
    auto& prefs = world.prefs();
    for (int i = 0; i < 200; ++i) prefs.set_int("LevelNumber" + std::to_string(i), 1);

    const int reads = 20000;
    auto t0 = Clock::now();
    long long sum = 0;
    for (int i = 0; i < reads; ++i) sum += prefs.get_int("LevelNumber" + std::to_string(i % 200));
    auto t1 = Clock::now();
    BenchPrint("pref_read", std::chrono::duration<double, std::micro>(t1 - t0).count() / reads, "us");

    const int writes = 500;
    t0 = Clock::now();
    for (int i = 0; i < writes; ++i) prefs.set_int("TotalEarning", i + static_cast<int>(sum % 2));
    t1 = Clock::now();
    BenchPrint("pref_write_durable", std::chrono::duration<double, std::micro>(t1 - t0).count() / writes, "us");

    BuildBenchObjects(world, 1000);
    for (int i = 0; i < 60; ++i) world.frame();
    const int frames = 3000;
    t0 = Clock::now();
    for (int i = 0; i < frames; ++i) world.frame();
    t1 = Clock::now();
    BenchPrint("headless_frame_1000_objects_3_components", std::chrono::duration<double, std::milli>(t1 - t0).count() / frames,
          "ms");
  }
  if (wanted("physics")) {
    // One physics step: truck, coupled trailer and forty moving bodies.
    eng::World world;
    eng::PhysicsSystem physics(world);
    std::vector<eng::Rigidbody*> bodies;
    if (eng::VehicleController* vc = BuildPhysicsBenchScene(world, bodies)) {
      const int steps = 1000;
      auto t0 = Clock::now();
      for (int k = 1; k <= steps; ++k) PhysicsBenchStep(world, physics, *vc, bodies, k);
      auto t1 = Clock::now();
      BenchPrint("physics_step_truck_trailer_40_bodies", std::chrono::duration<double, std::micro>(t1 - t0).count() / steps,
            "us");
    }
  }
  if (wanted("physics")) {
    // The same with a full load of eight loose cargo pieces on the deck.
    eng::World world;
    eng::PhysicsSystem physics(world);
    std::vector<eng::Rigidbody*> bodies;
    if (eng::VehicleController* vc = BuildPhysicsBenchScene(world, bodies, 8)) {
      const int steps = 1000;
      auto t0 = Clock::now();
      for (int k = 1; k <= steps; ++k) PhysicsBenchStep(world, physics, *vc, bodies, k);
      auto t1 = Clock::now();
      BenchPrint("physics_step_truck_trailer_40_bodies_8_cargo", std::chrono::duration<double, std::micro>(t1 - t0).count() / steps,
            "us");
    }
  }
  if (wanted("gameplay")) RunGameplayBench(dir);
  if (wanted("render")) RunRenderBench(dir);
  if (wanted("first_frames")) RunFirstFramesBench(dir);
  if (wanted("traffic")) RunTrafficBench(dir);
  if (wanted("minimap")) RunMiniMapBench(dir);
  if (wanted("draws")) RunDrawCallBench(dir);
  if (wanted("autopilot")) RunAutopilotBench(dir);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}

}  // namespace app
