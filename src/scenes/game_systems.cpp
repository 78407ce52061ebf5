#include "scenes/game_systems.h"

namespace scenes {

GameSystems::GameSystems(eng::World& w) : world(w), physics(std::make_unique<eng::PhysicsSystem>(w)) {
  // A new scene's colliders (the world's big road meshes among them) are made
  // as part of its load, not by the first physics step after it appears.
  w.on_scene_loaded([&w](int) {
    if (eng::PhysicsSystem* p = eng::PhysicsSystem::of(w)) p->flush();
  });
}

GameSystems::~GameSystems() = default;

}  // namespace scenes
