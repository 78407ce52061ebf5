#pragma once
// The camera rig package: moves the object it sits on (and so the Camera on
// that object) in one of three modes, in the late phase of the frame, after
// every object it follows has moved.
//
//   Fixed         the camera sits at `fixed_anchor` and looks at the target
//                 (+ look_at_offset in the target's space); without a target
//                 it takes the anchor's rotation.
//   SmoothFollow  the camera chases the target from behind: `distance` back
//                 along the target's heading on the ground plane, `height`
//                 above it. Heading, height and position ease toward their
//                 goals with the damping rates (1/s, frame-rate independent).
//                 With follow_velocity the heading is the target's direction
//                 of travel while it moves faster than min_follow_speed; while
//                 it moves backward the camera also rises by reverse_height and
//                 looks reverse_look_ahead x distance past the target, over it
//                 at what it reverses toward.
//   Orbit         the player drags ("Mouse X" turns, "Mouse Y" tilts) to orbit
//                 the target; the pitch stays within min_pitch..max_pitch, the
//                 camera never comes closer than orbit_min_distance nor rises
//                 above orbit_max_height (a room's ceiling).
//
// A disabled rig leaves its object alone, so that other code can move the
// camera directly. Missing target or anchor: the rig holds the camera still.
#include <string>

#include "platform/scene/world.h"

namespace eng {

class Camera;

enum class CameraRigMode { Fixed, SmoothFollow, Orbit };

class CameraRig : public Component {
  ENG_COMPONENT(CameraRig)
 public:
  CameraRigMode mode = CameraRigMode::SmoothFollow;
  ObjectRef target;
  ObjectRef fixed_anchor;
  Vec3 look_at_offset{0.0f, 1.0f, 0.0f};  // target space

  // Smooth follow.
  float distance = 10.0f;
  float height = 5.0f;
  bool follow_velocity = false;
  float min_follow_speed = 1.0f;   // m/s below which the heading holds
  float reverse_height = 0.0f;     // extra height while backing up (follow_velocity)
  float reverse_look_ahead = 0.5f;  // of distance, past the target while backing up
  float position_damping = 6.0f;   // 1/s
  float rotation_damping = 3.0f;   // 1/s, heading
  float height_damping = 2.0f;     // 1/s

  // Orbit.
  float orbit_distance = 10.0f;        // wanted distance; kept at least orbit_min_distance
  float orbit_min_distance = 3.0f;
  float orbit_max_distance = 200.0f;
  float orbit_x_speed = 2.5f;          // degrees per unit of "Mouse X"
  float orbit_y_speed = 1.2f;          // degrees per unit of "Mouse Y"
  float min_pitch = -5.0f;             // degrees; positive looks down on the target
  float max_pitch = 80.0f;
  float orbit_max_height = 1e9f;       // world height the camera stays under: tilting stops there
  bool orbit_input = true;             // read the drag axes
  std::string x_axis = "Mouse X";
  std::string y_axis = "Mouse Y";

  // Changes the mode; the next late step eases from the current pose (orbit
  // starts from the camera's current direction to the target).
  void set_mode(CameraRigMode m);
  // Jumps to the goal pose of the current mode at once (no easing).
  void snap();
  // Turns the orbit by a drag in axis units (what one frame of input gives).
  void orbit_drag(float dx, float dy);
  float orbit_yaw() const { return yaw_; }
  float orbit_pitch() const { return pitch_; }
  // The Camera on this object, or null.
  Camera* camera() const;

  void on_shown() override;
  void on_late_frame() override;

 private:
  void step(float dt, bool instant);
  void step_fixed();
  void step_follow(float dt, bool instant);
  void step_orbit(bool instant);
  void begin_orbit();
  Vec3 look_point(GameObject& t) const;
  // The target's position at the last step, for its velocity.
  Vec3 last_target_pos_{0.0f};
  SlotId last_target_{};
  float heading_ = 0.0f;  // degrees about +y, 0 = +z
  float follow_height_ = 0.0f;
  bool follow_started_ = false;
  float reverse_blend_ = 0.0f;  // 0 driving forward .. 1 backing up
  float yaw_ = 0.0f, pitch_ = 20.0f;
  bool orbit_started_ = false;
};

}  // namespace eng
