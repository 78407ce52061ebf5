#pragma once
// The living world of the gameplay scene (traffic_scene.cpp): signals, turn zones, toll plazas,
// AI traffic, pedestrians, station zones, the sky and weather. Built after the run's parts, with
// the main camera (the traffic spawner goes on its child 0).
#include "platform/scene/world.h"

class GamePlayInfo;

namespace scenes {

// The AI car the spawner and the traffic groups use.
eng::ObjectTemplate TrafficCarTemplate();

void BuildTraffic(eng::World& world, GamePlayInfo& hub, eng::GameObject* root, eng::GameObject* camera);

}  // namespace scenes
