/*
 * Turns a Look into components on an object, reusing those already there, so an object can be
 * restyled. button_row sets the same rectangle fields as place, so it must run after apply_look or
 * its layout is overwritten.
 */
#include "platform/ui/look.h"

#include <algorithm>

namespace eng::ui {

void apply_look(GameObject& o, const Look& look) {
  place(o, look);
  if (look.has_image || !look.sprite.empty() || look.color.a > 0) {
    auto* img = o.get<Image>();
    if (!img) img = o.add<Image>();
    // An empty sprite keeps the one already set, while the colour is overwritten regardless.
    if (!look.sprite.empty()) img->sprite = look.sprite;
    img->color = look.color;
  }
  if (!look.label.empty() || look.font_size > 0) {
    auto* t = o.get<Text>();
    if (!t) t = o.add<Text>();
    if (!look.label.empty()) t->text = look.label;
    if (look.font_size > 0) t->font_size = look.font_size;
    t->color = look.text_color;
    t->alignment = look.align;
  }
}

void place(GameObject& o, const Look& look) {
  auto* r = o.get<RectTransform>();
  if (!r) r = o.add<RectTransform>();
  if (look.stretch) {
    r->anchor_min = {0, 0};
    r->anchor_max = {1, 1};
    r->pivot = {0.5f, 0.5f};
    r->anchored_position = {0, 0};
    // When stretched, size is added to the parent's: an inset of 10 gives -20, so a 300 wide
    // parent leaves 280.
    r->size = {-2 * look.inset, -2 * look.inset};
  } else {
    r->anchor_min = r->anchor_max = look.anchor;
    // A negative pivot x means the pivot follows the anchor, which keeps a corner widget inside
    // its corner.
    r->pivot = look.pivot.x < 0 ? look.anchor : look.pivot;
    r->anchored_position = look.position;
    r->size = look.size;
  }
}

GameObject* make_widget(World& w, GameObject* parent, const std::string& name, const Look& look) {
  GameObject* o = w.create(name, parent);
  apply_look(*o, look);
  return o;
}

void button_row(const std::vector<GameObject*>& buttons, float parent_width, const RowStyle& s) {
  if (buttons.empty()) return;
  const float n = static_cast<float>(buttons.size());
  // Three buttons in 1000 with margin 20 and gap 10 could be 313 wide; a max_width of 200 wins.
  // The total is then 620 and the centres fall at -210, 0 and 210.
  float width = std::min(s.max_width, (parent_width - 2 * s.margin - s.gap * (n - 1)) / n);
  float total = width * n + s.gap * (n - 1);
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    auto* r = buttons[i]->get<RectTransform>();
    if (!r) r = buttons[i]->add<RectTransform>();
    r->anchor_min = r->anchor_max = {0.5f, 0.0f};
    r->pivot = {0.5f, 0.0f};
    r->anchored_position = {-total / 2 + width / 2 + static_cast<float>(i) * (width + s.gap), s.y};
    r->size = {width, s.height};
  }
}

}  // namespace eng::ui
