/*
 * Runs the main menu: it makes sure the shared components exist, shows one dialogue at a time and
 * carries out the button commands. on_created sets up the shared components, so on_first_run can
 * already use the sound and the stored progress. Every change of dialogue goes through
 * ActiveDialoue, while the logo is switched separately by ControlsHandling.
 */
#include "frontend/main_menu.h"

#include "core/data_storage.h"
#include "platform/services/ads.h"
#include "settings/sound_manager.h"
#include "garage/store_manager.h"

void MainMenu::CreateAppWideComponents(eng::World& world, const eng::ObjectTemplate& data_storage,
                                       const eng::ObjectTemplate& sound, const eng::ObjectTemplate& store) {
  // The instance checks keep a return to the menu from creating a second store or sound manager.
  // An empty template is skipped, which is why later code tests each instance before using it.
  if (!DataStorage::instance && data_storage) world.instantiate(data_storage);
  if (!SoundManager::instance && sound) world.instantiate(sound);
  // The store dialogue comes with the shop; until then its template is empty.
  if (store) {
    bool exists = world.find_component_by_type("StoreManager", true) != nullptr;
    if (!exists) world.instantiate(store);
  }
}

void MainMenu::on_created() {
  CreateAppWideComponents(world(), data_storage_template, sound_template, store_manager);
}

void MainMenu::on_first_run() {
  world().set_quality_level(3);
  ActiveDialoue(DialogueType::MainMenu);
  if (auto* s = SoundManager::instance.get()) s->BackGroundMusicChange(0);
  auto& dev = world().device();
  world().log().info("Processor: " + dev.processor() + ", screen " + std::to_string(dev.screen_width()) + "x" +
                     std::to_string(dev.screen_height()));
  start_routine(CheckAnimation());
  if (auto* d = DataStorage::instance.get()) d->AdvanceFirstCycle(1, "MainMenu_Scene");
}

// Looks once a second until play_button is enabled, then switches the menu's animator off and
// ends. An unset button counts as not ready, so the polling goes on.
eng::Routine MainMenu::CheckAnimation() {
  co_await eng::wait_seconds(1.0f);
  for (;;) {
    auto* button = play_button.get();
    if (button && button->enabled()) {
      if (auto* a = menu_animator.get()) a->set_enabled(false);
      world().log().info("1");
      co_return;
    }
    co_await eng::wait_seconds(1.0f);
  }
}

void MainMenu::ActiveDialoue(DialogueType type) {
  // Showing one dialogue hides the others in the same pass, so callers need not close the previous
  // one.
  for (auto& d : dialogues)
    if (auto* o = d.dialogue.get()) o->set_active(d.dialogue_name == type);
  if (type == DialogueType::MainMenu)
    for (int placement : {1, 4, 5}) world().service<eng::AdsService>().hide_native_ad(placement);
}

void MainMenu::ControlsHandling(MainMenuCommand command) {
  if (auto* s = SoundManager::instance.get()) s->ButtonClickSound();
  auto set_logo = [&](bool v) {
    if (auto* l = logo.get()) l->set_active(v);
  };
  // Only the exit dialogue hides the logo, so ExitClose has to bring it back; the settings pair
  // leaves it alone.
  switch (command) {
    case MainMenuCommand::Exit:
      ActiveDialoue(DialogueType::Exit);
      set_logo(false);
      break;
    case MainMenuCommand::Play:
      // Scenes are reached by index relative to this one, so their order in the scene list
      // matters.
      world().load_scene(world().active_scene() + 1);
      break;
    case MainMenuCommand::ExitYes:
      world().device().request_quit();
      break;
    case MainMenuCommand::ExitClose:
      ActiveDialoue(DialogueType::MainMenu);
      set_logo(true);
      break;
    case MainMenuCommand::Setting:
      ActiveDialoue(DialogueType::Setting);
      break;
    case MainMenuCommand::SettingClose:
      ActiveDialoue(DialogueType::MainMenu);
      break;
    case MainMenuCommand::MoreApp:
      world().device().open_url(world().service<eng::AdsService>().more_games_url());
      break;
    case MainMenuCommand::Rate:
      world().device().open_url(world().service<eng::AdsService>().rating_url());
      break;
    case MainMenuCommand::Store:
      if (auto* shop = StoreManager::instance.get()) shop->StoreDialogue(true);
      break;
  }
}

eng::OperationTable MainMenu::describe_operations() {
  return eng::OperationTable().add("ControlsHandling", &MainMenu::ControlsHandling);
}
