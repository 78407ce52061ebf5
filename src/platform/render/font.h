#pragma once
// Text with stb_truetype: one glyph atlas (Latin-1) baked from a DejaVu font
// at start-up, scaled to any size when laid out.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/ui_layout.h"

namespace eng {

struct GlyphQuad {
  Vec2 p0, p1;  // screen pixels, bottom-left and top-right
  Vec2 t0, t1;  // atlas coordinates (0..1, v down the atlas rows)
};

class Font {
 public:
  static constexpr int kAtlasSize = 1024;
  static constexpr float kBakeSize = 48.0f;

  // Loads the first readable font of `paths` (DejaVu Sans by default).
  // Returns false (and lays out nothing) when none could be read.
  bool load(const std::vector<std::string>& paths = default_paths());
  bool loaded() const { return !atlas_.empty(); }
  static std::vector<std::string> default_paths();

  // Lays out `text` (UTF-8, '\n' breaks, words wrap at the rectangle's
  // width) at `pixel_size`, centred vertically; alignment 0 centre, 1 left,
  // 2 right.
  std::vector<GlyphQuad> layout(std::string_view text, float pixel_size, const ui::Rect& rect, int alignment) const;
  // Width of one line of text at `pixel_size`.
  float measure(std::string_view text, float pixel_size) const;
  float line_height(float pixel_size) const { return (ascent_ - descent_ + gap_) * pixel_size / kBakeSize; }

  const std::vector<std::uint8_t>& atlas() const { return atlas_; }  // one byte per texel, row 0 on top

 private:
  struct Glyph {
    float x0, y0, x1, y1;  // offsets from the pen at bake size, y down
    float u0, v0, u1, v1;
    float advance;
  };
  const Glyph* glyph(std::uint32_t cp) const;
  std::vector<std::uint8_t> file_;
  std::vector<std::uint8_t> atlas_;
  std::vector<Glyph> glyphs_;  // code points 32..255
  float ascent_ = 0, descent_ = 0, gap_ = 0;
};

// Decodes UTF-8; bad bytes read as '?'.
std::vector<std::uint32_t> decode_utf8(std::string_view s);

}  // namespace eng
