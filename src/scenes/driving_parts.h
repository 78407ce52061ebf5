#pragma once
// The driving systems' pieces of the gameplay scene: the refuelling stations
// in the world and the modelled wheel in each truck's cab.
#include <string>

#include "platform/render/components.h"
#include "platform/scene/world.h"

namespace scenes {

// One station on each fuel-station place of the road network: canopy, pumps,
// the refuelling volume over the lane between the pumps and a spinning marker.
// Returns the holder (null without a road network).
eng::GameObject* BuildFuelStations(eng::World& w, eng::GameObject* parent);

// A trailer's load of one cargo kind as `count` pieces of content/models/cargo_<model>.glb on the
// deck (whose top is the holder's origin): in a row, stacked or on a car carrier's two decks,
// each as big as its model; strapped down until a hard jolt breaks them loose; a piece that then
// strikes the ground counts as lost. Built hidden; the cargo dressing shows it.
eng::GameObject* BuildCargoLoad(eng::World& w, eng::GameObject* parent, const std::string& name,
                                const std::string& model, int count);

// Dresses a truck's "SteeringWheel" object as a wheel on a tilted column: its
// own y axis is the column, so turning it about y turns the wheel.
void CabSteeringWheel(eng::World& w, eng::GameObject* steering_wheel);

// The truck's wipers on its "Wipers" object (at the windscreen's foot, whose
// animator the wiper switch sets): two blades that sweep the raked glass, and
// the layer of rain drops on it that they clear.
void CabWipers(eng::World& w, eng::GameObject* wipers);

}  // namespace scenes
