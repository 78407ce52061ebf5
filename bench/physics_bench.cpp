// Cost of one physics step: tractor, coupled trailer and 40 other dynamic bodies.
#include <benchmark/benchmark.h>

#include "app/bench_scene.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/templates.h"
#include "platform/vehicle/vehicle.h"

using namespace eng;

namespace {

void BM_PhysicsStepTruckTrailerAnd40Bodies(benchmark::State& state) {
  World world;
  PhysicsSystem physics(world);
  std::vector<Rigidbody*> bodies;
  VehicleController* vc = app::BuildPhysicsBenchScene(world, bodies);
  // SkipWithError only marks the run as failed and does not leave the function, so the return is
  // what keeps the null vc from being dereferenced below.
  if (!vc) {
    state.SkipWithError("trailer did not couple");
    return;
  }
  int k = 0;
  // Steps are numbered from 1 and carry on over one scene, which is not rebuilt between
  // iterations.
  for (auto _ : state) app::PhysicsBenchStep(world, physics, *vc, bodies, ++k);
  state.counters["bodies"] = physics.stats().bodies;
}
BENCHMARK(BM_PhysicsStepTruckTrailerAnd40Bodies)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
