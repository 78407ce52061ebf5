#pragma once
// Road blocks at a junction, set while the truck is in it: `JunctionHurdles` holds the blocks
// (barricades across the lanes leaving the junction by each of its roads), `JunctionHandling`
// on the junction's trigger volume opens and closes them every physics step the truck's body
// stays inside: the fixed ones as its `path_index` says, the others as `dynamic_path` says or,
// without one, all closed but the one nearest the route's target.
#include <vector>

#include <glm/vec2.hpp>

#include "platform/scene/world.h"
#include "world/road_network.h"

class JunctionHurdles : public eng::Component {
  ENG_COMPONENT(JunctionHurdles)
 public:
  std::vector<eng::ObjectRef> hurdles;
  std::vector<eng::ObjectRef> dynamic_hurdles;

  // Shows every hurdle, then hides again those whose index is listed (those roads are open).
  void UpdateHurdles(const std::vector<int>& index);
  void DynamicHurdlesUpdateFix(const std::vector<int>& index);
  // Opens the dynamic block nearest the route's target (the first of equals) and closes the rest.
  void DynamicHurdlesUpdateWithTarget();
};

class JunctionHandling : public eng::Component {
  ENG_COMPONENT(JunctionHandling)
 public:
  eng::Ref<JunctionHurdles> junction;
  std::vector<int> path_index;
  std::vector<int> dynamic_path;

  void on_trigger_stay(const eng::CollisionInfo& other) override;
};

namespace traffic {

// Where the road blocks of a junction stand: across the lanes leaving it by each of its roads, a
// few metres out of its disc, facing the way out.
struct RoadBlockPlace {
  glm::vec2 at{0.0f};
  float heading = 0.0f;  // degrees, 0 = +z: the way out of the junction
  float width = 0.0f;    // across the leaving lanes
};
std::vector<RoadBlockPlace> RoadBlockPlaces(const world::RoadNetwork& net, int node);
// The junctions (three roads or more) at either end of the road that a lot's driveway leaves.
std::vector<int> LotRoadJunctions(const world::RoadNetwork& net, const world::Lot& lot);

}  // namespace traffic
