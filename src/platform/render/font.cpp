/*
 * Turns the first usable font of a list into a coverage atlas and a table of glyph boxes, then
 * turns strings into quads over that atlas. Loading comes first: until it succeeds the table is
 * empty, so layout returns no quads and measure returns 0. Text goes from UTF-8 to code points to
 * table entries, all kept at bake size and scaled by the wanted pixel size over kBakeSize.
 */
#include "platform/render/font.h"

#include <algorithm>
#include <cmath>


#include <stb_truetype.h>

#include "platform/files/regular_file.h"

namespace eng {

namespace {
constexpr std::size_t kMaxFontBytes = 64u << 20;
}  // namespace

std::vector<std::string> Font::default_paths() {
  return {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
          "/usr/share/fonts/TTF/DejaVuSans.ttf"};
}

bool Font::load(const std::vector<std::string>& paths) {
  for (const auto& p : paths) {
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (ReadRegularFile(p, kMaxFontBytes, bytes, why) != ReadStatus::Ok || bytes.size() < 64) continue;
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0))) continue;
    std::vector<std::uint8_t> atlas(static_cast<std::size_t>(kAtlasSize) * kAtlasSize, 0);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, atlas.data(), kAtlasSize, kAtlasSize, 0, 2, nullptr)) continue;
    // Glyphs are rasterised at twice the resolution each way for smoother scaling; the quads read
    // back below still come in bake-size pixels.
    stbtt_PackSetOversampling(&pc, 2, 2);
    std::vector<stbtt_packedchar> chars(224);
    int ok = stbtt_PackFontRange(&pc, bytes.data(), 0, kBakeSize, 32, 224, chars.data());
    stbtt_PackEnd(&pc);
    // Members are written only past this point, so a candidate that fails leaves a font loaded
    // earlier as it was.
    if (!ok) continue;
    int a, d, g;
    stbtt_GetFontVMetrics(&info, &a, &d, &g);
    float sc = stbtt_ScaleForPixelHeight(&info, kBakeSize);
    ascent_ = static_cast<float>(a) * sc;
    descent_ = static_cast<float>(d) * sc;
    gap_ = static_cast<float>(g) * sc;
    glyphs_.clear();
    for (int i = 0; i < 224; ++i) {
      stbtt_aligned_quad q;
      float x = 0, y = 0;
      // With the pen starting at 0 the quad holds offsets from the pen, and x comes back as the
      // advance.
      stbtt_GetPackedQuad(chars.data(), kAtlasSize, kAtlasSize, i, &x, &y, &q, 0);
      glyphs_.push_back({q.x0, q.y0, q.x1, q.y1, q.s0, q.t0, q.s1, q.t1, x});
    }
    file_ = std::move(bytes);
    atlas_ = std::move(atlas);
    return true;
  }
  return false;
}

const Font::Glyph* Font::glyph(std::uint32_t cp) const {
  if (glyphs_.empty()) return nullptr;
  // The table holds only 32..255, so control characters and anything beyond Latin-1 draw as '?'.
  if (cp < 32 || cp > 255) cp = '?';
  return &glyphs_[cp - 32];
}

std::vector<std::uint32_t> decode_utf8(std::string_view s) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // A sequence cut off by the end of the string becomes '?', which keeps the loop below from
    // reading past the end.
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0)) {
      out.push_back('?');
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload: C3 A9 gives 3, then 3 * 64 + 41 = 233.
    std::uint32_t cp = extra == 0 ? c : (c & (0x3f >> extra));
    bool bad = false;
    for (int k = 1; k <= extra; ++k) {
      auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((cc & 0xc0) != 0x80) bad = true;
      cp = (cp << 6) | (cc & 0x3f);
    }
    out.push_back(bad ? '?' : cp);
    // After a bad sequence only the lead byte is skipped, so a valid character right behind it
    // still decodes.
    i += bad ? 1 : static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

float Font::measure(std::string_view text, float px) const {
  float w = 0;
  for (std::uint32_t cp : decode_utf8(text))
    if (const Glyph* g = glyph(cp)) w += g->advance;
  return w * px / kBakeSize;
}

std::vector<GlyphQuad> Font::layout(std::string_view text, float px, const ui::Rect& rect, int alignment) const {
  std::vector<GlyphQuad> out;
  if (!loaded() || px <= 0) return out;
  const float k = px / kBakeSize;
  const float max_w = rect.size().x;
  // Break into lines: explicit breaks, then wrap words that overflow.
  std::vector<std::vector<std::uint32_t>> lines(1);
  std::vector<float> widths(1, 0.0f);
  std::vector<std::uint32_t> cps = decode_utf8(text);
  std::size_t i = 0;
  while (i < cps.size()) {
    if (cps[i] == '\n') {
      lines.emplace_back();
      widths.push_back(0);
      ++i;
      continue;
    }
    // A chunk is a word with the one space before it: "ab cd" splits into "ab" and " cd".
    std::size_t j = i;
    float ww = 0;
    while (j < cps.size() && cps[j] != '\n' && (j == i || cps[j] != ' ')) ww += glyph(cps[j++])->advance * k;
    // An empty line takes any word, so one wider than the rectangle overflows instead of wrapping
    // forever; a width of 0 turns wrapping off.
    if (!lines.back().empty() && widths.back() + ww > max_w && max_w > 0) {
      lines.emplace_back();
      widths.push_back(0);
      // The space that separated the words is dropped at the wrap, from both the text and the
      // width, so alignment stays exact.
      if (cps[i] == ' ') {
        ++i;
        ww -= glyph(' ')->advance * k;
      }
    }
    for (std::size_t m = i; m < j; ++m) lines.back().push_back(cps[m]);
    widths.back() += ww;
    i = j;
  }
  const float lh = line_height(px);
  const float block = lh * static_cast<float>(lines.size());
  // Top of the block, vertically centred; baseline one ascent below.
  float top = rect.center().y + block * 0.5f;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    float x = alignment == 1 ? rect.min.x : alignment == 2 ? rect.max.x - widths[l] : rect.center().x - widths[l] * 0.5f;
    float baseline = top - lh * static_cast<float>(l) - ascent_ * k;
    for (std::uint32_t cp : lines[l]) {
      const Glyph* g = glyph(cp);
      if (cp != ' ') {
        GlyphQuad q;
        // Glyph boxes run y down and the screen y up, so y1 gives the bottom edge and pairs with
        // v1.
        q.p0 = {x + g->x0 * k, baseline - g->y1 * k};
        q.p1 = {x + g->x1 * k, baseline - g->y0 * k};
        q.t0 = {g->u0, g->v1};
        q.t1 = {g->u1, g->v0};
        out.push_back(q);
      }
      x += g->advance * k;
    }
  }
  return out;
}

}  // namespace eng
