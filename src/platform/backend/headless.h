#pragma once
// Headless backend: fixed 1/60 s frames as fast as the CPU allows, no window,
// no sound. The same inputs and seed give the same run.
#include <cstdint>
#include <functional>

#include "platform/scene/world.h"

namespace eng {

class HeadlessBackend {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;
  explicit HeadlessBackend(World& world) : world_(world) {}
  // Runs `frames` frames, or stops early when `stop` returns true or the
  // game asked to quit. Returns the number of frames run.
  std::uint64_t run(std::uint64_t frames, const std::function<bool()>& stop = {});
  // Runs before each frame, as a window polls its input (a run's input frame starts there).
  void set_before_frame(std::function<void()> fn) { before_frame_ = std::move(fn); }

 private:
  World& world_;
  std::function<void()> before_frame_;
};

}  // namespace eng
