#pragma once
// Object templates for a drivable tractor and a semi-trailer, built from
// plain parameters (what a content catalogue holds). Positions are in the
// vehicle's local space: +z forward, +y up, origin on the ground under the
// middle of the vehicle. Defaults make a three-axle tractor and a loaded
// two-axle box trailer, tuned to drive together.
//
// Tractor tree:                       Trailer tree:
//   <name>   tag_root, Rigidbody,       <name>  tag, Rigidbody, controller
//            VehicleController,                 (no engine), TrailerHandler
//            TrailerHandler              Body      tag, deck collider
//     Body     body_tag, chassis+cab     WheelColliders/Wheel 0..n
//     Trigger  trigger collider          CouplingPoint   (kingpin)
//     WheelColliders/Wheel 0..n          LandingLegs     collider, shown uncoupled
//     CouplingPoint  (fifth wheel)       Lights/BrakeLights, ReverseLights,
//                                               LeftIndicator, RightIndicator
//                                        AttachmentPointers/Arrow, Ring, MapIcon
#include <string>
#include <vector>

#include "platform/scene/world.h"

namespace eng {

struct WheelSpec {
  Vec3 position{0.0f};  // wheel centre at ride height
  bool steer = false;
  bool drive = false;
  bool handbrake = false;
};

struct SuspensionSpec {
  float wheel_radius = 0.52f;
  float travel = 0.3f;          // m
  float spring = 600000.0f;     // N/m per wheel
  float damper = 28000.0f;      // N s/m per wheel
  float tyre_friction = 1.6f;
  float roll_influence = 0.05f;
};

struct TruckParams {
  std::string name = "Truck";
  std::string tag_root = "Player";
  std::string body_tag = "PlayerBody";
  std::string trigger_tag = "Player";
  std::string trailers_tag = "Semi Trailer";
  int layer = 0;
  float mass = 9000.0f;                    // kg
  Vec3 center_of_mass{0.0f, 0.85f, 0.4f};
  Vec3 chassis_size{2.4f, 0.5f, 6.6f};
  Vec3 chassis_center{0.0f, 0.85f, 0.0f};
  Vec3 cab_size{2.5f, 2.3f, 2.3f};
  Vec3 cab_center{0.0f, 2.25f, 2.1f};
  Vec3 trigger_size{2.7f, 3.2f, 7.0f};
  Vec3 trigger_center{0.0f, 1.8f, 0.0f};
  Vec3 coupling_point{0.0f, 1.2f, -1.9f};  // fifth wheel
  std::vector<WheelSpec> wheels = {
      {{-1.05f, 0.52f, 2.3f}, true, false, false},  {{1.05f, 0.52f, 2.3f}, true, false, false},
      {{-1.05f, 0.52f, -1.4f}, false, true, true},  {{1.05f, 0.52f, -1.4f}, false, true, true},
      {{-1.05f, 0.52f, -2.7f}, false, true, true},  {{1.05f, 0.52f, -2.7f}, false, true, true},
  };
  SuspensionSpec suspension{};
  float extra_load = 5500.0f;  // kg the suspension expects on top (a coupled trailer's nose)
  float max_engine_power = 400.0f;  // kW
  float max_drive_force = 90000.0f;
  float max_brake_force = 50000.0f;  // about 5.5 m/s^2 on the truck alone
  float handbrake_force = 150000.0f;
  float engine_brake_force = 8000.0f;
  float max_reverse_speed = 8.0f;
  float drag_area = 6.0f;
  float low_speed_steer_angle = 20.0f;
  float high_speed_steer_angle = 5.0f;
  float crossover_speed = 20.0f;
  float no_trailer_power_reduction = 0.0f;
  // The chassis under a coupled trailer's nose never touches it (the rest of the cab does).
  int coupling_contact_group = 1;
};

struct TrailerParams {
  std::string name = "Trailer";
  std::string tag = "Semi Trailer";
  int layer = 0;
  float mass = 12000.0f;  // kg, loaded
  Vec3 center_of_mass{0.0f, 1.8f, 0.0f};
  Vec3 deck_size{2.5f, 2.6f, 12.0f};
  Vec3 deck_center{0.0f, 2.55f, 0.0f};  // bottom at 1.25: clears the tractor's chassis
  Vec3 coupling_point{0.0f, 1.2f, 5.0f};  // kingpin
  Vec3 legs_size{2.0f, 1.2f, 0.3f};
  Vec3 legs_center{0.0f, 0.6f, 3.0f};
  std::vector<WheelSpec> wheels = {
      {{-1.0f, 0.52f, -3.8f}, false, false, true}, {{1.0f, 0.52f, -3.8f}, false, false, true},
      {{-1.0f, 0.52f, -5.1f}, false, false, true}, {{1.0f, 0.52f, -5.1f}, false, false, true},
  };
  SuspensionSpec suspension{0.52f, 0.3f, 450000.0f, 26000.0f, 1.6f, 0.05f};
  float max_brake_force = 66000.0f;  // the same deceleration as the tractor's
  float handbrake_force = 120000.0f;
  float drag_area = 2.0f;
  // Deck and legs never touch the tractor's chassis in the same group; they do touch its cab.
  int coupling_contact_group = 1;
};

// Bad numbers (negative mass, no wheels) fall back to the defaults with a
// logged error when the template is built.
ObjectTemplate truck_template(const TruckParams& params);
ObjectTemplate trailer_template(const TrailerParams& params);

}  // namespace eng
