#include "scenes/scene_list.h"

#include "core/data_storage.h"
#include "frontend/main_menu.h"
#include "frontend/splash_screen.h"
#include "content/levels.h"
#include "settings/sound_manager.h"

namespace scenes {

eng::ObjectTemplate DataStorageTemplate() {
  return {"DataStorage", [](eng::GameObject& root) {
            auto* store = root.add<DataStorage>();
            auto cat = content::LoadLevels(root.world().log()).data;
            store->total_levels = cat.total_levels;
            store->rewarded_video_level_number = cat.rewarded_video_level_number;
          }};
}

void EnsureAppWide(eng::World& world) {
  MainMenu::CreateAppWideComponents(world, DataStorageTemplate(), ::SoundManagerTemplate(), {});
}

namespace {
// A scene whose screens come later: it still loads at its index.
void BuildPlaceholder(eng::World& world, const char* name) { world.create(name); }
}  // namespace

void BuildStartUp(eng::World& world, eng::SceneLoader&) {
  eng::GameObject* root = world.create("SplashScreen");
  auto* splash = root->add<SplashScreen>();
  world.create("LoadingIndicator", root)->set_active(false);
  root->add<SplashAnimation>()->splash = splash;
}

void BuildLoading(eng::World& world, eng::SceneLoader&) { world.create("Loading")->add<LoadingScene>(); }

void BuildMainMenu(eng::World& world, eng::SceneLoader&) {
  eng::GameObject* root = world.create("MainMenu");
  auto* menu = root->add<MainMenu>();
  menu->data_storage_template = DataStorageTemplate();
  menu->sound_template = ::SoundManagerTemplate();
  for (DialogueType t : {DialogueType::MainMenu, DialogueType::Setting, DialogueType::Exit}) {
    eng::GameObject* panel = world.create(to_string(t) + "Panel", root);
    menu->dialogues.push_back({t, panel, {}});
  }
  menu->logo = world.create("Logo", root);
  eng::GameObject* play = world.create("PlayButton", root);
  menu->play_button = play->add<eng::ui::Button>();
  menu->menu_animator = root->add<eng::ui::Animator>();
}

std::vector<eng::SceneDef> All() {
  return {
      {"StartUp", BuildStartUp},
      {"MainMenu", BuildMainMenu},
      {"ModeSelection", [](eng::World& w, eng::SceneLoader&) { BuildPlaceholder(w, "ModeSelection"); }},
      {"LevelSelection", [](eng::World& w, eng::SceneLoader&) { BuildPlaceholder(w, "LevelSelection"); }},
      {"LoadingGarage", BuildLoading},
      {"Garage", [](eng::World& w, eng::SceneLoader&) { BuildPlaceholder(w, "Garage"); }},
      {"TruckRent", [](eng::World& w, eng::SceneLoader&) { BuildPlaceholder(w, "TruckRent"); }},
      {"LoadingGameplay", BuildLoading},
      {"GamePlay", BuildGameplay},
  };
}

}  // namespace scenes
