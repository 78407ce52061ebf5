#pragma once
// The engine systems every game world runs with (physics). Whoever makes the
// world makes one of these beside it: the game, the tests, the benchmarks.
#include <memory>

#include "platform/physics/physics.h"
#include "platform/scene/world.h"

namespace scenes {

struct GameSystems {
  explicit GameSystems(eng::World& world);
  ~GameSystems();
  GameSystems(const GameSystems&) = delete;
  GameSystems& operator=(const GameSystems&) = delete;

  eng::World& world;
  std::unique_ptr<eng::PhysicsSystem> physics;
};

}  // namespace scenes
