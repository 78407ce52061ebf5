/*
 * Holds the current input state that game code reads by name and that a backend or test writes
 * between frames. A frame starts with begin_frame, which drops one-frame facts and ages the
 * touches; key, touch and mouse calls then add to that state, and the getters only read it. Call
 * begin_frame before the frame's events, or their presses and deltas are wiped before the game
 * sees them.
 */
#include "platform/backend/sdl/input.h"

#include <algorithm>
#include <cmath>

namespace eng {

Input& Input::instance() {
  static Input in;
  return in;
}

bool Input::get_key(std::string_view name) const { return held_.find(name) != held_.end(); }
bool Input::get_key_down(std::string_view name) const { return down_.find(name) != down_.end(); }
bool Input::get_key_up(std::string_view name) const { return up_.find(name) != up_.end(); }
// The range test comes first because shifting by a negative or too large count is undefined.
bool Input::mouse_button(int b) const { return b >= 0 && b < 8 && (mouse_buttons_ >> b) & 1u; }

float Input::get_axis(std::string_view name) const {
  auto raw = [&](std::string_view n) {
    auto it = axes_.find(n);
    return it == axes_.end() ? 0.0f : it->second;
  };
  // Stick values under 0.15 count as rest; the others pass unscaled, so 0.2 stays 0.2.
  auto dead = [](float v) { return std::fabs(v) < 0.15f ? 0.0f : v; };
  // Opposite keys cancel and doubled ones do not add up: left with d gives 0, left with a gives
  // -1.
  auto keys = [&](std::initializer_list<std::string_view> neg, std::initializer_list<std::string_view> pos) {
    float v = 0;
    for (auto k : neg) v -= get_key(k) ? 1.0f : 0.0f;
    for (auto k : pos) v += get_key(k) ? 1.0f : 0.0f;
    return std::clamp(v, -1.0f, 1.0f);
  };
  if (name == "Horizontal")
    return std::clamp(keys({"left", "a", "gamepad dpleft"}, {"right", "d", "gamepad dpright"}) +
                          dead(raw("gamepad leftx")),
                      -1.0f, 1.0f);
  // The stick is subtracted because it reports down as positive: w held with the stick at 0.5
  // gives 1 - 0.5 = 0.5.
  if (name == "Vertical")
    return std::clamp(keys({"down", "s", "gamepad dpdown"}, {"up", "w", "gamepad dpup"}) - dead(raw("gamepad lefty")),
                      -1.0f, 1.0f);
  if (name == "Throttle") return std::clamp(raw("gamepad righttrigger"), 0.0f, 1.0f);
  if (name == "Brake") return std::clamp(raw("gamepad lefttrigger"), 0.0f, 1.0f);
  if (name == "Mouse X" || name == "Mouse Y") {
    // Scales by width so equal drags across the screen weigh the same: 40 pixels at 2560 wide give
    // 40 * 0.05 = 2, as do 20 pixels at 1280.
    float k = screen_.x > 0 ? 0.1f * 1280.0f / screen_.x : 0.1f;
    for (const Touch& t : touches_) {
      if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
      return (name == "Mouse X" ? t.delta.x : t.delta.y) * k;
    }
    return 0.0f;
  }
  return raw(name);
}

void Input::begin_frame() {
  down_.clear();
  up_.clear();
  // Erasing comes before the ending_ pass, so a touch marked Ended below lasts this whole frame
  // and goes at the next call.
  touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                [](const Touch& t) {
                                  return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                }),
                 touches_.end());
  for (Touch& t : touches_) {
    t.delta = {0, 0};
    if (ending_.count(t.finger_id)) t.phase = TouchPhase::Ended;
    else t.phase = TouchPhase::Stationary;
  }
  ending_.clear();
}

void Input::key(const std::string& name, bool down) {
  if (down) {
    // Only a change in held_ is recorded, so a repeated press gives no second down. A press and
    // release within one frame leaves the name in both down_ and up_.
    if (held_.insert(name).second) down_.insert(name);
  } else if (held_.erase(name)) {
    up_.insert(name);
  }
}

// Lifted touches are passed over, so the same id can land again while its old entry is still
// listed. The pointer goes stale once touches_ grows or shrinks.
Touch* Input::find(int finger) {
  for (Touch& t : touches_)
    if (t.finger_id == finger && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return &t;
  return nullptr;
}

void Input::touch_down(int finger, Vec2 pos, bool is_mouse, bool over_ui) {
  if (Touch* t = find(finger)) {
    t->position = pos;
    return;
  }
  Touch t;
  t.finger_id = finger;
  t.position = pos;
  t.phase = TouchPhase::Began;
  t.is_mouse = is_mouse;
  t.over_ui = over_ui;
  touches_.push_back(t);
}

void Input::touch_move(int finger, Vec2 pos) {
  Touch* t = find(finger);
  if (!t) return;
  // Deltas add up over a frame's events: moves of 3 and 4 pixels read as 7.
  t->delta += pos - t->position;
  t->position = pos;
  if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
}

void Input::touch_up(int finger, Vec2 pos, bool canceled) {
  Touch* t = find(finger);
  if (!t) return;
  t->delta += pos - t->position;
  t->position = pos;
  if (t->phase == TouchPhase::Began && !canceled) ending_.insert(finger);  // let the game see it begin
  else t->phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
}

void Input::set_mouse_button(int b, bool down) {
  if (b < 0 || b >= 8) return;
  if (down) mouse_buttons_ |= 1u << b;
  else mouse_buttons_ &= ~(1u << b);
}

// screen_ keeps its value.
void Input::reset() {
  held_.clear();
  down_.clear();
  up_.clear();
  axes_.clear();
  touches_.clear();
  ending_.clear();
  mouse_buttons_ = 0;
  mouse_ = {0, 0};
}

}  // namespace eng
