#pragma once
// The driving systems' pieces of the gameplay scene: the refuelling stations
// in the world and the modelled wheel in each truck's cab.
#include "platform/scene/world.h"

namespace scenes {

// One station on each fuel-station place of the road network: canopy, pumps,
// the refuelling volume over the lane between the pumps and a spinning marker.
// Returns the holder (null without a road network).
eng::GameObject* BuildFuelStations(eng::World& w, eng::GameObject* parent);

// Dresses a truck's "SteeringWheel" object as a wheel on a tilted column: its
// own y axis is the column, so turning it about y turns the wheel.
void CabSteeringWheel(eng::World& w, eng::GameObject* steering_wheel);

}  // namespace scenes
