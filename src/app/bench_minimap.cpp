// The HUD mini-map's share of a gameplay frame for --bench: a career level at
// quality 0 in a 1280x720 window (SDL's offscreen driver where there is no
// display), frames timed with the mini-map drawing and with it switched off.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "core/game_play_info.h"
#include "frontend/level_selection.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "navigation/map_view.h"
#include "platform/packages/minimap.h"
#include "scenes/game_systems.h"
#include "scenes/scene_list.h"
#include "ui/ui_manager.h"
#include "world/world_service.h"
#include "app/bench_print.h"
#include "app/bench_run.h"

namespace app {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

void RunMiniMapBench(const std::filesystem::path& dir) {
  GameRun run(dir, "minimap");
  eng::World& world = run.world;
  world.prefs().set_int("QualitySettingIndex", 0);
  LevelSelection::current_level = 1;
  world.load_scene_now(scenes::kGameplay);
  world.set_quality_level(0);
  eng::SdlBackendOptions so;
  so.offscreen = true;
  so.audio = false;
  eng::SdlBackend window(world, so);
  GamePlayInfo* hub = GamePlayInfo::instance.get();
  UIManager* ui = hub ? hub->ui_manager.get() : nullptr;
  eng::MiniMap* map = hub ? hub->map.get() : nullptr;
  if (!window.ok() || !ui || !map) {
    BenchPrint("minimap_frame_cost_unavailable", 1.0, "bool");
    return;
  }
  ui->EngnieStart();
  window.run(90);  // the HUD is up, uploads done
  eng::GameObject* cam = world.find("MiniMapCamera");
  MiniMapView* view = cam ? cam->get<MiniMapView>() : nullptr;
  // Whole frames, in interleaved rounds so that a busy machine weighs on both alike; the medians
  // of the rounds, so that a round another process slowed counts for little.
  auto measure = [&](const char* with_name, const char* without_name, const char* cost_name) {
    std::vector<double> with, without;
    const int rounds = 16, frames = 12;
    for (int r = 0; r < rounds; ++r)
      for (bool on : {true, false}) {
        map->object().set_active(on);
        window.run(3);
        auto t0 = Clock::now();
        window.run(frames);
        (on ? with : without).push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / frames);
      }
    map->object().set_active(true);
    auto median = [](std::vector<double> v) {
      std::sort(v.begin(), v.end());
      return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double a = median(with), b = median(without);
    if (with_name) BenchPrint(with_name, a, "ms");
    if (without_name) BenchPrint(without_name, b, "ms");
    BenchPrint(cost_name, a - b, "ms");
  };
  measure("minimap_frame_quality_0_with_minimap", "minimap_frame_quality_0_without_minimap",
          "minimap_cost_per_frame_quality_0");
  if (view) {
    // For comparison: the picture drawn every frame, as at the other qualities.
    const int interval = view->low_quality_interval;
    view->low_quality_interval = 1;
    measure(nullptr, nullptr, "minimap_cost_per_frame_quality_0_drawn_every_frame");
    view->low_quality_interval = interval;
  }
}

}  // namespace app
