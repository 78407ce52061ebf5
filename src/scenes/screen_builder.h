#pragma once
// What every front-end screen builder works with: the looks of the screens, and widgets,
// texts, buttons and cards made from them.
#include <algorithm>
#include <string>

#include "content/item_icons.h"
#include "content/ui_content.h"
#include "platform/scene/world.h"
#include "platform/ui/look.h"
#include "platform/ui/widgets.h"

namespace scenes {

struct Screen {
  eng::World& w;
  const content::UiContent& looks;

  eng::GameObject* Widget(eng::GameObject* parent, const std::string& name, const std::string& look_id) const {
    return eng::ui::make_widget(w, parent, name, looks.Widget(look_id));
  }
  eng::GameObject* Widget(eng::GameObject* parent, const std::string& id) const { return Widget(parent, id, id); }
  // A text widget whose words come from the "texts" entry `text_id`.
  eng::GameObject* Text(eng::GameObject* parent, const std::string& name, const std::string& look_id,
                        const std::string& text_id) const {
    eng::GameObject* o = Widget(parent, name, look_id);
    if (auto* t = o->get<eng::ui::Text>()) t->text = looks.Text(text_id);
    return o;
  }
  // A button named `name`, styled by the "buttons" entry `id`, calling `op`(`arg`) on `target`;
  // placed by the "widgets" entry `name` when there is one, else at `anchor`, `at`, `size`. A
  // button with an icon shows it before its label (the label moves over to make room).
  eng::GameObject* Button(eng::GameObject* parent, const std::string& name, const std::string& id,
                          eng::Component* target, const std::string& op, const std::string& arg, eng::Vec2 anchor,
                          eng::Vec2 at, eng::Vec2 size) const {
    const content::UiButtonLook& l = looks.Button(id);
    eng::ui::Look look;
    if (looks.HasWidget(name)) {
      look = looks.Widget(name);
    } else {
      look.anchor = anchor;
      look.position = at;
      look.size = size;
    }
    look.sprite = l.sprite;
    look.color = l.color;
    look.font_size = l.font_size;
    look.text_color = l.text_color;
    const bool with_icon = !l.icon.empty() && content::RegisterPictures(w.log(), {l.icon}) > 0;
    look.label = with_icon ? "" : l.label;
    eng::GameObject* o = eng::ui::make_widget(w, parent, name, look);
    if (with_icon) {
      const float side = std::min(look.size.y * 0.45f, 38.0f), pad = look.size.y * 0.25f;
      const bool alone = l.label.empty();
      eng::ui::Look icon;
      icon.anchor = alone ? eng::Vec2(0.5f, 0.5f) : eng::Vec2(0.0f, 0.5f);
      icon.position = alone ? eng::Vec2(0.0f) : eng::Vec2(pad + side * 0.5f, 0.0f);
      icon.size = {side, side};
      icon.sprite = l.icon;
      icon.color = l.text_color;
      icon.has_image = true;
      eng::ui::make_widget(w, o, "Icon", icon)->get<eng::ui::Image>()->blocks_pointer = false;
      if (!alone) {
        eng::ui::Look text;
        text.stretch = true;
        text.label = l.label;
        text.font_size = l.font_size;
        text.text_color = l.text_color;
        eng::GameObject* label = eng::ui::make_widget(w, o, "Label", text);
        // The label centred in the room right of the icon.
        auto* rect = label->get<eng::ui::RectTransform>();
        const float left = pad + side + 4.0f, right = pad * 0.6f;
        rect->size.x = -(left + right);
        rect->anchored_position.x = (left - right) * 0.5f;
      }
    }
    o->add<eng::ui::Button>()->on_click.push_back({eng::Ref<eng::Component>(target), op, arg, {}});
    return o;
  }
  // The same, named after its "buttons" entry.
  eng::GameObject* Button(eng::GameObject* parent, const std::string& id, eng::Component* target,
                          const std::string& op, const std::string& arg = {}, eng::Vec2 anchor = {0.5f, 0.5f},
                          eng::Vec2 at = {0, 0}, eng::Vec2 size = {280, 84}) const {
    return Button(parent, id, id, target, op, arg, anchor, at, size);
  }
  // A full-screen canvas under a new root.
  eng::GameObject* Canvas(const std::string& name, int order = 0) const {
    eng::GameObject* root = w.create(name);
    eng::ui::apply_look(*root, looks.Widget("MenuCanvas"));
    root->add<eng::ui::Canvas>()->sorting_order = order;
    return root;
  }
  // The sky, road and title every menu screen stands on.
  void Backdrop(eng::GameObject* canvas) const {
    eng::GameObject* bg = Widget(canvas, "Backdrop");
    Widget(bg, "Horizon");
    Widget(bg, "Road");
    Widget(bg, "RoadLine");
  }
  // A centred card with a title and a body, inside a full-screen dimmed panel.
  eng::GameObject* Card(eng::GameObject* panel, const std::string& title_id, const std::string& body_id) const {
    eng::GameObject* card = Widget(panel, "Card");
    Text(card, "Title", "CardTitle", title_id);
    Text(card, "Body", "CardBody", body_id);
    return card;
  }
  // A dimmed full-screen panel with a card titled `title_id`, hidden.
  eng::GameObject* CardPanel(eng::GameObject* parent, const std::string& name, const std::string& card_look,
                             const std::string& title_id, const std::string& body_id,
                             eng::GameObject** card_out) const {
    eng::GameObject* panel = Widget(parent, name, "MessagePanel");
    panel->add<eng::ui::Button>();  // a button that does nothing keeps taps off the screen below
    eng::GameObject* card = Widget(panel, "Card", card_look);
    Text(card, "Title", "CardTitle", title_id);
    if (!body_id.empty()) Text(card, "Body", "CardBody", body_id);
    panel->set_active(false);
    if (card_out) *card_out = card;
    return panel;
  }
};

}  // namespace scenes
