#pragma once
// A frame read back from the renderer: RGBA8, the top row first.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/scene/math.h"

namespace testing_support {

struct CapturedFrame {
  std::vector<std::uint8_t> px;
  int w = 0, h = 0;
  eng::Color at(int x, int y) const {  // from the top-left
    auto i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
    return {px[i] / 255.0f, px[i + 1] / 255.0f, px[i + 2] / 255.0f, 1};
  }
};

}  // namespace testing_support
