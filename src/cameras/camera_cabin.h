#pragma once
// Looking round inside the cab in the dashboard view. Sits on the truck's
// in-cab camera object (a child of the cab's pivot) and runs only while that
// object is active. Each frame it turns the pivot (yaw) and itself (pitch)
// from the player's drag ("Mouse X", "Mouse Y"), then puts the main camera at
// its own pose. While a finger is down the look stays within the limits; once
// it lifts the view eases back to the resting direction, which depends on the
// side-mirror setting. A finger going down also shows the right mirror's view
// (from graphics quality 2 up), lifting it hides it again.
#include <string>

#include "platform/scene/world.h"

class CameraCabin : public eng::Component {
  ENG_COMPONENT(CameraCabin)
 public:
  eng::Vec2 mouseLook{0.0f};  // x yaw, y pitch, degrees
  eng::Vec2 smoothV{0.0f};
  float sensiticity = 1.0f;
  float smoothing = 3.0f;
  float maxY = 15.0f;
  float maxX = 60.0f;
  float minY = -5.0f;
  float minX = -60.0f;
  float stableX = 0.0f;         // set in the scene
  float stableX_mirror = 0.0f;  // set in the scene
  float stableY = 0.0f;         // set in the scene
  bool drag = false;

  void on_frame() override;

  void RightCamera(bool value);

  // One frame's step from a drag of (dx, dy) axis units; for the frame hook and tests.
  void Look(float dx, float dy);

 private:
  bool warned_ = false;
};
