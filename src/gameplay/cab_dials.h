#pragma once
// The two dials of the cab's instrument cluster: the speedometer's needle shows
// the figure of the HUD's speed read-out, the fuel gauge's pointer the level of
// the HUD's fuel gauge. Each needle turns about its own z (the dial's face
// normal) from its rest pose, which points at the middle of its scale.
#include "platform/scene/world.h"

class CabDials : public eng::Component {
  ENG_COMPONENT(CabDials)
 public:
  eng::ObjectRef speed_needle;
  eng::ObjectRef fuel_pointer;
  float full_scale_speed = 120.0f;  // the read-out's figure at the end of the scale
  float speed_sweep = 240.0f;       // degrees from 0 to full scale
  float fuel_sweep = 90.0f;         // degrees from empty to full

  void on_late_frame() override;
  // Degrees a needle stands from its rest pose for `value` on a scale of
  // 0..`full` spread over `sweep` degrees: -sweep/2 at 0, +sweep/2 at full and
  // beyond; clockwise as the driver sees it is positive.
  static float NeedleAngle(float value, float full, float sweep);
};
