/*
 * Builds the settings panel as a tree of widgets and hands its live parts to one
 * SettingPanelHandling component. Looks, words and button styles come from ui/settings.json; the
 * helpers turn them into selector rows, step bars and switches, and the returned images, labels
 * and animators are stored on the component. Controls reach their component by operation name and
 * string argument, so the strings here must match the names it answers to. BuildSettingPanel makes
 * the whole panel for a given object; BuildGameplaySettings wraps it for the pause menu, starts it
 * hidden and adds the button that opens it.
 */
#include "scenes/setting_panel_scene.h"

#include <functional>

#include "content/status.h"
#include "content/ui_content.h"
#include "platform/render/sprites.h"
#include "platform/ui/look.h"
#include "scenes/gameplay_ui.h"
#include "scenes/scene_list.h"
#include "settings/assist_settings.h"
#include "ui/set_screen_resolution.h"

namespace scenes {

namespace {

using eng::GameObject;
namespace ui = eng::ui;
namespace sp = eng::sprites;

// The number of step images Bar makes, and so the length of each bar vector stored on the panel.
constexpr int kBarSteps = 10;

// The panel's pictures: one per choice of each selector, and the bar steps.
void RegisterSettingSprites() {
  // SettingLooks runs twice when the gameplay settings are built with a pause card, so the flag
  // makes the pictures once per process.
  static bool done = false;
  if (done) return;
  done = true;
  auto style = [](eng::Color fill, eng::Color edge) {
    sp::ShapeStyle s;
    s.fill = fill;
    s.edge = edge;
    return s;
  };
  const eng::Color edge{1, 1, 1, 1};
  sp::make_and_register("SettingSteeringWheel", sp::Shape::Ring, style({0, 0, 0, 0}, {0.9f, 0.9f, 0.95f, 1}));
  sp::make_and_register("SettingSteeringButtons", sp::Shape::Arrow, style({0.2f, 0.7f, 1.0f, 1}, edge));
  sp::make_and_register("SettingSteeringTilt", sp::Shape::RoundedBox, style({0.95f, 0.6f, 0.15f, 1}, edge));
  sp::make_and_register("SettingTechniqueGear", sp::Shape::RoundedBox, style({0.35f, 0.4f, 0.5f, 1}, edge));
  sp::make_and_register("SettingTechniquePedals", sp::Shape::Disc, style({0.2f, 0.68f, 0.32f, 1}, edge));
  // The index in this array becomes the digit in the picture's name, and BuildSettingPanel lists
  // the same four names in the same order. A new quality needs a colour here, a higher loop limit,
  // a name in that list and a QualityChoice text.
  const eng::Color quality[] = {{0.8f, 0.25f, 0.2f, 1}, {0.95f, 0.6f, 0.15f, 1}, {0.3f, 0.75f, 0.35f, 1}, {0.3f, 0.6f, 1.0f, 1}};
  for (int i = 0; i < 4; ++i)
    sp::make_and_register("SettingQuality" + std::to_string(i), sp::Shape::Disc, style(quality[i], edge));
  sp::make_and_register("SettingBarFull", sp::Shape::RoundedBox, style({0.2f, 0.68f, 0.32f, 1}, {0.3f, 0.85f, 0.4f, 1}));
  sp::make_and_register("SettingBarEmpty", sp::Shape::RoundedBox, style({0.14f, 0.16f, 0.2f, 1}, {0.3f, 0.33f, 0.4f, 1}));
}

// Load errors are logged and do not stop the build: the caller gets whatever content was read. The
// result keeps a pointer to the world's log, so it must not be used after that world is gone.
content::UiContent SettingLooks(eng::World& w) {
  RegisterInterfaceSprites();
  RegisterSettingSprites();
  content::UiContentLoad load = content::LoadUiContent(content::Dir() + "/ui/settings.json");
  for (const std::string& e : load.errors) w.log().error("Settings panel: " + e);
  load.content.log = &w.log();
  // The content is a member of a local, not a local itself, so without the move it would be copied
  // on return.
  return std::move(load.content);
}

// Carries what every helper needs. It holds references to the world and to looks that are local to
// BuildSettingPanel, so it is for use during the build: a callback that runs later must not
// capture it.
struct Builder {
  eng::World& w;
  const content::UiContent& looks;
  SettingPanelHandling* panel;

  GameObject* Widget(GameObject* parent, const std::string& name, const std::string& look_id) const {
    return ui::make_widget(w, parent, name, looks.Widget(look_id));
  }
  GameObject* Text(GameObject* parent, const std::string& name, const std::string& look_id,
                   const std::string& text_id) const {
    // Works on a copy of the look, so the words set here do not leak into other widgets that use
    // the same entry.
    ui::Look l = looks.Widget(look_id);
    l.label = looks.Text(text_id);
    return ui::make_widget(w, parent, name, l);
  }
  // A button at the place of `look_id`, styled by the "buttons" entry `button_id`.
  GameObject* Button(GameObject* parent, const std::string& name, const std::string& look_id,
                     const std::string& button_id, eng::Component* target, const std::string& op,
                     const std::string& arg) const {
    // Place and size stay those of the widget entry, while sprite, colours, label and font size
    // are taken from the button entry. That lets one arrow style serve rows whose arrows sit
    // elsewhere.
    ui::Look l = looks.Widget(look_id);
    const content::UiButtonLook& b = looks.Button(button_id);
    l.sprite = b.sprite;
    l.color = b.color;
    l.label = b.label;
    l.font_size = b.font_size;
    l.text_color = b.text_color;
    GameObject* o = ui::make_widget(w, parent, name, l);
    o->add<ui::Button>()->on_click.push_back({eng::Ref<eng::Component>(target), op, arg, {}});
    return o;
  }
  // Row `i` of a column whose first row sits at `look_id`.
  GameObject* Row(GameObject* card, const std::string& name, const std::string& look_id, int i, float gap = 12.0f) const {
    GameObject* row = Widget(card, name, look_id);
    auto* rect = row->get<ui::RectTransform>();
    // Rows go down from the first by their own height plus the gap: with a height of 80 and a gap
    // of 12, row 2 sits 184 below row 0.
    rect->anchored_position.y -= static_cast<float>(i) * (rect->size.y + gap);
    return row;
  }
};

// One selector row: caption, left arrow, the choice's picture and label, right arrow.
OptionsUI Selector(const Builder& b, GameObject* card, int row_index, const std::string& name, const std::string& op,
                   const std::vector<std::string>& pictures, const std::string& choice_text) {
  GameObject* row = b.Row(card, name, "SelectorRow", row_index);
  b.Text(row, "Caption", "RowCaption", name + "Caption");
  // Both arrows call the same operation and differ in the argument alone, "-1" for back and "1"
  // for forward.
  b.Button(row, name + "Left", "ArrowLeft", "ArrowLeftButton", b.panel, op, "-1");
  b.Button(row, name + "Right", "ArrowRight", "ArrowRightButton", b.panel, op, "1");
  OptionsUI o;
  GameObject* picture = b.Widget(row, "Picture", "ChoicePicture");
  auto* img = picture->get<ui::Image>();
  // Uses the image the look already gave the widget and adds one when the look has none, so the
  // selector's image is set either way.
  o.img = img ? img : picture->add<ui::Image>();
  o.options = pictures;
  // Picture i and label i stand for the same choice, so the picture list and the numbered texts
  // must keep one order. For "SteeringChoice" with three pictures the texts read are
  // SteeringChoice0 to SteeringChoice2.
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    GameObject* label = b.Text(row, "Choice" + std::to_string(i), "ChoiceLabel", choice_text + std::to_string(i));
    // Every label starts hidden because they share one place in the row; the panel gets them in
    // gp_ui to show the one that fits the choice.
    label->set_active(false);
    o.gp_ui.push_back(label);
  }
  return o;
}

// One ten-step bar row: caption, minus, the steps, plus.
std::vector<eng::Ref<ui::Image>> Bar(const Builder& b, GameObject* card, int row_index, const std::string& name,
                                     const std::string& op) {
  GameObject* row = b.Row(card, name, "BarRow", row_index);
  b.Text(row, "Caption", "RowCaption", name + "Caption");
  GameObject* minus = b.Button(row, name + "Down", "ArrowLeft", "ArrowLeftButton", b.panel, op, "-1");
  // Bars borrow the selectors' arrow buttons for place and style, then replace the arrow's label
  // with a sign.
  if (auto* t = minus->get<ui::Text>()) t->text = "-";
  GameObject* plus = b.Button(row, name + "Up", "ArrowRight", "ArrowRightButton", b.panel, op, "1");
  if (auto* t = plus->get<ui::Text>()) t->text = "+";
  std::vector<eng::Ref<ui::Image>> steps;
  for (int i = 0; i < kBarSteps; ++i) {
    GameObject* step = b.Widget(row, "Step" + std::to_string(i), "BarStep");
    auto* rect = step->get<ui::RectTransform>();
    // Steps run to the right with 4.5 between them: at a width of 20, step 3 stands 73.5 from step
    // 0.
    rect->anchored_position.x += static_cast<float>(i) * (rect->size.x + 4.5f);
    auto* img = step->get<ui::Image>();
    if (!img) img = step->add<ui::Image>();
    // The bar is built empty; the setting's real level is not read here.
    img->sprite = "SettingBarEmpty";
    steps.push_back(img);
  }
  return steps;
}

// One on/off switch: caption and a track the player taps; the knob slides.
eng::Ref<ui::Animator> Switch(const Builder& b, GameObject* row, const std::string& name, const std::string& caption,
                              const std::string& op, const std::string& arg) {
  // The aids rows pass an empty caption because BuildSettingPanel makes theirs from the toggle's
  // label, which is not an entry of the looks' texts.
  if (!caption.empty()) b.Text(row, "Caption", "SwitchCaption", caption);
  GameObject* track = b.Widget(row, name, "SwitchTrack");
  track->add<ui::Button>()->on_click.push_back({eng::Ref<eng::Component>(b.panel), op, arg, {}});
  // The knob's two places are 30 either side of the middle and 12.5 down: its holder lifts it back.
  GameObject* knob = b.Widget(b.Widget(track, "KnobHolder", "SwitchKnobHolder"), "Knob", "SwitchKnob");
  // The animator sits on the knob, not the track, and is returned so that the caller can store it
  // in switch order.
  auto* anim = knob->add<ui::Animator>();
  knob->add<SettingSwitch>();
  return anim;
}

// The tester's resolution panel, opened from the settings card's Resolution button.
void ResolutionPanel(const Builder& b, GameObject* panel, GameObject* card) {
  // A child of the whole panel rather than of the card, while the button that opens it goes on the
  // card.
  GameObject* res_panel = b.Widget(panel, "ResolutionPanel", "ResolutionPanel");
  res_panel->add<ui::Button>();  // keeps taps off the settings below
  auto* res = res_panel->add<SetScreenResolution>();
  GameObject* res_card = b.Widget(res_panel, "ResolutionCard", "ResolutionCard");
  b.Widget(res_card, "Title", "ResolutionTitle");
  res->screen_resolution = b.Widget(res_card, "Facts", "ResolutionFacts")->get<ui::Text>();
  res->screen_label = b.looks.Text("ResolutionScreen");
  struct Axis {
    const char* name;
    float lo, hi;
    const char* op;
  };
  // Row 0 is the width and row 1 the height. The number sets the 70 step downwards and also picks
  // which fields of the component receive the text and the slider.
  int row = 0;
  for (Axis a : {Axis{"Width", 640, 3840, "UpdateWidth"}, Axis{"Height", 360, 2160, "UpdateHeight"}}) {
    ui::Look label = b.looks.Widget("ResolutionLabel");
    label.position.y -= static_cast<float>(row) * 70.0f;
    label.label = a.name;
    auto* text = ui::make_widget(b.w, res_card, std::string(a.name) + "Label", label)->get<ui::Text>();
    ui::Look at = b.looks.Widget("ResolutionSlider");
    at.position.y -= static_cast<float>(row) * 70.0f;
    auto* slider = ui::make_widget(b.w, res_card, std::string(a.name) + "Slider", at)->add<ui::Slider>();
    slider->min_value = a.lo;
    slider->max_value = a.hi;
    slider->whole_numbers = true;
    // The callback outlives this function, so it holds a checked reference to the component and
    // its own copy of the operation name. If the component is gone, moving the slider does
    // nothing.
    eng::Ref<SetScreenResolution> ref(res);
    std::string op = a.op;
    slider->on_value_changed.push_back([ref, op](float) {
      if (auto* r = ref.get()) r->invoke(op);
    });
    (row == 0 ? res->w_t : res->h_t) = text;
    (row == 0 ? res->width_slider : res->height_slider) = slider;
    ++row;
  }
  // Apply and Back stand 130 either side of the middle; at 220 wide that leaves 40 between them.
  ui::Look apply_at;
  apply_at.anchor = {0.5f, 0};
  apply_at.position = {130, 50};
  apply_at.size = {220, 72};
  ui::Look back_at = apply_at;
  back_at.position = {-130, 50};
  auto button = [&](GameObject* parent, const std::string& name, const std::string& id, ui::Look l,
                    const std::string& op, const std::string& arg) {
    // Every button made by this lambda calls the resolution component, including the one placed on
    // the settings card.
    const content::UiButtonLook& bl = b.looks.Button(id);
    l.sprite = bl.sprite;
    l.color = bl.color;
    l.label = bl.label;
    l.font_size = bl.font_size;
    l.text_color = bl.text_color;
    GameObject* o = ui::make_widget(b.w, parent, name, l);
    o->add<ui::Button>()->on_click.push_back({eng::Ref<eng::Component>(res), op, arg, {}});
  };
  button(res_card, "ResolutionApplyButton", "ApplyButton", apply_at, "SetResolution", "");
  button(res_card, "ResolutionBackButton", "BackButton", back_at, "PanelState", "false");
  // Hidden once it is complete. Its opening button must stay outside it, or it would be hidden too
  // and the panel could not be opened.
  res_panel->set_active(false);

  ui::Look open_at;
  open_at.anchor = {0.5f, 0};
  open_at.position = {0, 56};
  open_at.size = {240, 76};
  button(card, "ResolutionButton", "ResolutionButton", open_at, "PanelState", "true");
}

}  // namespace

// Turns each assist setting into a toggle in the order of the settings list: a key "abc" gives the
// widget name "abcSwitch" and keeps "abc" as the key. The position in the result is what the
// switch later sends as its argument.
std::vector<SettingToggle> ExtraSettingToggles() {
  std::vector<SettingToggle> out;
  for (const assists::SettingEntry& e : assists::Settings())
    out.push_back({std::string(e.key) + "Switch", std::string(e.label), std::string(e.key)});
  return out;
}

// Fills `panel`, which the caller owns and may show or hide, and returns the component added to
// it. When `close` has a target, the close button calls that; otherwise it calls the panel's own
// PanelState with "false".
SettingPanelHandling* BuildSettingPanel(eng::World& w, GameObject* panel, const SettingClose& close) {
  content::UiContent looks = SettingLooks(w);
  auto* handling = panel->add<SettingPanelHandling>();
  handling->setting_panel = panel;
  Builder b{w, looks, handling};
  ui::apply_look(*panel, looks.Widget("SettingBackdrop"));
  panel->add<ui::Button>();  // no calls: keeps taps off whatever is below
  GameObject* card = b.Widget(panel, "SettingCard", "SettingCard");
  b.Widget(card, "Title", "SettingTitle");

  // The order of the pictures fixes the number of each choice, so reordering them changes what a
  // choice number shows.
  handling->steering_mode = Selector(b, card, 0, "Steering", "SteeringMode",
                                     {"SettingSteeringWheel", "SettingSteeringButtons", "SettingSteeringTilt"}, "SteeringChoice");
  handling->driving_technique = Selector(b, card, 1, "Technique", "DrivingTechnique",
                                         {"SettingTechniqueGear", "SettingTechniquePedals"}, "TechniqueChoice");
  handling->quality_mode = Selector(b, card, 2, "Quality", "GraphicsSetting",
                                    {"SettingQuality0", "SettingQuality1", "SettingQuality2", "SettingQuality3"}, "QualityChoice");
  handling->sound_bar_img = Bar(b, card, 0, "Sound", "SoundUpdate");
  handling->music_bar_img = Bar(b, card, 1, "Music", "MusicUpdate");
  handling->steering_sensitiviy_bar_img = Bar(b, card, 2, "Sensitivity", "SteeringUpdate");
  handling->empty_bar = "SettingBarEmpty";
  handling->fill_bar = "SettingBarFull";

  struct SwitchDef {
    const char* name;
    const char* caption;
    const char* op;
  };
  // Places the three switches side by side, 40 apart: at a row width of 300 the third starts 680
  // right of the first.
  int column = 0;
  for (const SwitchDef& s : {SwitchDef{"MirrorSwitch", "MirrorCaption", "MirrorHandling"},
                             SwitchDef{"MiniMapSwitch", "MiniMapCaption", "MiniMap"},
                             SwitchDef{"TrailsSwitch", "TrailsCaption", "DirectionalTrails"}}) {
    GameObject* row = b.Widget(card, std::string(s.name) + "Row", "SwitchRow");
    auto* rect = row->get<ui::RectTransform>();
    rect->anchored_position.x += static_cast<float>(column++) * (rect->size.x + 40.0f);
    // These three take places 0 to 2 in animators, and the extra toggles follow, so toggle i has
    // its animator at 3 + i. A switch added here moves all the later ones.
    handling->animators.push_back(Switch(b, row, s.name, s.caption, s.op, ""));
  }
  // The driving aids and accessibility switches: a page of their own over the rows above,
  // with room for their captions to wrap at the larger text size.
  GameObject* aids = b.Widget(card, "AidsPage", "AidsPage");
  aids->add<ui::Button>();  // no calls: keeps taps off the rows it covers
  b.Widget(aids, "Title", "AidsTitle");
  // The opening button is on the card and the back button on the page itself; both call AidsPage,
  // with "true" to open and "false" to return.
  GameObject* open = b.Button(card, "AidsButton", "AidsButton", "AidsButton", handling, "AidsPage", "true");
  b.Button(aids, "AidsBackButton", "AidsBackButton", "AidsBackButton", handling, "AidsPage", "false");
  handling->aids_page = aids;
  handling->aids_button = open;
  // Stored before the loop, which reads the stored list, so the index sent by a switch and the
  // entry it means come from the same vector.
  handling->extra_toggles = ExtraSettingToggles();
  for (std::size_t i = 0; i < handling->extra_toggles.size(); ++i) {
    const SettingToggle& t = handling->extra_toggles[i];
    GameObject* row = b.Widget(aids, t.id + "Row", "ExtraRow");
    auto* rect = row->get<ui::RectTransform>();
    // Two toggles to a line, left then right: toggle 5 goes in the right column (5 % 2 = 1) of the
    // third line (5 / 2 = 2).
    rect->anchored_position.x += static_cast<float>(i % 2) * (rect->size.x + 20.0f);
    rect->anchored_position.y -= static_cast<float>(i / 2) * (rect->size.y + 6.0f);
    ui::Look caption = looks.Widget("ExtraCaption");
    caption.label = t.label;
    ui::make_widget(w, row, "Caption", caption);
    // The argument is the toggle's index as text, not its key, so extra_toggles must keep its
    // order after the build.
    handling->animators.push_back(Switch(b, row, t.id, "", "ExtraToggle", std::to_string(i)));
  }
  aids->set_active(false);

  // Along the bottom edge: reset on the left, close on the right.
  ui::Look reset_at;
  reset_at.anchor = {0, 0};
  reset_at.position = {170, 56};
  reset_at.size = {240, 76};
  ui::Look close_at = reset_at;
  // Keeps the size and height of the reset button and mirrors it to the right corner: 170 in from
  // the edge on both sides.
  close_at.anchor = {1, 0};
  close_at.position = {-170, 56};
  auto button = [&](const std::string& id, const ui::Look& at, eng::Component* target, const std::string& op,
                    const std::string& arg) {
    ui::Look l = at;
    const content::UiButtonLook& bl = looks.Button(id);
    l.sprite = bl.sprite;
    l.color = bl.color;
    l.label = bl.label;
    l.font_size = bl.font_size;
    l.text_color = bl.text_color;
    // The prefix sets these names apart, so "ResetButton" in the looks becomes the widget
    // "SettingResetButton".
    GameObject* o = ui::make_widget(w, card, "Setting" + id, l);
    o->add<ui::Button>()->on_click.push_back({eng::Ref<eng::Component>(target), op, arg, {}});
  };
  button("ResetButton", reset_at, handling, "ResetSetting", "");
  ResolutionPanel(b, panel, card);
  if (close.target)
    button("CloseButton", close_at, close.target, close.op, close.arg);
  else
    button("CloseButton", close_at, handling, "PanelState", "false");
  return handling;
}

// Builds the panel under `canvas` with the default close, so its close button hides it through
// PanelState. Without a pause card the panel is still built and returned, but no button to open it
// is made.
SettingPanelHandling* BuildGameplaySettings(eng::World& w, GameObject* canvas, GameObject* pause_card) {
  GameObject* panel = w.create("SettingPanel", canvas);
  panel->add<ui::RectTransform>();
  SettingPanelHandling* handling = BuildSettingPanel(w, panel, {});
  // Switched off after the build, so the panel stays out of sight until PanelState is called with
  // "true".
  panel->set_active(false);
  if (pause_card) {
    // Loaded again because BuildSettingPanel's looks end with that call.
    content::UiContent looks = SettingLooks(w);
    ui::Look at = looks.Widget("PauseSettingButton");  // on the pause card, under its sliders
    const content::UiButtonLook& bl = looks.Button("SettingButton");
    at.sprite = bl.sprite;
    at.color = bl.color;
    at.label = bl.label;
    at.font_size = bl.font_size;
    at.text_color = bl.text_color;
    GameObject* open = ui::make_widget(w, pause_card, "SettingButton", at);
    // The button lives on the pause card, outside the hidden panel, so it can be pressed while the
    // panel is off.
    open->add<ui::Button>()->on_click.push_back({eng::Ref<eng::Component>(handling), "PanelState", "true", {}});
  }
  return handling;
}

}  // namespace scenes
