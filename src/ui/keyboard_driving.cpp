#include "ui/keyboard_driving.h"

#include <algorithm>
#include <cmath>

#include "cameras/camera_control.h"
#include "core/game_play_info.h"
#include "driving/lights_handling.h"
#include "driving/mobile_input_manager.h"
#include "platform/backend/sdl/input.h"
#include "platform/vehicle/controls.h"
#include "ui/ui_manager.h"

namespace {
bool any(const eng::Input& in, std::initializer_list<const char*> keys) {
  for (const char* k : keys)
    if (in.get_key(k)) return true;
  return false;
}
bool pressed(const eng::Input& in, std::initializer_list<const char*> keys) {
  for (const char* k : keys)
    if (in.get_key_down(k)) return true;
  return false;
}
}  // namespace

void KeyboardDriving::on_frame() {
  GamePlayInfo* hub = GamePlayInfo::instance.get();
  if (!hub) return;
  const eng::Input& in = eng::Input::instance();
  MobileInputManager* touch = hub->mobile_Input.get();
  UIManager* ui = hub->ui_manager.get();

  if (ui && pressed(in, {"return", "gamepad start"}) && ui->IsDialogueShown(DialogueType::EngineStart)) ui->EngnieStart();
  if (ui && pressed(in, {"escape", "p"})) {
    bool paused = ui->IsDialogueShown(DialogueType::Pause);
    if (paused || ui->IsDialogueShown(DialogueType::GamePlayUI)) ui->ControlsHandling(paused ? GameplayCommand::Resume : GameplayCommand::Pause);
  }
  if (auto* cam = hub->camera_control.get(); cam && pressed(in, {"c", "gamepad y"})) cam->IndexUpdate();
  if (ui && pressed(in, {"h", "gamepad b"})) ui->Horn();
  // The lamp switches, as their HUD buttons: only while the HUD is up.
  if (auto* lamps = hub->lights_handling.get(); lamps && ui && ui->IsDialogueShown(DialogueType::GamePlayUI)) {
    if (pressed(in, {"l"})) lamps->HeadLights();
    if (pressed(in, {"q"})) lamps->LeftIndicator();
    if (pressed(in, {"e"})) lamps->RightIndicator();
    if (pressed(in, {"x"})) lamps->Alert();
  }
  if (!touch) return;

  // Pedals are held like a finger holds them: press on the key going down, release on it coming up.
  bool t = any(in, {"up", "w", "gamepad rightshoulder"}) || in.get_axis("Throttle") > 0.5f;
  bool b = any(in, {"down", "s", "gamepad leftshoulder"}) || in.get_axis("Brake") > 0.5f;
  bool hb = any(in, {"space", "gamepad a"});
  if (t != throttle_) t ? touch->ThrottleDown() : touch->ThrottleUp();
  if (b != brake_) b ? touch->BrakeDown() : touch->BrakeUp();
  if (hb != handbrake_) hb ? touch->HandBrakeDown() : touch->HandBrakeUp();
  throttle_ = t;
  brake_ = b;
  handbrake_ = hb;
  if (pressed(in, {"r", "gamepad x"})) touch->GearValue();
  if (pressed(in, {"k"})) touch->AutoAcceleration();
  if (pressed(in, {"=", "+", "keypad +"})) touch->SpeedLimitUpdate(10.0f / 3.0f);
  if (pressed(in, {"-", "keypad -"})) touch->SpeedLimitUpdate(-10.0f / 3.0f);

  // Steering follows the player's mode: the keys (or the stick) turn the
  // on-screen wheel, press the arrow buttons, or tilt a phone the desktop lacks.
  float turn = 0.0f;
  if (any(in, {"left", "a"})) turn -= 1.0f;
  if (any(in, {"right", "d"})) turn += 1.0f;
  float stick = in.get_axis("gamepad leftx");
  if (turn == 0.0f && std::abs(stick) > 0.15f) turn = stick;
  switch (touch->inputType) {
    case SteeringOptions::Steering:
      if (auto* wheel = hub->steering_wheel.get(); wheel && wheel->on_screen() && turn != 0.0f)
        wheel->turn(turn * wheel_speed * world().delta_time());
      break;
    case SteeringOptions::Buttons: {
      // Held like a finger holds an arrow: press on the way down, release on the way up.
      int side = turn < -0.5f ? -1 : turn > 0.5f ? 1 : 0;
      if (side != arrow_) {
        if (arrow_ < 0) touch->LeftUp();
        if (arrow_ > 0) touch->RightUp();
        if (side < 0) touch->LeftDown();
        if (side > 0) touch->RightDown();
        arrow_ = side;
      }
      break;
    }
    case SteeringOptions::Tilt: {
      eng::Device& device = world().device();
      if (device.has_accelerometer()) break;  // the real sensor tilts it
      // The phone is tilted toward the held side and levels out when let go.
      float target = turn / std::max(touch->tiltSensitivity, 0.01f);
      glm::vec3 a = device.acceleration();
      float step = tilt_speed * world().delta_time();
      a.x += std::clamp(target - a.x, -step, step);
      device.set_acceleration(a);
      break;
    }
  }
}
