#pragma once
// The truck's state in the trace, ten times a second of game time while a
// gameplay scene has a truck: speed, forward velocity, position and heading,
// the steering and throttle the controls ask for, whether the brakes are on
// and whether the trailer is coupled. A line equal to the one before (a
// standing truck) is not written again; finish() writes where the run ended,
// as the last truck line. Only while the run writes a trace.
#include <string>

#include "platform/scene/world.h"

namespace app {

class TruckTrace : public eng::System {
 public:
  void late(eng::World& world) override;
  void finish(eng::World& world) { write(world, true); }

 private:
  void write(eng::World& world, bool always);
  double next_ = 0.0;
  std::string last_;
};

}  // namespace app
