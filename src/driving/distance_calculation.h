#pragma once
// The truck's odometer for this run (reset by a refill). It counts only while
// the truck moves faster than 1, so standing and creeping add nothing until
// the truck is faster again.
#include "platform/scene/world.h"

class DistanceCalculation : public eng::Component {
  ENG_COMPONENT(DistanceCalculation)
 public:
  float total_distance_km = 0.0f;
  float distance = 0.0f;
  eng::Vec3 last_position{0.0f};

  void on_first_run() override;
  void on_frame() override;

 private:
  // Counting starts a second in, from where the set-up left the truck.
  eng::Routine TakeStart();
  bool started_ = false;
  static constexpr float kMaxFrameDistance = 50.0f;  // metres; more is a jump, not a drive
};
