/*
 * Forwards a component's enabled changes and timed routines to its world.
 */
#include "platform/scene/component.h"

#include "platform/scene/world.h"

namespace eng {

Component::~Component() = default;

void Component::set_enabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // Before it is attached, a component has no world to tell, so only the flag changes.
  if (object_) world().refresh_component(this);
}

RoutineId Component::start_routine(Routine r) { return world().start_routine(this, std::move(r)); }
void Component::stop_routine(RoutineId id) { world().stop_routine(id); }
void Component::stop_all_routines() { world().stop_routines_of(this); }

}  // namespace eng
