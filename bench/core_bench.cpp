// The store and the frame loop.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/bench_scene.h"
#include "platform/scene/world.h"

namespace {

// The process id in the directory name keeps parallel runs apart; within one process both store
// benchmarks get the same path.
std::string TempStore() {
  auto p = std::filesystem::temp_directory_path() / ("longhaul-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(p);
  return (p / "prefs.sqlite3").string();
}

void BM_PrefRead(benchmark::State& state) {
  eng::PrefStore store(TempStore());
  store.set_int("TotalEarning", 42);
  for (auto _ : state) benchmark::DoNotOptimize(store.get_int("TotalEarning"));
}
BENCHMARK(BM_PrefRead);

void BM_PrefWriteDurable(benchmark::State& state) {
  eng::PrefStore store(TempStore());
  int i = 0;
  // The pre-increment writes 1, 2, 3 and so on, so consecutive iterations do not store the same
  // value twice.
  for (auto _ : state) store.set_int("TotalEarning", ++i);
}
BENCHMARK(BM_PrefWriteDurable)->Unit(benchmark::kMicrosecond);

void BM_HeadlessFrame1000Objects(benchmark::State& state) {
  eng::World world;
  app::BuildBenchObjects(world, 1000);
  // One frame runs untimed, so work done only on the first frame stays out of the figures.
  world.frame();
  for (auto _ : state) world.frame();
}
BENCHMARK(BM_HeadlessFrame1000Objects)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
