/*
 * Turns PNG or JPEG bytes into tightly packed RGBA8, or into a DecodedImage whose reason says why
 * not. DecodeImage picks the decoder by the leading bytes. Both decoders go from cheap to costly:
 * input size, header, CheckSize on the dimensions, and only then the pixel buffer and the full
 * decode. Failures go through Refuse, and `ok` becomes true only after a decode without errors or
 * warnings. In the browser build the JPEG decoder is a stub that refuses.
 */
#include "platform/image/decode.h"

#include <png.h>
#ifndef __EMSCRIPTEN__
#include <turbojpeg.h>
#endif

#include <cstdint>
#include <cstring>
#include <string>

namespace eng {

namespace {

DecodedImage Refuse(std::string why) {
  DecodedImage d;
  d.reason = std::move(why);
  return d;
}

// An empty string means accepted. The limits are inclusive: 2048 passes a limit of 2048, 2049 does
// not. long long holds libpng's unsigned 32-bit sizes without turning large ones negative.
std::string CheckSize(const char* format, long long w, long long h, const ImageLimits& limits) {
  if (w <= 0 || h <= 0) return std::string(format) + ": no pixels";
  if (w > limits.max_width || h > limits.max_height)
    return std::string(format) + ": " + std::to_string(w) + " x " + std::to_string(h) + " is larger than " +
           std::to_string(limits.max_width) + " x " + std::to_string(limits.max_height);
  return {};
}

// libpng allocates what a chunk declares before it reads a byte of it: a chunk
// longer than what is left of the file (a 2 GB sPLT in 200 bytes) is refused
// here, before libpng sees it.
std::string CheckPngChunks(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 8;
  // A chunk takes 12 bytes besides its data: length, type and CRC. In a 45-byte file, a 13-byte
  // IHDR at 8 has room for 25 and moves `at` to 33, where an empty IEND just fits.
  while (size - at >= 12) {
    const std::uint32_t n = (std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16) |
                            (std::uint32_t{data[at + 2]} << 8) | data[at + 3];
    if (n > size - at - 12)
      return "PNG: a chunk of " + std::to_string(n) + " bytes in what is left of the file (" +
             std::to_string(size - at - 12) + ")";
    if (std::memcmp(data + at + 4, "IEND", 4) == 0) return {};
    at += 12 + n;
  }
  return {};  // cut short: libpng says so
}

}  // namespace

DecodedImage DecodePng(const std::uint8_t* data, std::size_t size, const ImageLimits& limits) {
  if (size > limits.max_input_bytes) return Refuse("PNG: file larger than " + std::to_string(limits.max_input_bytes));
  if (std::string bad = CheckPngChunks(data, size); !bad.empty()) return Refuse(bad);
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, data, size)) {
    std::string why = img.message;
    png_image_free(&img);
    return Refuse("PNG: " + why);
  }
  std::string bad = CheckSize("PNG", img.width, img.height, limits);
  if (!bad.empty()) {
    png_image_free(&img);
    return Refuse(bad);
  }
  if (img.warning_or_error != 0) {
    std::string why = img.message;
    png_image_free(&img);
    return Refuse("PNG: " + why);
  }
  // Must precede PNG_IMAGE_SIZE, which computes from the format: at four bytes a pixel, 2 x 3
  // needs 24.
  img.format = PNG_FORMAT_RGBA;
  DecodedImage d;
  d.width = static_cast<int>(img.width);
  d.height = static_cast<int>(img.height);
  d.rgba.resize(PNG_IMAGE_SIZE(img));
  // Stride 0 means rows without padding; no background colour is needed because alpha is kept.
  // libpng frees its own state when the read finishes, so the success path has no png_image_free.
  if (!png_image_finish_read(&img, nullptr, d.rgba.data(), 0, nullptr) || img.warning_or_error != 0) {
    std::string why = img.message;
    png_image_free(&img);
    return Refuse("PNG: " + (why.empty() ? std::string("damaged data") : why));
  }
  d.ok = true;
  return d;
}

#ifdef __EMSCRIPTEN__
// The browser build downloads no promoted games' pictures, the only JPEGs.
DecodedImage DecodeJpeg(const std::uint8_t*, std::size_t, const ImageLimits&) {
  return Refuse("JPEG: not decoded in the browser build");
}
#else
DecodedImage DecodeJpeg(const std::uint8_t* data, std::size_t size, const ImageLimits& limits) {
  if (size > limits.max_input_bytes) return Refuse("JPEG: file larger than " + std::to_string(limits.max_input_bytes));
  if (size == 0 || size > static_cast<std::size_t>(~0ul)) return Refuse("JPEG: empty file");
  tjhandle h = tjInitDecompress();
  if (!h) return Refuse("JPEG: cannot start the decoder");
  // Destroys the decoder on each return below, but after the returned value is built, so
  // tjGetErrorStr2 still gets a live handle.
  struct Closer {
    tjhandle h;
    ~Closer() { tjDestroy(h); }
  } closer{h};
  int w = 0, ht = 0, sub = 0, space = 0;
  if (tjDecompressHeader3(h, data, static_cast<unsigned long>(size), &w, &ht, &sub, &space) != 0)
    return Refuse(std::string("JPEG: ") + tjGetErrorStr2(h));
  std::string bad = CheckSize("JPEG", w, ht, limits);
  if (!bad.empty()) return Refuse(bad);
  DecodedImage d;
  d.width = w;
  d.height = ht;
  // Widened before multiplying, so the product is not computed in int.
  d.rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(ht) * 4);
  // Warnings stop the decoder: a truncated file is refused, not shown half grey.
  if (tjDecompress2(h, data, static_cast<unsigned long>(size), d.rgba.data(), w, 0, ht, TJPF_RGBA,
                    TJFLAG_STOPONWARNING) != 0)
    return Refuse(std::string("JPEG: ") + tjGetErrorStr2(h));
  d.ok = true;
  return d;
}
#endif

DecodedImage DecodeImage(const std::uint8_t* data, std::size_t size, const ImageLimits& limits) {
  static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // The length tests come first, so short input is not read past its end.
  if (size >= 8 && std::memcmp(data, kPng, 8) == 0) return DecodePng(data, size, limits);
  if (size >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff) return DecodeJpeg(data, size, limits);
  return Refuse("neither a PNG nor a JPEG picture");
}

}  // namespace eng
