#pragma once
// PNG and JPEG pictures from outside, decoded with libpng and libjpeg-turbo
// into RGBA8. The size is read from the header and checked before any
// pixels are allocated; any warning of the decoder (truncated data, a bad
// checksum, trailing garbage inside the stream) refuses the picture, so a
// half-decoded one is never shown. The reason names the format and what was
// wrong.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct ImageLimits {
  int max_width = 2048;
  int max_height = 2048;
  std::size_t max_input_bytes = 8u << 20;
};

struct DecodedImage {
  bool ok = false;
  std::string reason;
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // row 0 is the top row
};

// By the file's signature: PNG, JPEG, or refused.
DecodedImage DecodeImage(const std::uint8_t* data, std::size_t size, const ImageLimits& limits = {});
DecodedImage DecodePng(const std::uint8_t* data, std::size_t size, const ImageLimits& limits = {});
DecodedImage DecodeJpeg(const std::uint8_t* data, std::size_t size, const ImageLimits& limits = {});

}  // namespace eng
