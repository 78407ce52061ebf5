#pragma once
// The rig model and pose read off the live vehicles: axles from the wheels,
// the hitch from the coupling points, the steer angle the driver asks for.
#include "assists/rig_model.h"
#include "platform/vehicle/vehicle.h"

namespace assists {

P2 Plan(eng::Vec3 v);

struct LiveRig {
  bool ok = false;
  RigModel model;
  RigPose pose;
  float trailer_half_track = 1.0f;  // half the distance between the trailer's (or the tractor's rear) wheels
  float tail_behind_axle = 3.0f;    // from the rearmost axle to the rig's tail, m
  eng::VehicleController* trailer = nullptr;  // coupled
  bool kingpin_near = false;        // uncoupled, a trailer to back onto
  P2 kingpin{0.0f};                 // the nearest one's
  eng::VehicleController* target = nullptr;
};

// Middle of the non-steered wheels of a vehicle (all its wheels for a trailer).
P2 FixedAxle(const eng::VehicleController& vc);
// The steer angle the front wheels head for at the input's steering, degrees.
float AskedSteer(const eng::VehicleController& vc);
LiveRig ReadRig(eng::VehicleController& truck);

}  // namespace assists

namespace assists {
// The drop bay the route leads to: the spot (its "Marking" and "ParkingTrigger"
// children), or null while the route leads elsewhere.
eng::GameObject* RouteBay(eng::GameObject* route_target);
}  // namespace assists
