#pragma once
// The gameplay cameras.
#include "platform/scene/world.h"

class CameraControl : public eng::Component {
  ENG_COMPONENT(CameraControl)
 public:
  bool level_complete_view = false;
  // Switches to the level-complete camera.
  void LevelCompleteView();
};
