#pragma once
// The truck's odometer for this run (reset by a refill).
#include "platform/scene/world.h"

class DistanceCalculation : public eng::Component {
  ENG_COMPONENT(DistanceCalculation)
 public:
  float total_distance_km = 0.0f;
};
