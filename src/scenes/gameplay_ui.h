#pragma once
// The gameplay scene's interface, one builder per panel. Each creates its
// widgets, places and styles them from content/ui/gameplay.json and binds
// them, in one pass; nothing looks a widget up again afterwards.
//
// Draw order on the gameplay canvas, back to front: the HUD, the first
// level's tutorial layers, the prompts, then the dialogues, so a dialogue's
// buttons always win over the HUD's.
#include <string>

#include "content/ui_content.h"
#include "core/ui_types.h"
#include "platform/ui/look.h"

namespace eng {
class World;
class GameObject;
class Component;
}  // namespace eng
class UIManager;
class GamePlayInfo;
class TimeSystem;

namespace scenes {

// What every builder works with.
struct UiBuild {
  eng::World& w;
  UIManager& ui;
  GamePlayInfo& hub;
  const content::UiContent& looks;

  // A widget named `id` under `parent`, placed and styled by its content entry.
  eng::GameObject* Widget(eng::GameObject* parent, const std::string& id) const;
  // The same, styled by the entry `look_id` (for widgets that share a look).
  eng::GameObject* Widget(eng::GameObject* parent, const std::string& id, const std::string& look_id) const;
  // A command button named `id`: its label and colour from the content's
  // "buttons" entry `id`, its call `op`(`arg`) on `target`.
  eng::GameObject* CommandButton(eng::GameObject* parent, const std::string& id, eng::Component* target,
                                 const std::string& op, const std::string& arg = {}) const;
  // Where the content has a "<look_id>Cab" entry, `o` moves there in the cab view.
  void CabPlace(eng::GameObject* o, const std::string& look_id) const;
};

// The procedural sprites the interface names (switch states, map targets, pill buttons).
void RegisterInterfaceSprites();

void BuildHud(const UiBuild& b, eng::GameObject* hud, TimeSystem* timer);
// One of the HUD's on/off switches (`id` ends in "Button"; its sprites are the id less
// "Button" with "Off" / "On"), bound to `op` of `target`.
eng::GameObject* HudSwitch(const UiBuild& b, eng::GameObject* parent, ButtonName name, const char* id,
                           eng::Component* target, const char* op);
void BuildPrompts(const UiBuild& b);
void BuildDialogueCards(const UiBuild& b, TimeSystem* timer);
void BuildTutorial(const UiBuild& b, eng::GameObject* canvas);
// The camera flights' skip button, over the HUD (which the flights hide).
void BuildFlightSkip(const UiBuild& b, eng::GameObject* canvas);

}  // namespace scenes
