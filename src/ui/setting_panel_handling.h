#pragma once
// The settings panel, the same in the main menu and in the gameplay scene.
// Every choice is stored at once; while a gameplay scene runs (the hub
// exists) the choices with a live effect are applied to the running game too.
// The panel's arrows, switches and buttons call its operations.
#include <string>
#include <vector>

#include "platform/scene/world.h"
#include "platform/ui/widgets.h"

// One option selector: the picture of the selected choice, one picture per
// choice, and per choice an object shown only while it is selected (its label).
struct OptionsUI {
  eng::Ref<eng::ui::Image> img;
  std::vector<std::string> options;
  std::vector<eng::ObjectRef> gp_ui;
};

// A further on/off setting the panel builds a switch for: a stored int key,
// on when non-zero; absent (and after a reset) it is off.
struct SettingToggle {
  std::string id;     // the switch's object name
  std::string label;
  std::string key;    // preference key
};

// Moves a switch's knob toward the side its animator's "MirrorOn" asks for and
// colours it: green on, red off.
class SettingSwitch : public eng::Component {
  ENG_COMPONENT(SettingSwitch)
 public:
  static constexpr float kOnX = 30.0f;
  static constexpr float kY = -12.5f;
  float speed = 240.0f;  // reference units per second
  void on_frame() override;
  // Where the knob sits and how it is coloured for `on`, at once.
  void Place(bool on);
};

class SettingPanelHandling : public eng::Component {
  ENG_COMPONENT(SettingPanelHandling)
 public:
  eng::ObjectRef setting_panel;
  eng::ObjectRef aids_page, aids_button;  // the aids page covers the rows its button sits among
  OptionsUI steering_mode;
  OptionsUI driving_technique;
  OptionsUI quality_mode;
  std::vector<eng::Ref<eng::ui::Image>> sound_bar_img;
  std::vector<eng::Ref<eng::ui::Image>> music_bar_img;
  std::vector<eng::Ref<eng::ui::Image>> steering_sensitiviy_bar_img;
  std::string empty_bar;
  std::string fill_bar;
  // The switches: 0 side mirror, 1 mini-map, 2 directional trails, then the extra toggles.
  std::vector<eng::Ref<eng::ui::Animator>> animators;
  std::vector<SettingToggle> extra_toggles;  // their switches follow the three in `animators`
  int current_driving_mode = 0;
  int current_driving_technique = 0;
  int current_quality_settings = 0;

  // Each time the panel opens it shows what the store holds.
  void on_shown() override;
  ENG_OPERATIONS(SettingPanelHandling)

  void PanelState(bool value);
  // Opens the aids page in place of its button, or goes back.
  void AidsPage(bool open);
  void SteeringMode(int value);
  void DrivingTechnique(int value);
  void GraphicsSetting(int value);
  void SoundUpdate(int value);
  void MusicUpdate(int value);
  void SteeringUpdate(int value);
  static float VolumneUpdate(float volumne, int value);
  void MirrorHandling();
  void MiniMap();
  void DirectionalTrails();
  void Directionaltrail();
  // Flips extra toggle `index` (its switch follows).
  void ExtraToggle(int index);
  void ResetSetting();
  void DefaultSetSteeringOption();
  void DefaultSetDrivingTechnique();
  void DefaultQualitySetting();
  void UpdateOptionUI(const OptionsUI& option, int value);
  void VolumneUIUpdate(float volumne, const std::vector<eng::Ref<eng::ui::Image>>& img);
  void NodeSet(int index, bool value);
  void AnimationHandling(int index, bool value);

  // Stored values the panel reads (the keys belong to the store, the truck
  // catalogue and the sound manager; these fall back to the raw keys where
  // that component is not in the scene).
  int StoredDrivingTechnique() const;
  float StoredSteeringSensitivity() const;
  float StoredSound() const;
  float StoredMusic() const;
  bool ExtraToggleOn(int index) const;

 private:
  static int Step(int current, int value, std::size_t choices);
  bool InGameplay() const;
  void ApplySteeringMode();
  void Click();
};
