/*
 * Builds general-purpose textures (flat colour, road, light falloffs, drops, render targets,
 * pixels handed in) and keeps the process-wide table of named sprites. The builders share no
 * state; those that paint fill a CPU buffer of RGBA bytes with the bottom row first. The table is
 * one map behind a mutex: register_sprite sets an entry, and find_sprite returns one, creating
 * built-in shapes on first request and falling back to a shared white texture. sprite_native_size
 * asks through find_sprite, so a size query can add an entry too.
 */
#include "platform/render/texture.h"

#include "platform/render/sprites.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace eng::textures {

namespace {
// The clamp must come before the cast, because converting a float outside the byte's range is
// undefined.
std::uint8_t to8(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

TexturePtr make(const std::string& name, int w, int h) {
  auto t = std::make_shared<Texture>();
  t->name = name;
  t->width = w;
  t->height = h;
  t->rgba.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 255);
  return t;
}

void put(Texture& t, int x, int y, Color c) {
  auto i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(t.width) + static_cast<std::size_t>(x)) * 4;
  t.rgba[i] = to8(c.r);
  t.rgba[i + 1] = to8(c.g);
  t.rgba[i + 2] = to8(c.b);
  t.rgba[i + 3] = to8(c.a);
}

}  // namespace

TexturePtr solid(Color c) {
  auto t = make("solid", 1, 1);
  put(*t, 0, 0, c);
  return t;
}

TexturePtr checker(int size, Color a, Color b, int cells) {
  auto t = make("checker", size, size);
  // The inner limit guards against zero cells, the outer against more cells than texels, which
  // would make the cell 0 wide and the divisions below invalid. Size 64 with 8 cells gives squares
  // of 8 texels.
  int cell = std::max(1, size / std::max(1, cells));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) put(*t, x, y, ((x / cell + y / cell) % 2) ? b : a);
  return t;
}

TexturePtr asphalt(int size) {
  auto t = make("asphalt", size, size);
  // Stones in the binder (fine grain), lighter and darker patches of wear, a repaired square and a
  // few hairline cracks; tiles seamlessly (everything wraps).
  auto hash = [](int x, int y, std::uint32_t seed) {
    // The casts to unsigned come first so that the multiplications wrap instead of overflowing a
    // signed int.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
  };
  auto noise = [&](float u, float v, int cells, std::uint32_t seed) {
    const float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    // Wrapping the lattice indices is what lets any whole cell count tile, including 11 and 17
    // below.
    auto at = [&](int i, int j) { return hash(((i % cells) + cells) % cells, ((j % cells) + cells) % cells, seed); };
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx, b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
  };
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float u = static_cast<float>(x) / static_cast<float>(size), v = static_cast<float>(y) / static_cast<float>(size);
      float g = 0.86f + 0.14f * hash(x, y, 1);                                   // stones
      // The two weights add up to 1, so wear scales the stones by 0.9 to 1.1; put clamps whatever
      // passes 1.
      g *= 0.9f + 0.2f * (0.6f * noise(u, v, 4, 2) + 0.4f * noise(u, v, 11, 3));  // wear
      // Hairline cracks: where a band of noise crosses its middle value, here and there.
      const float c = noise(u, v, 5, 5) * 0.7f + noise(u, v, 17, 6) * 0.3f;
      // The first test keeps a thin contour line: 0.503 passes, 0.506 does not. The second
      // confines it to the patches where a coarser noise is high, so cracks break off instead of
      // closing into loops everywhere.
      if (std::fabs(c - 0.5f) < 0.004f && noise(u, v, 3, 7) > 0.62f) g *= 0.8f;
      put(*t, x, y, {g, g, g, 1});
    }
  return t;
}

TexturePtr arrows(int size, Color c) {
  auto t = make("arrows", size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = static_cast<float>(x) / static_cast<float>(size), v = static_cast<float>(y) / static_cast<float>(size);
      float dv = std::fabs(v - 0.5f);
      // A chevron: a band whose u position shifts with distance from the centre line.
      float band = std::fmod(u + dv * 0.8f + 1.0f, 1.0f);
      // The band is centred on u = 0.5 at the middle line and on u = 0.3 at dv = 0.25, so the
      // chevron points towards +u.
      bool on = band > 0.35f && band < 0.65f && dv < 0.42f;
      Color col = on ? Color{1, 1, 1, 1} : c;
      // The strip behind the chevrons is slightly see-through, and the outer 2 % on either side is
      // fully transparent.
      col.a = dv < 0.48f ? (on ? 1.0f : 0.85f) : 0.0f;
      put(*t, x, y, col);
    }
  return t;
}

TexturePtr soft_spot(int size) {
  auto t = make("spot", size, size);
  t->repeat = false;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Samples at texel centres, so the spot is symmetric: with size 64 the first and last
      // columns land on -0.984 and +0.984.
      float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2 - 1;
      float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2 - 1;
      float r = std::sqrt(u * u + v * v);
      // Solid in the middle, fading out over the outer 60 %.
      float a = std::clamp((1.0f - r) / 0.6f, 0.0f, 1.0f);
      // The power 1.5 eases the fade into zero: at r = 0.7, a is 0.5 and the alpha 0.35. Corners,
      // where r exceeds 1, are clear.
      put(*t, x, y, {1, 1, 1, a * std::sqrt(a)});
    }
  return t;
}

TexturePtr raindrops(int width, int height) {
  auto t = make("raindrops", width, height);
  // Clear texels still carry the drops' pale blue, so blending between neighbouring texels does
  // not bring in the buffer's initial white.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) put(*t, x, y, {0.8f, 0.86f, 0.95f, 0.0f});
  std::uint32_t state = 0x2545f491u;  // a fixed sequence: one picture for every run
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    // Dropping the low 8 bits leaves 24, which a float holds exactly, so the result stays below 1.
    return static_cast<float>(state >> 8) / 16777216.0f;
  };
  const int drops = width * height / 90;
  for (int i = 0; i < drops; ++i) {
    const float cx = next() * static_cast<float>(width), cy = next() * static_cast<float>(height);
    // Multiplying two draws favours small drops: radii run from 0.8 to 4 but average about 1.6.
    const float r = 0.8f + 3.2f * next() * next();
    // The box has a spare texel on each side because the casts cut off fractions; the loops then
    // clip it to the texture.
    const int x0 = static_cast<int>(cx - r) - 1, x1 = static_cast<int>(cx + r) + 1;
    const int y0 = static_cast<int>(cy - r) - 1, y1 = static_cast<int>(cy + r) + 1;
    for (int y = std::max(0, y0); y <= std::min(height - 1, y1); ++y)
      for (int x = std::max(0, x0); x <= std::min(width - 1, x1); ++x) {
        const float dx = (static_cast<float>(x) + 0.5f - cx) / r, dy = (static_cast<float>(y) + 0.5f - cy) / r;
        const float d = std::sqrt(dx * dx + dy * dy);
        if (d > 1.0f) continue;
        // The light catches the upper rim of a drop; its body is a faint lens.
        const float rim = std::clamp((d - 0.55f) / 0.45f, 0.0f, 1.0f) * std::clamp(0.5f + dy, 0.0f, 1.0f);
        // The rim term grows from d = 0.55 outwards and with height in the drop, from nothing at
        // dy = -0.5 to full at 0.5. Alpha therefore runs from 0.25 to 0.9.
        const float a = 0.25f + 0.65f * rim;
        const float g = 0.8f + 0.2f * rim;
        // Overwrites rather than blends, so a later drop covers an earlier one.
        put(*t, x, y, {g, g + 0.04f, std::min(1.0f, g + 0.12f), a});
      }
  }
  t->changed();
  return t;
}

TexturePtr light_pool(int size, float peak) {
  auto t = make("light pool", size, size);
  t->repeat = false;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2 - 1;
      float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2 - 1;
      // The cap matters in the corners: without it 1 - r * r would turn negative and squaring
      // would make them bright again.
      float r = std::min(1.0f, std::sqrt(u * u + v * v));
      float a = 1.0f - r * r;
      // Falls off smoothly to zero at the rim; halfway out the alpha is 0.5625 of peak.
      put(*t, x, y, {1, 1, 1, peak * a * a});
    }
  return t;
}

// Allocates no pixels here, just a size of at least 1 x 1 and the flag that marks it as drawn
// into.
TexturePtr render_target(int width, int height, const std::string& name) {
  auto t = std::make_shared<Texture>();
  t->name = name;
  t->width = std::max(1, width);
  t->height = std::max(1, height);
  t->render_target = true;
  t->repeat = false;
  return t;
}

TexturePtr from_top_down_rows(int width, int height, const std::vector<std::uint8_t>& rgba, const std::string& name) {
  auto t = std::make_shared<Texture>();
  t->name = name;
  t->width = width;
  t->height = height;
  t->repeat = false;
  const std::size_t row = static_cast<std::size_t>(std::max(width, 0)) * 4;
  const std::size_t rows = static_cast<std::size_t>(std::max(height, 0));
  // Too few bytes give a texture that has its size but no pixels, not a null pointer; surplus
  // bytes are ignored.
  if (rgba.size() < row * rows) return t;
  // With three rows, destination row 0 is copied from source row 2.
  t->rgba.resize(row * rows);
  // Textures keep the bottom row first.
  for (std::size_t y = 0; y < rows; ++y)
    std::copy_n(rgba.begin() + static_cast<std::ptrdiff_t>(row * (rows - 1 - y)), row,
                t->rgba.begin() + static_cast<std::ptrdiff_t>(row * y));
  return t;
}

}  // namespace eng::textures

namespace eng {

namespace {
// mu guards sprites; hold it for any read or write of the map.
struct Registry {
  std::mutex mu;
  std::map<std::string, TexturePtr> sprites;
};
// Built on first call, so sprites can be registered during static initialisation in other source
// files.
Registry& registry() {
  static Registry r;
  return r;
}
}  // namespace

void register_sprite(const std::string& name, TexturePtr tex) {
  auto& r = registry();
  std::lock_guard<std::mutex> lock(r.mu);
  // Replaces an existing entry; whoever holds the old texture keeps it alive.
  r.sprites[name] = std::move(tex);
}

TexturePtr find_sprite(const std::string& name) {
  auto& r = registry();
  // Held while a built-in is made, so two threads asking at once get the same texture. The mutex
  // is not recursive: nothing called below may call register_sprite or find_sprite.
  std::lock_guard<std::mutex> lock(r.mu);
  auto it = r.sprites.find(name);
  // Looked up before the built-ins, so a registered sprite overrides the shape of the same name.
  if (it != r.sprites.end()) return it->second;
  TexturePtr t;
  if (name == "circle") t = sprites::make(name, sprites::Shape::Disc);
  else if (name == "ring") t = sprites::make(name, sprites::Shape::Ring);
  else if (name == "rounded") t = sprites::make(name, sprites::Shape::RoundedBox);
  else if (name == "arrow") t = sprites::make(name, sprites::Shape::Arrow);
  else if (name == "spot") t = textures::soft_spot(64);
  // Unknown names share the "white" entry, which a game may have registered itself. They are not
  // stored under their own name, so wrong names do not fill the map.
  if (!t) {
    auto w = r.sprites.find("white");
    if (w != r.sprites.end()) return w->second;
    t = textures::solid({1, 1, 1, 1});
    t->name = "white";
    r.sprites["white"] = t;
    return t;
  }
  r.sprites[name] = t;
  return t;
}

std::optional<Vec2> sprite_native_size(const std::string& name) {
  TexturePtr t = find_sprite(name);
  // A null texture may have been registered, hence the test. An unknown name yields the size of
  // "white", 1 x 1 for the one made here.
  if (!t || t->render_target) return std::nullopt;
  return Vec2(static_cast<float>(t->width), static_cast<float>(t->height));
}

}  // namespace eng
