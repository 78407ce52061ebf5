#pragma once
// The settings panel's widgets, built the same way for the main menu and the
// gameplay scene from content/ui/settings.json.
#include <string>
#include <vector>

#include "ui/setting_panel_handling.h"

namespace scenes {

// Where the panel's Close button goes: `op`(`arg`) on `target`; with no
// target it hides the panel itself.
struct SettingClose {
  eng::Component* target = nullptr;
  std::string op;
  std::string arg;
};

// Builds the panel's card into `panel` (a full-screen object the caller shows
// and hides) and the panel component on it, with `setting_panel` = `panel`.
SettingPanelHandling* BuildSettingPanel(eng::World& w, eng::GameObject* panel, const SettingClose& close);

// Further switches the panel builds after its own three: the driving aids and accessibility options.
std::vector<SettingToggle> ExtraSettingToggles();

// The gameplay scene's panel on the interface canvas, over every dialogue,
// opened by a Settings button on the pause screen.
SettingPanelHandling* BuildGameplaySettings(eng::World& w, eng::GameObject* canvas, eng::GameObject* pause_card);

}  // namespace scenes
