// Shared pieces of the gameplay interface's builders, and the procedural
// sprites its widgets name.
#include "scenes/gameplay_ui.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/render/sprites.h"
#include "platform/render/texture.h"
#include "platform/scene/world.h"
#include "ui/ui_manager.h"

namespace scenes {

namespace {

using eng::Color;

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kGo{0.20f, 0.68f, 0.32f, 1};
constexpr Color kStop{0.80f, 0.22f, 0.20f, 1};
constexpr Color kVideo{0.55f, 0.30f, 0.85f, 1};
constexpr Color kCash{0.95f, 0.62f, 0.12f, 1};

// A rounded box (round = true: a disc) filled with `fill`, edged with `edge`.
eng::TexturePtr ShapeSprite(const std::string& name, bool round, Color fill, Color edge) {
  using eng::sprites::Shape;
  return eng::sprites::make(name, round ? Shape::Disc : Shape::RoundedBox, {fill, edge});
}

// The switch sprites that UIManager swaps on the HUD's toggles: "Off" is a
// dark plate, "On" lights up in the switch's own colour.
void RegisterSwitchSprites() {
  static bool done = false;
  if (done) return;
  done = true;
  const Color off{0.14f, 0.16f, 0.20f, 0.85f}, rim{0.85f, 0.88f, 0.95f, 0.9f};
  const std::map<std::string, Color> on = {
      {"Hazard", kStop},       {"LeftIndicator", kGo}, {"RightIndicator", kGo},
      {"Wiper", {0.25f, 0.55f, 0.95f, 1}}, {"GearBox", kGo}, {"HandBrake", kStop},
      {"Cruise", {0.25f, 0.55f, 0.95f, 1}},
  };
  for (const auto& [base, c] : on) {
    eng::register_sprite(base + "Off", ShapeSprite(base + "Off", false, base == "GearBox" ? kStop : off, rim));
    eng::register_sprite(base + "On", ShapeSprite(base + "On", false, c, rim));
  }
  eng::register_sprite("HeadLightOff", ShapeSprite("HeadLightOff", false, off, rim));
  eng::register_sprite("HeadLightLow", ShapeSprite("HeadLightLow", false, {0.85f, 0.70f, 0.25f, 1}, rim));
  eng::register_sprite("HeadLightHigh", ShapeSprite("HeadLightHigh", false, {0.55f, 0.80f, 1.0f, 1}, rim));
  const std::map<std::string, Color> targets = {{"MapTargetTrailer", kCash},
                                                {"MapTargetDropPoint", kGo},
                                                {"MapTargetServiceBay", {0.25f, 0.55f, 0.95f, 1}},
                                                {"MapTargetFreeDrop", kVideo}};
  for (const auto& [name, c] : targets) eng::register_sprite(name, ShapeSprite(name, true, c, kWhite));
}


// A capsule four times as wide as tall: its round ends stay round on the
// wide buttons it is stretched over.
eng::TexturePtr PillSprite() {
  const int w = 256, h = 64;
  auto t = std::make_shared<eng::Texture>();
  t->name = "pill";
  t->width = w;
  t->height = h;
  t->repeat = false;
  t->rgba.resize(static_cast<std::size_t>(w) * h * 4);
  const float r = h * 0.5f;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      float cx = std::clamp(px, r, static_cast<float>(w) - r);
      float d = std::hypot(px - cx, py - r) - (r - 1.0f);
      float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
      auto i = (static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)) * 4;
      t->rgba[i] = t->rgba[i + 1] = t->rgba[i + 2] = 255;
      t->rgba[i + 3] = static_cast<std::uint8_t>(cover * 255.0f + 0.5f);
    }
  return t;
}

}  // namespace

void RegisterInterfaceSprites() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterSwitchSprites();
  eng::register_sprite("pill", PillSprite());
  // The one look of cards and panels: rounded corners that keep their size on any card, and a
  // lighter rim; tinted by the card's colour.
  using eng::sprites::Shape;
  eng::TexturePtr card = eng::sprites::make("card", Shape::RoundedBox, {{0.86f, 0.86f, 0.86f, 1}, {1, 1, 1, 1}, 2.5f, 64});
  card->slice = 0.3f;
  card->slice_px = 26.0f;
  eng::register_sprite("card", card);
  // A shade over the bottom of a screen: clear at its top, solid at its foot.
  auto shade = std::make_shared<eng::Texture>();
  shade->name = "shade";
  shade->width = 4;
  shade->height = 64;
  shade->repeat = false;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 4; ++x) {
      const float t = 1.0f - static_cast<float>(y) / 63.0f;  // row 0 is the bottom
      shade->rgba.insert(shade->rgba.end(), {255, 255, 255, static_cast<std::uint8_t>(255.0f * std::sqrt(t) + 0.5f)});
    }
  eng::register_sprite("shade", shade);
  // A paint chip: a disc with a bright rim.
  eng::sprites::make_and_register("chip", Shape::Disc, {{1, 1, 1, 1}, {0.75f, 0.78f, 0.85f, 1}, 5.0f, 64});
}

eng::GameObject* UiBuild::Widget(eng::GameObject* parent, const std::string& id) const { return Widget(parent, id, id); }

eng::GameObject* UiBuild::Widget(eng::GameObject* parent, const std::string& id, const std::string& look_id) const {
  eng::GameObject* o = eng::ui::make_widget(w, parent, id, looks.Widget(look_id));
  CabPlace(o, look_id);
  return o;
}

void UiBuild::CabPlace(eng::GameObject* o, const std::string& look_id) const {
  if (looks.HasWidget(look_id + "Cab")) ui.cab_placements.push_back({o, looks.Widget(look_id), looks.Widget(look_id + "Cab")});
}

eng::GameObject* UiBuild::CommandButton(eng::GameObject* parent, const std::string& id, eng::Component* target,
                                        const std::string& op, const std::string& arg) const {
  const content::UiButtonLook& l = looks.Button(id);
  // Placed by its widget entry when it has one (HUD buttons); cards lay their rows out themselves.
  eng::ui::Look look = looks.HasWidget(id) ? looks.Widget(id) : eng::ui::Look{};
  look.sprite = l.sprite;
  look.color = l.color;
  look.label = l.label;
  look.font_size = l.font_size;
  look.text_color = l.text_color;
  eng::GameObject* o = eng::ui::make_widget(w, parent, id, look);
  o->add<eng::ui::Button>()->on_click.push_back({eng::Ref<eng::Component>(target), op, arg, {}});
  return o;
}

}  // namespace scenes
