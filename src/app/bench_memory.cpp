#include "app/bench_memory.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "app/autopilot.h"
#include "app/bench_print.h"
#include "app/bench_run.h"
#include "frontend/level_selection.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/scene/world.h"
#include "scenes/game_systems.h"
#include "scenes/scene_list.h"
#include "world/world_service.h"

namespace app {

namespace {

double resident_mb() {
  std::ifstream statm("/proc/self/statm");
  long pages_total = 0, pages_resident = 0;
  statm >> pages_total >> pages_resident;
  return double(pages_resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Runs `body` in a child process and returns the child's peak resident size in MB (0 on failure).
template <class F>
double child_peak_mb(F body) {
  std::fflush(stdout);
  const pid_t pid = ::fork();
  if (pid < 0) return 0.0;
  if (pid == 0) {
    int code = body() ? 0 : 1;
    std::fflush(stdout);
    ::_exit(code);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 0.0;
  return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}


}  // namespace

void RunMemoryBench(const std::filesystem::path& dir) {
  for (int q : {0, 3}) {
    double peak = child_peak_mb([&] {
      // Quality 0 is what a 1 GB phone runs; the top level needs a larger one.
      GameRun run(dir, "memory_window_" + std::to_string(q), q == 0 ? 1000 : 4096);
      // The player's level picks the scenery and the views (mirrors, mini-map) the scene builds.
      run.world.prefs().set_int("QualitySettingIndex", q);
      eng::SdlBackendOptions so;
      so.offscreen = true;
      so.audio = false;
      eng::SdlBackend window(run.world, so);
      if (!window.ok()) return false;
      run.world.set_quality_level(q);
      return run.drive(17, 20.0, &window);
    });
    BenchPrint("peak_resident_window_level17_quality_" + std::to_string(q), peak, "MB");
  }
  double peak = child_peak_mb([&] {
    GameRun run(dir, "memory_soak", 4096);
    // Half an hour of game time over levels of every district, round and round.
    static const int kLevels[] = {0, 3, 6, 9, 12, 15, 17};
    double first = 0.0, last = 0.0, played = 0.0;
    for (int i = 0; played < 1800.0; ++i) {
      const double t0 = run.world.time();
      run.drive(kLevels[i % 7], 1800.0 - played, nullptr);
      played += run.world.time() - t0;
      last = resident_mb();
      if (i == 0) first = last;
    }
    BenchPrint("soak_resident_after_first_level", first, "MB");
    BenchPrint("soak_resident_growth", last - first, "MB");
    return true;
  });
  BenchPrint("peak_resident_headless_soak_30min", peak, "MB");
}

}  // namespace app
