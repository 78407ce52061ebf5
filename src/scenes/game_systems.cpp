#include "scenes/game_systems.h"

namespace scenes {

GameSystems::GameSystems(eng::World& w) : world(w), physics(std::make_unique<eng::PhysicsSystem>(w)) {}

GameSystems::~GameSystems() = default;

}  // namespace scenes
