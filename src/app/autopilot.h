#pragma once
// The autopilot: plays a career level from the gameplay scene's engine-start
// dialogue to the result screen the way a player would. It only reads the
// game (positions, the route finder's corners, which dialogues are shown) and
// acts through what a player can touch: the button-bound operations of the
// HUD (UIManager) and of the touch driving controls (MobileInputManager), and
// the on-screen steering wheel's pointer events. It never moves objects.
//
// Plan geometry is in (x, z) metres; headings are degrees about the vertical
// axis, 0 facing +z and 90 facing +x (the engine's yaw); positive steering
// turns towards growing headings.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/scene/world.h"
#include "platform/vehicle/controls.h"
#include "platform/vehicle/vehicle.h"

namespace autopilot {

using P2 = glm::vec2;

struct Pose {
  P2 p{0.0f};
  float heading = 0.0f;
};

P2 Dir(float heading);
float HeadingOf(P2 d);
float AngleDiff(float a, float b);  // a - b in -180..180
P2 Plan(eng::Vec3 v);
// The heading an object's forward axis shows in plan.
float HeadingOf(const eng::GameObject& o);

// Shortest forward path of bounded curvature (Dubins) from one pose to
// another, sampled about every `step` metres, both ends included. Paths
// through a point for which `blocked` says true are skipped; empty when every
// one is blocked.
std::vector<P2> DubinsPath(Pose from, Pose to, float radius, float step,
                           const std::function<bool(P2)>& blocked = {});

// Where the truck goes before backing onto a trailer: a forward path for its
// rear axle ending aligned with the trailer, a little ahead of the kingpin,
// clear of the trailer itself and of whatever `off_limits` names. Empty when
// no such path starts from here.
std::vector<P2> StagingPath(Pose rear_axle, P2 kingpin, P2 trailer_centre, float trailer_heading,
                            const std::function<bool(P2)>& off_limits = {});

// The player's hands and feet: presses and releases on the pedals and gear
// selector of the touch controls (by their button operations), and drags on
// the steering-wheel widget. Only changes are sent, as a finger would.
class TouchDriver {
 public:
  eng::Ref<eng::Component> pedals;  // the touch driving controls
  eng::Ref<eng::SteeringWheelWidget> wheel;
  int technique = 0;  // DrivingTechnique: 0 gear selector and hand-brake pedal, else forward/back pedals
  int gear = 1;       // the selector as the driver last left it

  // Turns the wheel towards `value` (-1..1) and keeps holding it.
  void Steer(float value);
  // Longitudinal wish: drive in `direction` (+1 / -1), coast (0 with brake false) or brake.
  // `velocity` is the truck's forward velocity.
  void Pedals(int direction, bool brake, float velocity);
  void ReleaseAll();
  void LetGoOfWheel();
  int presses() const { return presses_; }

 private:
  void Press(const char* down, const char* up, bool& held, bool on);
  void Invoke(const char* op);
  bool throttle_ = false, brake_ = false, touching_ = false;
  float pointer_angle_ = 0.0f;
  int presses_ = 0;
};

// Follows a plan polyline forward or in reverse at a speed profile, steering
// by pure pursuit around the driven axle and braking ahead of turns and of
// the end. Works on any vehicle controller through a TouchDriver.
class PathFollower {
 public:
  float cruise_speed = 18.0f;      // m/s on straights
  float turn_speed = 4.5f;         // m/s through a right-angle turn
  float end_speed = 0.0f;          // m/s when the end is reached
  float deceleration = 1.2f;       // m/s^2 planned braking
  float reverse_speed = 1.6f;      // m/s backing up

  void SetPath(std::vector<P2> path, int direction);
  const std::vector<P2>& path() const { return path_; }
  int direction() const { return direction_; }
  // One frame: reads the vehicle, works the controls. `ref` is the point that
  // should run along the path (front-axle pursuit uses the rear axle).
  void Step(const eng::VehicleController& vc, TouchDriver& driver, P2 rear_axle, float heading);
  float remaining() const { return remaining_; }  // plan metres from the projection to the end
  float cross_track() const { return cross_; }    // metres off the path
  bool done() const { return done_; }

 private:
  std::vector<P2> path_;
  std::vector<float> along_;  // cumulative length
  int direction_ = 1;
  std::size_t seg_ = 0;
  float remaining_ = 0.0f, cross_ = 0.0f;
  bool done_ = false;
};

// The whole level: a state machine run in the input phase of every frame.
class Autopilot : public eng::System {
 public:
  enum class Stage { FindScene, StartEngine, ToTrailer, BackIn, ToDrop, Park, Finish, Done, GaveUp };
  static constexpr double kTimeLimit = 1800.0;   // game seconds before giving up
  static constexpr double kPayoutWait = 14.0;    // seconds the result screen gets: count-up and double-reward offer

  explicit Autopilot(eng::World& world) : world_(world) {}
  void input(eng::World& world) override;

  Stage stage() const { return stage_; }
  bool succeeded() const { return stage_ == Stage::Done; }
  bool finished() const { return stage_ == Stage::Done || stage_ == Stage::GaveUp; }
  const std::string& failure() const { return failure_; }
  double game_seconds() const { return clock_; }

 private:
  void GiveUp(const std::string& why);
  void Enter(Stage s);
  bool Bind();
  void PlanStaging();
  void PlanDrop();
  eng::GameObject* DropSpot();
  P2 RearAxle() const;

  eng::World& world_;
  Stage stage_ = Stage::FindScene;
  double clock_ = 0.0, stage_clock_ = 0.0, result_clock_ = -1.0;
  std::string failure_;
  TouchDriver driver_;
  PathFollower follower_;
  eng::Ref<eng::VehicleController> vc_;
  eng::ObjectRef truck_, trailer_, spot_;
  bool tutorial_gear_done_ = false, tutorial_layer_done_ = false;
  bool near_goal_ = false, spot_found_ = false, staging_on_route_ = false;
  double stuck_clock_ = 0.0;
  P2 last_progress_pos_{0.0f};
  int replans_ = 0, recoveries_ = 0;
  double recover_until_ = -1.0;
};

}  // namespace autopilot
