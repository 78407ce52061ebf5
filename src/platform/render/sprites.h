#pragma once
// Procedural UI sprites: anti-aliased shapes drawn by signed distance, filled
// with one colour and edged with another. The built-in sprites "circle",
// "ring", "rounded" and "arrow" are these shapes in plain white; games make
// their own coloured ones here and register them by name (texture.h).
#include <string>

#include "platform/render/texture.h"

namespace eng::sprites {

enum class Shape {
  RoundedBox,  // a square with corners rounded at 35 % of its half size
  Disc,
  Ring,   // a band at 85 % of the radius, 13 % wide
  Arrow,  // head and shaft pointing to +x (right)
};

struct ShapeStyle {
  Color fill{1, 1, 1, 1};
  Color edge{1, 1, 1, 1};    // the band just inside the outline
  float edge_texels = 4.0f;  // width of that band
  int size = 64;             // width and height in texels
};

// A new texture of the shape (not registered; clamps at its edges).
TexturePtr make(const std::string& name, Shape shape, const ShapeStyle& style = {});
// Makes the shape and registers it under `name`, replacing any sprite there.
TexturePtr make_and_register(const std::string& name, Shape shape, const ShapeStyle& style = {});

}  // namespace eng::sprites
