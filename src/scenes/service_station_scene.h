#pragma once
// The world's service station in the gameplay scene (after the run's parts).
#include "core/game_play_info.h"
#include "platform/scene/world.h"

namespace scenes {

void BuildServiceStation(eng::World& world, GamePlayInfo& hub, eng::GameObject* root);

}  // namespace scenes
