#pragma once
// The frame benchmark's scene: objects with three components each, two of
// which do a little work every frame or physics step.
#include <string>

#include "platform/scene/world.h"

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

}  // namespace app
