#pragma once
// The truck's route finder: where the route leads.
#include "platform/scene/world.h"

class ShortestPathHandling : public eng::Component {
  ENG_COMPONENT(ShortestPathHandling)
 public:
  eng::ObjectRef target;  // none: no route
  bool full_screen_path = false;

  // Draws (true) or clears the whole route on the full-screen map.
  void FullScreenMapPath(bool value) { full_screen_path = value; }
};
