#pragma once
// The world's service station in the gameplay scene (after the run's parts).
#include "content/camera_flights.h"
#include "core/game_play_info.h"
#include "platform/scene/world.h"

namespace scenes {

// `flight`: the camera's waypoints round the truck while it is serviced, in the bay's space.
void BuildServiceStation(eng::World& world, GamePlayInfo& hub, eng::GameObject* root, const content::CameraFlight& flight = {});

}  // namespace scenes
