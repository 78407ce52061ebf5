// The driving HUD: read-outs along the top and bottom centre, the pedals and
// their switches under the right thumb, the wheel (or arrows) and the lights
// under the left. Every control is at least a thumb wide on a phone.
#include <string>

#include "cameras/camera_control.h"
#include "core/data_storage.h"
#include "core/game_play_info.h"
#include "driving/mobile_input_manager.h"
#include "driving/speed_meter.h"
#include "platform/vehicle/controls.h"
#include "scenes/gameplay_ui.h"
#include "gameplay/time_system.h"
#include "driving/lights_handling.h"
#include "ui/ui_manager.h"

namespace scenes {

namespace {

using eng::GameObject;
namespace ui = eng::ui;

// The binding stores a reference to the target plus two strings, so the call is looked up by name
// when the control fires. The fourth field stays empty here.
ui::Binding Op(eng::Component* target, const std::string& op, const std::string& arg = {}) {
  return {eng::Ref<eng::Component>(target), op, arg, {}};
}


// A held control: `down` on press, `up` on release.
ui::Button* Hold(GameObject* o, eng::Component* target, const char* down, const char* up) {
  auto* b = o->add<ui::Button>();
  // Press and release each get a call while on_click stays empty, so a quick tap is just a short
  // hold.
  b->on_press.push_back(Op(target, down));
  b->on_release.push_back(Op(target, up));
  return b;
}

// Besides building the top widgets, this leaves pointers to the live ones in UIManager, where
// LayoutHud later picks them up for placement.
void Top(const UiBuild& b, GameObject* hud, TimeSystem* timer) {
  UIManager& u = b.ui;
  GameObject* map = b.Widget(hud, "MiniMap");
  b.Widget(map, "Frame", "MiniMapFrame");
  u.map = map;

  GameObject* job = b.Widget(hud, "JobPanel");
  u.job_title = b.Widget(job, "JobTitle")->get<ui::Text>();
  GameObject* free_text = b.Widget(hud, "FreeRoamingText");
  free_text->set_active(false);
  u.free_roaming_text = free_text;

  // Hidden until the first distance arrives, so a run never opens on "0m".
  GameObject* distance = b.Widget(hud, "DestinationPanel");
  b.Widget(distance, "Caption", "DestinationCaption");
  u.destination_distance = b.Widget(distance, "Distance")->get<ui::Text>();
  distance->set_active(false);

  GameObject* time_widget = b.Widget(hud, "Timer");
  // Without a time system the text still joins time_ui and is laid out as usual; it just has
  // nothing bound here to write to it.
  if (timer) timer->timer = time_widget->get<ui::Text>();
  u.time_ui.push_back(time_widget);

  b.CommandButton(hud, "PauseButton", &u, "ControlsHandling", "Pause");
  if (auto* cam = b.hub.camera_control.get()) b.CommandButton(hud, "CameraButton", cam, "IndexUpdate");
}

void VehicleInfo(const UiBuild& b, GameObject* hud, MobileInputManager* input) {
  UIManager& u = b.ui;
  GameObject* info = b.Widget(hud, "VehicleInfoPanel");
  u.vehicle_info_panel = info;

  GameObject* frame = b.Widget(info, "SpeedoFrame");
  b.Widget(frame, "Rim", "SpeedoRim");
  GameObject* meter = b.Widget(frame, "SpeedoMeter");
  // The component sits on the same object as the text it writes to, so the SpeedoMeter look has to
  // carry a Text, or digital_speed ends up null.
  auto* speed = meter->add<SpeedMeter>();
  speed->digital_speed = meter->get<ui::Text>();
  u.speedo_meter = meter;
  b.Widget(frame, "Unit", "SpeedoUnit");
  // The whole dial toggles the read-out.
  b.Widget(frame, "SpeedoMeterButton")->add<ui::Button>()->on_click.push_back(Op(&u, "SpeedoMeter"));

  GameObject* sign = b.Widget(info, "SpeedLimit");
  b.Widget(sign, "Ring", "SpeedLimitRing");
  u.speed_limit_text = sign->get<ui::Text>();
  if (input) {
    b.Widget(info, "SpeedLimitUpButton")->add<ui::Button>()->on_click.push_back(
        Op(input, "SpeedLimitUpdate", b.looks.Text("SpeedLimitStep")));
    // The step is kept once, as unsigned text, and the minus is put in front: a step of "5" goes
    // up as "5" and down as "-5". A step text with its own minus would break this pair.
    b.Widget(info, "SpeedLimitDownButton")->add<ui::Button>()->on_click.push_back(
        Op(input, "SpeedLimitUpdate", "-" + b.looks.Text("SpeedLimitStep")));
  }
  // One id names three widgets: "FuelBar" gives the track FuelBarGauge, the bar FuelBar inside it
  // and the caption FuelBarCaption beside it. The look of each bar must carry an Image, because
  // the pointer is used at once.
  for (const char* id : {"FuelBar", "DamageBar"}) {
    GameObject* gauge = b.Widget(info, std::string(id) + "Gauge");
    auto* bar = b.Widget(gauge, id)->get<ui::Image>();
    bar->filled = true;
    (std::string(id) == "FuelBar" ? u.gp_fuel_bar : u.damage_bar) = bar;
    b.Widget(info, std::string(id) + "Caption");
  }
  u.attach_trailer = b.Widget(hud, "AttachTrailerPanel");
}

}  // namespace

// Builds a switch and registers its image with an "Off" and an "On" sprite name in onOffButtons.
// The id has to end in "Button", as the sprite names are cut from it. With a null target the
// switch is still shown and registered, but gets no button and no call.
GameObject* HudSwitch(const UiBuild& b, GameObject* parent, ButtonName name, const char* id, eng::Component* target,
                      const char* op) {
  GameObject* o = b.Widget(parent, id);
  // Six is the length of "Button": "CruiseButton" becomes "Cruise", then "CruiseOff" and
  // "CruiseOn". RegisterSprites in the layout file must use the same base names.
  std::string base = std::string(id).substr(0, std::string(id).size() - 6);
  auto* img = o->get<ui::Image>();
  if (!img) img = o->add<ui::Image>();
  // The gear starts in drive, which its "On" sprite shows.
  img->sprite = base + (name == ButtonName::GearBox ? "On" : "Off");
  b.ui.onOffButtons.push_back({name, img, base + "Off", base + "On"});
  if (target) o->add<ui::Button>()->on_click.push_back(Op(target, op));
  return o;
}

namespace {

// Bottom right: pedals, and the switches the right thumb reaches above them.
void RightCluster(const UiBuild& b, GameObject* hud, MobileInputManager* input) {
  UIManager& u = b.ui;
  // With no input manager the pedals are left out, while the switches below are still built
  // without a call. The wiper and the horn go to UIManager and so work either way.
  if (input) {
    Hold(b.Widget(hud, "ThrottlePedal"), input, "ThrottleDown", "ThrottleUp");
    Hold(b.Widget(hud, "BrakePedal"), input, "BrakeDown", "BrakeUp");
  }
  HudSwitch(b, hud, ButtonName::HandBrake, "HandBrakeButton", input, "HandBrake");
  HudSwitch(b, hud, ButtonName::GearBox, "GearBoxButton", input, "GearValue");
  HudSwitch(b, hud, ButtonName::AutoAcceleration, "CruiseButton", input, "AutoAcceleration");
  HudSwitch(b, hud, ButtonName::Wiper, "WiperButton", &u, "WiperHandling");
  b.CommandButton(hud, "HornButton", &u, "Horn");

  GameObject* detach = b.Widget(hud, "DetachButton");
  detach->add<ui::Button>()->on_click.push_back(Op(&u, "ControlsHandling", "DetachPanel"));
  detach->set_active(false);
  u.detach_btn = detach;
}

// The on-screen wheel with its drawn rim, hub and spokes.
eng::SteeringWheelWidget* Wheel(const UiBuild& b, GameObject* parent, const std::string& id) {
  GameObject* wheel_obj = b.Widget(parent, id, "SteeringWheel");
  // Hub and spokes are children of Graphic, so whatever moves or hides that one object takes them
  // along.
  GameObject* graphic = b.Widget(wheel_obj, "Graphic", "SteeringWheelRim");
  b.Widget(graphic, "Hub", "SteeringWheelHub");
  for (const char* spoke : {"SpokeLeft", "SpokeRight", "SpokeDown"}) b.Widget(graphic, spoke, std::string("SteeringWheel") + spoke);
  auto* wheel = wheel_obj->add<eng::SteeringWheelWidget>();
  wheel->graphic = graphic;
  return wheel;
}

// Bottom left: the wheel (or arrows), and the lights above it.
void LeftCluster(const UiBuild& b, GameObject* hud, MobileInputManager* input) {
  UIManager& u = b.ui;
  // Option 1 selects the arrows; other values, or a missing DataStorage, give the wheel.
  bool use_buttons = DataStorage::instance && DataStorage::instance->SteeringOption() == 1;
  auto* wheel = Wheel(b, hud, "SteeringWheel");
  wheel->object().set_active(!use_buttons);
  b.hub.steering_wheel = wheel;
  if (input) {
    // Wheel and arrows are both built and handed to the input manager, with just one set active,
    // so a change of steering option needs no rebuilding here.
    input->wheel_controls.push_back(&wheel->object());
    for (auto [id, down, up] : {std::tuple{"SteerLeftButton", "LeftDown", "LeftUp"},
                                std::tuple{"SteerRightButton", "RightDown", "RightUp"}}) {
      GameObject* o = b.Widget(hud, id);
      Hold(o, input, down, up);
      o->set_active(use_buttons);
      input->arrow_controls.push_back(o);
    }
  }
  struct Light {
    ButtonName name;
    const char* id;
    const char* op;
  };
  for (const Light& l : {Light{ButtonName::LeftIndicator, "LeftIndicatorButton", "LeftIndicator"},
                         Light{ButtonName::Indicator, "HazardButton", "Alert"},
                         Light{ButtonName::RightIndicator, "RightIndicatorButton", "RightIndicator"}}) {
    GameObject* o = b.Widget(hud, l.id);
    // Same naming rule as in HudSwitch: "HazardButton" gives "HazardOff" and "HazardOn", although
    // its switch is registered as ButtonName::Indicator.
    std::string base = std::string(l.id).substr(0, std::string(l.id).size() - 6);
    auto* img = o->get<ui::Image>();
    if (!img) img = o->add<ui::Image>();
    img->sprite = base + "Off";
    u.onOffButtons.push_back({l.name, img, base + "Off", base + "On"});
    o->add<ui::Button>()->on_click.push_back(Op(b.hub.lights_handling.get(), l.op));
  }
  GameObject* head = b.Widget(hud, "HeadLightButton");
  auto* img = head->get<ui::Image>();
  if (!img) img = head->add<ui::Image>();
  img->sprite = "HeadLightOff";
  // The headlights have three states, so they get a field of their own instead of an entry in the
  // two-sprite onOffButtons list.
  u.headlight_btn = {img, "HeadLightOff", "HeadLightLow", "HeadLightHigh"};
  head->add<ui::Button>()->on_click.push_back(Op(b.hub.lights_handling.get(), "HeadLights"));
}

}  // namespace

// The root's look is applied before its children are added. The input manager is read from the hub
// once and may be null; each part that takes it checks before binding to it.
void BuildHud(const UiBuild& b, GameObject* hud, TimeSystem* timer) {
  eng::ui::apply_look(*hud, b.looks.Widget("GamePlayUI"));
  MobileInputManager* input = b.hub.mobile_Input.get();
  Top(b, hud, timer);
  VehicleInfo(b, hud, input);
  RightCluster(b, hud, input);
  LeftCluster(b, hud, input);
}

}  // namespace scenes
