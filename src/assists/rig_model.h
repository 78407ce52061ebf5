#pragma once
// A kinematic model of a tractor and its semi-trailer on the road, for
// predicting where the rig goes at the steering it holds now: no tyre slip,
// the tractor turning about its rear axle (bicycle model), the trailer's axle
// dragged after the kingpin along its own axis.
//
// Plan geometry is in (x, z) metres; headings are degrees about the vertical
// axis, 0 facing +z and 90 facing +x; a positive steer angle turns towards
// growing headings when driving forward.
#include <vector>

#include <glm/vec2.hpp>

namespace assists {

using P2 = glm::vec2;

P2 Dir(float heading_deg);
float HeadingOf(P2 d);

struct RigPose {
  P2 rear_axle{0.0f};    // the tractor's (middle of its fixed axles)
  float heading = 0.0f;  // the tractor's
  P2 hitch{0.0f};        // the fifth wheel
  P2 trailer_axle{0.0f}; // middle of the trailer's axles (only when coupled)
  float trailer_heading = 0.0f;
};

struct RigModel {
  float wheelbase = 4.35f;      // front axle to the middle of the rear axles
  float hitch_ahead = 0.15f;    // fifth wheel ahead of the rear axle (negative: behind)
  bool coupled = false;
  float trailer_length = 9.45f; // kingpin to the middle of the trailer's axles
  float steer_deg = 0.0f;       // front wheels, held for the whole prediction

  // The pose at the start, from the tractor's rear axle and heading and (when
  // coupled) the trailer's axle; the hitch follows from the model.
  RigPose Start(P2 rear_axle, float heading, P2 trailer_axle = P2(0.0f)) const;
  // One move of `ds` metres of the rear axle (negative: reversing).
  RigPose Move(const RigPose& from, float ds) const;
  // Poses every `step` metres over `distance` metres (negative: reversing),
  // the start included; moves in sub-steps of at most 5 cm.
  std::vector<RigPose> Predict(const RigPose& start, float distance, float step) const;
};

// Distance from `p` to the polyline (infinite for an empty one).
float DistanceToPolyline(P2 p, const std::vector<P2>& line);

}  // namespace assists
