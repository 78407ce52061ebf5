#pragma once
// The inside of a truck's cab for the dashboard view: the look-around pivot
// with the in-cab camera, the dashboard and its gauges, seats, pillars and
// door panels, a steering-wheel model when the truck's "SteeringWheel" has
// none, and the two side mirrors, each a glass showing what a camera behind
// it sees.
#include "platform/scene/world.h"

struct VehicleInfo;

namespace scenes {

// `eye` is the driver's eye point in the truck's space. Fills the record's
// `dashboard_camera` (the camera under the pivot) and puts a mirror view into
// `side_mirrors_left` and `side_mirrors_right` (which must exist).
void BuildCabInterior(eng::World& w, eng::GameObject* truck, VehicleInfo& info, eng::Vec3 eye);

}  // namespace scenes
