// The gameplay scene: the hub and every gameplay component, wired.
#include "cameras/camera_control.h"
#include "core/distance_calculation.h"
#include "core/game_manager.h"
#include "core/game_play_info.h"
#include "core/level_designing.h"
#include "driving/fuel_handling.h"
#include "driving/mobile_input_manager.h"
#include "scenes/content.h"
#include "scenes/scene_list.h"
#include "settings/time_system.h"
#include "ui/cash_increment.h"
#include "ui/ui_manager.h"
#include "vehicle/vehicle_setting.h"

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

}  // namespace

void BuildGameplay(World& w, eng::SceneLoader&) {
  EnsureAppWide(w);
  GameObject* root = w.create("GamePlay");
  auto* hub = root->add<GamePlayInfo>();
  hub->damage_ratio = 0.1f;
  hub->game_manager = root->add<GameManager>();

  auto* levels = w.create("LevelsDesigning", root)->add<LevelDesigning>();
  levels->levels = content::LoadLevels(w.log()).levels;
  hub->levels_designing = levels;

  auto* timer_obj = w.create("TimeSystem", root);
  auto* timer = timer_obj->add<TimeSystem>();
  hub->time_system = timer;

  hub->vehicle_setting = w.create("VehicleSetting", root)->add<VehicleSetting>();
  hub->camera_control = w.create("CameraControl", root)->add<CameraControl>();
  hub->fuel_handling = w.create("FuelHandling", root)->add<FuelHandling>();
  hub->fuel_handling->fuel_cash = 500;
  hub->fuel_handling->required_distance = 5.0f;

  // The interface.
  GameObject* canvas_obj = w.create("GamePlayCanvas", root);
  auto* ui = canvas_obj->add<UIManager>();
  hub->ui_manager = ui;
  ui->gameplay_canvas = canvas_obj->add<eng::ui::Canvas>();
  ui->gameplay_canvas->sorting_order = 1;

  hub->mobile_Input = w.create("MobileInput", canvas_obj)->add<MobileInputManager>();

  for (int i = 0; i <= static_cast<int>(DialogueType::ModeSelectionUnlock); ++i) {
    auto t = static_cast<DialogueType>(i);
    if (t == DialogueType::MainMenu || t == DialogueType::Setting || t == DialogueType::Exit ||
        t == DialogueType::RentPackage)
      continue;  // menu panels live in the menus
    GameObject* p = Panel(w, canvas_obj, to_string(t));
    ui->dialogues.push_back({t, p, MuteRules(t)});
  }
  for (int i = 0; i <= static_cast<int>(PromotType::TollPlazaNotification); ++i) {
    auto t = static_cast<PromotType>(i);
    GameObject* p = Panel(w, canvas_obj, std::string(to_string(t)) + "Prompt");
    ui->prompts.push_back({t, p, PromptTime(t)});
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

  // The truck's odometer until the truck set-up owns it.
  hub->distance_calculate = w.create("Odometer", root)->add<DistanceCalculation>();
}

}  // namespace scenes
