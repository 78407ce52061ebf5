#pragma once
// The inside of a truck's cab for the dashboard view: the look-around pivot
// with the in-cab camera, the dashboard and its gauges, seats, pillars and
// door panels, a steering-wheel model when the truck's "SteeringWheel" has
// none, and the two side mirrors, each a glass showing what a camera behind
// it sees.
#include "content/cab_view.h"
#include "platform/scene/world.h"

struct VehicleInfo;

namespace scenes {

// `anchor` is the truck's dashboard anchor (truck space); `view` puts the
// driver's eye relative to it and sets the look-around; `cab_back` is the z of
// the cab's back wall, which the interior keeps inside. Fills the record's
// `dashboard_camera` (the camera under the pivot) and puts a mirror view into
// `side_mirrors_left` and `side_mirrors_right` (when they exist).
void BuildCabInterior(eng::World& w, eng::GameObject* truck, VehicleInfo& info, eng::Vec3 anchor,
                      const content::CabView& view, float cab_back = 1.0f);

// content/vehicles/cab.json, or its defaults (a refusal is logged).
content::CabView LoadCabView(eng::World& w);

}  // namespace scenes
