#pragma once
// The parking sensor: while the truck reverses, a beep that quickens as the
// rig's tail nears an obstacle behind it (a ray from the tail, the rig itself
// and the trailer being backed onto left out), a steady tone at the last
// half metre. On while the "ParkingSensor" setting is. With the "AudioCues"
// setting it also beeps the coupling gauge: backing onto a trailer, the
// hitch's distance to the kingpin counts as the obstacle's.
#include "platform/audio/audio_source.h"
#include "platform/scene/world.h"

namespace eng {
class VehicleController;
}

class ParkingSensor : public eng::Component {
  ENG_COMPONENT(ParkingSensor)
 public:
  float range = 6.0f;           // metres behind the tail that count
  float stop_distance = 0.5f;   // closer: a steady tone
  float slow_interval = 0.8f;   // seconds between beeps at the edge of range
  float fast_interval = 0.12f;  // ... just outside the stop distance
  float ray_height = 0.9f;      // above the road
  eng::Ref<eng::AudioSource> source;  // made on first run when not set

  void on_first_run() override;
  void on_frame() override;

  // Read-outs: the obstacle's distance this frame (infinity: none in range),
  // the interval between beeps it gives (0: silent), and the beeps so far.
  float obstacle_distance() const { return distance_; }
  float interval() const { return interval_; }
  int beeps() const { return beeps_; }
  // The interval for an obstacle at `distance` (0: silent).
  float IntervalFor(float distance) const;

 private:
  float Measure(eng::VehicleController& vc);
  float distance_ = 0.0f, interval_ = 0.0f, since_ = 0.0f;
  int beeps_ = 0;
};
