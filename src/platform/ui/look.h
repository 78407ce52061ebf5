#pragma once
// How a widget looks and where it sits, as data: a designer's entry applied
// to a widget in one call. Knows nothing of any game.
#include <string>
#include <vector>

#include "platform/ui/widgets.h"

namespace eng::ui {

// Rectangle placement in the reference resolution plus the image and the
// text a widget carries. An empty sprite with a fully transparent colour adds
// no image; an empty label with no font size adds no text.
struct Look {
  Vec2 anchor{0.5f, 0.5f};
  Vec2 pivot{-1.0f, -1.0f};  // negative: the anchor point
  Vec2 position{0.0f, 0.0f};
  Vec2 size{100.0f, 100.0f};
  bool stretch = false;  // fill the parent, less `inset` on every side
  float inset = 0.0f;
  std::string sprite;
  Color color{0, 0, 0, 0};
  bool has_image = false;
  std::string label;
  float font_size = 0.0f;
  Color text_color{1, 1, 1, 1};
  int align = 0;  // 0 centre, 1 left, 2 right
};

// Places `o` in its parent and gives it the image and text of `look`.
void apply_look(GameObject& o, const Look& look);
// Only the placement of `look` (anchors, pivot, position, size).
void place(GameObject& o, const Look& look);
// Creates a child of `parent` named `name` with `look` applied.
GameObject* make_widget(World& w, GameObject* parent, const std::string& name, const Look& look);

// Lays `buttons` out in one centred row along the bottom of a parent
// `parent_width` wide: equal widths up to `max_width`, `gap` apart.
struct RowStyle {
  float y = 28.0f;
  float height = 76.0f;
  float gap = 20.0f;
  float max_width = 300.0f;
  float margin = 20.0f;
};
void button_row(const std::vector<GameObject*>& buttons, float parent_width, const RowStyle& style);

}  // namespace eng::ui
