#include "platform/packages/camera_rig.h"

#include <algorithm>
#include <cmath>

#include "platform/backend/sdl/input.h"
#include "platform/render/components.h"

namespace eng {

namespace {

// Fraction of a gap closed in dt at `rate` per second; 1 for a rate of 0 or less.
float ease(float rate, float dt) { return rate > 0.0f ? 1.0f - std::exp(-rate * dt) : 1.0f; }

float heading_of(Vec3 d) { return glm::degrees(std::atan2(d.x, d.z)); }
Vec3 heading_dir(float deg) {
  float r = glm::radians(deg);
  return {std::sin(r), 0.0f, std::cos(r)};
}

// Angle a moved toward b by t along the shorter way round.
float lerp_angle(float a, float b, float t) {
  float d = std::fmod(b - a, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return a + d * t;
}

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

Camera* CameraRig::camera() const { return object().get<Camera>(); }

void CameraRig::set_mode(CameraRigMode m) {
  if (m == mode) return;
  mode = m;
  follow_started_ = false;
  orbit_started_ = false;
}

void CameraRig::on_shown() {
  // Whoever moved the camera while the rig was off left it somewhere else.
  follow_started_ = false;
  orbit_started_ = false;
}

void CameraRig::snap() { step(world().delta_time(), true); }

void CameraRig::on_late_frame() { step(world().delta_time(), false); }

void CameraRig::orbit_drag(float dx, float dy) {
  if (!std::isfinite(dx) || !std::isfinite(dy)) return;
  yaw_ = std::fmod(yaw_ + dx * orbit_x_speed, 360.0f);
  // Dragging up raises the view: the camera goes down.
  pitch_ = std::clamp(pitch_ - dy * orbit_y_speed, min_pitch, max_pitch);
}

Vec3 CameraRig::look_point(GameObject& t) const { return t.position() + t.rotation() * look_at_offset; }

void CameraRig::step(float dt, bool instant) {
  switch (mode) {
    case CameraRigMode::Fixed:
      step_fixed();
      break;
    case CameraRigMode::SmoothFollow:
      step_follow(dt, instant);
      break;
    case CameraRigMode::Orbit:
      step_orbit(instant);
      break;
  }
}

void CameraRig::step_fixed() {
  GameObject* anchor = fixed_anchor.get();
  if (!anchor) return;
  GameObject& self = object();
  self.set_position(anchor->position());
  if (GameObject* t = target.get())
    self.look_at(look_point(*t));
  else
    self.set_rotation(anchor->rotation());
}

void CameraRig::step_follow(float dt, bool instant) {
  GameObject* t = target.get();
  if (!t) return;
  GameObject& self = object();
  Vec3 pos = t->position();
  if (!finite(pos)) return;

  Vec3 velocity{0.0f};
  if (last_target_ == t->slot_id() && dt > 0.0f) velocity = (pos - last_target_pos_) / dt;
  last_target_ = t->slot_id();
  last_target_pos_ = pos;
  velocity.y = 0.0f;

  Vec3 fwd = t->forward();
  fwd.y = 0.0f;
  bool has_fwd = glm::length(fwd) > 1e-4f;
  float wanted = heading_;
  // Backing up: the camera follows the travel and rises by reverse_height,
  // looking past the target at where it is going, so the target's own body
  // does not hide what it reverses toward.
  bool moving = glm::length(velocity) > min_follow_speed;
  bool reversing = follow_velocity && moving && has_fwd &&
                   glm::dot(velocity, glm::normalize(fwd)) < -0.5f * glm::length(velocity);
  reverse_blend_ += ((reversing ? 1.0f : 0.0f) - reverse_blend_) * (instant ? 1.0f : ease(height_damping, dt));
  if (follow_velocity && moving)
    wanted = heading_of(velocity);
  else if (!follow_velocity && has_fwd)
    wanted = heading_of(fwd);
  else if (!follow_started_ && has_fwd)
    wanted = heading_of(fwd);  // standing still: start behind the target

  if (!follow_started_ && !instant) {
    // Ease in from where the camera is now.
    Vec3 back = self.position() - pos;
    back.y = 0.0f;
    heading_ = glm::length(back) > 1e-4f ? heading_of(-back) : wanted;
    follow_height_ = self.position().y;
  }
  if (instant) {
    heading_ = wanted;
    follow_height_ = pos.y + height;
  } else {
    heading_ = lerp_angle(heading_, wanted, ease(rotation_damping, dt));
    follow_height_ += (pos.y + height - follow_height_) * ease(height_damping, dt);
  }
  follow_started_ = true;

  Vec3 goal = pos - heading_dir(heading_) * distance;
  goal.y = follow_height_ + reverse_height * reverse_blend_;
  self.set_position(goal);
  self.look_at(look_point(*t) + heading_dir(heading_) * (reverse_look_ahead * distance * reverse_blend_));
}

void CameraRig::begin_orbit() {
  GameObject* t = target.get();
  if (!t) return;
  Vec3 rel = object().position() - look_point(*t);
  float d = glm::length(rel);
  if (d > 1e-3f && std::isfinite(d)) {
    pitch_ = glm::degrees(std::asin(std::clamp(rel.y / d, -1.0f, 1.0f)));
    yaw_ = glm::degrees(std::atan2(-rel.x, -rel.z));
    orbit_distance = d;
  }
  pitch_ = std::clamp(pitch_, min_pitch, max_pitch);
  orbit_started_ = true;
}

void CameraRig::step_orbit(bool instant) {
  GameObject* t = target.get();
  if (!t) return;
  if (!orbit_started_) begin_orbit();
  if (orbit_input && !instant) orbit_drag(Input::instance().get_axis(x_axis), Input::instance().get_axis(y_axis));
  pitch_ = std::clamp(pitch_, min_pitch, std::max(min_pitch, max_pitch));
  float lo = std::max(0.0f, orbit_min_distance);
  orbit_distance = std::clamp(orbit_distance, lo, std::max(lo, orbit_max_distance));

  Vec3 focus = look_point(*t);
  // Under the ceiling: the tilt stops where the camera would reach it.
  const float room = (orbit_max_height - focus.y) / std::max(orbit_distance, 1e-3f);
  if (room < 1.0f) pitch_ = std::min(pitch_, glm::degrees(std::asin(std::clamp(room, -1.0f, 1.0f))));
  Quat turn = euler_degrees({pitch_, yaw_, 0.0f});
  GameObject& self = object();
  self.set_position(focus + turn * Vec3(0.0f, 0.0f, -orbit_distance));
  self.look_at(focus);
}

}  // namespace eng
