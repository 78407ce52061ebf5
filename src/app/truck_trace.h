#pragma once
// The truck's state in the trace, ten times a second of game time while a
// gameplay scene has a truck: speed, forward velocity, plan position and
// heading, the steering and throttle the controls ask for, and whether the
// brakes are on. A line equal to the one before (a standing truck) is not
// written again. Only while the run writes a trace.
#include <string>

#include "platform/scene/world.h"

namespace app {

class TruckTrace : public eng::System {
 public:
  void late(eng::World& world) override;

 private:
  double next_ = 0.0;
  std::string last_;
};

}  // namespace app
