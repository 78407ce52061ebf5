#pragma once
// The level-selection screen. `current_level` outlives every scene load and
// tells which run is played (see core/run.h).
#include "core/run.h"
#include "platform/scene/world.h"

class LevelSelection : public eng::Component {
  ENG_COMPONENT(LevelSelection)
 public:
  static inline int& current_level = run::current_level;
  static bool IsModeRun() { return run::IsModeRun(); }
};
