// Prompts as short banners under the job panel, and the first level's
// tutorial: the gear step with its own reverse button, then the drive to the
// trailer with its own pedals, wheel and gear selector, the hint at the top
// edge so the trailer behind the truck stays in view. Both steps have the
// HUD's pause button, where the HUD has it.
#include <string>

#include "core/data_storage.h"
#include "core/game_play_info.h"
#include "driving/mobile_input_manager.h"
#include "gameplay/flight_skip.h"
#include "platform/vehicle/controls.h"
#include "scenes/gameplay_ui.h"
#include "ui/ui_manager.h"

namespace scenes {

namespace {

using eng::GameObject;
namespace ui = eng::ui;

ui::Binding Op(eng::Component* target, const std::string& op, const std::string& arg = {}) {
  return {eng::Ref<eng::Component>(target), op, arg, {}};
}

bool IsWarning(PromotType t) { return t == PromotType::RedSignalViolation || t == PromotType::TurnSignalViolation; }

}  // namespace

void BuildPrompts(const UiBuild& b) {
  for (auto& p : b.ui.prompts) {
    GameObject* o = p.ui_element.get();
    if (!o) continue;
    const std::string name = to_string(p.prompt_type);
    const std::string id = name + "Prompt";
    const std::string look = b.looks.HasWidget(id) ? id : IsWarning(p.prompt_type) ? "WarningPrompt" : "Prompt";
    ui::apply_look(*o, b.looks.Widget(look));
    b.CabPlace(o, look);
    if (p.prompt_type == PromotType::AttachTrailer) {
      // Children 0 and 1 are the gauge's fills and 2 its distance: UIManager fills them.
      b.Widget(o, "AttachGaugeBack")->get<ui::Image>()->filled = true;
      b.Widget(o, "AttachGaugeFill")->get<ui::Image>()->filled = true;
      b.Widget(o, "AttachDistance");
      // Why it is not coupling, in place of the usual message, on a warning plate.
      b.ui.coupling_advice_text = {b.looks.Prompt(name), b.looks.Text("CouplingTooFast"), b.looks.Text("CouplingOffLine")};
      if (auto* plate = o->get<ui::Image>()) b.ui.attach_plate_color = plate->color;
      b.ui.attach_advice_color = b.looks.Widget("WarningPrompt").color;
    }
    if (p.prompt_type == PromotType::MapTarget) {
      // The new target's picture comes and goes with its notice.
      b.ui.target_image = b.Widget(o, "MapTarget")->get<ui::Image>();
      b.ui.map_target_sprite = {"MapTargetTrailer", "MapTargetDropPoint", "MapTargetServiceBay", "MapTargetFreeDrop"};
    }
    eng::ui::Look message = b.looks.Widget("PromptMessage");
    message.label = b.looks.Prompt(name);
    GameObject* text = eng::ui::make_widget(b.w, o, "Message", message);
    b.CabPlace(text, "PromptMessage");
    // Each showing fades the banner in from nothing: cleared as it goes, faded as it comes.
    o->add<ImageColor>();
    o->add<FadeIn>();
    text->add<ImageColor>()->text_color = true;
    text->add<FadeIn>()->text_color = true;
  }
}

namespace {

// Steering at a tutorial step: the HUD's wheel (hidden until coupling) turned
// from here, or the steering arrows when the player chose them.
void Steering(const UiBuild& b, GameObject* step, const std::string& wheel_name) {
  MobileInputManager* input = b.hub.mobile_Input.get();
  bool use_buttons = DataStorage::instance && DataStorage::instance->SteeringOption() == 1;
  for (auto [id, down, up] : {std::tuple{"SteerLeftButton", "LeftDown", "LeftUp"},
                              std::tuple{"SteerRightButton", "RightDown", "RightUp"}}) {
    GameObject* o = b.Widget(step, id);
    auto* btn = o->add<ui::Button>();
    btn->on_press.push_back(Op(input, down));
    btn->on_release.push_back(Op(input, up));
    o->set_active(use_buttons);
    input->arrow_controls.push_back(o);
  }
  GameObject* wheel_obj = b.Widget(step, wheel_name, "SteeringWheel");
  wheel_obj->set_active(!use_buttons);
  input->wheel_controls.push_back(wheel_obj);
  GameObject* graphic = b.Widget(wheel_obj, "Graphic", "SteeringWheelRim");
  b.Widget(graphic, "Hub", "SteeringWheelHub");
  for (const char* spoke : {"SpokeLeft", "SpokeRight", "SpokeDown"})
    b.Widget(graphic, spoke, std::string("SteeringWheel") + spoke);
  auto* mirror = wheel_obj->add<eng::SteeringWheelMirror>();
  mirror->wheel = b.hub.steering_wheel;
  mirror->graphic = graphic;
}

}  // namespace

void BuildFlightSkip(const UiBuild& b, GameObject* canvas) {
  GameObject* holder = b.Widget(canvas, "FlightSkip", "FlightSkipLayer");
  auto* skip = holder->add<FlightSkip>();
  GameObject* button = b.CommandButton(holder, "SkipButton", skip, "Skip");
  button->set_active(false);
  skip->button = button;
}

void BuildTutorial(const UiBuild& b, GameObject* canvas) {
  UIManager& u = b.ui;
  MobileInputManager* input = b.hub.mobile_Input.get();

  GameObject* gear = b.Widget(canvas, "TutorialGear");
  b.Widget(gear, "Hint", "TutorialGearHint");
  if (input) {
    b.Widget(gear, "TutorialGearButton")->add<ui::Button>()->on_click.push_back(Op(input, "TutorialGear"));
    Steering(b, gear, "TutorialGearSteeringWheel");
  }
  b.Widget(gear, "Arrow", "TutorialGearArrow");
  b.CommandButton(gear, "PauseButton", &u, "ControlsHandling", "Pause");
  gear->set_active(false);
  u.tutorial_ui_gear = gear;

  // The drive step: its image is the dimming layer that "Got it" or the first pedal lifts.
  GameObject* race = b.Widget(canvas, "TutorialRace");
  GameObject* hint = b.Widget(race, "Hint", "TutorialRaceHint");
  GameObject* got = b.CommandButton(hint, "RaceTutorialLayerRemoveButton", &u, "RaceTutorialLayerRemove");
  eng::ui::apply_look(*got, b.looks.Widget("TutorialGotIt"));
  got->get<ui::Button>()->on_click.push_back(Op(&u, "HideTutorialHint"));
  u.tutorial_race_hint = hint;
  if (input) {
    for (auto [id, down, up] : {std::tuple{"ThrottlePedal", "ThrottleDown", "ThrottleUp"},
                                std::tuple{"BrakePedal", "BrakeDown", "BrakeUp"}}) {
      auto* btn = b.Widget(race, id)->add<ui::Button>();
      btn->on_press.push_back(Op(input, down));
      btn->on_press.push_back(Op(&u, "RaceTutorialLayerRemove"));
      btn->on_release.push_back(Op(input, up));
    }
    Steering(b, race, "TutorialSteeringWheel");
    // Forward again after a miss, or to pull up straight.
    HudSwitch(b, race, ButtonName::GearBox, "GearBoxButton", input, "GearValue");
  }
  b.CommandButton(race, "PauseButton", &u, "ControlsHandling", "Pause");
  race->set_active(false);
  u.tutorial_ui_race = race;
}

}  // namespace scenes
