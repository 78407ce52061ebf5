#pragma once
// The truck's route finder: where the route leads.
#include "platform/scene/world.h"

class ShortestPathHandling : public eng::Component {
  ENG_COMPONENT(ShortestPathHandling)
 public:
  eng::ObjectRef target;  // none: no route
};
