/*
 * Reads a world's clock and frame count for waits, 0 without a world.
 */
#include "platform/scene/routine.h"

#include "platform/scene/world.h"

namespace eng::detail {

double routine_time(World* w) { return w ? w->time() : 0.0; }
std::uint64_t routine_frame(World* w) { return w ? w->frame_count() : 0; }

}  // namespace eng::detail
