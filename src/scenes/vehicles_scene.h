#pragma once
// The trucks and the trailer of the gameplay scene, built from the loaded
// truck catalogue (content/vehicle_catalogue.h): the truck catalogue (`Vehicles`) with every
// truck drivable and dressed (paint, rims, accessories, lamps, camera
// anchors), the career trailer template with its cargo variants, the
// on-screen steering wheel and the keyboard input.
#include <string>
#include <vector>

#include "core/game_play_info.h"
#include "content/vehicle_catalogue.h"
#include "platform/log/log.h"
#include "platform/scene/world.h"
#include "vehicle/vehicles.h"

namespace scenes {

// The career trailer: physics, flatbed model, lamps, map marker (disabled
// until the engine starts) and one hidden cargo model per cargo variant.
eng::ObjectTemplate GameTrailerTemplate(const content::TrailerSpec& catalogue_entry);

// Puts the catalogue component on `root` (so that it is created before any
// component below root, VehicleSetting included), the trucks under a child
// "Vehicles", and fills: hub.vehicle_setting->trailer (when the hub has a
// VehicleSetting), hub.steering_wheel (under the hub's UI canvas, or root),
// hub.desktop_Input, and the gear slider of hub.mobile_Input. The set-up of
// VehicleSetting does the rest when the scene starts.
Vehicles* BuildVehicles(eng::World& world, GamePlayInfo& hub, eng::GameObject* root,
                        const content::VehicleCatalogueData& data);

// The trucks of the garage and the rent screen: the catalogue component on
// `root` and every truck dressed as in gameplay (paint, rim sets, accessories,
// lamps, close-up views) under `holder`, for show only (no physics).
Vehicles* BuildShowroomVehicles(eng::World& world, eng::GameObject* root, eng::GameObject* holder,
                                const content::VehicleCatalogueData& data);

}  // namespace scenes
