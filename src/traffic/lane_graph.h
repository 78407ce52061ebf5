#pragma once
// The AI traffic's lanes, built from the road network: each road carries a lane on the right of
// its centre line in both directions (the outer lane of a wide road), cut back at the junctions' edges; inside a junction
// short connecting lanes join every lane that arrives to the lanes that leave by the other
// roads (a dead end turns round). A lane arriving at a signalised junction ends at its stop
// line and carries the light group (gate) of that approach.
#include <memory>
#include <vector>

#include "platform/packages/traffic_spawner.h"
#include "world/road_network.h"

namespace traffic {

struct LaneGraph {
  std::shared_ptr<eng::TrafficLanes> lanes;
  // Per node, per approach (in RoadNetwork::approaches order): its gate, -1 for unsignalised nodes.
  std::vector<std::vector<int>> approach_gates;
};

LaneGraph BuildLaneGraph(const world::RoadNetwork& network);

// Lateral offset of lane j (0 nearest the centre) of a road, to the right of its direction.
float LaneOffset(const world::RoadProfile& profile, int j);
int LanesPerDirection(const world::RoadProfile& profile);

}  // namespace traffic
