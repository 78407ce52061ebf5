/*
 * Moves the menu camera around its target each frame, either in a full circle or swinging about a
 * middle angle.
 */
#include "frontend/menu_scenery.h"

#include <cmath>

void MenuCameraOrbit::on_frame() {
  elapsed_ += world().delta_time();
  if (sweep <= 0.0f) angle = std::fmod(angle + degrees_per_second * world().delta_time(), 360.0f);
  Place();
}

void MenuCameraOrbit::Place() {
  eng::GameObject* t = target.get();
  if (!t) return;
  // Dividing by sweep makes the peak speed equal degrees_per_second: a sweep of 20 at 4 gives 20 *
  // sin(0.2 t), fastest at 4 degrees a second.
  const float now = sweep > 0.0f ? angle + sweep * std::sin(elapsed_ * glm::radians(degrees_per_second) / glm::radians(sweep)) : angle;
  const float a = glm::radians(now);
  const eng::Vec3 centre = t->position() + look_offset;
  object().set_position(t->position() + eng::Vec3(std::sin(a) * radius, height, std::cos(a) * radius));
  object().look_at(centre);
  if (turn_left != 0.0f)
    object().set_rotation(glm::angleAxis(glm::radians(-turn_left), eng::kUp) * object().rotation());
}
