#pragma once
// A frame read back from the renderer: RGBA8, the top row first.
#include <cmath>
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
  // Mean grey over every 4th pixel each way.
  float brightness() const {
    double sum = 0.0;
    int n = 0;
    for (int y = 0; y < h; y += 4)
      for (int x = 0; x < w; x += 4, ++n) {
        eng::Color c = at(x, y);
        sum += (c.r + c.g + c.b) / 3.0f;
      }
    return n ? static_cast<float>(sum / n) : 0.0f;
  }
  // Share of the pixels, every `step`th each way, that `test` accepts.
  template <class F>
  float share(F test, int step = 2) const {
    int n = 0, hit = 0;
    for (int y = 0; y < h; y += step)
      for (int x = 0; x < w; x += step, ++n) hit += test(at(x, y)) ? 1 : 0;
    return n ? static_cast<float>(hit) / static_cast<float>(n) : 0.0f;
  }
  // Share of the frame that differs from `other` by more than a little.
  float changed(const CapturedFrame& other) const {
    int n = 0, hit = 0;
    for (int y = 0; y < h; y += 3)
      for (int x = 0; x < w; x += 3, ++n) {
        eng::Color a = at(x, y), b = other.at(x, y);
        hit += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 0.12f;
      }
    return n ? static_cast<float>(hit) / static_cast<float>(n) : 0.0f;
  }
};

}  // namespace testing_support
