/*
 * Turns lamp switches into material swaps and light objects on the current truck and a coupled
 * trailer. A switch changes its state fields first and then goes through LightHandling, which
 * picks the material entry and hands each lamp list to LightsOnOff. The indicators share one step,
 * BlinkerCall, which flips a side's phase and queues the next step through StartSide; clearing the
 * side's flag is what ends the chain. Each frame on_frame adds the dusk headlights and the reverse
 * lamps. The truck, trailer and interface are looked up afresh on use and may be absent.
 */
#include "driving/lights_handling.h"

#include "core/game_play_info.h"
#include "core/gameplay_view.h"
#include "core/ui_types.h"
#include "cargo/trailer_items.h"
#include "settings/sound_manager.h"

namespace {
GamePlayInfo* hub() { return GamePlayInfo::instance.get(); }
GameplayView* view() { return hub() ? hub()->view.get() : nullptr; }
void Sound(bool on) {
  if (auto* s = SoundManager::instance.get()) s->IndicatorSound(on);
}
}  // namespace

// One side's fields and constants, so that both indicators share the same blink code. The pointers
// lead into the component itself, so writes through a const Side still change its state, and a
// Side must not outlive the component.
struct LightsHandling::Side {
  bool* indicator;
  bool* blink;
  eng::RoutineId* routine;
  VehicleLightType lamp;
  ButtonName button;
  bool left;
};

LightsHandling::Side LightsHandling::LeftSide() {
  return {&left_indicator, &left_blink, &left_routine, VehicleLightType::LeftIndicator, ButtonName::LeftIndicator, true};
}
LightsHandling::Side LightsHandling::RightSide() {
  return {&right_indicator, &right_blink, &right_routine, VehicleLightType::RightIndicator, ButtonName::RightIndicator,
          false};
}

// Points into the catalogue's own lamp list for the current vehicle, or null when there is no
// catalogue or the index is out of range. Ask again on each use, as the current vehicle can
// change.
std::vector<VehicleLights>* LightsHandling::TruckLamps() const {
  Vehicles* cat = Vehicles::instance.get();
  if (!cat) return nullptr;
  int v = cat->CurrentVehicle();
  if (v < 0 || v >= static_cast<int>(cat->vehicleInfos.size())) return nullptr;
  return &cat->vehicleInfos[static_cast<std::size_t>(v)].vehicle_lights;
}

void LightsHandling::on_frame() {
  GamePlayInfo* h = hub();
  eng::VehicleController* vc = h ? h->truck_vehicle_controller.get() : nullptr;
  if (!vc) return;
  // Only the change from light to dark switches the lamps. was_dark_ begins false, so a run that
  // starts in the dark counts as a change too. The test for state 0 matters because HeadLights
  // steps on: dipped lamps would go to full beam.
  if (const eng::SkyWeather* s = sky.get(); s && auto_headlights) {
    const bool dark = s->lamps_lit();
    if (dark && !was_dark_ && headlight_state == 0) {
      HeadLights();
      world().log().info("Headlights on: it is getting dark");
    }
    was_dark_ = dark;
  }
  // Pedal and motion must agree. Throttle -1 while still rolling forward at 5 matches neither
  // case, so braking with the backward pedal does not light the reverse lamps.
  float vertical = vc->input().throttle();
  float forward = vc->forward_velocity();
  // Standing or coasting keeps the lamps as they were.
  if (vertical > 0.0f && forward > 0.0f)
    LightHandling(false, VehicleLightType::ReverseLight);
  else if (vertical < 0.0f && forward < 0.0f)
    LightHandling(true, VehicleLightType::ReverseLight);
}

void LightsHandling::LightHandling(bool value, VehicleLightType type) {
  int material_index = 0;
  if (Vehicles* cat = Vehicles::instance.get())
    for (std::size_t i = 0; i < cat->light_materials.size(); ++i)
      if (cat->light_materials[i].light_name == type) material_index = static_cast<int>(i);
  if (auto* lamps = TruckLamps()) LightsOnOff(*lamps, value, type, material_index);
  GamePlayInfo* h = hub();
  bool rear = type == VehicleLightType::BrakeLight || type == VehicleLightType::ReverseLight ||
              type == VehicleLightType::LeftIndicator || type == VehicleLightType::RightIndicator;
  // Only the types counted as rear reach the trailer, and only while it is coupled and has a lamp
  // list.
  if (h && h->is_trailer_attach && rear)
    if (auto* tl = h->trailer_lights.get()) LightsOnOff(tl->trailer_lights, value, type, material_index);
}

void LightsHandling::LightsOnOff(std::vector<VehicleLights>& vehicle_lights, bool value, VehicleLightType type,
                                 int material_index) {
  VehicleLights* group = nullptr;
  // Only the first group of the type is used, so all lamps of one type belong in one group.
  for (auto& g : vehicle_lights)
    if (g.light_type == type) {
      group = &g;
      break;
    }
  if (!group) return;
  Vehicles* cat = Vehicles::instance.get();
  // The range check also covers an empty material list, where the index is 0; the light objects
  // are still switched.
  if (cat && material_index >= 0 && material_index < static_cast<int>(cat->light_materials.size())) {
    const LightMaterials& m = cat->light_materials[static_cast<std::size_t>(material_index)];
    const auto& mat = value ? m.light_on_material : m.light_off_material;
    // Materials and objects are written only when they differ, since the reverse lamps come
    // through here on nearly every driven frame.
    for (auto& r : group->renderers)
      if (auto* mr = r.get(); mr && mr->material() != mat) mr->set_material(mat);
  }
  for (auto& l : group->lights)
    if (auto* o = l.get(); o && o->active_self() != value) o->set_active(value);
  if (type == VehicleLightType::HeadLight) HeadLightIntensity(*group);
}

// Reads headlight_state, so HeadLights must set the new state before it calls LightHandling. State
// 1 gives range 30 and angle 50, state 2 gives range 60 and angle 70.
void LightsHandling::HeadLightIntensity(VehicleLights& vehicle_lights) {
  const float step = static_cast<float>(headlight_state - 1);
  for (auto& l : vehicle_lights.lights) {
    eng::GameObject* o = l.get();
    eng::Light* light = o ? o->get<eng::Light>() : nullptr;
    if (!light) continue;
    light->range = step * 30.0f + 30.0f;
    light->intensity = headlight_intensity;
    light->spot_angle = step * 20.0f + 50.0f;
  }
}

void LightsHandling::TopBarLights(bool value, std::vector<VehicleLights>& vehicle_lights) {
  Vehicles* cat = Vehicles::instance.get();
  if (!cat || cat->CurrentAccessory(cat->CurrentVehicle(), 1) != 1) return;
  for (auto& g : vehicle_lights) {
    if (g.light_type != VehicleLightType::TopBarLights) continue;
    for (auto& l : g.lights)
      if (auto* o = l.get()) o->set_active(value);
  }
}

void LightsHandling::HeadLights() {
  headlight_state = headlight_state == 0 ? 1 : (headlight_state == 1 ? 2 : 0);
  headlight = headlight_state != 0;
  LightHandling(headlight, VehicleLightType::HeadLight);
  if (auto* lamps = TruckLamps()) TopBarLights(headlight, *lamps);
  if (auto* v = view()) v->HeadLightBtn(headlight_state);
}

void LightsHandling::LightsOff() {
  for (VehicleLightType t : {VehicleLightType::HeadLight, VehicleLightType::BrakeLight, VehicleLightType::ReverseLight,
                             VehicleLightType::LeftIndicator, VehicleLightType::RightIndicator})
    LightHandling(false, t);
}

// With the side on, flips the phase and queues the next step; with it off, forces the dark phase
// and queues nothing. The lamps and the button then follow the phase, so the button blinks too.
void LightsHandling::BlinkerCall(const Side& s) {
  if (*s.indicator) {
    *s.blink = !*s.blink;
    StartSide(s);
  } else {
    *s.blink = false;
  }
  LightHandling(*s.blink, s.lamp);
  if (auto* v = view()) v->OnOffButtonsUpdate(s.button, *s.blink);
}

void LightsHandling::LeftBlinkerCall() { BlinkerCall(LeftSide()); }
void LightsHandling::RightBlinkerCall() { BlinkerCall(RightSide()); }

// At most one pending routine per side: a new one replaces the old.
void LightsHandling::StartSide(const Side& s) {
  *s.indicator = true;
  if (*s.routine) stop_routine(*s.routine);
  *s.routine = start_routine(s.left ? LeftBlink() : RightBlink());
}

void LightsHandling::StopSideByForce(const Side& s) {
  *s.indicator = false;
  // Cancels the pending step but leaves the lamps and the phase alone; callers that want the side
  // dark run its blinker call afterwards.
  if (*s.routine) stop_routine(*s.routine);
  *s.routine = 0;
}

eng::Routine LightsHandling::LeftBlink() {
  co_await eng::wait_seconds(blink_seconds);
  // Without this reset StartSide would find its own id still stored and stop the routine that is
  // running it.
  left_routine = 0;  // this one is done; the step may start the next
  LeftBlinkerCall();
}

eng::Routine LightsHandling::RightBlink() {
  co_await eng::wait_seconds(blink_seconds);
  right_routine = 0;
  RightBlinkerCall();
}

void LightsHandling::LeftIndicator() {
  const Side me = LeftSide(), other = RightSide();
  if (right_indicator) StopSideByForce(other);
  // Runs after the other side's flag is cleared, otherwise it would take the blinking branch and
  // start that side again.
  RightBlinkerCall();  // darkens the other side and releases its button
  if (alert) {
    alert = false;
    if (auto* v = view()) v->OnOffButtonsUpdate(ButtonName::Indicator, false);
    // Under the hazard this side is already on, so it is restarted as a plain indicator rather
    // than switched off as a second press would do.
    if (left_indicator) StopSideByForce(me);
    StartSide(me);
  } else if (!left_indicator) {
    StartSide(me);
  } else {
    left_indicator = false;  // the pending step darkens the lamps
  }
  Sound(left_indicator);
}

void LightsHandling::RightIndicator() {
  const Side me = RightSide(), other = LeftSide();
  if (left_indicator) StopSideByForce(other);
  LeftBlinkerCall();
  if (alert) {
    alert = false;
    if (auto* v = view()) v->OnOffButtonsUpdate(ButtonName::Indicator, false);
    if (right_indicator) StopSideByForce(me);
    StartSide(me);
  } else if (!right_indicator) {
    StartSide(me);
  } else {
    right_indicator = false;
  }
  Sound(right_indicator);
}

// Both sides are forced dark before the hazard starts, so both phases begin at false and the two
// sides blink together. A second press stops at the dark state.
void LightsHandling::Alert() {
  if (left_indicator) StopSideByForce(LeftSide());
  LeftBlinkerCall();
  if (right_indicator) StopSideByForce(RightSide());
  RightBlinkerCall();
  alert = !alert;
  if (auto* v = view()) v->OnOffButtonsUpdate(ButtonName::Indicator, alert);
  if (alert) {
    StartSide(LeftSide());
    StartSide(RightSide());
  }
  Sound(alert);
}

eng::OperationTable LightsHandling::describe_operations() {
  return eng::OperationTable()
      .add("HeadLights", &LightsHandling::HeadLights)
      .add("LeftIndicator", &LightsHandling::LeftIndicator)
      .add("RightIndicator", &LightsHandling::RightIndicator)
      .add("Alert", &LightsHandling::Alert)
      .add("LightsOff", &LightsHandling::LightsOff);
}
