// Pictures decoded under limits: good PNG and JPEG files come out as RGBA;
// damaged, truncated and absurdly large ones are refused with a reason.
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <fstream>

#include "support/temp_folder.h"
#include "platform/image/decode.h"
#include "support/python_tools.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode. A file that cannot be opened gives an empty vector, not an
// error.
std::vector<std::uint8_t> Bytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// Has the Python script write a w x h picture into dir and reads it back. The size is part of the
// name, so pictures of different sizes can share a folder.
std::vector<std::uint8_t> Png(const testing_support::TempFolder& dir, int w, int h) {
  const std::string name = "p" + std::to_string(w) + "x" + std::to_string(h) + ".png";
  EXPECT_TRUE(testing_support::RunPython(
      {testing_support::SupportScript("make_zips.py"), dir.str(), "png", name, std::to_string(w), std::to_string(h)}));
  return Bytes(dir / name);
}

// Compresses a plain red picture in memory, with every pixel 220, 0, 0, so the decoded colours can
// be predicted.
std::vector<std::uint8_t> Jpeg(int w, int h) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w * h * 3), 0);
  for (std::size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 220;
  tjhandle t = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // With out null and size 0 the library allocates the buffer itself, so it is copied into a
  // vector and released with tjFree. The pitch of 0 means rows are packed at w * 3 bytes.
  tjCompress2(t, rgb.data(), w, 0, h, TJPF_RGB, &out, &size, TJSAMP_444, 90, 0);
  std::vector<std::uint8_t> bytes(out, out + size);
  tjFree(out);
  tjDestroy(t);
  return bytes;
}

TEST(DecodeImage, GoodPicturesComeOutAsRgba) {
  testing_support::TempFolder dir("image");
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    int w, h;
  };
  const Case cases[] = {{"png", Png(dir, 8, 5), 8, 5}, {"jpeg", Jpeg(16, 8), 16, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::DecodedImage d = eng::DecodeImage(c.bytes.data(), c.bytes.size());
    ASSERT_TRUE(d.ok) << d.reason;
    EXPECT_EQ(d.width, c.w);
    EXPECT_EQ(d.height, c.h);
    ASSERT_EQ(d.rgba.size(), static_cast<std::size_t>(c.w * c.h * 4));
    // JPEG is lossy, so red and green are checked against loose bounds, not exact values. Alpha is
    // exact: neither source supplies a translucent pixel.
    EXPECT_GT(d.rgba[0], 180);  // red
    EXPECT_LT(d.rgba[1], 60);
    EXPECT_EQ(d.rgba[3], 255);
  }
}

TEST(DecodeImage, DamagedTruncatedAndAbsurdPicturesAreRefused) {
  testing_support::TempFolder dir("image");
  std::vector<std::uint8_t> png = Png(dir, 64, 64);
  std::vector<std::uint8_t> jpeg = Jpeg(64, 64);
  // Both helpers take the vector by value, so png and jpeg stay whole for the later cases.
  auto cut = [](std::vector<std::uint8_t> b, std::size_t keep) {
    b.resize(keep);
    return b;
  };
  // XOR with a nonzero value always changes the byte. An index past the end leaves the copy as it
  // was.
  auto flip = [](std::vector<std::uint8_t> b, std::size_t at) {
    if (at < b.size()) b.at(at) = static_cast<std::uint8_t>(b.at(at) ^ 0x5a);
    return b;
  };
  // A header claiming 100000 x 100000 pixels: refused before any allocation.
  std::vector<std::uint8_t> huge = png;
  ASSERT_GT(huge.size(), 24u);
  // Width sits at byte 16 and height at byte 20 of a PNG, both big-endian: 00 01 86 a0 is 100000.
  for (std::size_t i : {16u, 20u}) {
    const std::uint8_t big[4] = {0x00, 0x01, 0x86, 0xa0};
    std::copy(big, big + 4, huge.begin() + static_cast<std::ptrdiff_t>(i));
  }
  std::vector<std::uint8_t> huge_jpeg = Jpeg(8, 8);
  // After the marker ff c0 come two length bytes and one precision byte, so height is at +5 and
  // width at +7. 0x7ff0 is 32752, which JPEG's 16-bit fields can hold, so it is the decoder's
  // limit that has to refuse it. The loop bound keeps i + 8 inside the vector.
  for (std::size_t i = 0; i + 8 < huge_jpeg.size(); ++i)
    if (huge_jpeg[i] == 0xff && huge_jpeg[i + 1] == 0xc0) {  // start of frame: height, width
      huge_jpeg[i + 5] = 0x7f, huge_jpeg[i + 6] = 0xf0, huge_jpeg[i + 7] = 0x7f, huge_jpeg[i + 8] = 0xf0;
      break;
    }
  // A chunk declaring 1.9 GB in a small file: libpng would allocate all of it before reading.
  std::vector<std::uint8_t> long_chunk(png.begin(), png.begin() + 33);
  // The first four bytes are the chunk length: 0x71717171 is 1903260017, the number the expected
  // reason quotes. Only eight bytes of data follow the type.
  const std::uint8_t splt[] = {0x71, 0x71, 0x71, 0x71, 's', 'P', 'L', 'T', 'x', 0, 1, 2, 3, 4, 5, 6};
  long_chunk.insert(long_chunk.end(), std::begin(splt), std::end(splt));
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"png with a chunk longer than the file", long_chunk, "a chunk of 1903260017 bytes"},
      {"empty", {}, "neither"},
      {"text", {'h', 'e', 'l', 'l', 'o'}, "neither"},
      {"png cut in half", cut(png, png.size() / 2), "PNG"},
      {"png header only", cut(png, 40), "PNG"},
      {"png with a bad checksum", flip(png, png.size() - 20), "PNG"},
      {"png of absurd size", huge, "PNG"},
      {"jpeg cut in half", cut(jpeg, jpeg.size() / 2), "JPEG"},
      {"jpeg without its end", cut(jpeg, jpeg.size() - 2), "JPEG"},
      {"jpeg of absurd size", huge_jpeg, "larger than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // For the empty case the size is 0 and data() may be null.
    eng::DecodedImage d = eng::DecodeImage(c.bytes.data(), c.bytes.size());
    EXPECT_FALSE(d.ok);
    EXPECT_TRUE(d.rgba.empty());
    EXPECT_NE(d.reason.find(c.reason), std::string::npos) << d.reason;
  }
  // The unaltered 64 x 64 picture is now refused by the caller's own limits, and the reason must
  // name both sizes.
  eng::ImageLimits small;
  small.max_width = small.max_height = 32;
  eng::DecodedImage d = eng::DecodeImage(png.data(), png.size(), small);
  EXPECT_FALSE(d.ok);
  EXPECT_NE(d.reason.find("64 x 64 is larger than 32 x 32"), std::string::npos) << d.reason;
}

}  // namespace
