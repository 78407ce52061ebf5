#pragma once
// The player's input as game code sees it: keys by name, axes, touches and
// the mouse as a finger. No SDL here: the window backend fills it from
// events, tests and scripts fill it by hand, and headless it stays idle.
//
// Key names are lower case: "a".."z", "0".."9", "space", "left", "right",
// "up", "down", "return", "escape", "tab", "backspace", "left shift",
// "left ctrl", "f1".."f12", ...; controller buttons read as "gamepad a",
// "gamepad b", "gamepad x", "gamepad y", "gamepad start", "gamepad back",
// "gamepad leftshoulder", "gamepad rightshoulder", "gamepad dpup", ...
//
// Axes (-1..1 unless noted):
//   "Horizontal"  left/right arrows, A/D, the left stick's x, the d-pad
//   "Vertical"    up/down arrows, W/S, the left stick's y (up +), the d-pad
//   "Throttle"    right trigger (0..1); "Brake" left trigger (0..1)
//   "Mouse X", "Mouse Y"  the drag of the first finger (or the mouse while a
//                 button is held) this frame, 0.1 per pixel of a 1280-wide
//                 screen, up and right positive
//   "gamepad leftx", "gamepad lefty", "gamepad rightx", "gamepad righty"
//                 the raw sticks (y down +, as the controller reports)
//
// Touch positions are pixels from the bottom-left corner, y up. A finger
// shows Began in the frame it lands, Moved or Stationary while held, and
// Ended or Canceled in the frame it lifts; it is gone the frame after.
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/math.h"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int finger_id = 0;
  Vec2 position{0};
  Vec2 delta{0};  // since the last frame
  TouchPhase phase = TouchPhase::Began;
  bool is_mouse = false;
  bool over_ui = false;  // went down on a button or slider
};

class Input {
 public:
  static constexpr int kMouseFinger = 1000;
  static Input& instance();

  // Game side.
  bool get_key(std::string_view name) const;
  bool get_key_down(std::string_view name) const;  // pressed this frame
  bool get_key_up(std::string_view name) const;    // released this frame
  bool any_key() const { return !held_.empty(); }
  float get_axis(std::string_view name) const;
  const std::vector<Touch>& touches() const { return touches_; }
  int touch_count() const { return static_cast<int>(touches_.size()); }
  Vec2 mouse_position() const { return mouse_; }
  bool mouse_button(int button) const;  // 0 left, 1 right, 2 middle
  Vec2 screen_size() const { return screen_; }

  // Backend side (and tests).
  void begin_frame();
  void key(const std::string& name, bool down);
  void set_axis(const std::string& name, float value) { axes_[name] = value; }
  void touch_down(int finger, Vec2 pos, bool is_mouse = false, bool over_ui = false);
  void touch_move(int finger, Vec2 pos);
  void touch_up(int finger, Vec2 pos, bool canceled = false);
  void set_mouse(Vec2 pos) { mouse_ = pos; }
  void set_mouse_button(int button, bool down);
  void set_screen_size(Vec2 s) { screen_ = s; }
  void reset();

 private:
  Touch* find(int finger);
  std::set<std::string, std::less<>> held_, down_, up_;
  std::map<std::string, float, std::less<>> axes_;
  std::vector<Touch> touches_;
  std::set<int> ending_;  // lifted in the frame they began: end next frame
  Vec2 mouse_{0};
  unsigned mouse_buttons_ = 0;
  Vec2 screen_{1280, 720};
};

}  // namespace eng
