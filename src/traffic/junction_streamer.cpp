/*
 * Switches each item's object by its ground-plane distance to the truck or camera; on_frame only
 * limits how often update_now makes that pass.
 */
#include "traffic/junction_streamer.h"

#include "core/game_play_info.h"
#include "platform/render/components.h"

namespace traffic {

void JunctionStreamer::on_frame() {
  if (world().time() < next_) return;
  next_ = world().time() + period;
  update_now();
}

void JunctionStreamer::update_now() {
  GamePlayInfo* hub = GamePlayInfo::instance.get();
  eng::GameObject* eye = hub ? hub->truck.get() : nullptr;
  if (!eye)
    if (eng::Camera* cam = eng::Camera::main(world())) eye = &cam->object();
  if (!eye) return;
  const glm::vec2 p{eye->position().x, eye->position().z};
  for (Item& it : items) {
    eng::GameObject* o = it.object.get();
    if (!o) continue;
    float d = glm::length(it.pos - p);
    // Between the radii an object keeps its state: at 300, with the defaults, a shown one stays
    // shown and a hidden one hidden, which prevents flicker at the edge.
    if (!o->active_self() && d < show_radius) o->set_active(true);
    else if (o->active_self() && d > hide_radius) o->set_active(false);
  }
}

int JunctionStreamer::shown() const {
  int n = 0;
  for (const Item& it : items)
    if (it.object && it.object->active_self()) ++n;
  return n;
}

}  // namespace traffic
