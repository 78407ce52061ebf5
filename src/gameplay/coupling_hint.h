#pragma once
// Why backing onto a trailer is not coupling it. While the attach gauge is up
// it watches the approach: the truck's fifth wheel passing beside the kingpin
// (or heading for it more than the coupling distance aside) is off line; the
// truck closing in fast, or knocking the trailer out of its place, is too
// fast. A miss stays told until the truck has pulled clear of the trailer, so
// a player who stopped against it knows what to change.
#include "core/ui_types.h"
#include "platform/scene/math.h"

class CouplingHint {
 public:
  float couple_distance = 0.5f;  // the coupling points meet this close
  float line_ahead = 2.5f;       // metres before the kingpin where an offset counts
  float slow_range = 4.0f;       // within this, faster than max_speed is too fast
  float max_speed = 2.0f;        // m/s
  float pushed = 0.15f;          // the trailer moved this far: it was hit
  float clear = 4.0f;            // a told miss is forgotten this far from the kingpin

  struct Approach {
    float distance;      // between the coupling points
    float aside;         // the kingpin's offset across the truck's axis
    float behind;        // how far behind the fifth wheel along the truck's axis it still is (< 0: passed)
    float speed;         // the truck's, m/s
    float trailer_moved; // how far the trailer has moved since the gauge came up
  };
  // One frame of the approach; the advice to show.
  CouplingAdvice Update(const Approach& a);
  // The gauge went away (coupled, or out of range).
  void Reset() {
    missed_ = CouplingAdvice::None;
    peak_speed_ = 0.0f;
  }

 private:
  CouplingAdvice missed_ = CouplingAdvice::None;
  float peak_speed_ = 0.0f;  // the fastest the truck came within slow_range
};
