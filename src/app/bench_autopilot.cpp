// The autopilot's real-time factor for --bench: every career level driven headless to its end,
// with the traffic a large device starts with and without traffic, the two runs of a level one
// after the other. The factor is game time over the main thread's CPU time (a busy machine slows
// the wall clock far more than the CPU time a frame takes), the median of ten-second rounds.
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "app/bench_print.h"
#include "app/bench_run.h"
#include "core/data_storage.h"
#include "frontend/level_selection.h"
#include "scenes/scene_list.h"

namespace app {

namespace {

double thread_cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct LevelRun {
  double factor = 0.0;  // game seconds per CPU second, the median of rounds
  bool completed = false;
};

LevelRun DriveLevel(const std::filesystem::path& dir, int level, int traffic) {
  GameRun run(dir, "autopilot", 4000);  // a large device: quality 2 and its traffic
  if (DataStorage* store = DataStorage::instance.get()) store->TrafficRatio(traffic);
  LevelSelection::current_level = level;
  run.world.load_scene_now(scenes::kGameplay);
  autopilot::Autopilot pilot(run.world);
  run.world.add_system(&pilot);
  constexpr int kRoundFrames = 600;  // ten seconds of game time
  std::vector<double> rounds;
  double round_start = thread_cpu_seconds();
  for (int f = 1; !pilot.finished() && f <= 60 * 1860; ++f) {
    run.world.frame(1.0f / 60.0f);
    if (f % kRoundFrames == 0) {
      const double now = thread_cpu_seconds();
      if (now > round_start) rounds.push_back(kRoundFrames / 60.0 / (now - round_start));
      round_start = now;
    }
  }
  run.world.remove_system(&pilot);
  return {median(rounds), pilot.succeeded()};
}

}  // namespace

void RunAutopilotBench(const std::filesystem::path& dir) {
  constexpr int kTraffic = 5;  // a large device's first-run setting: 25 cars
  std::vector<double> with, without, cost;
  bool all_completed = true;
  for (int level = 0; level < 18; ++level) {
    const LevelRun on = DriveLevel(dir, level, kTraffic);
    const LevelRun off = DriveLevel(dir, level, 0);
    BenchPrint("autopilot_cpu_realtime_factor_level_" + std::to_string(level), on.factor, "game_s_per_cpu_s");
    with.push_back(on.factor);
    without.push_back(off.factor);
    if (on.factor > 0.0) cost.push_back(off.factor / on.factor);
    all_completed = all_completed && on.completed && off.completed;
  }
  BenchPrint("autopilot_cpu_realtime_factor_min_over_levels", *std::min_element(with.begin(), with.end()), "game_s_per_cpu_s");
  BenchPrint("autopilot_cpu_realtime_factor_no_traffic_min_over_levels", *std::min_element(without.begin(), without.end()),
             "game_s_per_cpu_s");
  BenchPrint("autopilot_cpu_frame_cost_with_traffic_over_without_median", median(cost), "ratio");
  BenchPrint("autopilot_every_level_completed", all_completed ? 1.0 : 0.0, "bool");
}

}  // namespace app
