/*
 * Decodes the input with both sides capped at 1024 and traps when the result contradicts itself:
 * accepted with a wrong size or byte count, or refused without a reason or with pixels.
 */
#include "platform/image/decode.h"
#include "targets.h"

namespace fuzz {

int image(const uint8_t* data, std::size_t size) {
  eng::ImageLimits limits;
  limits.max_width = limits.max_height = 1024;
  const eng::DecodedImage d = eng::DecodeImage(data, size, limits);
  if (d.ok) {
    if (d.width <= 0 || d.height <= 0 || d.width > 1024 || d.height > 1024) __builtin_trap();
    if (d.rgba.size() != static_cast<std::size_t>(d.width) * static_cast<std::size_t>(d.height) * 4) __builtin_trap();
  } else if (d.reason.empty() || !d.rgba.empty()) {
    __builtin_trap();
  }
  return 0;
}

}  // namespace fuzz
