// The gameplay scene: the hub and every gameplay component, wired.
#include "cameras/camera_control.h"
#include "platform/audio/audio_source.h"
#include "platform/packages/camera_rig.h"
#include "platform/render/components.h"
#include "driving/distance_calculation.h"
#include "gameplay/game_manager.h"
#include "core/game_play_info.h"
#include "gameplay/level_designing.h"
#include "gameplay/fuel_handling.h"
#include "driving/lights_handling.h"
#include "navigation/full_screen_map_handling.h"
#include "ui/keyboard_driving.h"
#include "driving/mobile_input_manager.h"
#include "content/levels.h"
#include "scenes/gameplay_layout.h"
#include "scenes/gameplay_parts.h"
#include "scenes/scene_list.h"
#include "scenes/levels_scene.h"
#include "scenes/vehicles_scene.h"
#include "scenes/world_scene.h"
#include "settings/sound_manager.h"
#include "gameplay/time_system.h"
#include "ui/cash_increment.h"
#include "ui/ui_manager.h"
#include "gameplay/vehicle_setting.h"
#include "world/world_service.h"

namespace scenes {

namespace {

using eng::GameObject;
using eng::World;

// How each dialogue mutes music and effects while shown and after it hides.
std::vector<MusicSoundStates> MuteRules(DialogueType t) {
  switch (t) {
    case DialogueType::GamePlayUI:
      return {{State::dialogue_visible, false, false}};
    case DialogueType::Pause:
    case DialogueType::LevelComplete:
    case DialogueType::GameComplete:
    case DialogueType::LevelFail:
    case DialogueType::GameOver:
    case DialogueType::FullScreenMapUI:
      return {{State::dialogue_visible, true, true}, {State::dialogue_invisible, false, false}};
    default:
      return {};
  }
}

// Seconds a prompt stays before hiding itself; 0 stays until hidden by code.
float PromptTime(PromotType t) {
  switch (t) {
    case PromotType::TollTax:
    case PromotType::RedSignalViolation:
    case PromotType::GreenSignalReward:
    case PromotType::TurnSignalViolation:
    case PromotType::TurnSignalReward:
      return 3.0f;
    case PromotType::TollPlazaNotification:
    case PromotType::MapTarget:
      return 4.0f;
    default:
      return 0.0f;
  }
}

GameObject* Panel(World& w, GameObject* parent, const std::string& name) {
  GameObject* o = w.create(name, parent);
  o->add<eng::ui::RectTransform>();
  o->set_active(false);
  return o;
}

eng::Ref<CashIncrement> Counter(World& w, GameObject* panel, const char* name) {
  GameObject* o = w.create(name, panel);
  o->add<eng::ui::Text>()->text = "0";
  auto* c = o->add<CashIncrement>();
  c->set_enabled(false);
  return c;
}

// ---- the interface's widgets: HUD read-outs, driving buttons, command buttons ----

GameObject* Widget(World& w, GameObject* parent, const std::string& name, eng::Vec2 at = {0, 0}) {
  GameObject* o = w.create(name, parent);
  o->add<eng::ui::RectTransform>()->anchored_position = at;
  return o;
}

eng::Ref<eng::ui::Text> TextWidget(World& w, GameObject* parent, const std::string& name, std::string text = {}) {
  auto* t = Widget(w, parent, name)->add<eng::ui::Text>();
  t->text = std::move(text);
  return t;
}

eng::Ref<eng::ui::Image> Bar(World& w, GameObject* parent, const std::string& name) {
  auto* img = Widget(w, parent, name)->add<eng::ui::Image>();
  img->sprite = name;
  img->filled = true;
  return img;
}

GameObject* DialoguePanel(UIManager* ui, DialogueType t) {
  for (auto& d : ui->dialogues)
    if (d.dialogue_name == t) return d.dialogue.get();
  return nullptr;
}

// A button that sends `arg` to operation `op` of the interface.
void CommandButton(World& w, UIManager* ui, GameObject* parent, const std::string& op, const std::string& arg) {
  if (!parent) return;
  GameObject* o = Widget(w, parent, arg.empty() ? op + "Button" : arg + "Button");
  o->add<eng::ui::Image>()->sprite = "Button";
  o->add<eng::ui::Text>()->text = arg.empty() ? op : arg;
  o->add<eng::ui::Button>()->on_click.push_back({eng::Ref<eng::Component>(ui), op, arg, {}});
}

void WireDialogueButtons(World& w, UIManager* ui) {
  struct Row {
    DialogueType dialogue;
    const char* op;
    std::vector<const char*> args;
  };
  const std::vector<Row> rows = {
      {DialogueType::GamePlayUI, "ControlsHandling", {"Pause"}},
      {DialogueType::Pause, "ControlsHandling", {"Resume", "Restart", "Home"}},
      {DialogueType::TimeRewardedVideo, "ControlsHandling", {"TimeVideo", "TimeVideoCancel"}},
      {DialogueType::HealthRewardedVideo, "ControlsHandling", {"HealthVideo", "HealthVideoCancel"}},
      {DialogueType::OutofFuel, "RefillFuel", {"FuelVideo", "FuelCash", "FuelCross"}},
      {DialogueType::NotEnoughCash, "ControlsHandling", {"FreeCashVideo", "NotEnoughCash"}},
      {DialogueType::ModeVideoDialogue, "ControlsHandling", {"ModeVideo", "ModeCross"}},
      {DialogueType::ParkingDialogue, "AutoParking", {"true", "false"}},
      {DialogueType::DoubleRewardPanel, "ControlsHandling", {"DoubleReward"}},
      {DialogueType::JobSelection, "ControlsHandling", {"CrossJob"}},
      {DialogueType::QuitJob, "ControlsHandling", {"Detach", "DetachCancel"}},
      {DialogueType::SetTarget, "ControlsHandling", {"CancelSetTarget"}},
      {DialogueType::RemoveTarget, "ControlsHandling", {"CancelRemoveTarget"}},
      {DialogueType::LevelFail, "ControlsHandling", {"Restart", "Home"}},
      {DialogueType::GameOver, "ControlsHandling", {"Restart", "Home", "ModeSelection"}},
      {DialogueType::GameComplete, "ControlsHandling", {"Home", "ModeSelection"}},
      {DialogueType::ModeSelectionUnlock, "ControlsHandling", {"ModeSelection", "Home"}},
  };
  for (const auto& r : rows)
    for (const char* a : r.args) CommandButton(w, ui, DialoguePanel(ui, r.dialogue), r.op, a);
  for (const char* a : {"Next", "Restart", "Home"}) CommandButton(w, ui, ui->level_Complete_btns.get(), "ControlsHandling", a);
  CommandButton(w, ui, DialoguePanel(ui, DialogueType::DeliveryTaskOption), "StartGame", "");
  CommandButton(w, ui, DialoguePanel(ui, DialogueType::EngineStart), "EngnieStart", "");
  CommandButton(w, ui, DialoguePanel(ui, DialogueType::SetTarget), "SetTarget", "");
  CommandButton(w, ui, DialoguePanel(ui, DialogueType::RemoveTarget), "RemoveTarget", "");
}

void WireHud(World& w, UIManager* ui) {
  GameObject* hud = DialoguePanel(ui, DialogueType::GamePlayUI);

  GameObject* job = Widget(w, hud, "JobPanel", {0, 320});
  ui->job_title = TextWidget(w, job, "JobTitle");
  GameObject* distance = Widget(w, hud, "DestinationPanel", {0, 280});
  ui->destination_distance = TextWidget(w, distance, "Distance", "0m");
  GameObject* free_text = Widget(w, hud, "FreeRoamingText", {0, 320});
  free_text->add<eng::ui::Text>()->text = "Free roaming";
  free_text->set_active(false);
  ui->free_roaming_text = free_text;

  GameObject* info = Widget(w, hud, "VehicleInfoPanel", {-1, 0});
  ui->vehicle_info_panel = info;
  GameObject* speedo_frame = Widget(w, info, "SpeedoFrame");
  speedo_frame->add<eng::ui::Image>()->sprite = "SpeedoFrame";
  ui->speedo_meter = Widget(w, speedo_frame, "SpeedoMeter");
  ui->speed_limit_text = TextWidget(w, info, "SpeedLimit");
  ui->gp_fuel_bar = Bar(w, info, "FuelBar");
  ui->damage_bar = Bar(w, info, "DamageBar");
  GameObject* attach = Widget(w, hud, "AttachTrailerPanel");
  ui->attach_trailer = attach;

  ui->target_image = Widget(w, hud, "MapTarget", {560, 260})->add<eng::ui::Image>();
  ui->map_target_sprite = {"MapTargetTrailer", "MapTargetDropPoint", "MapTargetServiceBay", "MapTargetFreeDrop"};
  GameObject* detach = Widget(w, hud, "DetachButton", {560, -120});
  detach->add<eng::ui::Image>()->sprite = "Detach";
  detach->add<eng::ui::Button>()->on_click.push_back({eng::Ref<eng::Component>(ui), "ControlsHandling", "DetachPanel", {}});
  detach->set_active(false);
  ui->detach_btn = detach;

  // The attach-trailer gauge: two fill images and the distance text.
  if (ui->prompts.size() > 1)
    if (GameObject* gauge = ui->prompts[1].ui_element.get()) {
      Bar(w, gauge, "AttachGaugeBack");
      Bar(w, gauge, "AttachGaugeFill");
      TextWidget(w, gauge, "AttachDistance", "0m");
    }

  const char* names[] = {"HeadLight", "Hazard", "LeftIndicator", "RightIndicator",
                         "Wiper",     "GearBox", "HandBrake",    "Cruise"};
  for (int i = 0; i <= static_cast<int>(ButtonName::AutoAcceleration); ++i) {
    if (static_cast<ButtonName>(i) == ButtonName::HeadLight) continue;  // a three-state switch
    GameObject* o = Widget(w, hud, std::string(names[i]) + "Button");
    auto* img = o->add<eng::ui::Image>();
    std::string base = names[i];
    img->sprite = base + "Off";
    ui->onOffButtons.push_back({static_cast<ButtonName>(i), img, base + "Off", base + "On"});
  }
  GameObject* head = Widget(w, hud, "HeadLightButton");
  ui->headlight_btn = {head->add<eng::ui::Image>(), "HeadLightOff", "HeadLightLow", "HeadLightHigh"};
  ui->headlight_btn.image->sprite = "HeadLightOff";
  for (const char* op : {"Horn", "WiperHandling", "SpeedoMeter"}) CommandButton(w, ui, hud, op, "");

  // Volumes on the pause panel.
  GameObject* pause = DialoguePanel(ui, DialogueType::Pause);
  eng::Ref<UIManager> ref(ui);
  ui->music_slider = Widget(w, pause, "MusicSlider", {0, 60})->add<eng::ui::Slider>();
  ui->sound_slider = Widget(w, pause, "SoundSlider", {0, 0})->add<eng::ui::Slider>();
  if (auto* sound = SoundManager::instance.get()) {
    ui->music_slider->set_value_without_notify(sound->Music());
    ui->sound_slider->set_value_without_notify(sound->Sound());
  }
  ui->music_slider->on_value_changed.push_back([ref](float) {
    if (auto* u = ref.get()) u->MusicVolume();
  });
  ui->sound_slider->on_value_changed.push_back([ref](float) {
    if (auto* u = ref.get()) u->SoundVolume();
  });

  // The first level's tutorial: the gear step, then the drive with a dimming layer.
  GameObject* gear = Widget(w, hud->parent(), "TutorialGear");
  TextWidget(w, gear, "Hint", "Put the truck in reverse");
  gear->set_active(false);
  ui->tutorial_ui_gear = gear;
  GameObject* race = Widget(w, hud->parent(), "TutorialRace");
  race->add<eng::ui::Image>()->color = {0, 0, 0, 0.5f};
  TextWidget(w, race, "Hint", "Back up to the trailer");
  CommandButton(w, ui, race, "RaceTutorialLayerRemove", "");
  race->set_active(false);
  ui->tutorial_ui_race = race;

  // The double-reward offer's countdown.
  GameObject* offer = DialoguePanel(ui, DialogueType::DoubleRewardPanel);
  ui->double_reward_circle = Bar(w, offer, "DoubleRewardCircle");
  ui->double_reward_circle->fill_method = 2;
  ui->double_reward_timer = TextWidget(w, offer, "DoubleRewardTimer", "9");

  // Free-roaming job options.
  GameObject* jobs = DialoguePanel(ui, DialogueType::JobSelection);
  for (int i = 0; i < 3; ++i) {
    GameObject* option = Widget(w, jobs, "JobOption" + std::to_string(i), {static_cast<float>(i - 1) * 360.0f, 0});
    option->add<eng::ui::Button>()->on_click.push_back(
        {eng::Ref<eng::Component>(ui), "JobSelect", std::to_string(i), {}});
    ui->job_options_ui.push_back(
        {option, TextWidget(w, option, "Title"), Widget(w, option, "Cargo")->add<eng::ui::Image>()});
    option->set_active(false);
  }

  // The out-of-fuel dialogue's price and level.
  GameObject* fuel = DialoguePanel(ui, DialogueType::OutofFuel);
  ui->fuel_bar = Bar(w, fuel, "OutOfFuelBar");
  ui->fuel_cash_price = TextWidget(w, fuel, "Price");
}

// The player's camera: the rig moves it, the camera control picks the view.
CameraControl* BuildGameplayCamera(World& w, GameObject* root) {
  GameObject* cam = w.create("Main Camera", root);
  cam->set_tag("MainCamera");
  auto* c = cam->add<eng::Camera>();
  c->far_clip = 1200.0f;
  c->field_of_view = 55.0f;
  cam->add<eng::AudioListener>();
  cam->add<eng::CameraRig>();
  return cam->add<CameraControl>();
}

}  // namespace

void BuildGameplay(World& w, eng::SceneLoader& loader) {
  EnsureAppWide(w);
  BuildWorld(w);
  GameObject* root = w.create("GamePlay");
  auto* hub = root->add<GamePlayInfo>();
  hub->damage_ratio = 0.1f;
  hub->game_manager = root->add<GameManager>();

  auto* levels = w.create("LevelsDesigning", root)->add<LevelDesigning>();
  levels->levels = content::LoadLevels(w.log()).data.levels;
  BuildLevelMarkers(w, *levels);
  hub->levels_designing = levels;

  auto* timer_obj = w.create("TimeSystem", root);
  auto* timer = timer_obj->add<TimeSystem>();
  hub->time_system = timer;

  // The camera before the truck set-up, which hands it the truck's views when created.
  hub->camera_control = BuildGameplayCamera(w, root);
  hub->vehicle_setting = w.create("VehicleSetting", root)->add<VehicleSetting>();
  hub->fuel_handling = w.create("FuelHandling", root)->add<FuelHandling>();
  hub->fuel_handling->fuel_cash = 500;
  hub->fuel_handling->required_distance = 5.0f;
  // Collaborators that come with later parts of the game answer "not available yet".
  hub->lights_handling = w.create("LightsHandling", root)->add<LightsHandling>();
  hub->steering_wheel_rotation = w.create("SteeringWheelRotation", root)->add<SteeringWheelRotation>();
  hub->full_screen_map = w.create("FullScreenMapHandling", root)->add<FullScreenMapHandling>();

  // The interface.
  GameObject* canvas_obj = w.create("GamePlayCanvas", root);
  auto* ui = canvas_obj->add<UIManager>();
  hub->ui_manager = ui;
  hub->view = ui;
  ui->gameplay_canvas = canvas_obj->add<eng::ui::Canvas>();
  ui->gameplay_canvas->sorting_order = 1;

  hub->mobile_Input = w.create("MobileInput", canvas_obj)->add<MobileInputManager>();
  w.create("KeyboardDriving", canvas_obj)->add<KeyboardDriving>();

  for (DialogueType t : eng::enum_values<DialogueType>()) {
    if (t == DialogueType::MainMenu || t == DialogueType::Setting || t == DialogueType::Exit ||
        t == DialogueType::RentPackage)
      continue;  // menu panels live in the menus
    GameObject* p = Panel(w, canvas_obj, to_string(t));
    ui->dialogues.push_back({t, p, MuteRules(t)});
  }
  for (PromotType t : eng::enum_values<PromotType>()) {
    GameObject* p = Panel(w, canvas_obj, to_string(t) + "Prompt");
    ui->prompts.push_back({t, p, PromptTime(t)});
    if (t == PromotType::FuelBarRefill) hub->fuel_handling->fuel_bar = Bar(w, p, "RefillBar");
  }

  GameObject* hud = nullptr;
  for (auto& d : ui->dialogues)
    if (d.dialogue_name == DialogueType::GamePlayUI) hud = d.dialogue.get();
  ui->map = w.create("MiniMap", hud);
  GameObject* time_widget = w.create("Timer", hud);
  timer->timer = time_widget->add<eng::ui::Text>();
  ui->time_ui.push_back(time_widget);

  // Result panels: 0 completion, 1 level failed, 2 game over.
  for (DialogueType t : {DialogueType::LevelComplete, DialogueType::LevelFail, DialogueType::GameOver}) {
    GameObject* panel = nullptr;
    for (auto& d : ui->dialogues)
      if (d.dialogue_name == t) panel = d.dialogue.get();
    PointsUI p;
    p.level_reward = Counter(w, panel, "LevelReward");
    p.parking_bonus = Counter(w, panel, "ParkingBonus");
    p.incentives = Counter(w, panel, "Incentives");
    p.penalties = Counter(w, panel, "Penalties");
    p.total = Counter(w, panel, "Total");
    ui->points_ui.push_back(p);
    if (t == DialogueType::LevelComplete) {
      GameObject* time_taken = w.create("TimeTaken", panel);
      timer->level_complete_time = time_taken->add<eng::ui::Text>();
      ui->level_Complete_btns = Panel(w, panel, "Buttons");
      ui->completion_status.push_back(Panel(w, panel, "CareerStatus"));
      ui->completion_status.push_back(Panel(w, panel, "ModeStatus"));
    }
    if (t == DialogueType::LevelFail) {
      GameObject* usual = w.create("FailText", panel);
      usual->add<eng::ui::Text>()->text = "Level failed";
      GameObject* damage = Panel(w, panel, "DamageText");
      damage->add<eng::ui::Text>();
      ui->level_fail_status = {usual, damage};
    }
  }

  WireHud(w, ui);
  WireDialogueButtons(w, ui);
  // Trucks, trailer template, steering wheel, keyboard input (vehicles_scene.cpp).
  BuildVehicles(w, *hub, root, content::LoadVehicleCatalogue(w.log()).data);

  LayoutGameplay(w, ui);
  BuildConnectionError(w, *ui);  // over everything the layout placed
  BuildRunParts(w, *hub, *ui, root);

  // The road navigation mesh (read from the cache, or baked on a first run) is
  // ready before the scene appears, so the route's first frame only searches.
  loader.stage([](World& world) { world.service<world::WorldService>().navmesh(); });
}

}  // namespace scenes
