/*
 * Turns pointer drags and key presses into steering and vehicle input. Pointer calls change the
 * wheel's angle and its held flags; on_frame then springs a free wheel back towards zero and
 * rotates the graphic. A mirror passes its drags to the wheel it refers to, so both show one
 * shared angle. The keyboard manager keeps a set of held keys, from which on_frame writes
 * steering, throttle and hand brake anew, while the toggles act at once on the press.
 */
#include "platform/vehicle/controls.h"

#include <utility>

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// Clockwise on screen is positive (a right turn): screen points are y up.
float pointer_angle(Vec2 center, Vec2 p) { return glm::degrees(std::atan2(center.y - p.y, p.x - center.x)); }
}  // namespace

void SteeringWheelWidget::pointer_down(Vec2 screen) {
  pressed_ = true;
  last_pointer_angle_ = pointer_angle(center, screen);
}

void SteeringWheelWidget::pointer_drag(Vec2 screen) {
  if (!pressed_) return;
  float a = pointer_angle(center, screen);
  float delta = a - last_pointer_angle_;
  // Across the +-180 seam the short way round is the real turn.
  if (delta > 180.0f) delta -= 360.0f;
  // From 170 to -170 degrees delta is -340, which becomes a right turn of 20.
  if (delta < -180.0f) delta += 360.0f;
  last_pointer_angle_ = a;
  // The pointer's angle grows clockwise (see pointer_angle): a clockwise drag turns right.
  if (std::isfinite(delta)) wheel_angle_ = std::clamp(wheel_angle_ + delta, -max_angle, max_angle);
}

void SteeringWheelWidget::pointer_up() { pressed_ = false; }

void SteeringWheelWidget::turn(float degrees) {
  if (!std::isfinite(degrees)) return;
  wheel_angle_ = std::clamp(wheel_angle_ + degrees, -max_angle, max_angle);
  held_by_turn_ = true;
}

void SteeringWheelWidget::on_frame() {
  // Reading the flag also clears it, so turn() holds off the spring-back for one frame and has to
  // be called again in the next to keep holding.
  bool turned = std::exchange(held_by_turn_, false);
  if (!pressed_ && !turned) {
    float step = return_speed * world().delta_time();
    wheel_angle_ = wheel_angle_ > 0 ? std::max(0.0f, wheel_angle_ - step) : std::min(0.0f, wheel_angle_ + step);
  }
  // Screen clockwise is a negative turn about the view axis.
  if (GameObject* g = graphic.get()) g->set_local_euler({0, 0, -wheel_angle_});
}

bool SteeringWheelWidget::on_screen() const {
  return is_shown() || (mirrored_frame_ > 0 && world().frame_count() <= mirrored_frame_ + 1);
}

void SteeringWheelMirror::drag_begin(Vec2 point, Vec2 rect_center) {
  if (SteeringWheelWidget* w = wheel.get()) {
    w->drag_begin(point, rect_center);
    held_ = true;
  }
}

void SteeringWheelMirror::drag_move(Vec2 point) {
  if (SteeringWheelWidget* w = wheel.get(); w && held_) w->drag_move(point);
}

void SteeringWheelMirror::drag_end() {
  // on_hidden also ends up here, so held_ keeps a mirror that holds nothing from releasing a wheel
  // being dragged directly.
  if (SteeringWheelWidget* w = wheel.get(); w && held_) w->drag_end();
  held_ = false;
}

void SteeringWheelMirror::on_frame() {
  SteeringWheelWidget* w = wheel.get();
  if (!w) return;
  // A hidden wheel runs no frames of its own: step its spring-back here.
  if (!w->object().active_in_hierarchy() || !w->enabled()) w->on_frame();
  w->mirrored_frame_ = world().frame_count();
  if (GameObject* g = graphic.get()) g->set_local_euler({0, 0, -w->wheel_angle()});
}

void KeyboardInputManager::key_down(std::string_view key) {
  std::string k(key);
  // A repeated press without a release between is dropped, so a held key flips its toggle once.
  if (held_.count(k)) return;
  held_.insert(k);
  VehicleController* vc = vehicle_controller.get();
  if (!vc) return;
  VehicleInput& in = vc->input();
  if (k == "L") in.toggle_low_beam();
  else if (k == "H") in.toggle_full_beam();
  else if (k == "T") in.trailer_request = !in.trailer_request;
  else if (k == "E") vc->toggle_engine();
}

void KeyboardInputManager::key_up(std::string_view key) { held_.erase(std::string(key)); }

void KeyboardInputManager::on_hidden() {
  held_.clear();
  steering_ = 0.0f;
}

void KeyboardInputManager::on_frame() {
  VehicleController* vc = vehicle_controller.get();
  if (!vc) return;
  float dt = world().delta_time();
  int dir = (held("Right") || held("D") ? 1 : 0) - (held("Left") || held("A") ? 1 : 0);
  if (dir != 0) {
    // Steering ramps instead of jumping: at 2.5 units per second, straight to full lock takes 0.4
    // s.
    steering_ = std::clamp(steering_ + float(dir) * steer_speed * dt, -1.0f, 1.0f);
  } else {
    float step = return_speed * dt;
    // Stopping at zero from either side keeps a long frame from swinging past straight.
    steering_ = steering_ > 0 ? std::max(0.0f, steering_ - step) : std::min(0.0f, steering_ + step);
  }
  VehicleInput& in = vc->input();
  in.set_steering(steering_);
  in.set_throttle(float((held("Up") || held("W") ? 1 : 0) - (held("Down") || held("S") ? 1 : 0)));
  in.set_handbrake(held("Space") ? 1.0f : 0.0f);
}

}  // namespace eng
