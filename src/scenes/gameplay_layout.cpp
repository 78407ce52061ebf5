// The gameplay interface's placement and looks, in the 1280 x 720 reference
// (y up, origin bottom left). Positions are tuned for thumbs on a phone held
// in landscape: nothing a driver needs while moving is above the lower half
// except the read-outs.
#include "scenes/gameplay_layout.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/data_storage.h"
#include "core/game_play_info.h"
#include "driving/mobile_input_manager.h"
#include "platform/render/sprites.h"
#include "platform/render/texture.h"
#include "platform/vehicle/controls.h"
#include "ui/cash_increment.h"
#include "ui/ui_manager.h"

namespace scenes {

namespace {

using eng::Color;
using eng::GameObject;
using eng::Vec2;
using eng::World;
namespace ui = eng::ui;

// ---- palette ----
constexpr Color kPanel{0.10f, 0.12f, 0.16f, 0.96f};
// Mostly opaque, yet the road shows through: an alpha of 0.72 lets 28 percent of the scene pass,
// against 4 percent for kPanel.
constexpr Color kPlate{0.08f, 0.09f, 0.12f, 0.72f};
constexpr Color kBackdrop{0.0f, 0.0f, 0.0f, 0.6f};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kMuted{0.78f, 0.82f, 0.88f, 1};
constexpr Color kTitle{1.0f, 0.82f, 0.25f, 1};
// From here on the colours carry meaning on buttons: kGo to proceed, kStop for dropping or
// removing, kNeutral to decline, kVideo for video offers and kCash for paying. Keep to that when
// adding a style, as players read the colour before the label.
constexpr Color kGo{0.20f, 0.68f, 0.32f, 1};
constexpr Color kStop{0.80f, 0.22f, 0.20f, 1};
constexpr Color kNeutral{0.32f, 0.36f, 0.44f, 1};
constexpr Color kVideo{0.55f, 0.30f, 0.85f, 1};
constexpr Color kCash{0.95f, 0.62f, 0.12f, 1};

// ---- sprites the scene's widgets name ----

// A rounded box (round = true: a disc) filled with `fill`, edged with `edge`.
eng::TexturePtr ShapeSprite(const std::string& name, bool round, Color fill, Color edge) {
  using eng::sprites::Shape;
  // The first colour fills the shape and the second draws its edge; the name is passed on so that
  // the texture matches the sprite name it is registered under.
  return eng::sprites::make(name, round ? Shape::Disc : Shape::RoundedBox, {fill, edge});
}

// The switch sprites that UIManager swaps on the HUD's toggles: "Off" is a
// dark plate, "On" lights up in the switch's own colour.
void RegisterSprites() {
  // The flag lasts as long as the process, so a second gameplay scene finds the names already
  // registered and skips the drawing.
  static bool done = false;
  if (done) return;
  done = true;
  const Color off{0.14f, 0.16f, 0.20f, 0.85f}, rim{0.85f, 0.88f, 0.95f, 0.9f};
  // The keys are the HUD switch ids without "Button". A new switch needs an entry here too, or the
  // "Off" and "On" names that HudSwitch builds would have no sprite registered by this function.
  const std::map<std::string, Color> on = {
      {"Hazard", kStop},       {"LeftIndicator", kGo}, {"RightIndicator", kGo},
      {"Wiper", {0.25f, 0.55f, 0.95f, 1}}, {"GearBox", kGo}, {"HandBrake", kStop},
      {"Cruise", {0.25f, 0.55f, 0.95f, 1}},
  };
  for (const auto& [base, c] : on) {
    // The gear has no real off state: its "Off" sprite stands for reverse and is red, its "On"
    // sprite for drive and is green. The other switches share the dark plate when off.
    eng::register_sprite(base + "Off", ShapeSprite(base + "Off", false, base == "GearBox" ? kStop : off, rim));
    eng::register_sprite(base + "On", ShapeSprite(base + "On", false, c, rim));
  }
  eng::register_sprite("HeadLightOff", ShapeSprite("HeadLightOff", false, off, rim));
  eng::register_sprite("HeadLightLow", ShapeSprite("HeadLightLow", false, {0.85f, 0.70f, 0.25f, 1}, rim));
  eng::register_sprite("HeadLightHigh", ShapeSprite("HeadLightHigh", false, {0.55f, 0.80f, 1.0f, 1}, rim));
  // Map markers are discs with a white edge, which sets them apart from the rounded boxes of the
  // switches.
  const std::map<std::string, Color> targets = {{"MapTargetTrailer", kCash},
                                                {"MapTargetDropPoint", kGo},
                                                {"MapTargetServiceBay", {0.25f, 0.55f, 0.95f, 1}},
                                                {"MapTargetFreeDrop", kVideo}};
  for (const auto& [name, c] : targets) eng::register_sprite(name, ShapeSprite(name, true, c, kWhite));
}

// ---- placement ----

ui::RectTransform* Rt(GameObject* o) {
  auto* r = o->get<ui::RectTransform>();
  return r ? r : o->add<ui::RectTransform>();
}

// Pins `o` at `anchor` of its parent (pivot the same point of `o`), offset by `pos`.
void Place(GameObject* o, Vec2 anchor, Vec2 pos, Vec2 size, Vec2 pivot = {-1, -1}) {
  // A null object is ignored, so callers may pass on optional widgets unchecked. With anchor {1,
  // 0} and pos {-24, 22}, the object's own bottom right corner lands 24 left of and 22 above the
  // parent's, because the pivot defaults to the anchor.
  if (!o) return;
  auto* r = Rt(o);
  r->anchor_min = r->anchor_max = anchor;
  // The default pivot of -1 means "not given". Pass a pivot when the two points should differ.
  r->pivot = pivot.x < 0 ? anchor : pivot;
  r->anchored_position = pos;
  r->size = size;
}

// Fills the parent, less `inset` on each side. With spread anchors, size is added to the parent's
// size: an inset of 8 gives -16 in width and height, while -4 gives +8, so the object sticks out 4
// units all round.
void Stretch(GameObject* o, float inset = 0.0f) {
  if (!o) return;
  auto* r = Rt(o);
  r->anchor_min = {0, 0};
  r->anchor_max = {1, 1};
  r->pivot = {0.5f, 0.5f};
  r->anchored_position = {0, 0};
  r->size = {-2 * inset, -2 * inset};
}

// An empty sprite name keeps the sprite the image already has and changes just the colour. The
// object must not be null.
ui::Image* Look(GameObject* o, const std::string& sprite, Color c) {
  auto* img = o->get<ui::Image>();
  if (!img) img = o->add<ui::Image>();
  if (!sprite.empty()) img->sprite = sprite;
  img->color = c;
  return img;
}

// An empty text leaves the present one alone, so counters, prices and titles can be restyled
// without wiping the value they show. Alignment 1 is used for text that starts at the left and 2
// for text that ends at the right.
ui::Text* Label(GameObject* o, const std::string& text, float size, Color c = kWhite, int align = 0) {
  auto* t = o->get<ui::Text>();
  if (!t) t = o->add<ui::Text>();
  if (!text.empty()) t->text = text;
  t->font_size = size;
  t->color = c;
  t->alignment = align;
  return t;
}

// A widget whose own look is carried by another object on top of it.
void Invisible(GameObject* o) {
  // The object stays active with an alpha of zero, because deactivating it would take its button
  // out of use as well.
  if (auto* img = o->get<ui::Image>()) img->color = {0, 0, 0, 0};
  if (auto* t = o->get<ui::Text>()) t->text.clear();
}

// Creates a new object on each call and never looks for one of the same name. Where the widget may
// already exist, callers try Named first.
GameObject* Child(World& w, GameObject* parent, const std::string& name) {
  GameObject* o = w.create(name, parent);
  o->add<ui::RectTransform>();
  return o;
}

// Moves `o` to the end of `parent`'s children: drawn last, hit first.
void MoveTo(GameObject* o, GameObject* parent) {
  if (!o || !parent) return;
  // An object already under this parent is detached first, so that it gives up its old slot and is
  // added again at the end.
  if (o->parent() == parent) o->set_parent(nullptr, false);
  o->set_parent(parent, false);
}

ui::Binding Op(eng::Component* target, const std::string& op, const std::string& arg = {}) {
  return {eng::Ref<eng::Component>(target), op, arg, {}};
}

// The lights component may join the scene after the interface: look it up
// through the hub when pressed.
ui::Binding LightsOp(const std::string& op) {
  // The binding has no target, just a function that captures the operation name by value and so
  // can outlive this call.
  ui::Binding b;
  b.operation = op;
  b.fn = [op] {
    GamePlayInfo* h = GamePlayInfo::instance.get();
    if (!h) return;
    // The reference is resolved again from its id on each press, so a component that joined after
    // the layout is found. With no hub the press does nothing; with no lights, or an operation
    // they refuse, a warning is logged.
    eng::Component* c = eng::Ref<eng::Component>::from_id(h->lights_handling.id()).get();
    if (!c || !c->invoke(op, "")) h->world().log().warning("HUD: no lights to take " + op);
  };
  return b;
}

// Keeps an existing button together with its calls, so styling a widget twice doesn't give it a
// second button.
ui::Button* EnsureButton(GameObject* o) {
  auto* b = o->get<ui::Button>();
  return b ? b : o->add<ui::Button>();
}

// A button's first bound call as "operation:argument".
std::string Command(GameObject* o) {
  // "ControlsHandling" with "Pause" gives "ControlsHandling:Pause", and a call without an argument
  // keeps its colon, as in "StartGame:". Pedals return an empty string, since their calls sit on
  // press and release. Further calls on the same button are not looked at.
  auto* b = o ? o->get<ui::Button>() : nullptr;
  if (!b || b->on_click.empty()) return {};
  return b->on_click.front().operation + ":" + b->on_click.front().argument;
}

// Returns the first entry of that type, or null if there is none or its object is gone, so the
// result has to be checked.
GameObject* DialogueOf(UIManager* ui, DialogueType t) {
  for (auto& d : ui->dialogues)
    if (d.dialogue_name == t) return d.dialogue.get();
  return nullptr;
}

GameObject* Named(GameObject* parent, const std::string& name) { return parent ? parent->find_child(name) : nullptr; }

// ---- command buttons: plain labels and a colour for what they do ----

struct ButtonStyle {
  const char* label;
  Color color;
};

// Looked up by the exact string that Command builds, with the argument included:
// "AutoParking:true" and "AutoParking:false" are two buttons with opposite meanings. Renaming an
// operation or argument where a button is bound means changing its key here as well.
const std::map<std::string, ButtonStyle>& ButtonStyles() {
  static const std::map<std::string, ButtonStyle> s = {
      {"ControlsHandling:Resume", {"Resume", kGo}},
      {"ControlsHandling:Restart", {"Restart", kNeutral}},
      {"ControlsHandling:Home", {"Menu", kNeutral}},
      {"ControlsHandling:Next", {"Next", kGo}},
      {"ControlsHandling:ModeSelection", {"Modes", kGo}},
      {"ControlsHandling:TimeVideo", {"Watch video: more time", kVideo}},
      {"ControlsHandling:TimeVideoCancel", {"No thanks", kNeutral}},
      {"ControlsHandling:HealthVideo", {"Watch video: repair", kVideo}},
      {"ControlsHandling:HealthVideoCancel", {"Give up", kNeutral}},
      {"RefillFuel:FuelVideo", {"Watch video: free fuel", kVideo}},
      {"RefillFuel:FuelCash", {"Buy fuel", kCash}},
      {"RefillFuel:FuelCross", {"Close", kNeutral}},
      {"ControlsHandling:FreeCashVideo", {"Watch video: free cash", kVideo}},
      {"ControlsHandling:NotEnoughCash", {"Close", kNeutral}},
      {"ControlsHandling:ModeVideo", {"Watch video to unlock", kVideo}},
      {"ControlsHandling:ModeCross", {"Not now", kNeutral}},
      {"AutoParking:true", {"Park for me", kGo}},
      {"AutoParking:false", {"I will park", kNeutral}},
      {"ControlsHandling:DoubleReward", {"Watch video: double it", kVideo}},
      {"ControlsHandling:CrossJob", {"Close", kNeutral}},
      {"ControlsHandling:Detach", {"Drop trailer", kStop}},
      {"ControlsHandling:DetachCancel", {"Keep the job", kNeutral}},
      {"ControlsHandling:CancelSetTarget", {"Cancel", kNeutral}},
      {"ControlsHandling:CancelRemoveTarget", {"Cancel", kNeutral}},
      {"ControlsHandling:Rate", {"Rate the game", kGo}},
      {"StartGame:", {"Start delivery", kGo}},
      {"EngnieStart:", {"Start engine", kGo}},
      {"SetTarget:", {"Set target", kGo}},
      {"RemoveTarget:", {"Remove target", kStop}},
      {"RaceTutorialLayerRemove:", {"Got it", kGo}},
  };
  return s;
}

// A command without an entry in the table gets the neutral colour and keeps its own text, because
// a null label becomes the empty string that Label ignores.
void StyleButton(GameObject* o, float font = 24.0f) {
  auto it = ButtonStyles().find(Command(o));
  ButtonStyle st = it != ButtonStyles().end() ? it->second : ButtonStyle{nullptr, kNeutral};
  Look(o, "rounded", st.color);
  Label(o, st.label ? st.label : "", font);
}

// ---- dialogues ----

struct DialogueLook {
  DialogueType type;
  // Width and height of the centred card. A width of zero makes the card fill the layer instead,
  // as the map does.
  Vec2 card;
  const char* title;
  // An empty string means that no body object is created.
  const char* body;
  bool modal = true;  // dims the screen and swallows taps around the card
};

// LayoutDialogues walks this table, so a dialogue type without a row here gets no card, title or
// button row. GamePlayUI has none because LayoutHud arranges it.
const std::vector<DialogueLook>& DialogueLooks() {
  static const std::vector<DialogueLook> d = {
      {DialogueType::Pause, {560, 440}, "Paused", ""},
      {DialogueType::TimeRewardedVideo, {620, 340}, "Out of time",
       "Watch a short video to get extra time and finish the delivery."},
      {DialogueType::OutofFuel, {640, 420}, "Out of fuel", "Refuel to keep driving."},
      {DialogueType::Objective, {620, 320}, "Your objective", "Pick up the trailer and deliver it to the drop point."},
      {DialogueType::LevelFail, {640, 500}, "Delivery failed", ""},
      {DialogueType::LevelComplete, {680, 560}, "Delivery complete", ""},
      {DialogueType::GameComplete, {620, 340}, "All deliveries done!",
       "You finished every career level. Free roaming and the other modes are waiting."},
      {DialogueType::RateUs, {560, 320}, "Enjoying the drive?", "Tell us what you think with a rating."},
      {DialogueType::NotEnoughCash, {600, 320}, "Not enough cash",
       "Watch a short video for free cash, or earn more with deliveries."},
      {DialogueType::ParkingDialogue, {620, 320}, "Park the truck?",
       "Let the truck park itself, or park it yourself."},
      {DialogueType::ModeVideoDialogue, {600, 320}, "Unlock this mode", "Watch a short video to unlock this mode."},
      {DialogueType::DeliveryTaskOption, {640, 340}, "Your delivery",
       "Hook up the trailer and bring the cargo to the drop point before the time runs out."},
      {DialogueType::EngineStart, {460, 260}, "Ready to drive", "Start the engine to begin."},
      {DialogueType::GameOver, {640, 500}, "Game over", ""},
      {DialogueType::DoubleRewardPanel, {520, 420}, "Double your reward!", "Watch a video before the time is up."},
      {DialogueType::JobSelection, {1160, 480}, "Choose a job", ""},
      {DialogueType::QuitJob, {620, 320}, "Quit this job?", "Drop the trailer here? This delivery will not be paid."},
      {DialogueType::HealthRewardedVideo, {620, 340}, "Truck wrecked",
       "Watch a short video to repair the truck and keep driving."},
      {DialogueType::FullScreenMapUI, {0, 0}, "Map", "", false},
      {DialogueType::SetTarget, {560, 300}, "Set as target?", "The route will lead you here."},
      {DialogueType::RemoveTarget, {560, 300}, "Remove target?", "The route to this place will be cleared."},
      {DialogueType::QuitPreviousJob, {600, 320}, "Finish your job first",
       "Deliver or drop the trailer before choosing another destination."},
      {DialogueType::ModeSelectionUnlock, {620, 340}, "New mode unlocked!",
       "Free roaming is open: pick up jobs anywhere on the map."},
  };
  return d;
}

// The dialogue becomes a full-screen layer; its widgets move onto a card.
// Returns the card.
GameObject* Card(World& w, GameObject* panel, const DialogueLook& look) {
  // The children are copied before the card is added. Read later, the list would include the card
  // itself, and the loop at the end would try to move it into itself.
  std::vector<GameObject*> own = panel->children();
  Stretch(panel);
  if (look.modal) {
    Look(panel, "", kBackdrop);
    EnsureButton(panel);  // no calls: only keeps taps off the HUD below
  }
  GameObject* card = Child(w, panel, "Card");
  if (look.card.x > 0) {
    // Sharp edges: a 64-texel rounded sprite blurs when stretched this large.
    Place(card, {0.5f, 0.5f}, {0, 0}, look.card);
    Look(card, "", kPanel);
    // A thin strip along the top edge, 6 high and as wide as the card.
    GameObject* accent = Child(w, card, "Accent");
    Place(accent, {0.5f, 1}, {0, 0}, {look.card.x, 6});
    Look(accent, "", kTitle);
  } else {
    Stretch(card, 16);
  }
  GameObject* title = Child(w, card, "Title");
  Place(title, {0.5f, 1}, {0, -18}, {look.card.x > 0 ? look.card.x - 40 : 600, 56});
  Label(title, look.title, 38, kTitle);
  if (*look.body) {
    GameObject* body = Child(w, card, "Body");
    // The title covers 18 to 74 below the top edge, so a body starting at 84 leaves a gap of 10.
    // Its width is the card's less 80, such as 480 on a card of 560, but at least 200.
    Place(body, {0.5f, 1}, {0, -84}, {std::max(200.0f, look.card.x - 80), 90});
    Label(body, look.body, 24, kMuted);
  }
  // Moved in their old order and after title and body, so the dialogue's own widgets are drawn
  // over those two.
  for (GameObject* o : own) MoveTo(o, card);
  return card;
}

// The card's command buttons in one row along its bottom edge.
void ButtonRow(GameObject* parent, float y = 28.0f, float height = 68.0f) {
  // Collects direct children with a click call and a name that ends in "Button". The length test
  // comes before the subtraction of 6, which would wrap round on a shorter name.
  std::vector<GameObject*> row;
  for (GameObject* o : parent->children())
    if (!Command(o).empty() && o->name().size() > 6 && o->name().rfind("Button") == o->name().size() - 6)
      row.push_back(o);
  if (row.empty()) return;
  auto* pr = parent->get<ui::RectTransform>();
  // Takes size.x as the real width, which holds for a parent that was set by Place; 20 is kept
  // free on each side.
  float avail = (pr ? pr->size.x : 600.0f) - 40.0f;
  const float gap = 20.0f;
  // On a card of 640, avail is 600: one button is capped at 300, two get (600 - 20) / 2 = 290
  // each, and three get (600 - 40) / 3, about 187, which also selects the smaller font below.
  float width = std::min(300.0f, (avail - gap * static_cast<float>(row.size() - 1)) / static_cast<float>(row.size()));
  float total = width * static_cast<float>(row.size()) + gap * static_cast<float>(row.size() - 1);
  for (std::size_t i = 0; i < row.size(); ++i) {
    // Centre of button i, measured from the middle of the parent. Two buttons of 290 make a total
    // of 600, so the first sits at -300 + 145 = -155 and the second at 155.
    float x = -total / 2 + width / 2 + static_cast<float>(i) * (width + gap);
    Place(row[i], {0.5f, 0}, {x, y}, {width, height}, {0.5f, 0});
    StyleButton(row[i], width < 200 ? 20.0f : 23.0f);
  }
}

// One line of a result table: caption left, counter right.
void ResultRow(World& w, GameObject* card, GameObject* counter, const char* caption, float y, bool strong = false) {
  if (!counter) return;
  GameObject* cap = Child(w, card, std::string(counter->name()) + "Caption");
  // Around the card's middle the caption runs from -260 to 40 and the counter from 60 to 240,
  // which leaves 20 between the columns.
  Place(cap, {0.5f, 1}, {-110, y}, {300, 40});
  Label(cap, caption, strong ? 28.0f : 24.0f, strong ? kTitle : kMuted, 1);
  MoveTo(counter, card);
  Place(counter, {0.5f, 1}, {150, y}, {180, 40});
  Label(counter, "", strong ? 30.0f : 26.0f, strong ? kTitle : kWhite, 2);
}

void ResultTable(World& w, GameObject* card, const PointsUI& p, float top) {
  struct Row {
    eng::Ref<CashIncrement> counter;
    const char* caption;
  };
  // The order here is the order on screen. The total must stay at index 4, since the loop
  // recognises it by its address to give it the strong style.
  const Row rows[] = {{p.level_reward, "Delivery reward"},
                      {p.parking_bonus, "Parking bonus"},
                      {p.incentives, "Good driving"},
                      {p.penalties, "Penalties"},
                      {p.total, "Total"}};
  float y = top;
  for (const Row& r : rows) {
    if (auto* c = r.counter.get()) {
      bool total = &r == &rows[4];
      ResultRow(w, card, &c->object(), r.caption, total ? y - 8 : y, total);
    }
    // Steps down even when a counter is missing, so the other rows keep their places. From a top
    // of -90 the rows start at -90, -134, -178 and -222, and the total at -266 - 8 = -274.
    y -= 44;
  }
}

void LayoutDialogues(World& w, UIManager* ui) {
  // Card runs before the type's own case, so the dialogue's direct children already sit on the
  // card when the code below places or searches for them.
  for (const DialogueLook& look : DialogueLooks()) {
    GameObject* panel = DialogueOf(ui, look.type);
    if (!panel) continue;
    GameObject* card = Card(w, panel, look);
    switch (look.type) {
      case DialogueType::Pause: {
        float y = 90;
        for (auto [slider, caption] : {std::pair{ui->music_slider.get(), "Music"}, std::pair{ui->sound_slider.get(), "Sound"}}) {
          // Skipping before y is lowered lets the next slider move up: Sound sits at 24 below
          // Music, but at 90 if there is no music slider.
          if (!slider) continue;
          Place(&slider->object(), {0.5f, 0.5f}, {70, y}, {300, 36});
          GameObject* cap = Child(w, card, slider->object().name() + "Caption");
          Place(cap, {0.5f, 0.5f}, {-165, y}, {150, 40});
          Label(cap, caption, 26, kMuted, 1);
          y -= 66;
        }
        break;
      }
      case DialogueType::OutofFuel: {
        GameObject* bar = ui->fuel_bar ? &ui->fuel_bar->object() : nullptr;
        if (bar) {
          GameObject* track = Child(w, card, "FuelTrack");
          Place(track, {0.5f, 0.5f}, {0, 20}, {420, 30});
          Look(track, "rounded", {0.05f, 0.05f, 0.07f, 0.9f});
          // The bar joins the card after its track and takes the same rectangle, so it is drawn on
          // top and the track shows where the bar is not filled.
          MoveTo(bar, card);
          Place(bar, {0.5f, 0.5f}, {0, 20}, {420, 30});
          Look(bar, "rounded", kCash);
        }
        if (auto* price = ui->fuel_cash_price.get()) {
          GameObject* cap = Child(w, card, "PriceCaption");
          Place(cap, {0.5f, 0.5f}, {-70, -40}, {220, 44});
          Label(cap, "Full tank for", 24, kMuted, 2);
          Place(&price->object(), {0.5f, 0.5f}, {90, -40}, {160, 44});
          Label(&price->object(), "", 30, kCash, 1);
        }
        break;
      }
      case DialogueType::LevelComplete:
      case DialogueType::LevelFail:
      case DialogueType::GameOver: {
        // Position in points_ui: 0 for a completed level, 1 for a failed one, 2 for game over. A
        // list too short for the index just leaves that card without a table.
        int index = look.type == DialogueType::LevelComplete ? 0 : look.type == DialogueType::LevelFail ? 1 : 2;
        if (index < static_cast<int>(ui->points_ui.size())) ResultTable(w, card, ui->points_ui[index], -90);
        if (GameObject* t = Named(card, "TimeTaken")) {
          Place(t, {0.5f, 1}, {0, -320}, {520, 36});
          Label(t, "", 22, kMuted);
        }
        for (GameObject* s : {Named(card, "FailText"), Named(card, "DamageText")}) {
          if (!s) continue;
          Place(s, {0.5f, 1}, {0, -330}, {560, 60});
          Label(s, "", 24, {1.0f, 0.55f, 0.5f, 1});
        }
        // This runs again for each of the three result dialogues, which does no harm as the same
        // place and text are set each time.
        for (auto& status : ui->completion_status)
          if (GameObject* s = status.get()) {
            Place(s, {0.5f, 1}, {0, -360}, {560, 36});
            Label(s, s->name() == "CareerStatus" ? "Next level unlocked" : "Job done: keep on trucking", 22, kGo);
          }
        if (GameObject* b = ui->level_Complete_btns.get()) {
          // The group has to be placed before ButtonRow runs, because the row works out its button
          // widths from the group's size.
          Place(b, {0.5f, 0}, {0, 0}, {look.card.x, 124}, {0.5f, 0});
          ButtonRow(b);
        }
        ButtonRow(card);
        break;
      }
      case DialogueType::DoubleRewardPanel: {
        // Track, ring and number share one centre and are added in that order: a faint full ring,
        // the countdown ring over it and the seconds on top.
        GameObject* track = Child(w, card, "CountdownTrack");
        Place(track, {0.5f, 0.5f}, {0, -10}, {150, 150});
        Look(track, "ring", {1, 1, 1, 0.15f});
        if (auto* c = ui->double_reward_circle.get()) {
          MoveTo(&c->object(), card);
          Place(&c->object(), {0.5f, 0.5f}, {0, -10}, {150, 150});
          c->sprite = "ring";
          c->color = kCash;
        }
        if (auto* t = ui->double_reward_timer.get()) {
          MoveTo(&t->object(), card);
          Place(&t->object(), {0.5f, 0.5f}, {0, -10}, {120, 80});
          Label(&t->object(), "", 52, kWhite);
        }
        break;
      }
      case DialogueType::JobSelection:
        for (std::size_t i = 0; i < ui->job_options_ui.size(); ++i) {
          JobSelectionInfo& j = ui->job_options_ui[i];
          GameObject* o = j.parent.get();
          if (!o) continue;
          // The index less one centres three offers at -360, 0 and 360. At 330 wide they are 30
          // apart and reach 525 to each side, inside the card's 580. A fourth would be centred at
          // 720, off the card.
          Place(o, {0.5f, 0.5f}, {(static_cast<float>(i) - 1.0f) * 360.0f, 10}, {330, 250});
          Look(o, "rounded", {0.18f, 0.22f, 0.30f, 1});
          if (auto* t = j.title.get()) {
            Place(&t->object(), {0.5f, 1}, {0, -16}, {300, 60});
            Label(&t->object(), "", 26, kWhite);
          }
          if (auto* img = j.img_position.get()) {
            Place(&img->object(), {0.5f, 0}, {0, 20}, {150, 140}, {0.5f, 0});
            img->color = {0.65f, 0.72f, 0.85f, 0.6f};  // the cargo picture's frame until one is set
          }
        }
        break;
      case DialogueType::Objective:
      case DialogueType::QuitPreviousJob: {
        // Nothing in the game closes these but the player.
        GameObject* ok = Child(w, card, "OkButton");
        // The closure holds a checked reference instead of a raw pointer, so a press after the
        // UIManager is gone does nothing.
        eng::Ref<UIManager> ref(ui);
        DialogueType t = look.type;
        ui::Binding close;
        close.operation = "Dialogue";
        close.fn = [ref, t] {
          if (auto* u = ref.get()) u->Dialogue(t, false);
        };
        ok->add<ui::Button>()->on_click.push_back(close);
        Look(ok, "rounded", kGo);
        Label(ok, "OK", 26);
        Place(ok, {0.5f, 0}, {0, 28}, {220, 68}, {0.5f, 0});
        break;
      }
      case DialogueType::RateUs:
        // Added when the dialogue brought no such button. Its label and colour come from the
        // "ControlsHandling:Rate" entry when ButtonRow runs after the switch.
        if (!Named(card, "RateButton")) {
          GameObject* rate = Child(w, card, "RateButton");
          rate->add<ui::Button>()->on_click.push_back(Op(ui, "ControlsHandling", "Rate"));
        }
        break;
      default:
        break;
    }
    // The three result dialogues have laid out their button rows inside the switch, together with
    // the shared button group, so they are left out here.
    if (look.type != DialogueType::LevelComplete && look.type != DialogueType::LevelFail &&
        look.type != DialogueType::GameOver)
      ButtonRow(card);
  }
}

// ---- prompts: short banners under the job panel ----

const char* PromptText(PromotType t) {
  // Types not listed fall through to the empty string after the switch, which Label takes as
  // "leave the text alone".
  switch (t) {
    case PromotType::FreeCam: return "Free camera: drag to look around";
    case PromotType::AttachTrailer: return "Reverse slowly onto the trailer";
    case PromotType::FuelBarRefill: return "Refuelling...";
    case PromotType::MapTarget: return "New target: follow the route";
    case PromotType::TollTax: return "Toll paid";
    case PromotType::RedSignalViolation: return "Red light jumped: penalty";
    case PromotType::GreenSignalReward: return "Stopped at the red light: bonus";
    case PromotType::TurnSignalViolation: return "Turn without indicating: penalty";
    case PromotType::TurnSignalReward: return "Indicated the turn: bonus";
    case PromotType::TollPlazaNotification: return "Toll plaza ahead";
  }
  return "";
}

void LayoutPrompts(World& w, UIManager* ui) {
  for (auto& p : ui->prompts) {
    GameObject* o = p.ui_element.get();
    if (!o) continue;
    bool gauge = p.prompt_type == PromotType::AttachTrailer;
    // Banners share one place, 128 below the top edge. The distance panel ends at 70 + 44 = 114,
    // so 14 stay free between them. The trailer banner is taller to make room for its gauge under
    // the message.
    Place(o, {0.5f, 1}, {0, -128}, {560, gauge ? 96.0f : 56.0f}, {0.5f, 1});
    Color tone = p.prompt_type == PromotType::RedSignalViolation || p.prompt_type == PromotType::TurnSignalViolation
                     ? Color{0.45f, 0.10f, 0.10f, 0.85f}
                     : kPlate;
    Look(o, "", tone);
    if (gauge) {
      // Children 0 and 1 are the gauge's fills, 2 the distance (UIManager fills them).
      GameObject* back = o->child(0);
      // The children are read by position, so their order must not change, and this has to happen
      // before "Message" is added below.
      GameObject* fill = o->child(1);
      GameObject* dist = o->child(2);
      if (back) {
        Place(back, {0.5f, 0}, {-40, 16}, {420, 22}, {0.5f, 0});
        Look(back, "rounded", {1, 1, 1, 0.2f});
      }
      if (fill) {
        // Same rectangle as the back, which shows behind it. It ends 170 right of the middle, just
        // where the distance text begins: 280 - 20 - 90 = 170.
        Place(fill, {0.5f, 0}, {-40, 16}, {420, 22}, {0.5f, 0});
        Look(fill, "rounded", kGo);
      }
      if (dist) {
        Place(dist, {1, 0}, {-20, 10}, {90, 34}, {1, 0});
        Label(dist, "", 24, kWhite, 2);
      }
    }
    if (p.prompt_type == PromotType::MapTarget)
      if (auto* target = ui->target_image.get()) {
        // The new target's picture comes and goes with its notice.
        MoveTo(&target->object(), o);
        Place(&target->object(), {0, 0.5f}, {12, 0}, {44, 44});
      }
    GameObject* text = Child(w, o, "Message");
    Place(text, {0.5f, 1}, {0, -6}, {540, 44}, {0.5f, 1});
    Label(text, PromptText(p.prompt_type), 24, kWhite);
  }
}

// ---- the driving HUD ----

// A switch of the HUD, anchored at a bottom corner; `label` sits on it.
ui::Button* Switch(GameObject* o, Vec2 corner, Vec2 pos, Vec2 size, const std::string& label, float font = 18) {
  // Returns the button without giving it a call, so the caller decides through bind whether one is
  // still needed.
  Place(o, corner, pos, size);
  if (auto* img = o->get<ui::Image>()) img->color = kWhite;  // its sprite tells on and off
  Label(o, label, font);
  return EnsureButton(o);
}

// Arranges what exists, and creates pedals, steering controls and some decoration if the HUD lacks
// them. The hub may be null; then there is no input manager either, and the parts that need one
// are skipped.
void LayoutHud(World& w, UIManager* ui, GamePlayInfo* hub) {
  GameObject* hud = DialogueOf(ui, DialogueType::GamePlayUI);
  if (!hud) return;
  Stretch(hud);
  MobileInputManager* input = hub ? hub->mobile_Input.get() : nullptr;
  const Vec2 bl{0, 0}, br{1, 0}, tl{0, 1}, tr{1, 1};

  // Top: job and distance centred, mini-map left, timer and pause right.
  if (GameObject* map = ui->map.get()) {
    Place(map, tl, {20, -20}, {220, 220});
    Look(map, "rounded", {0.05f, 0.07f, 0.10f, 0.55f});
    GameObject* rim = Child(w, map, "Frame");
    Stretch(rim, -4);
    Look(rim, "ring", {0.9f, 0.9f, 0.95f, 0.0f});  // invisible until the map package draws into it
  }
  if (auto* title = ui->job_title.get()) {
    GameObject* job = title->object().parent();
    Place(job, {0.5f, 1}, {0, -14}, {520, 50});
    Look(job, "", kPlate);
    Stretch(&title->object(), 8);
    Label(&title->object(), "", 26, kWhite);
  }
  if (GameObject* free = ui->free_roaming_text.get()) {
    // Takes the same rectangle as the job panel, so the two are alternatives and should not be
    // shown together.
    Place(free, {0.5f, 1}, {0, -14}, {520, 50});
    Look(free, "", kPlate);
    Label(free, "", 26, kTitle);
  }
  if (auto* dist = ui->destination_distance.get()) {
    GameObject* panel = dist->object().parent();
    Place(panel, {0.5f, 1}, {0, -70}, {240, 44});
    Look(panel, "rounded", kPlate);
    GameObject* cap = Child(w, panel, "Caption");
    Place(cap, {0, 0.5f}, {14, 0}, {100, 40});
    Label(cap, "Target", 20, kMuted, 1);
    Place(&dist->object(), {1, 0.5f}, {-14, 0}, {120, 40});
    Label(&dist->object(), "", 26, kWhite, 2);
  }
  if (GameObject* pause = Named(hud, "PauseButton")) {
    Place(pause, tr, {-20, -20}, {84, 84});
    Look(pause, "circle", {0.10f, 0.12f, 0.16f, 0.8f});
    Label(pause, "II", 34);
  }
  for (auto& t : ui->time_ui)
    if (GameObject* o = t.get()) {
      Place(o, tr, {-120, -26}, {150, 58});
      Look(o, "rounded", kPlate);
      // A timer that already shows a time keeps it; one without text starts at "0:00".
      Label(o, o->get<ui::Text>() && !o->get<ui::Text>()->text.empty() ? "" : "0:00", 30, kWhite);
    }

  // Bottom centre: speed, limit, fuel and health (DashboardView moves this panel).
  if (GameObject* info = ui->vehicle_info_panel.get()) {
    Place(info, {0.5f, 0}, {0, 0}, {400, 180});
    if (GameObject* frame = Named(info, "SpeedoFrame")) {
      Place(frame, {0.5f, 0}, {0, 14}, {150, 150});
      Look(frame, "circle", {0.06f, 0.07f, 0.10f, 0.8f});
      GameObject* rim = Child(w, frame, "Rim");
      Stretch(rim);
      Look(rim, "ring", {0.9f, 0.92f, 1.0f, 0.9f});
      if (GameObject* meter = ui->speedo_meter.get()) {
        Stretch(meter, 20);
        Label(meter, meter->get<ui::Text>() ? "" : "0", 46, kWhite);
        GameObject* unit = Child(w, frame, "Unit");
        Place(unit, {0.5f, 0}, {0, 22}, {100, 26}, {0.5f, 0});
        Label(unit, "km/h", 18, kMuted);
      }
      if (GameObject* toggle = Named(hud, "SpeedoMeterButton")) {
        // Moved in after rim, meter and unit, so the unseen button lies on top and catches taps
        // anywhere on the dial.
        MoveTo(toggle, frame);
        Stretch(toggle);
        Invisible(toggle);
      }
    }
    if (auto* limit = ui->speed_limit_text.get()) {
      GameObject* sign = &limit->object();
      Place(sign, {0.5f, 0}, {-140, 62}, {66, 66}, {0.5f, 0});
      Look(sign, "circle", kWhite);
      // Shows "40" until a limit has been set; a limit already in the text is kept.
      Label(sign, limit->text.empty() ? "40" : "", 26, {0.05f, 0.05f, 0.05f, 1});
      GameObject* ring = Child(w, sign, "Ring");
      Stretch(ring, -4);
      Look(ring, "ring", kStop);
      if (input) {
        struct Step {
          const char* name;
          const char* label;
          const char* value;
          float y;
        };
        // The value is passed as text and its sign gives the direction. The sign covers 62 to 128,
        // the minus button 14 to 54 and the plus button 136 to 176, so both keep a gap of 8.
        for (const Step& s : {Step{"SpeedLimitUpButton", "+", "3.34", 136}, Step{"SpeedLimitDownButton", "-", "-3.34", 14}}) {
          GameObject* b = Child(w, info, s.name);
          Place(b, {0.5f, 0}, {-140, s.y}, {56, 40}, {0.5f, 0});
          Look(b, "rounded", kNeutral);
          Label(b, s.label, 28);
          b->add<ui::Button>()->on_click.push_back(Op(input, "SpeedLimitUpdate", s.value));
        }
      }
    }
    struct Gauge {
      eng::Ref<ui::Image> bar;
      const char* caption;
      Color color;
      float y;
    };
    for (const Gauge& g : {Gauge{ui->gp_fuel_bar, "Fuel", kCash, 120}, Gauge{ui->damage_bar, "Health", kGo, 56}}) {
      ui::Image* bar = g.bar.get();
      if (!bar) continue;
      GameObject* gauge = Child(w, info, std::string(bar->object().name()) + "Gauge");
      Place(gauge, {0.5f, 0}, {140, g.y}, {120, 18}, {0.5f, 0});
      Look(gauge, "rounded", {0.05f, 0.05f, 0.07f, 0.8f});
      // The bar has to become a child of its track before Stretch, which sizes it to whatever
      // parent it has.
      MoveTo(&bar->object(), gauge);
      Stretch(&bar->object());
      bar->sprite = "rounded";
      bar->color = g.color;
      GameObject* cap = Child(w, info, std::string(bar->object().name()) + "Caption");
      Place(cap, {0.5f, 0}, {140, g.y + 20}, {120, 26}, {0.5f, 0});
      Label(cap, g.caption, 18, kMuted, 1);
    }
  }

  // Bottom right: the pedals under the right thumb, the switches it reaches above them.
  if (input) {
    struct Pedal {
      const char* name;
      const char* label;
      Vec2 pos, size;
      Color color;
      const char* down;
      const char* up;
    };
    for (const Pedal& p : {Pedal{"ThrottlePedal", "GAS", {-24, 22}, {120, 220}, kGo, "ThrottleDown", "ThrottleUp"},
                           Pedal{"BrakePedal", "BRAKE", {-160, 22}, {124, 150}, kStop, "BrakeDown", "BrakeUp"}}) {
      GameObject* o = Named(hud, p.name);
      // A pedal built with the HUD is reused and a missing one is created, so there is one of
      // each.
      if (!o) o = Child(w, hud, p.name);
      Place(o, br, p.pos, p.size);
      Look(o, "rounded", p.color);
      Label(o, p.label, 26);
      auto* b = EnsureButton(o);
      // Calls are added just where none exist, or a pedal bound when the HUD was built would send
      // its call twice.
      if (b->on_press.empty()) b->on_press.push_back(Op(input, p.down));
      if (b->on_release.empty()) b->on_release.push_back(Op(input, p.up));
    }
  }
  // Finds a switch by its entry in onOffButtons rather than by object name, and gives null if it
  // isn't registered or its image is gone.
  auto onoff = [&](ButtonName n) -> GameObject* {
    for (auto& b : ui->onOffButtons)
      if (b.btn_name == n && b.img) return &b.img->object();
    return nullptr;
  };
  // Leaves a button alone if it already has a click or press call. A second call to a toggle would
  // undo the first within the same tap.
  auto bind = [](ui::Button* b, ui::Binding call) {
    if (b && b->on_click.empty() && b->on_press.empty()) b->on_click.push_back(std::move(call));
  };
  if (GameObject* o = onoff(ButtonName::HandBrake)) {
    ui::Button* b = Switch(o, br, {-160, 186}, {124, 70}, "Hand brake", 17);
    if (input) bind(b, Op(input, "HandBrake"));
  }
  if (GameObject* o = onoff(ButtonName::GearBox)) {
    // The right-hand column stacks with gaps of 14: the throttle ends at 22 + 220 = 242 and the
    // gear starts at 256. Beside it the brake ends at 172, the hand brake runs from 186 to 256 and
    // cruise starts at 270.
    ui::Button* b = Switch(o, br, {-24, 256}, {120, 78}, "D / R", 26);
    if (input) bind(b, Op(input, "GearValue"));
  }
  if (GameObject* o = onoff(ButtonName::AutoAcceleration)) {
    ui::Button* b = Switch(o, br, {-160, 270}, {124, 64}, "Cruise", 20);
    if (input) bind(b, Op(input, "AutoAcceleration"));
  }
  if (GameObject* horn = Named(hud, "HornButton")) {
    Place(horn, br, {-300, 28}, {104, 104});
    Look(horn, "circle", {0.95f, 0.72f, 0.15f, 0.95f});
    Label(horn, "Horn", 22, {0.1f, 0.08f, 0.02f, 1});
  }
  if (GameObject* detach = ui->detach_btn.get()) {
    Place(detach, {1, 0.5f}, {-24, 60}, {120, 70});
    Look(detach, "rounded", kStop);
    Label(detach, "Detach", 22);
  }

  // Bottom left: the wheel (or arrows) under the left thumb, the lights it reaches above.
  bool use_buttons = DataStorage::instance && DataStorage::instance->SteeringOption() == 1;
  GameObject* wheel_obj = Named(hud, "SteeringWheel");
  if (!wheel_obj) wheel_obj = Child(w, hud, "SteeringWheel");
  Place(wheel_obj, bl, {34, 22}, {270, 270});
  GameObject* graphic = Named(wheel_obj, "Graphic");
  // Drawn here just when the wheel came without a graphic; one made with the HUD keeps its own
  // rim, hub and spokes.
  if (!graphic) {
    graphic = Child(w, wheel_obj, "Graphic");
    Stretch(graphic);
    Look(graphic, "ring", {0.85f, 0.88f, 0.95f, 0.9f});
    GameObject* hub_disc = Child(w, graphic, "Hub");
    Place(hub_disc, {0.5f, 0.5f}, {0, 0}, {96, 96});
    Look(hub_disc, "circle", {0.15f, 0.17f, 0.22f, 0.9f});
    for (auto [name, pos, size] : {std::tuple{"SpokeLeft", Vec2{-78, 0}, Vec2{70, 18}},
                                   std::tuple{"SpokeRight", Vec2{78, 0}, Vec2{70, 18}},
                                   std::tuple{"SpokeDown", Vec2{0, -78}, Vec2{18, 70}}}) {
      GameObject* s = Child(w, graphic, name);
      Place(s, {0.5f, 0.5f}, pos, size);
      Look(s, "rounded", {0.85f, 0.88f, 0.95f, 0.9f});
    }
  }
  auto* wheel = wheel_obj->get<eng::SteeringWheelWidget>();
  if (!wheel) wheel = wheel_obj->add<eng::SteeringWheelWidget>();
  wheel->graphic = graphic;
  if (hub) {
    // One wheel on screen: this one replaces any the truck set-up made.
    if (auto* old = hub->steering_wheel.get(); old && &old->object() != wheel_obj) w.destroy(&old->object());
    // Set after the previous wheel has been read and destroyed; the other way round, the handle to
    // the old one would be lost.
    hub->steering_wheel = wheel;
  }
  wheel_obj->set_active(!use_buttons);
  if (input) {
    struct Steer {
      const char* name;
      const char* label;
      float x;
      const char* down;
      const char* up;
    };
    // The arrows use the wheel's corner, the left one from 34 to 164 and the right one from 184 to
    // 314. Both are set up in either mode, and just the chosen kind is active.
    for (const Steer& s : {Steer{"SteerLeftButton", "<", 34, "LeftDown", "LeftUp"},
                           Steer{"SteerRightButton", ">", 184, "RightDown", "RightUp"}}) {
      GameObject* o = Named(hud, s.name);
      if (!o) o = Child(w, hud, s.name);
      Place(o, bl, {s.x, 30}, {130, 130});
      Look(o, "rounded", {0.15f, 0.17f, 0.22f, 0.8f});
      Label(o, s.label, 56);
      auto* b = EnsureButton(o);
      if (b->on_press.empty()) b->on_press.push_back(Op(input, s.down));
      if (b->on_release.empty()) b->on_release.push_back(Op(input, s.up));
      o->set_active(use_buttons);
    }
  }
  // The wheel ends at 22 + 270 = 292, so this row at 312 clears it by 20. Three switches of 82 at
  // 34, 128 and 222 leave gaps of 12, and the next row starts at 388, 14 above this one.
  if (GameObject* o = onoff(ButtonName::LeftIndicator)) bind(Switch(o, bl, {34, 312}, {82, 62}, "<", 34), LightsOp("LeftIndicator"));
  if (GameObject* o = onoff(ButtonName::Indicator)) bind(Switch(o, bl, {128, 312}, {82, 62}, "/!\\", 22), LightsOp("Alert"));
  if (GameObject* o = onoff(ButtonName::RightIndicator)) bind(Switch(o, bl, {222, 312}, {82, 62}, ">", 34), LightsOp("RightIndicator"));
  if (auto* head = ui->headlight_btn.image.get()) {
    ui::Button* b = Switch(&head->object(), bl, {34, 388}, {82, 62}, "Lights", 17);
    bind(b, LightsOp("HeadLights"));
  }
  if (GameObject* o = onoff(ButtonName::Wiper)) {
    // The wiper's look and its command are one button on screen.
    if (GameObject* cmd = Named(hud, "WiperHandlingButton")) {
      Place(cmd, bl, {128, 388}, {82, 62});
      // Clears just the command button's own picture and text; the wiper image moved into it next
      // stays visible and fills it.
      Invisible(cmd);
      MoveTo(o, cmd);
      Stretch(o);
      Look(o, "", kWhite);
      Label(o, "Wipers", 17);
    } else {
      Switch(o, bl, {128, 388}, {82, 62}, "Wipers", 17);
    }
  }
}

// The first level's tutorial: the gear step shows its own gear button where
// the HUD's sits; the drive step dims the screen around the pedals.
void LayoutTutorial(World& w, UIManager* ui, GamePlayInfo* hub) {
  MobileInputManager* input = hub ? hub->mobile_Input.get() : nullptr;
  if (GameObject* gear = ui->tutorial_ui_gear.get()) {
    Stretch(gear);
    Look(gear, "", {0, 0, 0, 0.45f});
    if (GameObject* hint = Named(gear, "Hint")) {
      Place(hint, {0.5f, 0.5f}, {0, 40}, {700, 120});
      Look(hint, "rounded", kPanel);
      Label(hint, "", 32, kTitle);
    }
    GameObject* b = Named(gear, "TutorialGearButton");
    // The button is created if there is an input manager to receive its call. Without a button the
    // arrow is left out too, as it would point at nothing.
    if (!b && input) {
      b = Child(w, gear, "TutorialGearButton");
      b->add<ui::Button>()->on_click.push_back(Op(input, "TutorialGear"));
    }
    if (b) {
      // The same numbers as the HUD's gear switch in LayoutHud. Change both together, or the
      // tutorial will teach the wrong spot.
      Place(b, {1, 0}, {-24, 256}, {120, 78});
      Look(b, "rounded", kStop);
      Label(b, "R", 36);
      GameObject* arrow = Child(w, gear, "Arrow");
      Place(arrow, {1, 0}, {-160, 266}, {90, 60});
      Look(arrow, "arrow", kTitle);
    }
  }
  if (GameObject* race = ui->tutorial_ui_race.get()) {
    Stretch(race);
    if (GameObject* hint = Named(race, "Hint")) {
      Place(hint, {0.5f, 0.5f}, {0, 90}, {700, 100});
      Look(hint, "rounded", kPanel);
      Label(hint, "Back up to the trailer: hold GAS, it drives in reverse now", 28, kTitle);
    }
    if (GameObject* got = Named(race, "RaceTutorialLayerRemoveButton")) {
      Place(got, {0.5f, 0.5f}, {0, -10}, {220, 64});
      StyleButton(got);
    }
    // The throttle stands for the pair: if the layer already has one, neither pedal is added.
    if (input && !Named(race, "ThrottlePedal")) {
      // Its own pedals: the HUD stays hidden until the trailer is coupled.
      for (auto [name, label, pos, size, color, down, up] :
           {std::tuple{"ThrottlePedal", "GAS", Vec2{-24, 22}, Vec2{120, 220}, kGo, "ThrottleDown", "ThrottleUp"},
            std::tuple{"BrakePedal", "BRAKE", Vec2{-160, 22}, Vec2{124, 150}, kStop, "BrakeDown", "BrakeUp"}}) {
        GameObject* o = Child(w, race, name);
        // Same places and sizes as the HUD's pedals, so the thumb finds them again once the layer
        // is gone.
        Place(o, {1, 0}, pos, size);
        Look(o, "rounded", color);
        Label(o, label, 26);
        auto* b = o->add<ui::Button>();
        b->on_press.push_back(Op(input, down));
        // One press does both: first the pedal call, then the removal of the layer, so the
        // player's first touch already drives.
        b->on_press.push_back(Op(ui, "RaceTutorialLayerRemove"));
        b->on_release.push_back(Op(input, up));
      }
    }
  }
}

// Back to front: HUD, tutorial layers, prompts, dialogues.
void Restack(UIManager* ui) {
  // Just direct children of the canvas are reordered; a widget that sits deeper keeps its place in
  // its own parent.
  GameObject* canvas = &ui->object();
  std::vector<GameObject*> order;
  order.push_back(DialogueOf(ui, DialogueType::GamePlayUI));
  order.push_back(ui->tutorial_ui_gear.get());
  order.push_back(ui->tutorial_ui_race.get());
  for (auto& p : ui->prompts) order.push_back(p.ui_element.get());
  for (auto& d : ui->dialogues)
    if (d.dialogue_name != DialogueType::GamePlayUI) order.push_back(d.dialogue.get());
  // Moving each one to the end in turn leaves them in the order of the list, the last in front.
  // Canvas children not in the list end up behind them.
  for (GameObject* o : order)
    if (o && o->parent() == canvas) MoveTo(o, canvas);
}

}  // namespace

// Runs once per interface, after its widgets exist: Card and Child create objects on each call, so
// a second pass would wrap the dialogues again. Sprites are registered first because the looks
// refer to them by name.
void LayoutGameplay(World& w, UIManager* ui) {
  if (!ui) return;
  RegisterSprites();
  // The hub is expected on the parent of the UIManager's object. If it isn't there the layout
  // still runs, without the controls that need the input manager.
  GameObject* root = ui->object().parent();
  GamePlayInfo* hub = root ? root->get<GamePlayInfo>() : nullptr;
  LayoutHud(w, ui, hub);
  LayoutPrompts(w, ui);
  LayoutDialogues(w, ui);
  LayoutTutorial(w, ui, hub);
  Restack(ui);
}

}  // namespace scenes
