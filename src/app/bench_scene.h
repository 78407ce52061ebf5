#pragma once
// The frame benchmark's scene: objects with three components each, two of
// which do a little work every frame or physics step.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/physics/physics.h"
#include "platform/scene/world.h"
#include "platform/vehicle/templates.h"
#include "platform/vehicle/vehicle.h"

namespace app {

struct BenchSpin : eng::Component {
  float angle = 0.0f;
  void on_frame() override { angle += world().delta_time(); }
};
struct BenchBob : eng::Component {
  float phase = 0.0f;
  void on_frame() override { phase += 0.1f; }
  void on_physics_step() override { phase -= 0.01f; }
};
struct BenchIdle : eng::Component {};

inline void BuildBenchObjects(eng::World& world, int count) {
  for (int i = 0; i < count; ++i) {
    eng::GameObject* o = world.create("object" + std::to_string(i));
    o->add<BenchSpin>();
    o->add<BenchBob>();
    o->add<BenchIdle>();
  }
}

// The physics benchmark's scene: a flat road, a truck that has backed onto
// its trailer and drives off, and forty boxes and balls kept moving; with
// `cargo_pieces`, that many cargo boxes are strapped to the trailer's deck.
// Returns the truck's controller, or null when the trailer did not couple.
inline eng::VehicleController* BuildPhysicsBenchScene(eng::World& world, std::vector<eng::Rigidbody*>& bodies,
                                                      int cargo_pieces = 0) {
  using namespace eng;
  GameObject* g = world.create("Road");
  auto* mesh = g->add<MeshCollider>();
  const int n = 40;
  const float tile = 100.0f, half = n * tile / 2;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) mesh->vertices.push_back({-half + tile * float(i), 0.0f, -half + tile * float(j)});
  auto at = [&](int i, int j) { return std::uint32_t(i * (n + 1) + j); };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      mesh->indices.insert(mesh->indices.end(),
                           {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i + 1, j)});
  world.instantiate(trailer_template({}), Vec3(0, 0.05f, -1000), Quat(1, 0, 0, 0));
  GameObject* truck = world.instantiate(truck_template({}), Vec3(0, 0.05f, -1000 + 13.9f), Quat(1, 0, 0, 0));
  auto* vc = truck->get<VehicleController>();
  auto* handler = truck->get<TrailerHandler>();
  vc->input().set_throttle(-0.25f);
  for (int i = 0; i < 60 * 30 && !handler->attached(); ++i) world.frame();
  if (!handler->attached()) return nullptr;
  if (GameObject* trailer = handler->trailer() ? &handler->trailer()->object() : nullptr) {
    TrailerParams tp;
    float top = tp.deck_center.y + tp.deck_size.y * 0.5f;
    float length = 10.5f / float(std::max(cargo_pieces, 1));
    // Strapped down as the game carries them: parts of the trailer's body.
    for (int i = 0; i < cargo_pieces; ++i) {
      GameObject* o = world.create("Cargo " + std::to_string(i), trailer);
      o->set_local_position({0, top + 0.81f, -5.25f + length * (float(i) + 0.5f)});
      o->add<BoxCollider>(Vec3(2.2f, 1.6f, length - 0.08f))->friction = 0.85f;
    }
  }
  for (int i = 0; i < 40; ++i) {
    GameObject* o = world.create("Body " + std::to_string(i));
    o->set_position({-60.0f + 3.0f * float(i), 0.6f, 200.0f + float(i % 5) * 4.0f});
    if (i % 2)
      o->add<BoxCollider>(Vec3(1.0f));
    else
      o->add<SphereCollider>(0.5f);
    auto* rb = o->add<Rigidbody>();
    rb->mass = 50.0f;
    rb->never_sleep = true;
    bodies.push_back(rb);
  }
  vc->speed_limiter = 20;
  vc->input().set_throttle(1);
  for (int i = 0; i < 120; ++i) world.frame();
  return vc;
}

// One step of the physics benchmark: the truck weaves and the bodies are kicked now and then.
inline void PhysicsBenchStep(eng::World& world, eng::PhysicsSystem& physics, eng::VehicleController& vc,
                             std::vector<eng::Rigidbody*>& bodies, int k) {
  if (k % 50 == 0) {
    vc.input().set_steering(std::sin(float(k) * 0.01f) * 0.5f);
    for (auto* rb : bodies) rb->set_velocity({0, 2.0f, 1.0f});
  }
  physics.physics_step(world, eng::World::kFixedDelta);
  physics.physics_events(world);
}

}  // namespace app
