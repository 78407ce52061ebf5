/*
 * Steps the world at a fixed frame time, checking for quit and stop before the input hook and
 * frame.
 */
#include "platform/backend/headless.h"

namespace eng {

std::uint64_t HeadlessBackend::run(std::uint64_t frames, const std::function<bool()>& stop) {
  std::uint64_t n = 0;
  while (n < frames) {
    if (world_.device().quit_requested()) break;
    if (stop && stop()) break;
    if (before_frame_) before_frame_();
    world_.frame(kFrame);
    ++n;
  }
  return n;
}

}  // namespace eng
