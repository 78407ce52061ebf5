/*
 * Carries out presses, holds and turns of the wheel in two ways: by invoking operations on the
 * control's target and moving the wheel widget directly, or by posting pointer events to the input
 * feed at points a touch test accepts. The finger side keeps a list of fingers that are down, the
 * buttons wanted held, and a record of refusals that tells how long a button has stayed out of
 * reach. BeginFrame has to run as frames pass, because it lifts finished taps and presses wanted
 * buttons again; a new touch needs a reachable point first.
 */
#include "app/autopilot_hands.h"

#include <algorithm>
#include <cmath>

#include "platform/render/ui_layout.h"

namespace autopilot {

namespace {

// Positive degrees go clockwise on screen (y up): a right turn.
eng::Vec2 RimDirection(float degrees) {
  const float r = glm::radians(degrees);
  return {std::cos(r), -std::sin(r)};
}

}  // namespace

// ---- direct calls ----

bool DirectHands::Tap(const Control& c) {
  if (c.target) c.target->invoke(c.op, c.arg);
  return c.target != nullptr;
}

// Works on changes: a repeated call with the same state returns true without invoking anything, so
// callers may ask every frame. The name in held_ decides the state, and going on or off picks op
// or release_op.
bool DirectHands::Hold(const Control& c, bool on) {
  auto it = std::find(held_.begin(), held_.end(), c.button);
  if (on == (it != held_.end())) return true;
  if (on) held_.emplace_back(c.button);
  else held_.erase(it);
  if (c.target) c.target->invoke(on ? c.op : c.release_op, "");
  return c.target != nullptr;
}

bool DirectHands::WheelDown(float degrees) {
  eng::SteeringWheelWidget* w = wheel.get();
  if (!w) return false;
  w->pointer_down(w->center + RimDirection(degrees) * 120.0f);
  touching_ = true;
  return true;
}

void DirectHands::WheelMove(float degrees) {
  if (eng::SteeringWheelWidget* w = wheel.get()) w->pointer_drag(w->center + RimDirection(degrees) * 120.0f);
}

void DirectHands::WheelUp() {
  // The widget gets pointer_up only if this hand put a pointer down, so letting go twice or before
  // any grip does nothing to it.
  if (eng::SteeringWheelWidget* w = wheel.get(); w && touching_) w->pointer_up();
  touching_ = false;
}

bool DirectHands::WheelHeld() const {
  const eng::SteeringWheelWidget* w = wheel.get();
  // The widget's own pressed state counts too: if it has dropped the grip, this reads false
  // although touching_ is still set.
  return touching_ && w && w->pressed();
}

// ---- fingers ----

void FingerHands::Event(eng::InputEvent::Kind kind, int id, eng::Vec2 p) {
  eng::InputEvent e;
  e.kind = kind;
  e.id = id;
  e.x = p.x;
  e.y = p.y;
  feed_.post(e);
}

void FingerHands::Down(Finger f) {
  // Ids of their own, clear of a window's fingers (below 1000), the mouse's and a script's (2000 on).
  f.id = 3000 + next_id_;
  next_id_ = (next_id_ + 1) % 100000;
  f.down_frame = world_.frame_count();
  ++touches_;
  Event(eng::InputEvent::Kind::PointerDown, f.id, f.at);
  fingers_.push_back(std::move(f));
}

void FingerHands::Up(std::size_t i) {
  // A copy, because the erase destroys the entry while its id and last position are still needed
  // for the release event.
  Finger f = fingers_[i];
  fingers_.erase(fingers_.begin() + static_cast<std::ptrdiff_t>(i));
  if (f.id == wheel_finger_) wheel_finger_ = -1;
  Event(eng::InputEvent::Kind::PointerUp, f.id, f.at);
}

// Keeps one entry per button, spanning from the first to the latest refusal of a spell. Refusals
// at 10.0, 10.5 and 11.2 s make a spell of 1.2 s; the next at 12.5 s comes 1.3 s later and starts
// again from zero.
void FingerHands::Refused(const std::string& button, const std::string& why, bool hold) {
  const double now = world_.time();
  last_refusal_ = why;
  for (Refusal& r : refusals_)
    if (r.button == button) {
      // Wanted again within a second: the same spell of not reaching it.
      if (now - r.last > 1.0) r.since = now;
      r.last = now;
      r.why = why;
      r.hold = hold;
      return;
    }
  refusals_.push_back({button, why, now, now, hold});
}

void FingerHands::Reached(const std::string& button) {
  std::erase_if(refusals_, [&](const Refusal& r) { return r.button == button; });
}

// Held controls and the wheel are left out, since they are refused with hold set; a refusal older
// than a second no longer counts as wanted.
std::string FingerHands::StuckFor(double seconds) const {
  const double now = world_.time();
  for (const Refusal& r : refusals_)
    if (!r.hold && now - r.last <= 1.0 && r.last - r.since >= seconds) return "touch refused: " + r.why;
  return {};
}

// Takes the first object of that name a touch can land on, as several may share it. If none will
// do, the first reason found is the one recorded.
bool FingerHands::Reach(const std::string& name, eng::ObjectRef& on, eng::Vec2& at, bool hold) {
  std::string why;
  for (eng::GameObject* o : world_.find_all(name)) {
    eng::ui::TouchPoint tp = eng::ui::touch_point(world_, feed_.screen(), *o);
    if (tp.ok) {
      on = o->ref();
      at = tp.point;
      Reached(name);
      return true;
    }
    if (why.empty()) why = tp.why;
  }
  Refused(name, why.empty() ? "no shown widget is named \"" + name + "\"" : why, hold);
  return false;
}

void FingerHands::BeginFrame() {
  for (std::size_t i = 0; i < fingers_.size();) {
    const Finger& f = fingers_[i];
    const eng::GameObject* o = f.on.get();
    const bool gone = !o || !o->active_in_hierarchy();
    if ((f.tap && world_.frame_count() > f.down_frame) || (f.id == wheel_finger_ && gone)) {
      // Up erases entry i and the next one slides into its place, so i must not advance here.
      Up(i);
      continue;
    }
    ++i;
  }
  // A hold that could not be reached earlier is pressed here once its button can be touched,
  // without another call to Hold.
  for (const std::string& b : std::vector<std::string>(wanted_)) Settle(b);
}

bool FingerHands::Tap(const Control& c) {
  // A tap lands before the next frame and lifts before the one after: until the game has answered
  // it, the same button is not tapped again.
  if (auto it = tapped_.find(c.button); it != tapped_.end() && world_.frame_count() <= it->second + 3) return true;
  Finger f;
  f.button = c.button;
  f.tap = true;
  if (!Reach(c.button, f.on, f.at)) return false;
  // Recorded only after the button was reached, so a refused tap is tried again on the next call.
  // Tapped at frame 100, calls up to frame 103 return true without a touch, and 104 touches again.
  tapped_[c.button] = world_.frame_count();
  Down(std::move(f));
  return true;
}

bool FingerHands::Settle(const std::string& button) {
  // The list's size stands for no finger found.
  std::size_t held = fingers_.size();
  for (std::size_t i = 0; i < fingers_.size(); ++i)
    if (!fingers_[i].tap && fingers_[i].button == button && fingers_[i].id != wheel_finger_) held = i;
  if (held < fingers_.size()) {
    const eng::GameObject* o = fingers_[held].on.get();
    if (o && o->active_in_hierarchy()) return true;
  }
  Finger f;
  f.button = button;
  if (!Reach(button, f.on, f.at, true)) return held < fingers_.size();
  // Another of its name took its place (the first level's pedals give way to the HUD's): the
  // thumb moves there. While none shows (the HUD away at a service) it stays where it was.
  if (held < fingers_.size()) Up(held);
  Down(std::move(f));
  return true;
}

bool FingerHands::Hold(const Control& c, bool on) {
  auto it = std::find(wanted_.begin(), wanted_.end(), c.button);
  if (on) {
    if (it == wanted_.end()) wanted_.emplace_back(c.button);
    return Settle(c.button);
  }
  // Dropped from the wanted list as well as lifted, or the next BeginFrame would press it again.
  if (it != wanted_.end()) wanted_.erase(it);
  for (std::size_t i = 0; i < fingers_.size(); ++i)
    if (!fingers_[i].tap && fingers_[i].button == c.button && fingers_[i].id != wheel_finger_) {
      Up(i);
      break;
    }
  Reached(c.button);
  return true;
}

eng::Vec2 FingerHands::Rim(float degrees) const { return wheel_centre_ + RimDirection(degrees) * radius_; }

bool FingerHands::WheelDown(float degrees) {
  WheelUp();
  const eng::Vec2 screen = feed_.screen();
  for (const std::string& name : wheel_names) {
    for (eng::GameObject* o : world_.find_all(name)) {
      eng::ui::TouchPoint tp = eng::ui::touch_point(world_, screen, *o);
      if (!tp.ok) continue;
      const eng::ui::Rect r = eng::ui::screen_rect(*o, screen);
      wheel_centre_ = r.center();
      // Well inside the widget's edge: a 400 by 300 rectangle gives a radius of 105.
      radius_ = 0.35f * std::min(r.size().x, r.size().y);
      const eng::Vec2 at = Rim(degrees);
      // The rim where the hand goes must be the wheel's, not something over it.
      eng::ui::Hit h = eng::ui::hit_test(world_, screen, at);
      if (!h.drag || &h.drag->object() != o) {
        eng::GameObject* cover = h.top.get();
        Refused(name, "\"" + name + "\"'s rim is covered by " + (cover ? "\"" + cover->name() + "\"" : "nothing that steers"), true);
        return false;
      }
      Reached("wheel");
      Finger f;
      f.button = name;
      f.on = o->ref();
      f.at = at;
      Down(std::move(f));
      // Down assigns the id and appends the finger, so it can be read only afterwards.
      wheel_finger_ = fingers_.back().id;
      wheel_on_ = o->ref();
      return true;
    }
  }
  Refused("wheel", "no steering wheel is shown where a finger can reach it", true);
  return false;
}

void FingerHands::WheelMove(float degrees) {
  for (Finger& f : fingers_)
    if (f.id == wheel_finger_) {
      // Uses the centre and radius measured when the wheel was gripped.
      f.at = Rim(degrees);
      Event(eng::InputEvent::Kind::PointerMove, f.id, f.at);
    }
}

void FingerHands::WheelUp() {
  for (std::size_t i = 0; i < fingers_.size(); ++i)
    if (fingers_[i].id == wheel_finger_) {
      Up(i);
      break;
    }
  wheel_finger_ = -1;
}

bool FingerHands::WheelHeld() const {
  if (wheel_finger_ < 0) return false;
  const eng::GameObject* o = wheel_on_.get();
  return o && o->active_in_hierarchy();
}

}  // namespace autopilot
