/*
 * Turns each frame's approach into advice, keeping a miss and the peak speed between frames until
 * the truck has pulled clear.
 */
#include "gameplay/coupling_hint.h"

#include <algorithm>
#include <cmath>

CouplingAdvice CouplingHint::Update(const Approach& a) {
  const bool off_line = std::abs(a.aside) > couple_distance;
  if (a.distance < slow_range) peak_speed_ = std::max(peak_speed_, a.speed);
  if (a.trailer_moved > pushed) {
    // Knocked out of place: beside the kingpin, or straight at it too fast.
    missed_ = !off_line && peak_speed_ > max_speed ? CouplingAdvice::TooFast : CouplingAdvice::OffLine;
  } else if (a.behind < -couple_distance && off_line) {
    missed_ = CouplingAdvice::OffLine;  // went past it
  }
  // Tested after the misses, so beyond `clear` even a miss found this same frame is dropped, and
  // the peak speed starts afresh.
  if (a.distance > clear) {
    missed_ = CouplingAdvice::None;
    peak_speed_ = 0.0f;
  }
  if (missed_ != CouplingAdvice::None) return missed_;
  if (off_line && a.behind < line_ahead) return CouplingAdvice::OffLine;
  if (a.speed > max_speed && a.distance < slow_range) return CouplingAdvice::TooFast;
  return CouplingAdvice::None;
}
