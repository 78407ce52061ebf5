// Built-in performance scenarios for --bench: one JSON line per figure.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <string>

#include "app/bench_scene.h"
#include "app/run.h"
#include "platform/scene/world.h"

namespace app {

namespace {

using Clock = std::chrono::steady_clock;

void print(const char* name, double value, const char* unit) {
  std::printf("{\"name\":\"%s\",\"value\":%.4f,\"unit\":\"%s\"}\n", name, value, unit);
  std::fflush(stdout);
}

}  // namespace

int RunBench() {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("longhaul-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  {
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
    print("pref_read", std::chrono::duration<double, std::micro>(t1 - t0).count() / reads, "us");

    const int writes = 500;
    t0 = Clock::now();
    for (int i = 0; i < writes; ++i) prefs.set_int("TotalEarning", i + static_cast<int>(sum % 2));
    t1 = Clock::now();
    print("pref_write_durable", std::chrono::duration<double, std::micro>(t1 - t0).count() / writes, "us");

    BuildBenchObjects(world, 1000);
    for (int i = 0; i < 60; ++i) world.frame();
    const int frames = 3000;
    t0 = Clock::now();
    for (int i = 0; i < frames; ++i) world.frame();
    t1 = Clock::now();
    print("headless_frame_1000_objects_3_components", std::chrono::duration<double, std::milli>(t1 - t0).count() / frames,
          "ms");
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}

}  // namespace app
