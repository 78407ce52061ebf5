#pragma once
// The one user-interface component of the gameplay scene: dialogues (full
// panels, one of them the driving HUD) and prompts (short notices that may
// hide themselves), plus the result panels' count-up.
#include <string>
#include <vector>

#include "platform/scene/world.h"
#include "platform/ui/look.h"
#include "platform/ui/widgets.h"
#include "core/gameplay_view.h"
#include "core/ui_types.h"

class CashIncrement;
class RewardedVideoHandling;

// The gameplay dialogues' button commands, as the buttons name them.
ENG_ENUM(GameplayCommand, Pause, Resume, Restart, Home, ModeSelection, Next, TimeVideo, TimeVideoCancel, HealthVideo,
         HealthVideoCancel, NotEnoughCash, ModeVideo, FreeCashVideo, ModeCross, MoreApp, Rate, DoubleReward,
         DoubleRewardClose, CrossJob, DetachPanel, Detach, DetachCancel, CancelSetTarget, CancelRemoveTarget)
// The out-of-fuel card's three buttons.
ENG_ENUM(FuelRefillOption, FuelVideo, FuelCash, FuelCross)

struct MusicSoundStates {
  State state = State::dialogue_visible;
  bool music_mute = false;
  bool sound_mute = false;
};

struct Dialogues {
  DialogueType dialogue_name = DialogueType::MainMenu;
  eng::ObjectRef dialogue;
  std::vector<MusicSoundStates> music_sound_states;
};

struct Prompt {
  PromotType prompt_type = PromotType::FreeCam;
  eng::ObjectRef ui_element;
  float active_time = 0.0f;  // > 0: hides itself that long after each showing
};

struct OnOffButton {
  ButtonName btn_name = ButtonName::HeadLight;
  eng::Ref<eng::ui::Image> img;
  std::string unpressed_sprite;
  std::string pressed_sprite;
};

struct MultipleStateButton {
  eng::Ref<eng::ui::Image> image;
  std::string off_state_sprite;
  std::string middle_state_sprite;
  std::string on_state_sprite;
};

// The five counters of one result panel.
struct PointsUI {
  eng::Ref<CashIncrement> level_reward;
  eng::Ref<CashIncrement> parking_bonus;
  eng::Ref<CashIncrement> incentives;
  eng::Ref<CashIncrement> penalties;
  eng::Ref<CashIncrement> total;
};

// A widget that sits elsewhere while the camera is in the cab, where the
// vehicle panel takes the top edge.
struct CabPlacement {
  eng::ObjectRef widget;
  eng::ui::Look outside;
  eng::ui::Look cab;
};

struct JobSelectionInfo {
  eng::ObjectRef parent;
  eng::Ref<eng::ui::Text> title;
  eng::Ref<eng::ui::Image> img_position;
};

class UIManager : public GameplayView {
  ENG_COMPONENT(UIManager)
 public:
  std::vector<::Prompt> prompts;
  std::vector<Dialogues> dialogues;
  std::vector<OnOffButton> onOffButtons;
  MultipleStateButton headlight_btn;
  eng::Ref<eng::ui::Image> gp_fuel_bar;
  eng::Ref<eng::ui::Image> fuel_bar;
  eng::Ref<eng::ui::Text> fuel_cash_price;
  eng::ObjectRef map;
  eng::ObjectRef vehicle_info_panel;
  eng::ObjectRef attach_trailer;
  eng::Ref<eng::ui::Text> job_title;
  std::vector<std::string> title_option;
  eng::Ref<eng::ui::Text> destination_distance;
  eng::Ref<eng::ui::Slider> music_slider;
  eng::Ref<eng::ui::Slider> sound_slider;
  eng::Ref<eng::ui::Slider> traffic_slider;
  eng::Ref<eng::ui::Canvas> gameplay_canvas;
  std::vector<eng::ObjectRef> time_ui;
  eng::Ref<eng::ui::Image> target_image;
  std::vector<std::string> map_target_sprite;
  eng::ObjectRef detach_btn;
  // The attach gauge's message for each CouplingAdvice (None: its usual text),
  // and its plate's colour while it advises and while it does not.
  std::vector<std::string> coupling_advice_text;
  eng::Color attach_plate_color{0, 0, 0, 1}, attach_advice_color{0, 0, 0, 1};
  std::vector<PointsUI> points_ui;
  eng::ObjectRef free_roaming_text;
  eng::ObjectRef speedo_meter;
  eng::Ref<eng::ui::Text> speed_limit_text;
  eng::ObjectRef level_Complete_btns;
  eng::Ref<eng::ui::Image> double_reward_circle;
  eng::Ref<eng::ui::Text> double_reward_timer;
  std::vector<JobSelectionInfo> job_options_ui;
  eng::Ref<eng::ui::Image> damage_bar;
  std::vector<eng::ObjectRef> completion_status;  // [0] career, [1] mode run
  std::vector<eng::ObjectRef> level_fail_status;  // [0] usual text, [1] cargo damage
  eng::ObjectRef tutorial_ui_gear;
  eng::ObjectRef tutorial_ui_race;
  eng::ObjectRef tutorial_race_hint;  // the drive step's "Got it" card
  // The delivery card's job lines.
  eng::Ref<eng::ui::Text> delivery_company;
  eng::Ref<eng::ui::Image> delivery_cargo;
  eng::Ref<eng::ui::Text> delivery_reward;
  eng::Ref<eng::ui::Text> delivery_time;
  // The no-network notice shown when a video is asked for offline (the store
  // dialogue's panel takes its place once the store comes to this scene).
  eng::ObjectRef connection_error;
  RewardedVideo rewarded_video = RewardedVideo::None;
  // The rewarded-video protocol on this object, with one grant per purpose this screen rewards.
  eng::Ref<RewardedVideoHandling> videos;
  bool view_update = false;
  std::vector<CabPlacement> cab_placements;

  // Asks for a rewarded video when shown and listens for its completion.
  void on_shown() override;
  void on_hidden() override;
  void on_first_run() override;
  // Button-bound operations by name: "ControlsHandling" with its command,
  // "RefillFuel", "AutoParking" ("true"/"false") and the HUD's operations.
  ENG_OPERATIONS(UIManager)

  // Commands of the gameplay dialogues (click sound first); by name, an unknown one is refused with a warning.
  void ControlsHandling(GameplayCommand command);
  void RefillFuel(FuelRefillOption option);
  void AutoParking(bool value);
  // Loads the scene `value` build indices before this one (0 reloads it).
  void SceneUpdate(int value);
  void ShowRewardedVideo();
  void VideoComplete();
  // The ads service's event for a video closed before its end.
  void VideoClosed();
  void MusicVolume();
  void SoundVolume();
  void Horn();
  void WiperHandling();
  void HandBrakeSound() override;
  void OnOffButtonsUpdate(ButtonName name, bool value) override;
  void HeadLightBtn(int value) override;
  void CruiseOn(bool on) override;

  // HUD read-outs and the job panel.
  void Destination(int value) override;
  void SpeedLimitTextUpdate(int value) override;
  void SpeedoMeter();
  void FuelBar(float value) override;
  void DamageBarHandling(float value) override;
  void MapTargetUpdate(int index, PromotType promot_type, bool value) override;
  void AttachTrailer(float percent, int digit) override;
  void AttachTrailerAdvice(CouplingAdvice advice) override;
  void DetachButton(bool value) override;
  void JobTitle(const std::string& value) override;
  void JobAndDestinationDisable() override;
  void JobOptions(int index, const std::string& company_name, const std::string& job_sprite) override;
  void JobOptionsShown(int count) override;
  void JobSelect(int index);
  void StartGame() override;
  void DeliveryTask(const std::string& company, const std::string& cargo_icon, int reward, float seconds) override;
  void EngnieStart();
  void TutorialResume() override;
  void TutorialGearDone() override;
  void RaceTutorialLayerRemove();
  void HideTutorialHint();
  // The pause card's free-roaming offer: the card gives way to the video offer.
  void ModeVideoOffer();
  // The no-network notice's OK.
  void CloseConnectionError();
  void DashboardView(bool value) override;
  static void SetRectTransform(eng::ui::RectTransform* rect, int y);
  void UpdateMapTarget();
  void SetTarget();
  void RemoveTarget();

  // Dialogues and prompts.
  void Dialogue(DialogueType type, bool value) override;
  void DialogueSound(const Dialogues& dialogue, bool value);
  void Prompt(PromotType type, bool value) override;
  eng::Routine WaitForDelay(float delay, PromotType type, bool value);
  void MapState(bool value);
  void DialogueFuelSatatus();
  // Whether a dialogue's panel is shown now (its object's own active flag).
  bool IsDialogueShown(DialogueType type) const override;
  // The panel of the first entry for `type`, or null.
  eng::GameObject* DialoguePanel(DialogueType type) const;
  // Hides a dialogue that only the player closes (its "OK" button).
  void CloseDialogue(DialogueType type) { Dialogue(type, false); }

  // Result panels.
  void EarnedCash(int index, int level_reward, int parking_bonus, int incentives, int penalties, int total) override;
  void GameOverEarnedCash(int index, int incentives, int penalties, int total) override;
  void ResetPointText(int index);
  void ActiveDoubleReward();
  void CancelDoubleReward();
  // The offer's close button: no video, the card's buttons at once.
  void CloseDoubleReward();
  // The result card's pace: figures, then the total, then the double-reward offer's countdown.
  static constexpr float kResultFiguresDelay = 1.0f;
  static constexpr float kResultTotalDelay = 0.8f;
  static constexpr double kDoubleRewardSeconds = 4.0;
  void FreeModePopUp();
  void LevelFailStatus() override;
  void TimeUIRemove() override;

 private:
  eng::Routine DoubleRewardCountdown();
  eng::RoutineId double_reward_countdown_{};
  eng::Routine EngineStartDelay();
  void StopTruck() override;
  void ReleaseTruck() override;
  void NextAfterResult();
  // False when no video could start (no network, ads not started, none ready).
  bool RequestRewardedVideo();
  void ShowConnectionError();
  void SetUpVideos();
  // One grant per purpose this screen rewards (the handling's table).
  void GrantFreeCash();
  void GrantExtraTime();
  void GrantFuelRefill();
  void GrantModeUnlock();
  void GrantDoubleReward();
  void GrantHealthRefill();
  // The last career level: its pay-out first, on the completion panel, then
  // the game-complete notice (0 not asked, 1 waiting for the pay-out, 2 shown).
  int game_complete_step_ = 0;
  eng::Routine CountUp(int index, int level_reward, int parking_bonus, int incentives, int penalties, int total);
  void SetTimer(bool running);
};

// Dims or lights an image on press and release.
class HighLightUI : public eng::Component {
  ENG_COMPONENT(HighLightUI)
 public:
  float alpha_on = 1.0f;
  float alpha_off = 0.4f;
  eng::Ref<eng::ui::Image> image;
  void on_first_run() override;
  void HighlightOn();
  void HighlightOff();
  ENG_OPERATIONS(HighLightUI)
};

// Clears its widget's colour when hidden so the next fade-in starts from nothing.
class ImageColor : public eng::Component {
  ENG_COMPONENT(ImageColor)
 public:
  bool text_color = false;
  bool disable = false;
  void on_hidden() override;
};

// Fades its widget's picture (or its text) in each time it is shown, from
// nothing to the colour it was built with; ImageColor clears it when hidden.
class FadeIn : public eng::Component {
  ENG_COMPONENT(FadeIn)
 public:
  float seconds = 0.3f;
  bool text_color = false;
  void on_created() override;
  void on_shown() override;

 private:
  eng::Color* Colour();
  eng::Routine Fade();
  eng::Color to_{1, 1, 1, 1};
};

// Shows one of its instructions, chosen at random, each time it is shown.
class RandomInstructions : public eng::Component {
  ENG_COMPONENT(RandomInstructions)
 public:
  eng::Ref<eng::ui::Text> instruction_text;
  std::vector<std::string> instructions;
  void on_shown() override;
};
