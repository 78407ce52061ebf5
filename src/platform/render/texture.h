#pragma once
// Textures (RGBA8, CPU side; the renderer uploads them) and named sprites for
// UI images. Render textures are drawn into by a camera and can be shown by
// an image (the mini-map) or used as a material's texture.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/math.h"

namespace eng {

struct Texture {
  std::string name;
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // row 0 is the bottom row
  bool repeat = true;
  bool smooth = true;
  std::uint32_t version = 0;
  // Render target: no pixels on the CPU, the renderer owns its contents.
  bool render_target = false;
  int msaa = 0;
  // A UI image of this texture keeps its corners: `slice` of the texture's side at each corner is
  // drawn `slice_px` reference pixels big whatever the image's size, the rest stretches (a card's
  // rounded corners). 0: the whole texture stretches.
  float slice = 0.0f;
  float slice_px = 0.0f;

  void changed() { ++version; }
};
using TexturePtr = std::shared_ptr<Texture>;

namespace textures {
TexturePtr solid(Color c);
TexturePtr checker(int size, Color a, Color b, int cells = 8);
// Asphalt with a little grain.
TexturePtr asphalt(int size = 128);
// Chevrons pointing along +u (the route trail).
TexturePtr arrows(int size = 64, Color c = {0.1f, 0.6f, 1.0f, 1.0f});
// Soft round spot, white with alpha falling off (contact shadows, glows).
TexturePtr soft_spot(int size = 64);
// Water drops on glass: clear, with drops of many sizes, each a faint body with
// a bright rim on one side; the same picture every time.
TexturePtr raindrops(int width = 256, int height = 128);
// A pool of lamp light on the ground: white, its alpha `peak` in the middle falling smoothly to 0.
TexturePtr light_pool(int size = 64, float peak = 0.6f);
TexturePtr render_target(int width, int height, const std::string& name = {});
// A picture from RGBA8 rows given top row first (as image decoders give them), clamped at its edges.
TexturePtr from_top_down_rows(int width, int height, const std::vector<std::uint8_t>& rgba, const std::string& name = {});
}  // namespace textures

// Sprites by name for UI images. Built in: "" and "white" (plain), "circle",
// "rounded" (rounded box), "ring", "arrow" (pointing right), "spot"; the
// shapes come from sprites.h. Others (render textures, game sprites) are
// registered by name.
void register_sprite(const std::string& name, TexturePtr tex);
TexturePtr find_sprite(const std::string& name);  // plain white when unknown
// The sprite's own size in texels (what an image sized to it spans in
// reference units); none for render textures, whose size is the camera's.
std::optional<Vec2> sprite_native_size(const std::string& name);

}  // namespace eng
