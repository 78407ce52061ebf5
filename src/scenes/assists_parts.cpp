#include "assists/parking_sensor.h"
#include "assists/reversing_assist.h"
#include "assists/reversing_guide.h"
#include "assists/route_assist.h"
#include "scenes/gameplay_parts.h"

namespace scenes {

void BuildAssists(eng::World& w, eng::GameObject* root) {
  eng::GameObject* aids = w.create("DrivingAids", root);
  w.create("ReversingGuide", aids)->add<ReversingGuide>();
  w.create("ParkingSensor", aids)->add<ParkingSensor>();
  w.create("ReversingAssist", aids)->add<ReversingAssist>();
  w.create("RouteAssist", aids)->add<RouteAssist>();
}

}  // namespace scenes
