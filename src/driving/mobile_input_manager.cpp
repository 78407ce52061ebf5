/*
 * Turns presses on the driving controls into throttle, steering, brake and speed limiter values
 * for the truck. on_first_run picks the engine's cap and the steering mode, and after that
 * UpdateSteering runs each frame to steer by tilt, wheel or arrows and to renew the cruise
 * throttle. The pedals write at once on press and release, and their meaning depends on Technique,
 * which is read at each use. The player's limit lives in speed_limit_record and the engine's in
 * engine_speed_capacity; both reach the controller through SetLimiter. Without a vehicle
 * controller the writes are dropped.
 */
#include "driving/mobile_input_manager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/data_storage.h"
#include "core/game_play_info.h"
#include "navigation/shortest_path_handling.h"
#include "platform/packages/minimap.h"
#include "settings/sound_manager.h"
#include "core/gameplay_view.h"
#include "vehicle/vehicles.h"

namespace {
GameplayView* hud() {
  GamePlayInfo* h = GamePlayInfo::instance.get();
  return h ? h->view.get() : nullptr;
}
}  // namespace

void ObjectSwitcher::Next() {
  if (entries.empty()) return;
  // Wraps at the end: with three entries, 2 goes to 0. An index already past the end goes to 0 as
  // well.
  current = current + 1 >= static_cast<int>(entries.size()) ? 0 : current + 1;
  for (int i = 0; i < static_cast<int>(entries.size()); ++i)
    if (auto* o = entries[static_cast<std::size_t>(i)].get()) o->set_active(i == current);
}

eng::VehicleInput* MobileInputManager::input() const {
  auto* vc = vehicleController.get();
  return vc ? &vc->input() : nullptr;
}

void MobileInputManager::SetThrottle(float v) {
  if (auto* in = input()) in->set_throttle(v);
}

void MobileInputManager::SetSteering(float v) {
  if (auto* in = input()) in->set_steering(v);
}

// NaN is replaced first because std::clamp would pass it through. The upper bound is kept at 0 or
// more because std::clamp is undefined when its upper bound is below its lower one.
void MobileInputManager::SetLimiter(float limit) {
  // Never above the engine's cap; 0 holds the truck (the controller reads 0 as no drive).
  float capped = std::clamp(std::isnan(limit) ? 0.0f : limit, 0.0f, std::max(engine_speed_capacity, 0.0f));
  if (auto* vc = vehicleController.get()) vc->speed_limiter = capped;
}

// Falls back to the stored preference when there is no catalogue, so the pedals still have a
// technique to follow.
int MobileInputManager::Technique() const {
  if (auto* v = Vehicles::instance.get()) return v->DrivingTechnique();
  return world().prefs().get_int("DrivingTechnique");
}

void MobileInputManager::on_first_run() {
  // Kit -1 is the standard engine and takes entry 0, a cap of 26.72; kit 3 takes the last entry,
  // 40.10. Kit 4 has no entry, so it is logged and gets entry 0.
  int kit = -1;
  if (auto* v = Vehicles::instance.get()) kit = v->CurrentEngine(v->CurrentVehicle());
  // Compared before adding: a tampered kit number must not overflow.
  int index = kit >= -1 && kit < static_cast<int>(engine_limit.size()) - 1 ? kit + 1 : -1;
  if (index < 0) {
    world().log().warning("MobileInputManager: engine kit " + std::to_string(kit) + " has no speed cap, using the standard one");
    index = 0;
  }
  // Must be set before SetLimiter below, which cuts the limit to this cap.
  engine_speed_capacity = engine_limit[static_cast<std::size_t>(index)];
  if (auto* h = GamePlayInfo::instance.get())
    if (h->steering_wheel) steeringWheel = h->steering_wheel;
  // The steering mode the player chose in the settings.
  if (auto* d = DataStorage::instance.get()) {
    int option = d->SteeringOption();
    // Checked before the cast: an unknown mode would reach the last branch of UpdateSteering and
    // steer by arrows while neither set of controls is shown.
    if (option >= 0 && option <= static_cast<int>(SteeringOptions::Tilt))
      inputType = static_cast<SteeringOptions>(option);
    else
      world().log().warning("MobileInputManager: steering option " + std::to_string(option) + " is unknown, using the wheel");
  }
  gear_value = 1;
  speed_limit_record = kStartSpeedLimit;
  SetLimiter(kStartSpeedLimit);
  if (auto* ui = hud()) ui->SpeedLimitTextUpdate(static_cast<int>(kStartSpeedLimit * 3.0f));
}

void MobileInputManager::ShowSteeringControls() {
  // controls_placed_ forces the first pass. shown_mode_ starts as Steering, so without the flag a
  // first frame in that mode would return here and leave the arrow controls as the scene had them.
  if (controls_placed_ && shown_mode_ == inputType) return;
  controls_placed_ = true;
  shown_mode_ = inputType;
  for (auto* list : {&wheel_controls, &arrow_controls}) {
    // Tilt matches neither list, so both are hidden.
    const bool want = list == &wheel_controls ? inputType == SteeringOptions::Steering : inputType == SteeringOptions::Buttons;
    for (const eng::ObjectRef& r : *list)
      if (eng::GameObject* o = r.get(); o && o->active_self() != want) o->set_active(want);
  }
}

void MobileInputManager::UpdateSteering() {
  ShowSteeringControls();
  eng::SteeringWheelWidget* wheel = steeringWheel.get();
  if (inputType == SteeringOptions::Tilt) {
    SetSteering(world().device().acceleration().x * tiltSensitivity);
  } else if (inputType == SteeringOptions::Steering) {
    if (wheel)
      SetSteering(wheel->value());
    else
      world().log().warning("Steering Wheel is selected as input but no Steering Wheel has been assigned.");
  } else {
    ArrowSteering();
  }
  if (wheel)
    if (eng::GameObject* graphic = wheel->graphic.get()) {
      bool want = inputType == SteeringOptions::Steering;
      if (graphic->active_self() != want) graphic->set_active(want);
    }
  // Cruise writes the throttle again every frame, so it returns on the frame after a pedal release
  // has set it to 0. With the gear selector it follows the gear; otherwise it follows the last
  // pedal pressed, and stays at 0 until one has been.
  if (auto_acceleration_on) SetThrottle(static_cast<float>(Technique() == 0 ? gear_value : auto_gearbox));
}

void MobileInputManager::ThrottleDown() {
  throttle_held_ = true;
  // The player's limit is lifted while the pedal is held.
  SetLimiter(engine_speed_capacity);
  if (Technique() == 0) {
    SetThrottle(static_cast<float>(gear_value));
  } else {
    auto_gearbox = 1;
    SetThrottle(1.0f);
  }
}

void MobileInputManager::ThrottleUp() {
  throttle_held_ = false;
  ReleaseThrottle();
}

// Leaves throttle_held_ as it is, which lets PedalsFollowFingers know later whether to press the
// pedal again. The player's limit comes back here, since ThrottleDown had raised the limiter to
// the engine's cap.
void MobileInputManager::ReleaseThrottle() {
  SpeedLimitRestrict();
  SetThrottle(0.0f);
}

void MobileInputManager::PedalsFollowFingers() {
  if (throttle_held_) ThrottleDown();
}

void MobileInputManager::BrakeDown() {
  if (Technique() == 0) {
    // The pedal is the service brake: it slows the truck and holds it once
    // stopped; the hand brake keeps its own button.
    if (auto* in = input()) in->set_brake(1.0f);
  } else {
    // Kept after the pedal is released, so cruise then drives backward until the forward pedal is
    // pressed.
    auto_gearbox = -1;
    SetThrottle(-1.0f);
  }
  if (auto* ui = hud()) ui->HandBrakeSound();
}

void MobileInputManager::BrakeUp() {
  // Cleared under either technique, so a technique changed while the pedal is down cannot leave
  // the service brake on.
  if (auto* in = input()) in->set_brake(0.0f);
  if (Technique() != 0) SetThrottle(0.0f);
}

// Brake and clutch are set together and HandBrakeUp clears both. Neither method touches
// handbrake_press, which belongs to the HandBrake toggle.
void MobileInputManager::HandBrakeDown() {
  if (auto* ui = hud()) ui->HandBrakeSound();
  if (auto* in = input()) {
    in->set_handbrake(1.0f);
    in->set_clutch(1.0f);
  }
}

void MobileInputManager::HandBrakeUp() {
  if (auto* in = input()) {
    in->set_handbrake(0.0f);
    in->set_clutch(0.0f);
  }
}

void MobileInputManager::HandBrake() {
  handbrake_press = !handbrake_press;
  if (auto* ui = hud()) ui->OnOffButtonsUpdate(ButtonName::HandBrake, handbrake_press);
  if (handbrake_press)
    HandBrakeDown();
  else
    HandBrakeUp();
}

// An arrow let go only straightens the wheels when it is the one held.
void MobileInputManager::LeftDown() { arrow_ = -1; }
// If right is pressed while left is still held, arrow_ is 1, and letting go of left then leaves it
// at 1.
void MobileInputManager::LeftUp() {
  if (arrow_ < 0) arrow_ = 0;
}
void MobileInputManager::RightDown() { arrow_ = 1; }
void MobileInputManager::RightUp() {
  if (arrow_ > 0) arrow_ = 0;
}

void MobileInputManager::ArrowSteering() {
  // Straight and untouched, the arrows leave the steering to whoever else sets it.
  if (arrow_ == 0 && arrow_steering_ == 0.0f) return;
  float dt = world().delta_time();
  float target = static_cast<float>(arrow_);
  // Towards the held side at the steering rate; back to the middle (or across it) faster.
  bool returning = target == 0.0f || target * arrow_steering_ < 0.0f;
  // In a 0.1 second frame a held arrow adds 0.16, so full lock takes about 0.63 seconds. Pressing
  // right at -0.5 counts as returning and moves by 0.3 to -0.2.
  float step = (returning ? arrow_return_rate : arrow_steer_rate) * dt;
  // The clamp stops the last step on the target, so the steering comes to exactly 0 and the test
  // at the top can match. That 0 is still sent once before the arrows fall silent.
  arrow_steering_ += std::clamp(target - arrow_steering_, -step, step);
  SetSteering(arrow_steering_);
}

// Changes the gear without touching the throttle: a held pedal keeps its direction until it is
// pressed again or cruise writes the new one.
void MobileInputManager::GearValue() {
  if (auto* s = SoundManager::instance.get()) s->GearShift();
  gear_value = gear_value == -1 ? 1 : -1;
  if (auto* slider = gear_slider.get()) slider->set_value(static_cast<float>(gear_value));
  if (auto* ui = hud()) ui->OnOffButtonsUpdate(ButtonName::GearBox, gear_value == 1);
}

// Sets reverse outright instead of toggling, so a repeated call stays in reverse.
void MobileInputManager::TutorialGear() {
  if (auto* slider = gear_slider.get()) slider->set_value(-1.0f);
  gear_value = -1;
  if (auto* ui = hud()) {
    ui->TutorialGearDone();
    ui->OnOffButtonsUpdate(ButtonName::GearBox, false);
  }
}

void MobileInputManager::SpeedLimitUpdate(float value) {
  // The step is in controller units: 13.36 plus 3.34 gives 16.70, shown as 50. The record may
  // exceed the engine's cap; SpeedLimitRestrict takes the smaller of the two for the controller.
  speed_limit_record += value;
  // 40.1 rather than 40, so that the HUD reads 120 at the top.
  if (speed_limit_record < 0.0f) speed_limit_record = 0.0f;
  if (speed_limit_record > 40.0f) speed_limit_record = 40.1f;
  if (auto* ui = hud()) ui->SpeedLimitTextUpdate(static_cast<int>(speed_limit_record * 3.0f));
  SpeedLimitRestrict();
}

void MobileInputManager::SpeedLimitRestrict() {
  SetLimiter(std::min(speed_limit_record, engine_speed_capacity));
}

void MobileInputManager::AutoAcceleration() {
  auto_acceleration_on = !auto_acceleration_on;
  // Switching off needs this to end the throttle cruise wrote last; after switching on, the next
  // UpdateSteering sets it again.
  SetThrottle(0.0f);
  if (auto* ui = hud()) {
    ui->OnOffButtonsUpdate(ButtonName::AutoAcceleration, auto_acceleration_on);
    ui->CruiseOn(auto_acceleration_on);
  }
}

void MobileInputManager::ToggleHighBeams() {
  if (auto* in = input()) in->toggle_full_beam();
}

void MobileInputManager::ToggleLowBeams() {
  if (auto* in = input()) in->toggle_low_beam();
}

void MobileInputManager::EngineStartStop() {
  if (auto* vc = vehicleController.get()) vc->toggle_engine();
}

void MobileInputManager::ChangeVehicle() {
  if (auto* s = vehicleChanger.get())
    s->Next();
  else
    world().log().info("Vehicle Changer object is null.");
}

void MobileInputManager::ChangeCamera() {
  if (auto* s = cameraChanger.get()) s->Next();
}

// Flips the request, then clears the parking goal, its map marker and the route target whichever
// way the request went. Without the hub only the request changes.
void MobileInputManager::TrailerDetach() {
  if (auto* in = input()) in->trailer_request = !in->trailer_request;
  GamePlayInfo* h = GamePlayInfo::instance.get();
  if (!h) return;
  if (auto* parking = h->free_mode_parking.get()) {
    parking->set_active(false);
    if (auto* marker = parking->get_in_children<eng::MapMarker>(true)) marker->remove_from_map();
  }
  if (auto* route = h->shortest_path.get()) route->target.reset();
}

// ReleaseThrottle, PedalsFollowFingers and SpeedLimitRestrict are not listed, so they are reached
// by direct calls and not by name. SpeedLimitUpdate is the one entry that takes a value.
eng::OperationTable MobileInputManager::describe_operations() {
  return eng::OperationTable()
      .add("ThrottleDown", &MobileInputManager::ThrottleDown)
      .add("ThrottleUp", &MobileInputManager::ThrottleUp)
      .add("BrakeDown", &MobileInputManager::BrakeDown)
      .add("BrakeUp", &MobileInputManager::BrakeUp)
      .add("HandBrakeDown", &MobileInputManager::HandBrakeDown)
      .add("HandBrakeUp", &MobileInputManager::HandBrakeUp)
      .add("HandBrake", &MobileInputManager::HandBrake)
      .add("LeftDown", &MobileInputManager::LeftDown)
      .add("LeftUp", &MobileInputManager::LeftUp)
      .add("RightDown", &MobileInputManager::RightDown)
      .add("RightUp", &MobileInputManager::RightUp)
      .add("GearValue", &MobileInputManager::GearValue)
      .add("TutorialGear", &MobileInputManager::TutorialGear)
      .add("AutoAcceleration", &MobileInputManager::AutoAcceleration)
      .add("ToggleHighBeams", &MobileInputManager::ToggleHighBeams)
      .add("ToggleLowBeams", &MobileInputManager::ToggleLowBeams)
      .add("EngineStartStop", &MobileInputManager::EngineStartStop)
      .add("ChangeVehicle", &MobileInputManager::ChangeVehicle)
      .add("ChangeCamera", &MobileInputManager::ChangeCamera)
      .add("TrailerDetach", &MobileInputManager::TrailerDetach)
      .add("UpdateSteering", &MobileInputManager::UpdateSteering)
      .add("SpeedLimitUpdate", &MobileInputManager::SpeedLimitUpdate);
}
