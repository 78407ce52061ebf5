#pragma once
// Shows the world's traffic dressing (signal poles, stop lines, turn zones, pedestrians) only near
// the truck, so the physics world holds a few dozen trigger volumes rather than every junction's,
// and the renderer draws the lamps around the player. Checked every `period` seconds against the
// hub's truck (or the main camera before there is a truck).
#include <vector>

#include <glm/vec2.hpp>

#include "platform/scene/world.h"

namespace traffic {

class JunctionStreamer : public eng::Component {
  ENG_COMPONENT(JunctionStreamer)
 public:
  struct Item {
    glm::vec2 pos{0.0f};
    eng::ObjectRef object;
  };
  std::vector<Item> items;
  float show_radius = 280.0f;
  float hide_radius = 340.0f;
  double period = 0.5;

  void on_first_run() override { update_now(); }
  void on_frame() override;
  void update_now();
  int shown() const;

 private:
  double next_ = 0.0;
};

}  // namespace traffic
