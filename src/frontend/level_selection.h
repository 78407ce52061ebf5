#pragma once
// The level-selection screen. `current_level` outlives every scene load and
// tells which run is played: 0..17 a career level, 18 a mode run.
#include "platform/scene/world.h"

class LevelSelection : public eng::Component {
  ENG_COMPONENT(LevelSelection)
 public:
  static inline int current_level = 0;
  static bool IsModeRun() { return current_level > 17; }
};
