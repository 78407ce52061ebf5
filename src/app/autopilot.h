#pragma once
// The autopilot: plays a career level from the gameplay scene's engine-start
// dialogue to the result screen the way a player would. It only reads the
// game (positions, the route finder's corners, which dialogues are shown) and
// acts through what a player can touch: the pedals, the gear selector, the
// dialogues' buttons, the indicators and the on-screen steering wheel. The
// plain autopilot calls their button-bound operations directly; the touch
// autopilot (UseFingers) puts fingers on the screen instead, so it reaches
// only what is shown and not covered, and gives up saying what it could not
// reach. It never moves objects.
//
// Plan geometry is in (x, z) metres; headings are degrees about the vertical
// axis, 0 facing +z and 90 facing +x (the engine's yaw); positive steering
// turns towards growing headings.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "app/autopilot_hands.h"
#include "assists/approach_path.h"
#include "platform/scene/world.h"
#include "platform/vehicle/controls.h"
#include "platform/vehicle/vehicle.h"

class GamePlayInfo;
class RouteAssist;
class UIManager;

namespace autopilot {

using P2 = glm::vec2;

using Pose = assists::Pose;

P2 Dir(float heading);
float HeadingOf(P2 d);
float AngleDiff(float a, float b);  // a - b in -180..180
P2 Plan(eng::Vec3 v);
// The heading an object's forward axis shows in plan.
float HeadingOf(const eng::GameObject& o);

using assists::DubinsPath;

// Every limit the autopilot drives a level by: times in game seconds,
// distances in plan metres, speeds in m/s.
struct Tuning {
  // The whole run.
  double time_limit = 1800.0;      // before giving up on the level
  double bind_timeout = 10.0;      // to find the truck, its controls and the interface
  double payout_wait = 14.0;       // the result screen's time: count-up and double-reward offer

  // Engine start and tutorial.
  double release_settle = 0.5;     // after the truck is released, before driving off
  double engine_start_timeout = 60.0;
  double touch_give_up = 10.0;     // a button wanted this long on end that no finger can reach

  // Staging ahead of the trailer (the path that lines the truck up).
  float staging_out = 36.0f;       // rear axle this far ahead of the kingpin before backing in
  float staging_straight = 18.0f;  // straight, aligned run into the staging point
  float turn_radius = 15.0f;       // planned turns, well above the truck's tightest
  float tight_turn_factor = 0.8f;  // second try with a tighter radius
  float trailer_half_width = 5.0f, trailer_half_length = 10.0f;  // kept clear around the trailer's centre
  float round_tail_behind = 22.0f, round_tail_aside = 14.0f;      // the way round the trailer's tail
  float staging_speed = 7.0f;      // cruise on the staging path
  float approach_speed = 10.0f;    // cruise along the route while no staging turn fits
  float approach_end_speed = 3.0f;
  double approach_replan_period = 0.5;  // a fresh staging plan this often on the route
  float staging_replan_cross_track = 6.0f;
  int max_staging_replans = 20;
  float staged_speed = 0.2f;       // standing at the staging point: back in

  // Backing onto the kingpin.
  float back_in_overshoot = 6.0f;  // the backing path ends this far past the kingpin
  float back_in_miss_remaining = 5.0f;   // this close to the end uncoupled: missed
  float back_in_miss_cross_track = 1.5f; // this far off the line: missed
  int max_back_in_retries = 25;
  float coupled_speed = 0.3f;      // coupled and this slow: off to the drop point
  double trailer_lost_after = 5.0; // uncoupled this long on the way: the trailer came off

  // Following the route to the drop point.
  double drop_point_timeout = 10.0;  // for the drop point to be shown after coupling
  float route_speed = 24.0f;
  float keep_right = 2.0f;         // metres right of the route's middle, where the road allows
  float route_deceleration = 1.2f;
  float replan_beyond = 150.0f;    // refresh the road part of the plan while this far from the end
  double route_replan_period = 1.0;
  double route_replan_delay = 1.0;

  // Running into the bay.
  float run_in = 40.0f;            // straight run into a parking bay with the trailer
  float run_in_corner_margin = 12.0f;  // route corners this much beyond the run-in are dropped
  float rear_axle_to_middle = 2.05f;
  float middle_ahead_of_bay = 4.5f;
  float heading_wrap_margin = 2.0f;  // degrees either side of north the bay's aim avoids
  float north_aim = 0.8f;            // the aim instead: the check compares headings unwrapped
  float run_in_speed = 3.0f;       // for the last half of the run-in
  float run_in_deceleration = 0.6f;
  float parked_speed = 0.05f;      // at the end and this slow: wait for the result

  // Waiting for the result in the bay.
  double park_timeout = 20.0;

  // A mode run: jobs played one after another, and the drive to a job spot.
  int mode_run_jobs = 2;
  float job_spot_direct = 100.0f;  // this close, straight at the spot rather than by the roads
  float job_spot_speed = 12.0f;
  double job_spot_timeout = 600.0;

  // Getting unstuck.
  float progress_distance = 1.0f;  // moving this far counts as progress
  double stuck_give_up = 30.0;
  double stuck_recover_after = 6.0;
  int max_recoveries = 8;
  float stuck_speed = 0.3f;
  float recover_min_remaining = 30.0f;  // no backing off this close to the end of a path
  double recover_seconds = 4.0;         // backing off straight this long
};

// Where the truck goes before backing onto a trailer: a forward path for its
// rear axle ending aligned with the trailer, a little ahead of the kingpin,
// clear of the trailer itself and of whatever `off_limits` names. Empty when
// no such path starts from here.
std::vector<P2> StagingPath(Pose rear_axle, P2 kingpin, P2 trailer_centre, float trailer_heading,
                            const std::function<bool(P2)>& off_limits = {}, const Tuning& tuning = {});

// The player's hands and feet on the touch controls: the pedals, the gear
// selector and the steering wheel, worked through `hands` (the direct calls
// on `pedals` and `wheel` when none is given). Only changes are sent, as a
// finger would.
class TouchDriver {
 public:
  eng::Ref<eng::Component> pedals;  // the touch driving controls
  eng::Ref<eng::SteeringWheelWidget> wheel;  // the wheel whose angle steers
  Hands* hands = nullptr;
  int technique = 0;  // DrivingTechnique: 0 gear selector and hand-brake pedal, else forward/back pedals
  int gear = 1;       // the selector as the driver last saw it

  // Turns the wheel towards `value` (-1..1) and keeps holding it.
  void Steer(float value);
  // Longitudinal wish: drive in `direction` (+1 / -1), coast (0 with brake false) or brake.
  // `velocity` is the truck's forward velocity.
  void Pedals(int direction, bool brake, float velocity);
  void ReleaseAll();
  void LetGoOfWheel();
  int presses() const { return presses_; }
  Hands& hands_in_use();

 private:
  void Press(const Control& c, bool& held, bool on);
  bool throttle_ = false, brake_ = false;
  float pointer_angle_ = 0.0f;
  int presses_ = 0;
  DirectHands direct_;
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
  float hold_distance = 1e9f;      // metres ahead to stop within (a red light, a car, a barrier)
  bool steer = true;               // false: only the pedals (the route assist has the wheel)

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

// The whole level: a state machine run in the input phase of every frame,
// one function per stage.
// What ahead of the truck it must stop for: the stop line of a light that is red or turning red,
// a closed barrier, a car in its way. Metres from the truck's front to where it should stand,
// or a large value; `why` names the reason.
struct TrafficScene;
// `path`: the way ahead the truck follows (none: straight on), where it looks for people too.
float TrafficHold(eng::World& world, TrafficScene& scene, const eng::GameObject& truck, float heading, float speed,
                  std::string* why, const std::vector<P2>* path = nullptr);

// What the autopilot watches in the traffic, found by name or type once and then held: the
// search costs more a frame than all the rest of its driving.
struct TrafficScene {
  eng::ObjectRef junctions, plazas, people;
  eng::Ref<eng::Component> spawner, judge;
  int retry_in = 0;  // frames until something missing is looked for again
  // The signal poles, found once with the junctions: where a pole and its stop line stand never
  // changes, so each frame looks only at those near the truck.
  struct Pole {
    eng::ObjectRef pole, line;
    eng::Ref<eng::Component> signals;
    P2 at{0.0f}, line_at{0.0f};
    float approach = 0.0f;  // the heading of the traffic it stops
  };
  std::vector<Pole> poles;

  void refresh(eng::World& world);
};

class Autopilot : public eng::System {
 public:
  enum class Stage { FindScene, StartEngine, ToJobSpot, ToTrailer, BackIn, ToDrop, Park, Finish, Done, GaveUp };

  explicit Autopilot(eng::World& world, Tuning tuning = {}) : world_(world), tuning_(tuning) {}
  void input(eng::World& world) override;
  // From now on every press, hold and turn of the wheel is a finger through `feed`, on what
  // the screen shows; nothing is called directly.
  void UseFingers(eng::InputFeed& feed);
  bool fingers() const { return fingers_ != nullptr; }
  // Once the level is done it asks the game to quit, as soon as this says yes (a script still
  // playing after the level says no until its last line has run); empty: at once.
  std::function<bool()> may_quit;
  // True when it leaves the steering to the route assist (the touch autopilot, with the
  // player's "RouteAssist" setting on): it engages the assist by its button and works the pedals.
  bool with_route_assist() const { return use_assist_; }

  const Tuning& tuning() const { return tuning_; }
  Stage stage() const { return stage_; }
  bool succeeded() const { return stage_ == Stage::Done; }
  bool finished() const { return stage_ == Stage::Done || stage_ == Stage::GaveUp; }
  const std::string& failure() const { return failure_; }
  int jobs_done() const { return jobs_done_; }
  double game_seconds() const { return clock_; }

 private:
  // What every stage reads of the game this frame.
  struct Frame {
    GamePlayInfo* hub;
    UIManager* ui;
    eng::VehicleController* vc;
    eng::GameObject* truck;
    float heading;   // the truck's
    float v;         // forward velocity
    bool attached;   // the trailer is coupled
    double dt;
  };

  // Stages.
  void FindScene();
  void StartEngine(const Frame& f);
  void Tutorial(UIManager& ui);
  void StageAheadOfTrailer(const Frame& f);
  void BackOntoKingpin(const Frame& f);
  void DriveToDrop(const Frame& f);
  void FollowRoute(const Frame& f);
  void RunIntoBay(const Frame& f);
  void WaitInBay(const Frame& f);
  void WaitForResult();
  // A mode run (autopilot_free_roam.cpp): to the nearest job spot offering, pick its first job.
  void ToJobSpot();
  void DriveToJobSpot(const Frame& f);
  void PlanToJobSpot();
  void NextJob();
  eng::GameObject* NearestJobSpot() const;
  // Every stage: dialogues that end the attempt or the run; false once given up.
  bool WatchDialogues(UIManager& ui);
  // A truck that should move but does not; false once given up.
  bool WatchProgress(const Frame& f);
  // Backing off after getting stuck; true while it drives.
  bool Recover(const Frame& f);
  // Lights, barriers and cars ahead: sets the follower's hold before it steps forward.
  void WatchTraffic(const Frame& f);
  void Signal(const Frame& f);

  void GiveUp(const std::string& why);
  void Finished();
  void Enter(Stage s);
  // Presses `c` once through the hands in use.
  bool Tap(const Control& c) { return driver_.hands_in_use().Tap(c); }
  // Lined up ahead of the trailer already (the first level's start): straight to backing in.
  bool LinedUp(const Frame& f) const;
  void BeginBackIn(const Frame& f);
  // With the route assist: true once it is engaged (its button is touched until it is).
  bool EngageAssist(const Frame& f);
  // With the route assist: its path, for the pedals to take at its speeds.
  void FollowAssistPath();
  bool Bind();
  void PlanStaging();
  void PlanDrop();
  void KeepRight(std::vector<P2>& road, float offset, P2 first_dir);
  eng::GameObject* DropSpot();
  P2 RearAxle() const;

  eng::World& world_;
  Tuning tuning_;
  Stage stage_ = Stage::FindScene;
  double clock_ = 0.0, stage_clock_ = 0.0;
  std::string failure_;
  TouchDriver driver_;
  std::unique_ptr<FingerHands> fingers_;
  PathFollower follower_;
  eng::Ref<eng::VehicleController> vc_;
  eng::ObjectRef truck_, trailer_, spot_;
  bool tutorial_gear_done_ = false, tutorial_layer_done_ = false;
  bool near_goal_ = false, spot_found_ = false, staging_on_route_ = false;
  double stuck_clock_ = 0.0;
  P2 last_progress_pos_{0.0f};
  int replans_ = 0, recoveries_ = 0;
  double recover_until_ = -1.0;
  bool holding_ = false;
  double held_for_ = 0.0, ignore_holds_until_ = -1.0;
  TrafficScene traffic_;
  bool use_assist_ = false;
  eng::Ref<RouteAssist> assist_;
  std::vector<P2> assist_path_;
  std::string hold_reason_;
  eng::ObjectRef job_spot_;
  int jobs_done_ = 0;
  bool job_counted_ = false, job_picked_ = false;
};

}  // namespace autopilot
