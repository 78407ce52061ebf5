// The gameplay scene: the hub and every gameplay component, wired.
#include <memory>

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
#include "content/item_icons.h"
#include "content/levels.h"
#include "content/vehicle_catalogue.h"

#include "scenes/gameplay_ui.h"
#include "scenes/gameplay_parts.h"
#include "scenes/driving_parts.h"
#include "scenes/free_mode_scene.h"
#include "scenes/map_scene.h"
#include "core/run.h"
#include "scenes/scene_list.h"
#include "scenes/scenery_scene.h"
#include "scenes/setting_panel_scene.h"
#include "scenes/levels_scene.h"
#include "scenes/vehicles_scene.h"
#include "scenes/traffic_scene.h"
#include "scenes/world_scene.h"
#include "scenes/service_station_scene.h"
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

// The interface, back to front as it is drawn: the HUD, the tutorial layers,
// the prompts, then the dialogues.
void BuildGameplayInterface(World& w, UIManager& ui, GamePlayInfo& hub, TimeSystem* timer) {
  RegisterInterfaceSprites();
  content::UiContent looks = content::LoadGameplayUi(w.log(), content::Dir() + "/ui/gameplay.json");
  UiBuild b{w, ui, hub, looks};
  GameObject* canvas = &ui.object();

  GameObject* hud = Panel(w, canvas, to_string(DialogueType::GamePlayUI));
  BuildHud(b, hud, timer);
  BuildTutorial(b, canvas);
  for (PromotType t : eng::enum_values<PromotType>()) {
    GameObject* p = Panel(w, canvas, to_string(t) + "Prompt");
    ui.prompts.push_back({t, p, PromptTime(t)});
  }
  BuildPrompts(b);
  BuildFlightSkip(b, canvas);
  for (DialogueType t : eng::enum_values<DialogueType>()) {
    if (t == DialogueType::MainMenu || t == DialogueType::Setting || t == DialogueType::Exit ||
        t == DialogueType::RentPackage)
      continue;  // menu panels live in the menus
    GameObject* p = t == DialogueType::GamePlayUI ? hud : Panel(w, canvas, to_string(t));
    ui.dialogues.push_back({t, p, MuteRules(t)});
  }
  BuildDialogueCards(b, timer);
}

// The player's camera: the rig moves it, the camera control picks the view.
CameraControl* BuildGameplayCamera(World& w, GameObject* root) {
  GameObject* cam = w.create("Main Camera", root);
  cam->set_tag("MainCamera");
  auto* c = cam->add<eng::Camera>();
  c->far_clip = 1200.0f;
  c->field_of_view = 55.0f;
  cam->add<eng::AudioListener>();
  // Backing onto a trailer the chase view rises to look over the cab at it.
  cam->add<eng::CameraRig>()->reverse_height = 5.0f;
  return cam->add<CameraControl>();
}

eng::GameObject* PauseCard(const UIManager& ui) {
  for (const auto& d : ui.dialogues)
    if (d.dialogue_name == DialogueType::Pause)
      if (GameObject* panel = d.dialogue.get()) return panel->find_child("Card");
  return nullptr;
}

}  // namespace

void BuildGameplay(World& w, eng::SceneLoader& loader) {
  EnsureAppWide(w);
  // Built a part a frame, so that the loading screen's bar moves as it goes: the world's
  // geometry and meshes (a slice a frame), the world, the run's parts, the truck and its job,
  // the world's life, and the road navigation mesh (read from the cache, or baked on a first
  // run), which is ready before the scene appears so that the route's first frame only searches.
  struct Parts {
    GameObject* world_root = nullptr;
    GameObject* root = nullptr;
    GamePlayInfo* hub = nullptr;
    UIManager* ui = nullptr;
    GameObject* canvas = nullptr;
    content::CameraFlight workshop_flight;
  };
  auto p = std::make_shared<Parts>();
  loader.stage_until([](World& world) { return world.service<world::WorldService>().prepare_geometry(world.load_slice_seconds()); },
                     [&w] { return w.service<world::WorldService>().geometry_progress(); });
  loader.stage_until(
      [](World& world) { return world.service<world::WorldService>().prepare_render_chunks(world.load_slice_seconds()); },
      [&w] { return w.service<world::WorldService>().render_chunks_progress(); });
  loader.stage([p](World& world) {
    p->world_root = BuildWorld(world);
    p->root = world.create("GamePlay");
    BuildFuelStations(world, p->root);
  });
  loader.stage([p](World& world) {
    GameObject* root = p->root;
    auto* hub = root->add<GamePlayInfo>();
    p->hub = hub;
    hub->damage_ratio = 0.1f;
    hub->game_manager = root->add<GameManager>();

    auto* levels = world.create("LevelsDesigning", root)->add<LevelDesigning>();
    levels->levels = content::LoadLevels(world.log()).data.levels;
    content::RegisterItemIcons(world.log(), levels->levels);  // the cards' cargo pictures
    const content::CameraFlights flights = content::LoadCameraFlights(world.log()).data;
    BuildLevelMarkers(world, *levels, flights.delivery);
    p->workshop_flight = flights.workshop;
    hub->levels_designing = levels;

    auto* timer_obj = world.create("TimeSystem", root);
    auto* timer = timer_obj->add<TimeSystem>();
    hub->time_system = timer;

    // The camera before the truck set-up, which hands it the truck's views when created.
    hub->camera_control = BuildGameplayCamera(world, root);
    BuildDeliveryFlight(*hub, flights.delivery);
    hub->vehicle_setting = world.create("VehicleSetting", root)->add<VehicleSetting>();
    hub->fuel_handling = world.create("FuelHandling", root)->add<FuelHandling>();
    hub->fuel_handling->fuel_cash = 500;
    hub->fuel_handling->required_distance = 5.0f;
    hub->lights_handling = world.create("LightsHandling", root)->add<LightsHandling>();
    hub->lights_handling->headlight_intensity = 3.0f;  // our lights add to the sun: 10 washes the road out
    // The cab view turns it on.
    hub->steering_wheel_rotation = world.create("SteeringWheelRotation", root)->add<SteeringWheelRotation>();
    hub->steering_wheel_rotation->set_enabled(false);
    // Collaborators that come with later parts of the game answer "not available yet".
    hub->full_screen_map = world.create("FullScreenMapHandling", root)->add<FullScreenMapHandling>();

    // The interface.
    GameObject* canvas_obj = world.create("GamePlayCanvas", root);
    p->canvas = canvas_obj;
    auto* ui = canvas_obj->add<UIManager>();
    p->ui = ui;
    hub->ui_manager = ui;
    hub->view = ui;
    ui->gameplay_canvas = canvas_obj->add<eng::ui::Canvas>();
    ui->gameplay_canvas->sorting_order = 1;

    hub->mobile_Input = world.create("MobileInput", canvas_obj)->add<MobileInputManager>();
    world.create("KeyboardDriving", canvas_obj)->add<KeyboardDriving>();

    BuildGameplayInterface(world, *ui, *hub, timer);
    SaveBanner(world, canvas_obj);
  });
  loader.stage([p](World& world) {
    GamePlayInfo& hub = *p->hub;
    // Trucks, trailer template, keyboard input (vehicles_scene.cpp).
    BuildVehicles(world, hub, p->root, content::LoadVehicleCatalogue(world.log()).data);
    // A mode run's start markers and job spots (after the trucks: the spots make their trailers).
    BuildFreeMode(world, hub, p->root,
                  run::IsModeRun() ? content::LoadFreeMode(world.log()).data : content::FreeModeLayout{});
    // Past the HUD: the no-network card on top, and the run's own parts.
    BuildConnectionError(world, *p->ui);
    BuildRunParts(world, hub, *p->ui, p->root);
  });
  loader.stage([p](World& world) {
    GamePlayInfo& hub = *p->hub;
    BuildTraffic(world, hub, p->root, hub.camera_control ? &hub.camera_control->object() : nullptr);
  });
  loader.stage([p](World& world) {
    GamePlayInfo& hub = *p->hub;
    BuildServiceStation(world, hub, p->root, p->workshop_flight);  // after the sky, which lights its lamp at night
    BuildGameplaySettings(world, p->canvas, PauseCard(*p->ui));
    BuildQualitySetting(world, p->root, p->world_root ? p->world_root->find_child("Sun") : nullptr);
  });
  loader.stage([p](World& world) {
    GamePlayInfo& hub = *p->hub;
    BuildMaps(world, hub, *p->ui, p->root);
    BuildAssists(world, hub, *p->ui, p->root);
  });
  loader.stage_until([](World& world) { return world.service<world::WorldService>().prepare_navmesh(world.load_slice_seconds()); },
                     [&w] { return w.service<world::WorldService>().navmesh_progress(); });
}

}  // namespace scenes
