/*
 * Runs the settings panel: each control changes a stored value, shows it, and passes it to
 * whatever live object uses it. Showing the panel reads the stored values back into the selectors,
 * bars and switches. The sound manager and the truck catalogue are asked first where they exist;
 * otherwise the preferences are read and written directly, so the panel also works in scenes
 * without them. A switch's state travels through an animator parameter, which the panel sets and
 * the knob follows on its own frames.
 */
#include "ui/setting_panel_handling.h"

#include <algorithm>
#include <cmath>

#include "cameras/camera_control.h"
#include "core/data_storage.h"
#include "core/game_play_info.h"
#include "core/scene_index.h"
#include "driving/mobile_input_manager.h"
#include "gameplay/vehicle_setting.h"
#include "settings/quality_setting.h"
#include "settings/sound_manager.h"
#include "ui/ui_manager.h"
#include "vehicle/vehicles.h"

namespace {

// The link between panel and knob: AnimationHandling and NodeSet write it, SettingSwitch::on_frame
// reads it.
constexpr const char* kSwitchParameter = "MirrorOn";
// Matches the tenths in VolumneUpdate: one press is one bar step.
constexpr int kBarSteps = 10;
constexpr eng::Color kOnColor{0, 1, 0, 1};
constexpr eng::Color kOffColor{1, 0, 0, 1};

GamePlayInfo* hub() { return GamePlayInfo::instance.get(); }
DataStorage* store() { return DataStorage::instance.get(); }

}  // namespace

// ---- switch knob ----

void SettingSwitch::Place(bool on) {
  // Jumps straight to the end position with no slide. The object's position and the rect's are set
  // together so that they agree.
  object().set_local_position({on ? kOnX : -kOnX, kY, 0.0f});
  if (auto* rect = object().get<eng::ui::RectTransform>()) rect->anchored_position = {on ? kOnX : -kOnX, kY};
  if (auto* img = object().get<eng::ui::Image>()) img->color = on ? kOnColor : kOffColor;
}

// Slides the knob toward the side the animator names, and lands on the goal once it is within one
// step, so it never swings past. With 5 units to go and a step of 2 it moves 2, 2, then the last
// 1. The colour changes at once, ahead of the slide.
void SettingSwitch::on_frame() {
  auto* anim = object().get<eng::ui::Animator>();
  auto* rect = object().get<eng::ui::RectTransform>();
  if (!anim || !rect) return;
  bool on = anim->get_int(kSwitchParameter) != 0;
  float goal = on ? kOnX : -kOnX;
  float x = rect->anchored_position.x;
  float step = speed * world().delta_time();
  x = std::abs(goal - x) <= step ? goal : x + (goal > x ? step : -step);
  rect->anchored_position = {x, kY};
  object().set_local_position({x, kY, 0.0f});
  if (auto* img = object().get<eng::ui::Image>()) img->color = on ? kOnColor : kOffColor;
}

// ---- panel ----

bool SettingPanelHandling::InGameplay() const { return hub() != nullptr; }

void SettingPanelHandling::Click() {
  if (auto* s = SoundManager::instance.get()) s->ButtonClickSound();
}

// The animators must be in this order: 0 mirrors, 1 mini map, 2 trails, and from 3 on the extra
// toggles in their own order. Without a data store the first three show off.
void SettingPanelHandling::on_shown() {
  DefaultSetSteeringOption();
  DefaultSetDrivingTechnique();
  DefaultQualitySetting();
  DataStorage* d = store();
  NodeSet(0, d && d->Mirror());
  NodeSet(1, d && d->MiniMap());
  NodeSet(2, d && d->DirectionalTrails());
  for (std::size_t i = 0; i < extra_toggles.size(); ++i)
    NodeSet(3 + static_cast<int>(i), ExtraToggleOn(static_cast<int>(i)));
  VolumneUIUpdate(StoredSound(), sound_bar_img);
  VolumneUIUpdate(StoredMusic(), music_bar_img);
  VolumneUIUpdate(StoredSteeringSensitivity(), steering_sensitiviy_bar_img);
}

void SettingPanelHandling::PanelState(bool value) {
  auto* p = setting_panel.get();
  if (!p) return;
  // Over whatever dialogue opened it.
  if (value) p->set_as_last_sibling();
  p->set_active(value);
}

void SettingPanelHandling::AidsPage(bool open) {
  if (auto* page = aids_page.get()) page->set_active(open);
  if (auto* button = aids_button.get()) button->set_active(!open);
}

// Wraps to the far end instead of counting round: with 3 choices, 2 + 1 gives 0 and 0 - 1 gives 2,
// but 1 + 3 also gives 0. A step of 0 keeps a valid index. The sum is taken in long long so that a
// large step cannot overflow, and an empty list gives 0.
int SettingPanelHandling::Step(int current, int value, std::size_t choices) {
  int last = static_cast<int>(choices) - 1;
  if (last < 0) return 0;
  long long next = static_cast<long long>(current) + value;
  if (next < 0) return last;
  if (next > last) return 0;
  return static_cast<int>(next);
}

// A value outside the list keeps the old sprite, while the objects in gp_ui whose index is not the
// value are switched off.
void SettingPanelHandling::UpdateOptionUI(const OptionsUI& option, int value) {
  if (auto* img = option.img.get()) {
    if (value >= 0 && value < static_cast<int>(option.options.size()))
      img->sprite = option.options[static_cast<std::size_t>(value)];
    img->set_native_size();
  }
  for (std::size_t i = 0; i < option.gp_ui.size(); ++i)
    if (auto* o = option.gp_ui[i].get()) o->set_active(static_cast<int>(i) == value);
}

// ---- selectors ----

void SettingPanelHandling::ApplySteeringMode() {
  // Clamped before the cast, so a stored index out of range or a longer option list still gives a
  // mode from 0 to 2.
  if (GamePlayInfo* h = hub())
    if (auto* input = h->mobile_Input.get())
      input->inputType = static_cast<SteeringOptions>(std::clamp(current_driving_mode, 0, 2));
}

// Reads the choice back without a click or a write. The mode must be set before ApplySteeringMode,
// which takes it from the member.
void SettingPanelHandling::DefaultSetSteeringOption() {
  DataStorage* d = store();
  current_driving_mode = d ? d->SteeringOption() : 0;
  UpdateOptionUI(steering_mode, current_driving_mode);
  ApplySteeringMode();
}

void SettingPanelHandling::DefaultSetDrivingTechnique() {
  current_driving_technique = StoredDrivingTechnique();
  UpdateOptionUI(driving_technique, current_driving_technique);
}

void SettingPanelHandling::DefaultQualitySetting() {
  DataStorage* d = store();
  current_quality_settings = d ? d->QualitySettingIndex() : 0;
  UpdateOptionUI(quality_mode, current_quality_settings);
}

void SettingPanelHandling::SteeringMode(int value) {
  Click();
  current_driving_mode = Step(current_driving_mode, value, steering_mode.options.size());
  UpdateOptionUI(steering_mode, current_driving_mode);
  if (DataStorage* d = store()) d->SteeringOption(current_driving_mode);
  ApplySteeringMode();
}

void SettingPanelHandling::DrivingTechnique(int value) {
  Click();
  current_driving_technique = Step(current_driving_technique, value, driving_technique.options.size());
  UpdateOptionUI(driving_technique, current_driving_technique);
  // The fallback writes the same key that StoredDrivingTechnique reads when there is no truck
  // catalogue.
  if (Vehicles* v = Vehicles::instance.get())
    v->DrivingTechnique(current_driving_technique);
  else
    world().prefs().set_int("DrivingTechnique", current_driving_technique);
}

// A value of 0 applies the current index again, which ResetSetting relies on. Without a data store
// only the selector changes.
void SettingPanelHandling::GraphicsSetting(int value) {
  Click();
  current_quality_settings = Step(current_quality_settings, value, quality_mode.options.size());
  UpdateOptionUI(quality_mode, current_quality_settings);
  DataStorage* d = store();
  if (!d) return;
  d->ChooseQuality(current_quality_settings);
  // The main menu always draws at the top level.
  if (world().active_scene() != scene::kMainMenu) world().set_quality_level(current_quality_settings);
  // Mirror and mini map are read after ChooseQuality, so if the choice changed them, the switches,
  // the map and the side mirrors follow at once.
  AnimationHandling(0, d->Mirror());
  AnimationHandling(1, d->MiniMap());
  if (GamePlayInfo* h = hub()) {
    if (auto* ui = h->ui_manager.get()) ui->MapState(d->MiniMap());
    if (auto* cam = h->camera_control.get()) cam->SideMirrorsHandling(d->Mirror());
    // The road shows the new level's scenery at once.
    if (auto* q = world().find_component<QualitySetting>()) q->Apply();
  }
}

// ---- bars ----

float SettingPanelHandling::VolumneUpdate(float volumne, int value) {
  // A stored value that is not a finite number counts as 0, so one press up repairs it to 0.1.
  float v = (std::isfinite(volumne) ? volumne : 0.0f) + static_cast<float>(value) / 10.0f;
  // Whole tenths, so ten steps up from 0 land exactly on 1.
  v = std::round(v * 10.0f) / 10.0f;
  // The ends hold: 1.0 and one step up gives 1.1, cut back to 1.
  return std::clamp(v, 0.0f, 1.0f);
}

// The new level is set before the click is asked for, so the click comes after the change. The bar
// is then drawn from the value read back, not from the one requested.
void SettingPanelHandling::SoundUpdate(int value) {
  float next = VolumneUpdate(StoredSound(), value);
  if (auto* s = SoundManager::instance.get())
    s->SoundVolume(next);
  else
    world().prefs().set_float("SoundVolume", next);
  Click();
  VolumneUIUpdate(StoredSound(), sound_bar_img);
}

void SettingPanelHandling::MusicUpdate(int value) {
  Click();
  float next = VolumneUpdate(StoredMusic(), value);
  if (auto* s = SoundManager::instance.get())
    s->MusicVolume(next);
  else
    world().prefs().set_float("MusicVolume", next);
  VolumneUIUpdate(StoredMusic(), music_bar_img);
}

void SettingPanelHandling::SteeringUpdate(int value) {
  Click();
  // The floor keeps repeated presses down from taking the steering away altogether; VolumneUpdate
  // alone would go to 0.
  const float next = std::max(kLowestSteeringSensitivity, VolumneUpdate(StoredSteeringSensitivity(), value));
  if (Vehicles* v = Vehicles::instance.get()) {
    v->SteeringSensitivity(next);
  } else {
    // The value and its flag are saved as one change. Without the flag, StoredSteeringSensitivity
    // would go on answering 0.5 until the catalogue's first run.
    eng::PrefTransaction t(world().prefs());
    world().prefs().set_float("SteeringSensitivity", next);
    world().prefs().set_int("SteeringSensitivitySet", 1);  // the trucks' first run keeps it
    t.commit();
  }
  // Comes after the store, so the vehicle's setting is refreshed once the new value is in place.
  if (GamePlayInfo* h = hub())
    if (auto* vs = h->vehicle_setting.get()) vs->SteeringValueSet();
  VolumneUIUpdate(StoredSteeringSensitivity(), steering_sensitiviy_bar_img);
}

void SettingPanelHandling::VolumneUIUpdate(float volumne, const std::vector<eng::Ref<eng::ui::Image>>& img) {
  for (int i = 0; i < kBarSteps && i < static_cast<int>(img.size()); ++i)
    if (auto* bar = img[static_cast<std::size_t>(i)].get())
      // Compared in tenths: 0.3 stored as 0.29999 still fills three steps.
      bar->sprite = static_cast<float>(i) < volumne * 10.0f - 1e-3f ? fill_bar : empty_bar;
}

// ---- switches ----

void SettingPanelHandling::MirrorHandling() {
  // The stored value is flipped first, and the knob and the mirrors both follow what is read back.
  // Without a store there is only the click.
  Click();
  DataStorage* d = store();
  if (!d) return;
  d->Mirror(!d->Mirror());
  AnimationHandling(0, d->Mirror());
  if (GamePlayInfo* h = hub())
    if (auto* cam = h->camera_control.get()) cam->SideMirrorsHandling(d->Mirror());
}

void SettingPanelHandling::MiniMap() {
  Click();
  DataStorage* d = store();
  if (!d) return;
  d->MiniMap(!d->MiniMap());
  AnimationHandling(1, d->MiniMap());
  if (GamePlayInfo* h = hub())
    if (auto* ui = h->ui_manager.get()) ui->MapState(d->MiniMap());
}

void SettingPanelHandling::DirectionalTrails() {
  Click();
  DataStorage* d = store();
  if (!d) return;
  d->DirectionalTrails(!d->DirectionalTrails());
  AnimationHandling(2, d->DirectionalTrails());
}

// Flips the same stored value as DirectionalTrails, but with no click and no knob movement; the
// knob is placed afresh when the panel is next shown.
void SettingPanelHandling::Directionaltrail() {
  DataStorage* d = store();
  if (!d) return;
  d->DirectionalTrails(!d->DirectionalTrails());
  world().log().info(std::string("Dtrails:  ") + (d->DirectionalTrails() ? "True" : "False"));
}

bool SettingPanelHandling::ExtraToggleOn(int index) const {
  if (index < 0 || index >= static_cast<int>(extra_toggles.size())) return false;
  return world().prefs().get_int(extra_toggles[static_cast<std::size_t>(index)].key) != 0;
}

// The index counts within extra_toggles; its knob sits three places later among the animators, so
// toggle 0 drives animator 3.
void SettingPanelHandling::ExtraToggle(int index) {
  if (index < 0 || index >= static_cast<int>(extra_toggles.size())) return;
  Click();
  bool on = !ExtraToggleOn(index);
  world().prefs().set_int(extra_toggles[static_cast<std::size_t>(index)].key, on ? 1 : 0);
  AnimationHandling(3 + index, on);
}

// For changes while the panel is open: only the parameter is set, and the knob slides there by
// itself. It is left alone when it already means the same, and an index without an animator is
// ignored.
void SettingPanelHandling::AnimationHandling(int index, bool value) {
  if (index < 0 || index >= static_cast<int>(animators.size())) return;
  auto* anim = animators[static_cast<std::size_t>(index)].get();
  if (!anim) return;
  if ((anim->get_int(kSwitchParameter) != 0) != value) anim->set_int(kSwitchParameter, value ? 1 : 0);
}

// For opening the panel: the parameter and the knob are set together, so the knobs do not slide
// into place each time it is shown.
void SettingPanelHandling::NodeSet(int index, bool value) {
  if (index < 0 || index >= static_cast<int>(animators.size())) return;
  auto* anim = animators[static_cast<std::size_t>(index)].get();
  if (!anim) return;
  anim->set_int(kSwitchParameter, value ? 1 : 0);
  if (auto* knob = anim->object().get<SettingSwitch>()) knob->Place(value);
}

// ---- reset ----

void SettingPanelHandling::ResetSetting() {
  Click();
  DataStorage* d = store();
  // Stored before the Default call below, which reads the choice back, shows it and applies it to
  // the input.
  if (d) d->SteeringOption(0);
  DefaultSetSteeringOption();
  if (Vehicles* v = Vehicles::instance.get())
    v->DrivingTechnique(0);
  else
    world().prefs().set_int("DrivingTechnique", 0);
  DefaultSetDrivingTechnique();
  if (d) {
    // Puts the default index in place, then steps by 0, so the default goes through the same
    // storing and applying as a player's choice.
    current_quality_settings = d->DefaultSettingIndex();
    GraphicsSetting(0);
  }
  {
    // Stored only: the sound sources take them when the sound manager next re-applies its volumes.
    eng::PrefTransaction t(world().prefs());
    // These writes share one transaction, so the reset values are saved together.
    if (Vehicles* v = Vehicles::instance.get())
      v->SteeringSensitivity(0.5f);
    else
      world().prefs().set_float("SteeringSensitivity", 0.5f);
    world().prefs().set_float("SoundVolume", 0.5f);
    world().prefs().set_float("MusicVolume", 0.3f);
    if (d && !d->DirectionalTrails()) d->DirectionalTrails(true);
    t.commit();
  }
  if (GamePlayInfo* h = hub())
    if (auto* vs = h->vehicle_setting.get()) vs->SteeringValueSet();
  VolumneUIUpdate(StoredSound(), sound_bar_img);
  VolumneUIUpdate(StoredMusic(), music_bar_img);
  VolumneUIUpdate(StoredSteeringSensitivity(), steering_sensitiviy_bar_img);
  // The mirror and mini map switches were already brought up to date by GraphicsSetting; the
  // trails and the extra toggles are left to do here.
  AnimationHandling(2, d && d->DirectionalTrails());
  for (std::size_t i = 0; i < extra_toggles.size(); ++i) {
    world().prefs().set_int(extra_toggles[i].key, 0);
    AnimationHandling(3 + static_cast<int>(i), false);
  }
}

// ---- stored values ----

int SettingPanelHandling::StoredDrivingTechnique() const {
  if (Vehicles* v = Vehicles::instance.get()) return v->DrivingTechnique();
  return world().prefs().get_int("DrivingTechnique");
}

// Three sources in turn: the truck catalogue when it exists, 0.5 while neither start-up nor this
// panel has stored a value, and then the saved number, raised to the lowest allowed. A choice made
// before the first run is thus kept, because SteeringUpdate sets the second flag.
float SettingPanelHandling::StoredSteeringSensitivity() const {
  if (Vehicles* v = Vehicles::instance.get()) return v->SteeringSensitivity();
  // Before the truck catalogue's first run the key is absent: it will start at 0.5.
  if (world().prefs().get_int("StartUpSetting") != 1 && world().prefs().get_int("SteeringSensitivitySet") != 1) return 0.5f;
  return std::max(kLowestSteeringSensitivity, world().prefs().get_float("SteeringSensitivity", 0.0f, 1.0f, 0.5f));
}

// Asks the sound manager first and falls back to the key SoundUpdate writes without one, so
// reading and writing use the same place.
float SettingPanelHandling::StoredSound() const {
  if (auto* s = SoundManager::instance.get()) return s->Sound();
  return world().prefs().get_float("SoundVolume");
}

float SettingPanelHandling::StoredMusic() const {
  if (auto* s = SoundManager::instance.get()) return s->Music();
  return world().prefs().get_float("MusicVolume");
}

eng::OperationTable SettingPanelHandling::describe_operations() {
  return eng::OperationTable()
      .add("PanelState", &SettingPanelHandling::PanelState)
      .add("AidsPage", &SettingPanelHandling::AidsPage)
      .add("SteeringMode", &SettingPanelHandling::SteeringMode)
      .add("DrivingTechnique", &SettingPanelHandling::DrivingTechnique)
      .add("GraphicsSetting", &SettingPanelHandling::GraphicsSetting)
      .add("SoundUpdate", &SettingPanelHandling::SoundUpdate)
      .add("MusicUpdate", &SettingPanelHandling::MusicUpdate)
      .add("SteeringUpdate", &SettingPanelHandling::SteeringUpdate)
      .add("MirrorHandling", &SettingPanelHandling::MirrorHandling)
      .add("MiniMap", &SettingPanelHandling::MiniMap)
      .add("DirectionalTrails", &SettingPanelHandling::DirectionalTrails)
      .add("Directionaltrail", &SettingPanelHandling::Directionaltrail)
      .add("ExtraToggle", &SettingPanelHandling::ExtraToggle)
      .add("ResetSetting", &SettingPanelHandling::ResetSetting);
}
