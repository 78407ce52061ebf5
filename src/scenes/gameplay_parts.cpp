#include "scenes/gameplay_parts.h"

#include "core/game_play_info.h"
#include "core/run.h"
#include "gameplay/fuel_handling.h"
#include "gameplay/level_designing.h"
#include "gameplay/parking.h"
#include "navigation/show_path.h"
#include "platform/packages/minimap.h"
#include "platform/render/components.h"
#include "platform/render/texture.h"
#include "platform/ui/widgets.h"
#include "settings/weather_ambience.h"
#include "settings/weather_controller.h"
#include "ui/ui_manager.h"

namespace scenes {

namespace {

using eng::GameObject;

// Returns the object rather than its transform, so callers can chain the visual they need onto it
// or use it as a parent.
GameObject* Rect(eng::World& w, GameObject* parent, const char* name, eng::Vec2 at, eng::Vec2 size) {
  GameObject* o = w.create(name, parent);
  auto* r = o->add<eng::ui::RectTransform>();
  r->anchored_position = at;
  r->size = size;
  return o;
}

}  // namespace

void BuildConnectionError(eng::World& w, UIManager& ui) {
  GameObject* panel = Rect(w, &ui.object(), "ConnectionError", {0, 0}, {0, 0});
  auto* full = panel->get<eng::ui::RectTransform>();
  full->anchor_min = {0, 0};
  full->anchor_max = {1, 1};
  panel->add<eng::ui::Image>()->color = {0.0f, 0.0f, 0.0f, 0.6f};
  panel->add<eng::ui::Button>();  // keeps taps off the screens below

  GameObject* card = Rect(w, panel, "Card", {0, 0}, {600, 300});
  card->add<eng::ui::Image>()->color = {0.12f, 0.14f, 0.19f, 0.97f};
  auto* title = Rect(w, card, "Title", {0, 100}, {560, 56})->add<eng::ui::Text>();
  title->text = "No connection";
  title->font_size = 36.0f;
  title->color = {1.0f, 0.8f, 0.25f, 1.0f};
  auto* body = Rect(w, card, "Body", {0, 20}, {540, 90})->add<eng::ui::Text>();
  body->text = "Videos need the internet. Check your connection and try again.";
  body->font_size = 24.0f;
  body->color = {0.8f, 0.83f, 0.9f, 1.0f};

  GameObject* ok = Rect(w, card, "OkButton", {0, -95}, {220, 68});
  ok->add<eng::ui::Image>()->color = {0.2f, 0.7f, 0.35f, 1.0f};
  ok->add<eng::ui::Text>()->text = "OK";
  ok->add<eng::ui::Button>()->on_click.push_back({eng::Ref<eng::Component>(&ui), "CloseConnectionError", "", {}});

  panel->set_active(false);
  ui.connection_error = panel;
}

void BuildRunParts(eng::World& w, GamePlayInfo& hub, UIManager& ui, GameObject* root) {
  // The refill prompt's bar, which the tank's refill animates.
  if (FuelHandling* fuel = hub.fuel_handling.get())
    for (const auto& p : ui.prompts)
      if (p.prompt_type == PromotType::FuelBarRefill)
        if (GameObject* prompt = p.ui_element.get()) {
          GameObject* bar = Rect(w, prompt, "RefillBar", {0, -30}, {360, 16});
          auto* img = bar->add<eng::ui::Image>();
          img->filled = true;
          img->color = {0.35f, 0.85f, 0.4f, 1.0f};
          fuel->fuel_bar = img;
        }

  if (GameObject* map = ui.map.get()) {
    auto* minimap = map->get<eng::MiniMap>();
    if (!minimap) minimap = map->add<eng::MiniMap>();
    hub.map = minimap;
  }

  // The weather's sounds around the truck, for the sound manager to collect
  // when the run starts (it attaches itself to the truck once the set-up made it).
  {
    GameObject* holder = w.create("WeatherMaker");
    holder->set_active(false);
    holder->set_parent(root, false);
    auto* ambience = holder->add<WeatherAmbience>();
    LevelDesigning* lv = hub.levels_designing.get();
    int lvl = run::current_level;
    if (lv && !run::IsModeRun() && lvl >= 0 && lvl < static_cast<int>(lv->levels.size()))
      ambience->weather = lv->levels[static_cast<std::size_t>(lvl)].weather_type;
    // The sky's weather controller beside them: the world gives it its sky.
    hub.weather_maker = holder->add<WeatherController>();
    holder->set_active(true);
  }

  // Multi-stop tasks: the level's extra spots, shown one after another by the service station.
  auto* task = w.create("TaskHandling", root)->add<TaskHandling>();
  (void)task;

  // The route line on the road to the drop point of a career level.
  GameObject* line = w.create("RoutePath", root);
  auto* show = line->add<ShowPath>();
  // A slim glowing guide above the road, chevrons every 12.5 m (the line's texture scale): wide
  // enough to follow from the cab, narrow enough not to hide the road under it.
  show->lineRendererTemplate = {"RoutePathLine", [](GameObject& o) {
                                  auto* r = o.add<eng::LineRenderer>();
                                  r->start_color = r->end_color = {0.25f, 0.8f, 1.0f, 0.6f};
                                  r->start_width = r->end_width = 0.12f;  // x the ShowPath's width multiplier
                                  r->alignment = eng::LineAlignment::TransformZ;
                                  r->texture_mode = eng::LineTextureMode::Tile;
                                  eng::Material& m = r->own_material();
                                  m.unlit = true;
                                  m.transparent = true;
                                  static const eng::TexturePtr arrows = eng::textures::arrows();
                                  m.texture = arrows;
                                }};
  LevelDesigning* levels = hub.levels_designing.get();
  int level = run::current_level;
  if (levels && !run::IsModeRun() && level >= 0 && level < static_cast<int>(levels->levels.size())) {
    show->endTransform = levels->levels[static_cast<std::size_t>(level)].item_info.parking;
    // It comes with the drop point, once the trailer is coupled: before that the trail leads to the
    // trailer, and a second line off to the drop point would point the other way.
    if (GameObject* parking = show->endTransform.get()) line->set_parent(parking, false);
  }
}

}  // namespace scenes
