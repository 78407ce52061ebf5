/*
 * Paints building and ground surfaces on the CPU and returns each as a new shared texture. A
 * painter gets a white, opaque buffer from make, loops over its texels, works out a colour from
 * the texel's position and stores it with put. Features are laid down like coats of paint: a later
 * test overwrites the colour an earlier one chose, so the order of the tests is part of the
 * picture. Variation comes from hashing positions with a seed, with no random state kept between
 * calls, so equal arguments give equal pixels.
 */
#include "platform/render/surface_textures.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace eng::textures {

namespace {

// Adding 0.5 before the cast rounds to the nearest byte: 0.5 becomes 128 and 1.0 stays 255. The
// clamp is needed because shading factors above 1 can push a channel past 1.
std::uint8_t to8(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Starts square; a painter that needs another shape must change the height and the buffer
// together, as shopfronts does.
TexturePtr make(const char* name, int size) {
  auto t = std::make_shared<Texture>();
  t->name = name;
  t->width = t->height = size;
  t->rgba.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4, 255);
  return t;
}

void put(Texture& t, int x, int y, Color c) {
  // Indices are widened before multiplying, so large textures do not overflow int. There is no
  // bounds check: x and y must lie inside the texture. With width 64, texel (3, 2) starts at byte
  // (2 * 64 + 3) * 4 = 524.
  const auto i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(t.width) + static_cast<std::size_t>(x)) * 4;
  t.rgba[i] = to8(c.r);
  t.rgba[i + 1] = to8(c.g);
  t.rgba[i + 2] = to8(c.b);
  t.rgba[i + 3] = to8(c.a);
}

// Alpha is left alone, so darkening a colour does not make it transparent. Results may exceed 1;
// to8 limits them when they are stored.
Color scale(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Unsigned arithmetic wraps by definition, which the large multipliers rely on. The shifts fold
// high bits into the low ones, and rnd reads just the low 16.
std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  std::uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// Both ends of 0..1 can occur, since the masked value runs from 0 to 65535.
float rnd(std::uint32_t x, std::uint32_t y, std::uint32_t seed) { return static_cast<float>(hash(x, y, seed) & 0xffff) / 65535.0f; }

// Smooth value noise on a lattice of `cells` per side, wrapping so the texture tiles.
float value_noise(float u, float v, int cells, std::uint32_t seed) {
  // The whole part picks the lattice square, the fraction the place inside it. With 4 cells, u =
  // 0.9 gives x = 3.6: square 3, fraction 0.6, and its right neighbour 4 wraps to 0, the value the
  // next repeat starts with.
  const float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  auto at = [&](int i, int j) {
    // Adding cells after the first remainder keeps negative indices in range: -1 with 4 cells
    // becomes 3. cells must be above zero.
    const auto wi = static_cast<std::uint32_t>(((i % cells) + cells) % cells), wj = static_cast<std::uint32_t>(((j % cells) + cells) % cells);
    return rnd(wi, wj, seed);
  };
  // The smoothing curve is flat at 0 and 1, so no crease shows where lattice squares meet; 0.25
  // becomes 0.156.
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return a + (b - a) * sy;
}

// Returns a brightness factor around 1. The weights 0.5, 0.3 and 0.2 add up to 1, so n stays in
// 0..1 and the factor within 1 - amount to 1 + amount: 0.94 to 1.06 for 0.06. The per-texel part
// needs no wrapping, as neighbouring texels are unrelated anyway. Uses seed, seed + 1 and seed +
// 2.
float grain_at(int x, int y, int size, float amount, std::uint32_t seed) {
  const float u = static_cast<float>(x) / static_cast<float>(size), v = static_cast<float>(y) / static_cast<float>(size);
  const float n = 0.5f * value_noise(u, v, 4, seed) + 0.3f * value_noise(u, v, 16, seed + 1) +
                  0.2f * rnd(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), seed + 2);
  return 1.0f + (n - 0.5f) * 2.0f * amount;
}

}  // namespace

TexturePtr grain(int size, Color base, float amount, std::uint32_t seed) {
  auto t = make("grain", size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) put(*t, x, y, scale(base, grain_at(x, y, size, amount, seed)));
  return t;
}

TexturePtr window_grid(int size, Color wall, Color glass, Color frame, int cols, int rows, float win_w, float win_h,
                       std::uint32_t seed) {
  auto t = make("window_grid", size);
  cols = std::max(1, cols);
  rows = std::max(1, rows);
  // Cell size in whole texels, so cols and rows should not exceed size. With size 256 and 4
  // columns a cell is 64 wide, and x = 100 falls in column 1 at u = 36 / 64 = 0.5625.
  const int cw = size / cols, ch = size / rows;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const int ci = x / cw, cj = y / ch;
      const float u = static_cast<float>(x % cw) / static_cast<float>(cw), v = static_cast<float>(y % ch) / static_cast<float>(ch);
      // Of the height left over, 60 % goes below the window: win_h = 0.5 gives mv = 0.3, so glass
      // from 0.3 to 0.8 and 0.2 above it.
      const float mu = (1.0f - win_w) / 2, mv = (1.0f - win_h) * 0.6f;  // windows sit a little above the cell's middle
      const float border = 0.05f;
      Color c = scale(wall, grain_at(x, y, size, 0.06f, seed));
      // Fills the window's rectangle grown by the border; the glass then covers the inside and
      // leaves a ring of frame.
      if (u > mu - border && u < 1 - mu + border && v > mv - border && v < mv + win_h + border) c = frame;
      if (u > mu && u < 1 - mu && v > mv && v < mv + win_h) {
        // Glass: lighter towards the top (the sky in it), each pane a little its own.
        const float pane = 0.8f + 0.4f * rnd(static_cast<std::uint32_t>(ci), static_cast<std::uint32_t>(cj), seed + 9);
        // The gradient runs from 0.85 at the sill to 1.15 at the top, on top of the pane's own 0.8
        // to 1.2.
        c = scale(glass, pane * (0.85f + 0.3f * (v - mv) / win_h));
        if (std::fabs(u - 0.5f) < 0.015f) c = frame;  // the mullion
      }
      if (v < 0.03f) c = scale(wall, 0.8f);  // the floor's ledge
      put(*t, x, y, c);
    }
  return t;
}

TexturePtr corrugated(int size, Color base, Color glass) {
  auto t = make("corrugated", size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float u = static_cast<float>(x) / static_cast<float>(size), v = static_cast<float>(y) / static_cast<float>(size);
      // A whole number of ribs, 24, makes the wave meet itself at the tile's edge. Brightness
      // swings between 0.64 and 1.
      const float rib = 0.82f + 0.18f * std::cos(u * 6.2831853f * 24.0f);
      Color c = scale(base, rib * grain_at(x, y, size, 0.04f, 5));
      if (v > 0.8f && v < 0.9f) {
        // Six windows across; the outer 8 % on each side of a cell becomes a dark post.
        const float cell = std::fmod(u * 6.0f, 1.0f);
        c = cell > 0.08f && cell < 0.92f ? scale(glass, 0.9f + 0.2f * (v - 0.8f) / 0.1f) : scale(base, 0.5f);
      }
      if (v < 0.04f) c = scale(base, 0.45f);  // the plinth
      put(*t, x, y, c);
    }
  return t;
}

TexturePtr roof_tiles(int size, Color base) {
  auto t = make("roof_tiles", size);
  const int rows = 8, cols = 8;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float v = static_cast<float>(y) * rows / static_cast<float>(size);
      const int row = static_cast<int>(v);
      const float fv = v - static_cast<float>(row);
      // Odd rows shift by half a tile, so joints do not line up from row to row.
      const float u = static_cast<float>(x) * cols / static_cast<float>(size) + (row % 2 ? 0.5f : 0.0f);
      const float fu = u - std::floor(u);
      const float shade = 0.7f + 0.3f * fv;  // each row's lower edge in shadow of the next
      const float edge = (fu < 0.06f || fu > 0.94f) ? 0.8f : 1.0f;
      // In shifted rows u reaches past 8 at the right edge; the remainder brings column 8 back to
      // 0, so the two halves of the tile cut by the texture's edge share one shade.
      const float own = 0.9f + 0.2f * rnd(static_cast<std::uint32_t>(std::floor(u)) % cols, static_cast<std::uint32_t>(row), 3);
      put(*t, x, y, scale(base, shade * edge * own));
    }
  return t;
}

TexturePtr paving(int size, Color base, int slabs) {
  auto t = make("paving", size);
  slabs = std::max(1, slabs);
  const int cell = size / slabs;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const int fx = x % cell, fy = y % cell;
      // Joints lie on the low sides of a slab; the next slab, or the next repeat, closes the other
      // sides. With 128-texel slabs, columns 0, 1, 128 and 129 are joint.
      const bool joint = fx < 2 || fy < 2;
      const float own = 0.93f + 0.14f * rnd(static_cast<std::uint32_t>(x / cell), static_cast<std::uint32_t>(y / cell), 11);
      put(*t, x, y, scale(base, (joint ? 0.7f : own) * grain_at(x, y, size, 0.05f, 12)));
    }
  return t;
}

TexturePtr container_stack(int size, const std::array<Color, 4>& colours) {
  auto t = make("container_stack", size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float v = static_cast<float>(y) * 4.0f / static_cast<float>(size);
      // The limit keeps the colour index in 0..3 whatever the rounding. At size 256, y = 200 gives
      // v = 3.125: level 3, an eighth of the way up.
      const int level = std::min(3, static_cast<int>(v));
      const float fv = v - static_cast<float>(level);
      const float u = static_cast<float>(x) / static_cast<float>(size);
      const float rib = 0.85f + 0.15f * std::cos(u * 6.2831853f * 40.0f);
      Color c = scale(colours[static_cast<std::size_t>(level)], rib);
      // Replaces the ribbed shade with a flat dark outline around each container.
      if (fv < 0.05f || fv > 0.95f || u < 0.015f || u > 0.985f) c = scale(colours[static_cast<std::size_t>(level)], 0.55f);
      put(*t, x, y, c);
    }
  return t;
}

TexturePtr shopfronts(int width, int height) {
  auto t = make("shopfronts", width);
  t->height = height;
  // The buffer must be allocated again once the height differs from the width, since put trusts
  // the dimensions.
  t->rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 255);
  const Color signs[4] = {{0.78f, 0.16f, 0.14f, 1}, {0.12f, 0.45f, 0.28f, 1}, {0.14f, 0.3f, 0.62f, 1}, {0.92f, 0.66f, 0.12f, 1}};
  const Color frame{0.2f, 0.21f, 0.23f, 1}, plinth{0.32f, 0.32f, 0.33f, 1}, wall{0.86f, 0.84f, 0.8f, 1};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const float u = static_cast<float>(x) * 4.0f / static_cast<float>(width);
      const int shop = std::min(3, static_cast<int>(u));
      const float su = u - static_cast<float>(shop), v = static_cast<float>(y) / static_cast<float>(height);
      const Color sign = signs[shop];
      Color c = scale(wall, grain_at(x, y, width, 0.05f, 21));
      if (v < 0.05f) {
        c = plinth;
      } else if (v < 0.66f) {
        // The door alternates sides: left in shops 0 and 2, right in shops 1 and 3.
        const bool door = (shop % 2 ? su > 0.72f && su < 0.92f : su > 0.08f && su < 0.28f);
        const bool pier = su < 0.04f || su > 0.96f;
        if (pier) {
          c = scale(wall, 0.9f);
        } else if (std::fabs(v - 0.05f) < 0.015f || std::fabs(v - 0.64f) < 0.02f || (door && (std::fabs(su - (shop % 2 ? 0.72f : 0.28f)) < 0.012f))) {
          // Rails at the bottom and top of the glass, and a thin post on the door's edge nearest
          // the shop's middle.
          c = frame;
        } else {
          // Glass: the shop lit inside, the sky's light at the top, goods on shelves as bands.
          const float shelf = std::fmod(v * 9.0f, 1.0f) < 0.15f && !door ? 0.8f : 1.0f;
          Color inside = door ? Color{0.12f, 0.14f, 0.16f, 1} : Color{0.5f + 0.1f * shop, 0.42f, 0.3f + 0.05f * shop, 1};
          // Blocks of 6 by 6 texels share one random shade, which breaks up the interior.
          c = scale(inside, shelf * (0.7f + 0.5f * v) * (0.9f + 0.2f * rnd(static_cast<std::uint32_t>(x / 6), static_cast<std::uint32_t>(y / 6), 22)));
        }
      } else if (v < 0.7f) {
        c = frame;
      } else if (v < 0.85f) {
        // The sign: the shop's colour, a white band of lettering in its middle.
        c = sign;
        // Splits the shop's width into 14 letter slots; the first fifth of each is the gap before
        // the letter.
        const float lu = std::fmod(su * 14.0f, 1.0f);
        if (su > 0.18f && su < 0.82f && v > 0.74f && v < 0.81f && lu > 0.2f) c = {0.96f, 0.96f, 0.94f, 1};
      } else {
        // The awning's stripes, shaded at their lower edge.
        const bool stripe = std::fmod(su * 8.0f, 1.0f) < 0.5f;
        // Eight whole stripe pairs per shop, so each awning starts with its sign's colour.
        c = stripe ? sign : Color{0.95f, 0.94f, 0.9f, 1};
        c = scale(c, 0.8f + 0.2f * (v - 0.85f) / 0.15f);
      }
      put(*t, x, y, c);
    }
  return t;
}

TexturePtr office_bands(int size, Color spandrel, Color glass, int floors) {
  auto t = make("office_bands", size);
  floors = std::max(1, floors);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float u = static_cast<float>(x) / static_cast<float>(size);
      const float fv = std::fmod(static_cast<float>(y) * static_cast<float>(floors) / static_cast<float>(size), 1.0f);
      // Integer form of the same division as fv: with size 256 and 2 floors, y = 200 is floor 1 at
      // fv = 0.5625.
      const int floor = y * floors / size;
      Color c = scale(spandrel, grain_at(x, y, size, 0.05f, 31));
      if (fv > 0.32f && fv < 0.94f) {
        // A ribbon of glass, mullions every sixth of the tile, the panes' shades a little their own.
        const int pane = static_cast<int>(u * 6.0f);
        const float pu = u * 6.0f - static_cast<float>(pane);
        const float own = 0.85f + 0.3f * rnd(static_cast<std::uint32_t>(pane), static_cast<std::uint32_t>(floor), 32);
        // The first 4 % of each pane is mullion. 0.62 is the ribbon's height, 0.94 - 0.32, so the
        // gradient spans exactly the glass.
        c = pu < 0.04f ? scale(spandrel, 0.55f) : scale(glass, own * (0.8f + 0.35f * (fv - 0.32f) / 0.62f));
      } else if (fv > 0.28f && fv <= 0.32f) {
        c = scale(spandrel, 0.7f);  // the sill's shadow
      }
      put(*t, x, y, c);
    }
  return t;
}

TexturePtr sign_boards(int size, Color left, Color right) {
  auto t = make("sign_boards", size);
  t->repeat = false;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float u = static_cast<float>(x) / static_cast<float>(size), v = static_cast<float>(y) / static_cast<float>(size);
      // Runs 0..1 over each board, so both get their own band and rim.
      const float fu = std::fmod(u * 2.0f, 1.0f);
      Color c = u < 0.5f ? left : right;
      if (v > 0.4f && v < 0.6f && fu > 0.12f && fu < 0.88f) c = {0.97f, 0.97f, 0.95f, 1};
      if (fu < 0.04f || fu > 0.96f || v < 0.06f || v > 0.94f) c = {0.9f, 0.9f, 0.9f, 1};
      put(*t, x, y, c);
    }
  return t;
}

}  // namespace eng::textures
