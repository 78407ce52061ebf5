#pragma once
// Forward paths for lining a truck up with a trailer before backing onto it:
// shortest paths of bounded curvature (Dubins) and the staging path that ends
// aligned with the trailer, a little ahead of its kingpin. Shared by the route
// assist and the autopilot.
//
// Plan geometry is in (x, z) metres; headings are degrees, 0 facing +z and 90
// facing +x.
#include <functional>
#include <vector>

#include "assists/rig_model.h"

namespace assists {

struct Pose {
  P2 p{0.0f};
  float heading = 0.0f;
};

// Shortest forward path of bounded curvature (Dubins) from one pose to
// another, sampled about every `step` metres, both ends included. Paths
// through a point for which `blocked` says true are skipped; empty when every
// one is blocked.
std::vector<P2> DubinsPath(Pose from, Pose to, float radius, float step,
                           const std::function<bool(P2)>& blocked = {});

struct StagingShape {
  float staging_out = 36.0f;       // rear axle this far ahead of the kingpin before backing in
  float staging_straight = 18.0f;  // straight, aligned run into the staging point
  float turn_radius = 15.0f;       // planned turns, well above the truck's tightest
  float tight_turn_factor = 0.8f;  // second try with a tighter radius
  float trailer_half_width = 5.0f, trailer_half_length = 10.0f;  // kept clear around the trailer's centre
  float round_tail_behind = 22.0f, round_tail_aside = 14.0f;      // the way round the trailer's tail
};

// A forward path for the rear axle ending aligned with the trailer, `staging_out`
// ahead of the kingpin, clear of the trailer itself and of whatever `off_limits`
// names. Empty when no such path starts from here.
std::vector<P2> StagingPath(Pose rear_axle, P2 kingpin, P2 trailer_centre, float trailer_heading,
                            const std::function<bool(P2)>& off_limits, const StagingShape& shape);

}  // namespace assists
