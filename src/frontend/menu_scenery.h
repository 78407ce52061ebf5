#pragma once
// The main menu's backdrop: a camera that circles a rig standing in a street of the world, slowly,
// as long as the menu is open.
#include "platform/scene/world.h"

class MenuCameraOrbit : public eng::Component {
  ENG_COMPONENT(MenuCameraOrbit)
 public:
  eng::ObjectRef target;          // what the camera looks at
  eng::Vec3 look_offset{0, 1.6f, 0};
  float radius = 16.0f;           // metres from the target, along the ground
  float height = 4.5f;            // metres above it
  float degrees_per_second = 4.0f;
  float angle = 210.0f;           // where the circle starts, degrees about y
  // 0: round and round; else the camera swings this many degrees either side of `angle` and back
  // (a street too narrow to circle in), at most `degrees_per_second` fast.
  float sweep = 0.0f;
  // Turns the camera this many degrees to its left after it looks at the target, so the target
  // stands right of the picture's middle (the menu's buttons keep the middle).
  float turn_left = 0.0f;

  void on_shown() override { Place(); }
  void on_frame() override;

 private:
  void Place();
  float elapsed_ = 0.0f;
};
