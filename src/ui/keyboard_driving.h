#pragma once
// Keyboard and game-controller play on a desktop: the keys press the same
// HUD controls a finger would (pedals, hand brake, gear, the steering wheel,
// camera, pause, engine start), so the rules stay the touch controls' own.
//
//   Up / W        throttle pedal          Down / S     brake pedal
//   Left / A      steer left              Right / D    steer right
//                 (turn the wheel, press the arrows, or tilt the phone a
//                 desktop lacks: the steering mode the player chose)
//   Space         hand brake              R            forward / reverse
//   C             next camera             H            horn
//   K             cruise                  + / -        speed limit up / down
//   Escape / P    pause or resume         Return       start the engine
//   L             headlights (dipped, full, off)
//   Q / E         left / right indicator  X            hazard lights
#include "platform/scene/world.h"

class KeyboardDriving : public eng::Component {
  ENG_COMPONENT(KeyboardDriving)
 public:
  float wheel_speed = 540.0f;  // wheel degrees per second while a turn key is held
  float tilt_speed = 2.0f;     // simulated tilt (in g) per second while a turn key is held

  void on_frame() override;

 private:
  bool throttle_ = false, brake_ = false, handbrake_ = false;
  int arrow_ = 0;  // the arrow button held: -1 left, 1 right
};
