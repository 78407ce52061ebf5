#pragma once
// The main menu. Creates the app-wide components the first time it loads.
#include <string>
#include <vector>

#include "platform/scene/world.h"
#include "platform/ui/widgets.h"
#include "ui/ui_manager.h"

// The menu's buttons, as they name themselves.
ENG_ENUM(MainMenuCommand, Exit, Play, ExitYes, ExitClose, Setting, SettingClose, MoreApp, Rate, Store)

class MainMenu : public eng::Component {
  ENG_COMPONENT(MainMenu)
 public:
  std::vector<Dialogues> dialogues;
  eng::ObjectTemplate data_storage_template;
  eng::ObjectTemplate sound_template;
  eng::ObjectTemplate store_manager;
  eng::ObjectRef logo;
  eng::Ref<eng::ui::Animator> menu_animator;
  eng::Ref<eng::Component> play_button;

  void on_created() override;
  void on_first_run() override;
  void ControlsHandling(MainMenuCommand command);
  void ActiveDialoue(DialogueType type);
  ENG_OPERATIONS(MainMenu)

  // Creates each app-wide component that has no shared instance yet.
  static void CreateAppWideComponents(eng::World& world, const eng::ObjectTemplate& data_storage,
                                      const eng::ObjectTemplate& sound, const eng::ObjectTemplate& store);

 private:
  eng::Routine CheckAnimation();
};
