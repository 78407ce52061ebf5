#pragma once
// Vehicle physics package on Bullet's raycast vehicle: the vehicle controller,
// its wheels, the driver's input record and the trailer handler.
//
// Units: metres, kilograms, seconds; speeds in m/s (the HUD shows 3x that
// figure); power in kW; forces in N; angles in degrees.
//
// A vehicle is an object with a Rigidbody, a VehicleController and a
// TrailerHandler; its wheels are Wheel components on the children of its
// child object "WheelColliders". Each Wheel object sits at the top of its
// suspension; the wheel hangs below it along the vehicle's down axis.
//
// Per physics step (inside Bullet's step) the controller turns its input
// record into drive, brake and steer; per frame it runs its trailer handler
// and its lights step. An inactive controller holds the vehicle parked.
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/physics/physics.h"

namespace eng {

class VehicleController;
class TrailerHandler;
namespace vehicle_detail {
struct Sim;
}

// What the driver asks for. Axis writes are clamped (steering and throttle
// -1..1, clutch, brake and hand brake 0..1; NaN reads as 0) and ignored while
// the record is not accepting input.
class VehicleInput {
 public:
  float steering() const { return steering_; }
  float throttle() const { return throttle_; }  // negative: brake, then reverse
  float clutch() const { return clutch_; }      // 1: engine disconnected
  float brake() const { return brake_; }        // the service brake pedal; never reverses
  float handbrake() const { return handbrake_; }
  void set_steering(float v);
  void set_throttle(float v);
  void set_clutch(float v);
  void set_brake(float v);
  void set_handbrake(float v);

  bool low_beam = false;
  bool full_beam = false;
  bool trailer_request = false;  // couple-or-uncouple; cleared by the handler
  void toggle_low_beam() { low_beam = !low_beam; }
  void toggle_full_beam() { full_beam = !full_beam; }

  bool accepting() const { return accepting_; }
  void set_accepting(bool on) { accepting_ = on; }
  // All axes and flags back to rest (works also while not accepting).
  void reset();

 private:
  float steering_ = 0, throttle_ = 0, clutch_ = 0, brake_ = 0, handbrake_ = 0;
  bool accepting_ = true;
};

// One wheel with its suspension, in physical units.
class Wheel : public Component {
  ENG_COMPONENT(Wheel)
 public:
  float radius = 0.5f;
  float suspension_distance = 0.3f;  // spring length with no load = full travel
  float spring = 400000.0f;          // N/m
  float damper = 30000.0f;           // N s/m
  float friction = 1.6f;             // tyre grip (force / load)
  float roll_influence = 0.05f;      // 0: no body roll from side forces
  bool steer = false;
  bool drive = false;
  bool handbrake = false;            // the hand brake acts on this wheel
  ObjectRef visual;                  // model placed at the wheel every frame

  // Read-outs, updated every step.
  float steer_angle() const { return steer_angle_; }  // degrees, + to the right
  bool grounded() const { return grounded_; }
  float compression() const { return compression_; }  // 0 extended .. 1 fully compressed
  Vec3 contact_point() const { return contact_; }
  float rpm() const { return rpm_; }

 private:
  friend struct vehicle_detail::Sim;
  float steer_angle_ = 0, compression_ = 0, rpm_ = 0;
  bool grounded_ = false;
  Vec3 contact_{0.0f};
};

class VehicleController : public Component {
  ENG_COMPONENT(VehicleController)
 public:
  VehicleController();
  ~VehicleController() override;

  // Engine and brakes.
  float max_engine_power = 400.0f;   // kW at the wheels
  float max_drive_force = 90000.0f;  // N, the pull at walking speed
  float max_reverse_speed = 8.0f;    // m/s
  // The service brake (the brake pedal, or the throttle against the motion)
  // builds up over brake_build_up seconds to max_brake_force; the hand brake
  // grips at once.
  float max_brake_force = 50000.0f;  // N over all wheels at full brake
  float brake_build_up = 0.3f;       // s from no brake to full
  float handbrake_force = 150000.0f; // N over the hand-braked wheels
  // Engine braking: coasting in gear with the engine running (no throttle, no
  // brake, clutch engaged), the drive wheels hold back with this force,
  // fading out below engine_brake_fade m/s.
  float engine_brake_force = 8000.0f;  // N
  float engine_brake_fade = 3.0f;      // m/s
  float drag_area = 6.0f;            // drag coefficient x frontal area, m^2
  float rolling_resistance = 0.007f;
  bool has_engine = true;            // false for trailers
  bool engine_running_at_start = true;
  // Top speed in m/s while driving forward; infinity: no limit. 0 (or less,
  // or NaN) allows no forward drive: the vehicle eases down and is held.
  float speed_limiter = std::numeric_limits<float>::infinity();
  // Steering: the wheels turn up to low_speed_steer_angle when standing and
  // down to high_speed_steer_angle from crossover_speed (m/s) on.
  float low_speed_steer_angle = 35.0f;
  float high_speed_steer_angle = 10.0f;
  float crossover_speed = 20.0f;
  float steer_rate = 3.0f;           // input units per second the wheels follow
  // Stability aid: at speed the steer angle is cut so that the turn asks
  // for at most this sideways acceleration (a loaded truck rolls over
  // beyond about 0.5 g). 0 or less: no cut.
  float max_lateral_acceleration = 5.0f;  // m/s^2

  // Lights step: every frame while lights_enabled, told whether the brake
  // lights should be lit (brakes working or hand brake at 1).
  bool lights_enabled = true;
  Signal<bool> on_brake_lights;  // lit
  Signal<bool> on_engine_changed;  // running

  // Drivable when active; an inactive vehicle stays parked.
  bool active() const { return active_; }
  void set_active(bool on);

  float speed() const;             // m/s along the road, never negative
  float forward_velocity() const;  // m/s, + forward
  // +1 drive, -1 reverse, 0 neutral. Follows the throttle's direction.
  int gear() const { return gear_; }
  void set_gear(int g) { gear_ = g > 0 ? 1 : (g < 0 ? -1 : 0); }
  // Steer angle at full input for the current speed, degrees.
  float steer_angle_limit() const;
  float wheelbase() const;  // steered to fixed axles, m
  bool braking() const { return braking_; }

  bool engine_running() const { return engine_running_; }
  void start_engine();
  void stop_engine();
  void toggle_engine() { engine_running_ ? stop_engine() : start_engine(); }

  VehicleInput& input() { return *input_; }
  const VehicleInput& input() const { return *input_; }
  // A trailer drives on its tractor's record while coupled.
  void share_input(std::shared_ptr<VehicleInput> in) { input_ = in ? std::move(in) : std::make_shared<VehicleInput>(); }
  std::shared_ptr<VehicleInput> shared_input() const { return input_; }
  void own_input() { input_ = std::make_shared<VehicleInput>(); }

  TrailerHandler* trailer_handler() const;
  Rigidbody* body() const;
  const std::vector<Wheel*>& wheels() const { return wheels_; }
  // Other body whose contact the wheels ignore (the coupled partner).
  void set_wheel_ignore(Rigidbody* rb) { wheel_ignore_ = rb; }

  void on_created() override;
  void on_shown() override;
  void on_hidden() override;
  void on_frame() override;
  void on_late_frame() override;
  void on_destroyed() override;

 private:
  friend struct vehicle_detail::Sim;
  void collect_wheels();
  std::shared_ptr<VehicleInput> input_;
  std::unique_ptr<vehicle_detail::Sim> sim_;
  std::vector<Wheel*> wheels_;
  Ref<Rigidbody> wheel_ignore_;
  bool active_ = true;
  bool engine_running_ = true;
  bool braking_ = false;
  int gear_ = 1;
  std::uint64_t frames_ = 0;
};

// Couples a trailer to its tractor and uncouples it. The tractor's handler
// scans the trailers (objects tagged trailers_tag with an enabled controller
// whose handler is a trailer) every frame while none is coupled: within
// prompt_distance it tells on_prompt(true) and on_gauge(distance); below
// attach_distance_threshold it couples at once and tells on_auto_coupled.
// The input record's trailer_request couples a nearby trailer or uncouples
// the coupled one. A broken joint uncouples.
class TrailerHandler : public Component {
  ENG_COMPONENT(TrailerHandler)
 public:
  bool is_trailer = false;
  ObjectRef attachment_point;  // kingpin on a trailer, fifth wheel on a tractor
  std::string trailers_tag = "Trailer";
  float attach_distance_threshold = 0.5f;
  float prompt_distance = 6.0f;
  bool attach_on_play = false;  // couple the nearest trailer on the 15th frame
  float break_force = std::numeric_limits<float>::infinity();
  ObjectRef trailer_stand;      // landing legs, shown while uncoupled
  float max_no_trailer_power_reduction = 0.0f;  // fraction of power lost running solo

  // Tractor-side callbacks.
  Signal<bool> on_prompt;           // shown; on changes only
  Signal<float> on_gauge;           // distance; every frame within range
  Signal<> on_auto_coupled;         // coupled by backing in
  Signal<GameObject*> on_trailer_changed;  // the coupled trailer, or null
  Signal<TrailerHandler&> on_uncoupled;  // the tractor
  // Trailer-side: the trailer's lights switched off while it stands alone.
  Signal<> on_lights_off;

  // State.
  bool attached() const { return attached_; }
  bool trailer_in_range() const { return trailer_in_range_; }
  bool wait_for_attach() const { return wait_for_attach_; }
  void set_wait_for_attach(bool on) { wait_for_attach_ = on; }
  int save_index() const { return save_index_; }
  VehicleController* trailer() const { return trailer_vc_.get(); }
  VehicleController* nearest_trailer() const { return nearest_vc_.get(); }
  PointJoint* joint() const { return joint_.get(); }
  VehicleController* controller() const { return vc_.get(); }
  const std::vector<ObjectRef>& trailer_objects() const { return trailer_objects_; }
  // Distance between coupling points at the last scan (infinity: none seen).
  float last_distance() const { return last_distance_; }

  // Operations.
  void initialize(VehicleController& vc);
  void find_trailers();          // recollect the tagged trailers
  void find_trailers(VehicleController& vc) {
    vc_ = &vc;
    find_trailers();
  }
  void attach_trailer();
  void detach_trailer();
  void remove_all_joints();
  float no_trailer_power_reduction() const {
    return !is_trailer && !attached_ ? max_no_trailer_power_reduction : 0.0f;
  }
  // The per-frame step (run by the owning controller).
  void step(std::uint64_t frame_number);

 private:
  void update_tractor();
  void show_prompt(bool on);
  Ref<VehicleController> vc_, trailer_vc_, nearest_vc_;
  Ref<PointJoint> joint_;
  std::vector<ObjectRef> trailer_objects_;
  bool attached_ = false;
  bool trailer_in_range_ = false;
  bool wait_for_attach_ = false;
  bool prompt_shown_ = false;
  int save_index_ = -1;
  float last_distance_ = std::numeric_limits<float>::infinity();
};

}  // namespace eng
