// Draw calls and triangles for --bench: the whole of career level 17 driven by the autopilot in a
// 1280x720 window (SDL's offscreen driver where there is no display) at each quality, every
// kEvery-th frame drawn and counted. An offscreen window steps fixed frames, so the run is the
// one a headless run drives whether a frame is drawn or not.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "app/bench_print.h"
#include "app/bench_run.h"
#include "core/data_storage.h"
#include "frontend/level_selection.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "scenes/scene_list.h"

namespace app {

namespace {

constexpr std::uint64_t kEvery = 10;  // six frames of every second of game time

template <class T>
T median_of(std::vector<T> v) {
  if (v.empty()) return T{};
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

}  // namespace

void RunDrawCallBench(const std::filesystem::path& dir) {
  for (int q = 0; q <= 3; ++q) {
    // Quality 0 is what a 1 GB phone runs; the others a larger one, each set as the player sets it.
    GameRun run(dir, "draws_" + std::to_string(q), q == 0 ? 800 : 4000);
    if (DataStorage* store = DataStorage::instance.get()) store->ChooseQuality(q);
    eng::SdlBackendOptions so;
    so.offscreen = true;
    so.audio = false;
    eng::SdlBackend window(run.world, so);
    if (!window.ok()) {
      BenchPrint("draw_calls_unavailable", 1.0, "bool");
      return;
    }
    run.world.set_quality_level(q);
    LevelSelection::current_level = 17;
    run.world.load_scene_now(scenes::kGameplay);
    autopilot::Autopilot pilot(run.world);
    run.world.add_system(&pilot);
    std::vector<int> calls;
    std::vector<std::int64_t> triangles;
    for (std::uint64_t f = 0; !pilot.finished() && f < 60 * 1860; ++f) {
      const bool drawn = f % kEvery == 0;
      window.set_drawing(drawn);
      if (!window.step()) break;
      if (!drawn) continue;
      calls.push_back(window.renderer().stats().draw_calls);
      triangles.push_back(window.renderer().stats().triangles);
    }
    run.world.remove_system(&pilot);
    const std::string at = "_level17_quality_" + std::to_string(q);
    BenchPrint("draw_calls" + at + "_median", median_of(calls), "calls");
    BenchPrint("draw_calls" + at + "_max", calls.empty() ? 0 : *std::max_element(calls.begin(), calls.end()), "calls");
    BenchPrint("triangles" + at + "_median", double(median_of(triangles)), "triangles");
    BenchPrint("triangles" + at + "_max", triangles.empty() ? 0.0 : double(*std::max_element(triangles.begin(), triangles.end())),
               "triangles");
    BenchPrint("draw_calls" + at + "_frames_counted", double(calls.size()), "frames");
    BenchPrint("draw_calls" + at + "_level_completed", pilot.succeeded() ? 1.0 : 0.0, "bool");
  }
}

}  // namespace app
