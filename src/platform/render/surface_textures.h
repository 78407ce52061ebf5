#pragma once
// Made textures for surfaces a world is built of: value noise for grain,
// façades with window grids, corrugated sheet, roof tiles, paving slabs and
// stacks of freight containers. Every one tiles seamlessly (the renderer
// repeats and mipmaps it); sizes are powers of two, rows bottom first.
#include <array>
#include <cstdint>

#include "platform/render/texture.h"

namespace eng::textures {

// `base` with grain of `amount` (0..1) at two scales; seeded, so a run looks the same every time.
TexturePtr grain(int size, Color base, float amount, std::uint32_t seed = 1);
// `cols` x `rows` windows on a wall: each window `win_w` x `win_h` of its cell (fractions), in a
// frame; some panes a little lighter or darker, as curtains and lights behind glass differ.
TexturePtr window_grid(int size, Color wall, Color glass, Color frame, int cols, int rows, float win_w, float win_h,
                       std::uint32_t seed = 1);
// Vertical ribs of sheet metal with a row of windows under the eaves (v from 0.8 to 0.9).
TexturePtr corrugated(int size, Color base, Color glass);
// Rows of overlapping roof tiles.
TexturePtr roof_tiles(int size, Color base);
// Square paving slabs, `slabs` per side, with darker joints.
TexturePtr paving(int size, Color base, int slabs = 2);
// Four containers stacked in v, one colour each, ribbed, with their doors' lines.
TexturePtr container_stack(int size, const std::array<Color, 4>& colours);

// Four shops side by side (u 0..1): a display window and a door, the sign over them and a striped
// awning at the top (v 1), each shop its own colour. `width` by `height` texels.
TexturePtr shopfronts(int width, int height);
// `floors` floors of an office tower's ribbon windows between bands of `spandrel`.
TexturePtr office_bands(int size, Color spandrel, Color glass, int floors = 2);

// Two sign faces side by side (u 0..0.5 and 0.5..1): a white band across each coloured board.
TexturePtr sign_boards(int size, Color left, Color right);

}  // namespace eng::textures
