// Cost of one physics step: tractor, coupled trailer and 40 other dynamic bodies.
#include <benchmark/benchmark.h>

#include "platform/physics/physics.h"
#include "platform/vehicle/templates.h"
#include "platform/vehicle/vehicle.h"

using namespace eng;

namespace {

void make_road(World& world) {
  GameObject* g = world.create("Road");
  auto* mesh = g->add<MeshCollider>();
  const int n = 40;
  const float tile = 100.0f, half = n * tile / 2;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) mesh->vertices.push_back({-half + tile * float(i), 0.0f, -half + tile * float(j)});
  auto at = [&](int i, int j) { return std::uint32_t(i * (n + 1) + j); };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      mesh->indices.insert(mesh->indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i + 1, j)});
}

void BM_PhysicsStepTruckTrailerAnd40Bodies(benchmark::State& state) {
  World world;
  PhysicsSystem physics(world);
  make_road(world);
  world.instantiate(trailer_template({}), Vec3(0, 0.05f, -1000), Quat(1, 0, 0, 0));
  GameObject* truck = world.instantiate(truck_template({}), Vec3(0, 0.05f, -1000 + 13.9f), Quat(1, 0, 0, 0));
  auto* vc = truck->get<VehicleController>();
  auto* handler = truck->get<TrailerHandler>();
  vc->input().set_throttle(-0.25f);
  for (int i = 0; i < 60 * 30 && !handler->attached(); ++i) world.frame();
  if (!handler->attached()) {
    state.SkipWithError("trailer did not couple");
    return;
  }
  // Forty boxes kept moving: sliding cargo-sized crates and rolling balls.
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 40; ++i) {
    GameObject* o = world.create("Body " + std::to_string(i));
    o->set_position({-60.0f + 3.0f * float(i), 0.6f, 200.0f + float(i % 5) * 4.0f});
    if (i % 2) o->add<BoxCollider>(Vec3(1.0f));
    else o->add<SphereCollider>(0.5f);
    auto* rb = o->add<Rigidbody>();
    rb->mass = 50.0f;
    rb->never_sleep = true;
    bodies.push_back(rb);
  }
  vc->speed_limiter = 20;
  vc->input().set_throttle(1);
  for (int i = 0; i < 120; ++i) world.frame();
  int k = 0;
  for (auto _ : state) {
    if (++k % 50 == 0) {
      vc->input().set_steering(std::sin(float(k) * 0.01f) * 0.5f);
      for (auto* rb : bodies) rb->set_velocity({0, 2.0f, 1.0f});
    }
    physics.physics_step(world, World::kFixedDelta);
    physics.physics_events(world);
  }
  state.counters["bodies"] = physics.stats().bodies;
}
BENCHMARK(BM_PhysicsStepTruckTrailerAnd40Bodies)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
