#pragma once
// Parked rigs that dress a junction: truck fronts, each in a paint of its catalogue truck, and
// trailers or rear parts behind them, made at the junction's places when it is first shown.
#include <vector>

#include <glm/vec2.hpp>

#include "platform/scene/world.h"

namespace world {
class RoadNetwork;
}

class VehicleJunctionSetup : public eng::Component {
  ENG_COMPONENT(VehicleJunctionSetup)
 public:
  std::vector<eng::ObjectTemplate> front_dummy_truck;  // in the order of the vehicle catalogue
  std::vector<eng::ObjectTemplate> back_dummy_part;
  std::vector<eng::ObjectRef> front_part_position;
  std::vector<eng::ObjectRef> back_part_position;

  void on_first_run() override;
};

namespace traffic {

// Where a rig can stand parked beside the roads of junction `node`: off everything paved (roads,
// pavements, lots) and clear of the buildings, lengthwise beside a road, its cab towards the
// junction. `front` is the truck's middle, `back` the trailer's; headings in degrees, 0 = +z.
struct ParkedRigPlace {
  glm::vec2 front{0.0f}, back{0.0f};
  float heading = 0.0f;
};
inline constexpr float kParkedTruckLength = 6.6f, kParkedTrailerLength = 12.0f, kParkedRigWidth = 2.6f;
std::vector<ParkedRigPlace> ParkedRigPlaces(const world::RoadNetwork& net, int node, int max_places = 2);

}  // namespace traffic
