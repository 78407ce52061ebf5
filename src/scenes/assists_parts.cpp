/*
 * Creates the driving aids under one DrivingAids object and connects them to the gameplay UI. The
 * guide, sensor, reversing assist and route assist are made first, since the buttons, the
 * completion note and the accessibility options then refer to them. UI panels are looked up by
 * dialogue type and may be missing, in which case their part is left out.
 */
#include "assists/accessibility.h"
#include "assists/parking_sensor.h"
#include "assists/reversing_assist.h"
#include "assists/reversing_guide.h"
#include "assists/route_assist.h"
#include "content/status.h"
#include "content/ui_content.h"
#include "platform/ui/widgets.h"
#include "scenes/gameplay_parts.h"
#include "scenes/gameplay_ui.h"
#include "ui/ui_manager.h"

namespace scenes {

namespace {

// Returns the first match, or null if there is none; callers must check.
eng::GameObject* PanelOf(UIManager& ui, DialogueType t) {
  for (auto& d : ui.dialogues)
    if (d.dialogue_name == t) return d.dialogue.get();
  return nullptr;
}

}  // namespace

void BuildAssists(eng::World& w, GamePlayInfo& hub, UIManager& ui, eng::GameObject* root) {
  eng::GameObject* aids = w.create("DrivingAids", root);
  auto* guide = w.create("ReversingGuide", aids)->add<ReversingGuide>();
  w.create("ParkingSensor", aids)->add<ParkingSensor>();
  auto* reversing = w.create("ReversingAssist", aids)->add<ReversingAssist>();
  auto* route = w.create("RouteAssist", aids)->add<RouteAssist>();
  reversing->route_assist = route;

  content::UiContent looks = content::LoadGameplayUi(w.log(), content::Dir() + "/ui/gameplay.json");
  UiBuild b{w, ui, hub, looks};
  // On the HUD, and on the first level's drive layer, which stands in for the HUD there.
  for (eng::GameObject* layer : {PanelOf(ui, DialogueType::GamePlayUI), ui.tutorial_ui_race.get()}) {
    if (!layer) continue;
    eng::GameObject* r = b.CommandButton(layer, "RouteAssistButton", route, "Toggle");
    // Allowed() is asked once here, at build time. The button joins the aid's list whether shown
    // or hidden, one for each layer found.
    r->set_active(route->Allowed());
    route->buttons.push_back(r->get<eng::ui::Image>());
    eng::GameObject* p = b.CommandButton(layer, "ReverseAssistButton", reversing, "Toggle");
    p->set_active(reversing->Allowed());
    reversing->buttons.push_back(p->get<eng::ui::Image>());
  }
  if (eng::GameObject* done = PanelOf(ui, DialogueType::LevelComplete)) {
    eng::GameObject* note = b.Widget(done, "AssistedParkNote");
    note->set_active(false);
    // Both aids share this one note; without a LevelComplete panel neither is given one.
    route->note = reversing->note = note;
  }
  auto* access = w.create("Accessibility", aids)->add<AccessibilityOptions>();
  access->guide = guide;
  access->canvas = &ui.object();
  for (const ::Prompt& p : ui.prompts) access->prompts.push_back(p.ui_element);
}

}  // namespace scenes
