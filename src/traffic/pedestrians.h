#pragma once
// Walking pedestrians: each walks its waypoints at its speed and fixed height, turning toward the
// next one, forwards or backwards through the list, without end.
#include <vector>

#include "platform/scene/world.h"

class PedestrainsHandling : public eng::Component {
  ENG_COMPONENT(PedestrainsHandling)
 public:
  float speed = 1.3f;
  std::vector<eng::ObjectRef> targets;
  float y_position = 0.0f;
  int current_index = 0;
  bool add_index = true;
  float forward = 0.0f;  // the walking pose's blend ("Forward" of its animator)

  void on_first_run() override { forward = 0.4f; }
  void on_physics_step() override;
};
