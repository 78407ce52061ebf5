#pragma once
// The chase settings of one chase-view anchor (a child of the truck's or the
// trailer's camera anchors).
#include "platform/scene/world.h"

class CameraInfo : public eng::Component {
  ENG_COMPONENT(CameraInfo)
 public:
  float height = 4.0f;
  float distance = 10.0f;
  bool follow_velocity = true;  // line up with the direction of travel
};
