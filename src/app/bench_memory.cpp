#include "app/bench_memory.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "app/bench_print.h"
#include "app/bench_run.h"
#include "core/data_storage.h"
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

// Starts `body` in a child process; its pid, or -1.
template <class F>
pid_t start_child(F body) {
  std::fflush(stdout);
  const pid_t pid = ::fork();
  if (pid == 0) {
    int code = body() ? 0 : 1;
    std::fflush(stdout);
    ::_exit(code);
  }
  return pid;
}

// The child's peak resident size in MB once it ends (0 when it failed).
double child_peak_mb(pid_t pid) {
  if (pid < 0) return 0.0;
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 0.0;
  return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// An X server of our own for the runs in an X window: Xvfb on a display number it picks, or
// none (an empty display) where Xvfb is not installed.
struct VirtualDisplay {
  pid_t pid = -1;
  std::string display;
  VirtualDisplay() {
    int fds[2];
    if (::access("/usr/bin/Xvfb", X_OK) != 0 || ::pipe(fds) != 0) return;
    std::fflush(stdout);
    pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      const int null = ::open("/dev/null", O_WRONLY);
      if (null >= 0) ::dup2(null, STDERR_FILENO);
      ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    char buf[32] = {};
    ssize_t n = pid > 0 ? ::read(fds[0], buf, sizeof buf - 1) : -1;
    ::close(fds[0]);
    if (n > 0) display = ":" + std::string(buf, std::size_t(n)).substr(0, std::string(buf, std::size_t(n)).find('\n'));
  }
  ~VirtualDisplay() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

// Level 17 driven by the autopilot for `seconds` of game time in a 1280x720 window at quality
// `q`, set as the player sets it; `display` empty: SDL's offscreen driver, else that X display.
bool WindowRun(const std::filesystem::path& dir, int q, const std::string& display, double seconds) {
  if (display.empty()) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  } else {
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    ::setenv("DISPLAY", display.c_str(), 1);
  }
  // Quality 0 is what a phone of less than a gigabyte runs; the others a larger one.
  GameRun run(dir, "memory_" + std::to_string(q) + (display.empty() ? "_offscreen" : "_x"), q == 0 ? 800 : 4000);
  if (DataStorage* store = DataStorage::instance.get()) store->ChooseQuality(q);
  eng::SdlBackendOptions so;
  so.offscreen = display.empty();
  so.fixed_step = true;  // the same frames in either window
  so.vsync = false;
  so.audio = false;
  eng::SdlBackend window(run.world, so);
  if (!window.ok()) return false;
  run.world.set_quality_level(q);
  return run.drive(17, seconds, &window);
}

}  // namespace

void RunMemoryBench(const std::filesystem::path& dir) {
  // The navigation mesh baked into the cache first, so that the runs side by side only load it.
  child_peak_mb(start_child([&] {
    GameRun run(dir, "memory_bake");
    return run.world.service<world::WorldService>().navmesh() != nullptr;
  }));
  VirtualDisplay x;
  if (x.display.empty()) BenchPrint("peak_resident_x_window_unavailable", 1.0, "bool");
  for (int q = 0; q <= 3; ++q) {
    // The two kinds of window side by side: each child's peak is its own.
    const pid_t offscreen = start_child([&] { return WindowRun(dir, q, "", 120.0); });
    const pid_t xwin = x.display.empty() ? -1 : start_child([&] { return WindowRun(dir, q, x.display, 120.0); });
    const double a = child_peak_mb(offscreen);
    const double b = child_peak_mb(xwin);
    BenchPrint("peak_resident_level17_120s_offscreen_window_quality_" + std::to_string(q), a, "MB");
    if (!x.display.empty()) BenchPrint("peak_resident_level17_120s_x_window_quality_" + std::to_string(q), b, "MB");
  }
  const double peak = child_peak_mb(start_child([&] {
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
  }));
  BenchPrint("peak_resident_headless_soak_30min", peak, "MB");
}

}  // namespace app
