/*
 * Draws simple shapes into square RGBA textures from signed distance formulas. make() evaluates
 * the chosen formula at each texel centre, then turns the distance into a fill-to-edge colour
 * blend and an antialiased alpha. make_and_register() does the same and also hands the texture to
 * register_sprite().
 */
#include "platform/render/sprites.h"

#include <algorithm>
#include <cmath>

namespace eng::sprites {

namespace {

// Clamps before the cast, since converting an out-of-range float is undefined; adding 0.5 rounds,
// so 0.5 gives 128.
std::uint8_t to8(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Signed distances in units of the half size (negative inside), at u, v in -1..1.
float sd_disc(float u, float v) { return std::sqrt(u * u + v * v) - 1.0f; }
float sd_ring(float u, float v) { return std::fabs(std::sqrt(u * u + v * v) - 0.85f) - 0.13f; }
float sd_rounded(float u, float v) {
  const float r = 0.35f;
  float qx = std::fabs(u) - (1 - r), qy = std::fabs(v) - (1 - r);
  float out = std::sqrt(std::max(qx, 0.0f) * std::max(qx, 0.0f) + std::max(qy, 0.0f) * std::max(qy, 0.0f));
  // The box is shrunk by r, then grown back with round corners: at u = 1, v = 0, qx is 0.35 and
  // the result is 0.
  return out + std::min(std::max(qx, qy), 0.0f) - r;
}
float sd_arrow(float u, float v) {
  float head = std::max(std::fabs(v) - (0.9f - u) * 0.6f, -0.1f - u);
  // The shaft runs to u = -0.05, past the head's base at -0.1, so the overlap leaves no seam.
  float shaft = std::max(std::fabs(v) - 0.18f, std::max(-0.9f - u, u + 0.05f));
  return std::min(std::max(head, u - 0.9f), shaft);
}

float distance(Shape s, float u, float v) {
  switch (s) {
    case Shape::Disc: return sd_disc(u, v);
    case Shape::Ring: return sd_ring(u, v);
    case Shape::Arrow: return sd_arrow(u, v);
    case Shape::RoundedBox: break;
  }
  return sd_rounded(u, v);
}

}  // namespace

TexturePtr make(const std::string& name, Shape shape, const ShapeStyle& style) {
  const int n = std::clamp(style.size, 2, 1024);
  auto t = std::make_shared<Texture>();
  t->name = name;
  t->width = t->height = n;
  t->repeat = false;
  t->rgba.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(n) * 4);
  const float half = static_cast<float>(n) * 0.5f;
  const Color a = style.fill, b = style.edge;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(n) * 2 - 1;
      float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(n) * 2 - 1;
      float d = distance(shape, u, v) * half;  // texels
      // Covered over one texel across the outline.
      float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
      // With edge_texels at 2, k is 0 (fill) up to d = -2.5 and 1 (edge) from d = -1.5 outwards.
      float k = std::clamp(d + (style.edge_texels + 0.5f), 0.0f, 1.0f);
      Color c{a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k};
      auto i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(n) + static_cast<std::size_t>(x)) * 4;
      t->rgba[i] = to8(c.r);
      t->rgba[i + 1] = to8(c.g);
      t->rgba[i + 2] = to8(c.b);
      // Coverage scales alpha only, so the colour is not premultiplied and texels outside the
      // outline keep the edge colour.
      t->rgba[i + 3] = to8(c.a * cover);
    }
  return t;
}

TexturePtr make_and_register(const std::string& name, Shape shape, const ShapeStyle& style) {
  TexturePtr t = make(name, shape, style);
  register_sprite(name, t);
  return t;
}

}  // namespace eng::sprites
