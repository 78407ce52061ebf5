#pragma once
// The career levels' places in the world: truck and trailer start markers,
// the drop-point parkings with their spots, and the guiding arrows.
#include <vector>

#include "content/camera_flights.h"
#include "core/game_play_info.h"
#include "gameplay/level_designing.h"
#include "platform/scene/world.h"

namespace scenes {

// How strict a drop-point spot is: heading tolerance in degrees, top speed.
inline constexpr float kSpotAngle = 15.0f;
inline constexpr float kSpotSpeed = 2.0f;
// Where the truck's middle stands, ahead of the bay's centre, when the whole rig fills the bay.
inline constexpr float kTruckAheadOfBayCentre = 4.5f;

// Fills the markers of every level record from the world's named anchors
// ("truck_start_NN", "trailer_spot_NN", "drop_parking_NN" for level NN).
// Records whose anchors are missing keep empty markers (and a logged warning).
// Each level's drop bay also gets its delivery flight (`flight`, in the bay's
// space) as the children of `item_info.delivery_flight`.
void BuildLevelMarkers(eng::World& world, LevelDesigning& levels, const content::CameraFlight& flight = {});

// The points of a camera flight under `parent` (in its space), each turned to
// look at the flight's `look_at`.
std::vector<eng::ObjectRef> FlightPoints(eng::World& world, eng::GameObject* parent, const content::CameraFlight& flight);

// The career level's closing flight on the gameplay camera: round the rig once
// the drop bay has taken it, then the result. Off until a bay starts it.
void BuildDeliveryFlight(GamePlayInfo& hub, const content::CameraFlight& flight);

// One drop-point parking with a spot: a marking that changes colour, the
// trigger that accepts the truck, and the map marker. Returns the parking.
eng::GameObject* BuildParking(eng::World& world, eng::GameObject* parent, const std::string& name, eng::Vec3 position,
                              float heading, eng::Vec2 spot_size, int parking_type);

}  // namespace scenes
