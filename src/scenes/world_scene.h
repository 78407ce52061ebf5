#pragma once
// The city and highway world in a scene: road and building meshes by chunk,
// static colliders, the sun, sky and fog.
#include "platform/scene/world.h"

namespace scenes {

// Physics layers of the world, the scene's half of the collision rules.
inline constexpr int kLayerGround = 9;     // roads, lots and ground: cargo that lands here is lost
inline constexpr int kLayerBuildings = 15; // solid scenery: hurts the truck
inline constexpr int kLayerTraffic = 17;   // AI cars: hurt the truck
inline constexpr int kLayerIslands = 18;   // raised islands (the fuel pumps'): a knock, no damage; cargo that lands here is lost

// Builds the world under a new object "World" (or does nothing, with an
// error logged, when the road network cannot be loaded). Returns the root.
eng::GameObject* BuildWorld(eng::World& world);

}  // namespace scenes
