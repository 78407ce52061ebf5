/*
 * Sets up the chosen truck as the scene starts, then ties its trailer coupling to the rest of the
 * game. on_created fills the shared hub, through which the later steps and the event callbacks
 * find the truck, its controller and the trailer. A career level gets a trailer and a route to it,
 * a mode run gets free mode. From then on the trailer handler's events drive the prompt, the
 * gauge, the advice, the lamps and the hub's trailer state, while on_frame looks after the detach
 * button alone.
 */
#include "gameplay/vehicle_setting.h"

#include <string>

#include "core/data_storage.h"
#include <glm/geometric.hpp>
#include "driving/distance_calculation.h"
#include "core/game_play_info.h"
#include "driving/mobile_input_manager.h"
#include "core/run.h"
#include "navigation/shortest_path_handling.h"
#include "platform/packages/minimap.h"
#include "platform/vehicle/controls.h"
#include "settings/sound_manager.h"
#include "cargo/trailer_items.h"
#include "core/gameplay_view.h"
#include "cameras/camera_control.h"
#include "gameplay/free_mode_trailer_setting.h"
#include "gameplay/level_designing.h"
#include "gameplay/parking.h"
#include "driving/lights_handling.h"
#include "vehicle/vehicles.h"

namespace {
void EnableFreeMode(GamePlayInfo& hub, bool on) {
  if (auto* c = hub.free_mode.get()) c->set_enabled(on);
}

GamePlayInfo* hub() { return GamePlayInfo::instance.get(); }
GameplayView* hud() {
  GamePlayInfo* h = hub();
  return h ? h->view.get() : nullptr;
}
MobileInputManager* touch_input() {
  GamePlayInfo* h = hub();
  return h ? h->mobile_Input.get() : nullptr;
}
eng::VehicleController* truck_controller() {
  GamePlayInfo* h = hub();
  return h ? h->truck_vehicle_controller.get() : nullptr;
}

// Where a career trailer waits until the level places it: behind the truck.
constexpr float kTrailerDistanceBehind = 20.0f;

// One lamp group on or off: its light objects, and its renderers' on or off
// material (the last matching entry of the catalogue's lamp materials).
void SwitchLamps(std::vector<VehicleLights>& groups, VehicleLightType type, bool on) {
  const LightMaterials* mat = nullptr;
  if (Vehicles* cat = Vehicles::instance.get())
    for (const auto& m : cat->light_materials)
      if (m.light_name == type) mat = &m;
  // Only the first group of the type is switched, as the loop returns after it. Without a
  // catalogue material the light objects still change and the renderers keep the material they
  // have.
  for (auto& g : groups) {
    if (g.light_type != type) continue;
    for (auto& l : g.lights)
      if (auto* o = l.get()) o->set_active(on);
    if (mat)
      for (auto& r : g.renderers)
        if (auto* mr = r.get()) mr->set_material(on ? mat->light_on_material : mat->light_off_material);
    return;
  }
}

// Reads the lamp state back from the light objects themselves: one active object in a group of
// this type is enough to count as lit.
bool LampLit(const std::vector<VehicleLights>& groups, VehicleLightType type) {
  for (const auto& g : groups)
    if (g.light_type == type)
      for (const auto& l : g.lights)
        if (auto* o = l.get(); o && o->active_self()) return true;
  return false;
}

constexpr VehicleLightType kTrailerLamps[] = {VehicleLightType::BrakeLight, VehicleLightType::ReverseLight,
                                              VehicleLightType::LeftIndicator, VehicleLightType::RightIndicator};

// The result points into the catalogue's own vehicleInfos, so use it at once and do not keep it: a
// change to that container could leave it dangling. Null means no catalogue or a truck number out
// of range.
std::vector<VehicleLights>* TruckLamps() {
  Vehicles* cat = Vehicles::instance.get();
  if (!cat) return nullptr;
  int v = cat->CurrentVehicle();
  if (v < 0 || v >= static_cast<int>(cat->vehicleInfos.size())) return nullptr;
  return &cat->vehicleInfos[static_cast<std::size_t>(v)].vehicle_lights;
}
}  // namespace

void VehicleSetting::on_created() {
  GamePlayInfo* h = hub();
  Vehicles* cat = Vehicles::instance.get();
  if (!h || !cat) {
    world().log().error("VehicleSetting: no gameplay hub or truck catalogue, the truck is not set up");
    return;
  }
  const int v = cat->CurrentVehicle();
  const VehicleInfo* info = cat->Info(v);
  if (!info || !info->vehicle) {
    world().log().error("VehicleSetting: truck " + std::to_string(v) + " is not in the catalogue");
    return;
  }
  DataStorage* store = DataStorage::instance.get();
  const int mode = store ? store->CurrentMode() : 0;

  cat->VehicleStatus(false, v, true);
  eng::GameObject* truck = info->vehicle.get();
  h->truck = truck;
  auto* vc = truck->get<eng::VehicleController>();
  // Must be in the hub before PowerSet, SteeringValueSet and InputTypeSet run, because they fetch
  // the controller from there and return or pass on null without it.
  h->truck_vehicle_controller = vc;
  if (vc) vc->set_active(true);
  h->distance_calculate = truck->add<DistanceCalculation>();
  if (auto* map = dynamic_cast<eng::MiniMap*>(h->map.get())) map->set_follow_target(truck);
  h->shortest_path = truck->get_in_children<ShortestPathHandling>(true);

  // Mode 2 puts texture 1 and wheel 1 on the truck whatever the player has chosen. Without a
  // DataStorage the mode counts as 0, so the chosen ones are used.
  cat->TextureApply(v, mode == 2 ? 1 : cat->CurrentTexture(v));
  cat->WheelApply(v, mode == 2 ? 1 : cat->CurrentWheel(v));
  cat->AccessoriesApply(v);
  cat->SetTextureColor(0.5f);
  PowerSet();
  SteeringValueSet();

  if (run::IsModeRun()) {
    EnableFreeMode(*h, true);
  } else {
    h->target_distance = truck->add<TargetDistance>();
    if (trailer) {
      // A truck at z = 100 that faces +z gets its trailer at z = 80, turned the same way.
      eng::Vec3 at = truck->position() - truck->forward() * kTrailerDistanceBehind;
      eng::GameObject* t = world().instantiate(trailer, at, truck->rotation());
      h->trailer = t;
    } else {
      world().log().error("VehicleSetting: no trailer template for the career level");
    }
    // The trailer is in the hub by now, so the level can place it. The route target and the map
    // icon are taken from the hub afterwards.
    if (auto* levels = h->levels_designing.get()) levels->ActiveLevel();
    EnableFreeMode(*h, false);
    if (auto* route = h->shortest_path.get()) route->target = h->trailer;
    // The map icon is the third child of AttachmentPointers, hence the test for more than two
    // children. If the trailer has no such child, parking_map_icon is left as it was.
    if (eng::GameObject* t = h->trailer.get())
      if (eng::GameObject* pointers = t->find_child("AttachmentPointers"); pointers && pointers->child_count() > 2)
        h->parking_map_icon = pointers->child(2);
  }
  if (vc) WireTrailerHandler(*vc);
  InputTypeSet(true);
  if (auto* cam = h->camera_control.get()) cam->SetCamera();
  if (auto* s = SoundManager::instance.get()) s->VehicleSound();
}

void VehicleSetting::FollowTrailerLights(eng::GameObject* coupled) {
  // At most one trailer's lights-off event is followed. The old connection goes before the early
  // return, so a null trailer, or one without lamps or a handler, simply ends the following.
  trailer_lights_off_.disconnect();
  TrailerLights* tl = coupled ? coupled->get<TrailerLights>() : nullptr;
  auto* handler = coupled ? coupled->get<eng::TrailerHandler>() : nullptr;
  if (!tl || !handler) return;
  // Coupled: the trailer's lamps take the truck's state at once.
  if (auto* lamps = TruckLamps())
    for (VehicleLightType t : kTrailerLamps) SwitchLamps(tl->trailer_lights, t, LampLit(*lamps, t));
  // Standing alone (uncoupled, or never coupled again) they go dark.
  eng::Ref<TrailerLights> lights(tl);
  // The callback keeps a Ref and looks the lamps up again when the event comes, because the
  // trailer may be gone by then: ReattachOptionEnable has it destroyed after a delay.
  trailer_lights_off_ = handler->on_lights_off.connect([lights] {
    if (auto* l = lights.get())
      for (VehicleLightType t : kTrailerLamps) SwitchLamps(l->trailer_lights, t, false);
  });
}

void VehicleSetting::WireTrailerHandler(eng::VehicleController& vc) {
  eng::TrailerHandler* th = vc.trailer_handler();
  if (!th) return;
  // The callbacks test this Ref on each call, so an event that comes after the component has gone
  // skips the component's part.
  eng::Ref<VehicleSetting> self(this);
  // Dropping the earlier connections keeps a second wiring from running each reaction twice.
  trailer_connections_.clear();
  // The advice is cleared whether the prompt appears or goes away, and before the prompt itself
  // changes.
  trailer_connections_.push_back(th->on_prompt.connect([self](bool shown) {
    if (auto* s = self.get()) s->ShowAdvice(CouplingAdvice::None);
    if (auto* ui = hud()) ui->Prompt(PromotType::AttachTrailer, shown);
  }));
  // The text shows whole metres; the fill empties as the truck backs in.
  trailer_connections_.push_back(th->on_gauge.connect([self](float d) {
    // At 3.7 m the fill is 0.74 and the text says 3. From 5 m outwards the fill is 1 or more.
    if (auto* ui = hud()) ui->AttachTrailer(d / 5.0f, static_cast<int>(d));
    if (auto* s = self.get()) s->WatchCoupling(d);
  }));
  trailer_connections_.push_back(th->on_auto_coupled.connect([self] {
    if (auto* s = self.get()) {
      s->ShowAdvice(CouplingAdvice::None);
      s->TrailerValuesSet();
    }
  }));
  trailer_connections_.push_back(th->on_uncoupled.connect([self](eng::TrailerHandler& handler) {
    if (auto* s = self.get()) s->ReattachOptionEnable(handler);
  }));
  // Keeps the hub's trailer current for TrailerValuesSet, ReattachOptionEnable and
  // MapTargetActive, which all read it from there. A null trailer is passed on too and ends the
  // lamp following.
  trailer_connections_.push_back(th->on_trailer_changed.connect([self](eng::GameObject* t) {
    if (auto* h = hub()) h->trailer = t;
    if (auto* s = self.get()) s->FollowTrailerLights(t);
  }));
  // The brake lamps follow the brakes, the coupled trailer's with the truck's.
  trailer_connections_.push_back(vc.on_brake_lights.connect([](bool lit) {
    if (GamePlayInfo* h = hub())
      if (auto* lights = h->lights_handling.get()) lights->LightHandling(lit, VehicleLightType::BrakeLight);
  }));
}

// Runs on each gauge event. It measures the approach from the truck's point of view, hands it to
// coupling_hint_ and lets ShowAdvice show the answer. If the saved index names no trailer, or
// either attachment point is missing, it returns early and the advice already showing stays.
void VehicleSetting::WatchCoupling(float distance) {
  eng::VehicleController* vc = truck_controller();
  eng::TrailerHandler* th = vc ? vc->trailer_handler() : nullptr;
  if (!th || th->save_index() < 0 || th->save_index() >= static_cast<int>(th->trailer_objects().size())) return;
  eng::GameObject* standing = th->trailer_objects()[static_cast<std::size_t>(th->save_index())].get();
  auto* other = standing ? standing->get<eng::TrailerHandler>() : nullptr;
  eng::GameObject* pin = other ? other->attachment_point.get() : nullptr;
  eng::GameObject* fifth = th->attachment_point.get();
  if (!pin || !fifth) return;
  // Where the trailer stood when this approach began (or when the truck last pulled clear).
  if (standing != advice_trailer_.get() || distance > coupling_hint_.clear) {
    advice_trailer_ = standing;
    trailer_rest_ = standing->position();
  }
  const eng::GameObject& truck = vc->object();
  // Runs from the truck's attachment point to the trailer's and is then split along the truck's
  // own axes. A trailer point 4 m behind and 0.5 m to the right gives aside = 0.5 and behind = 4;
  // the minus sign makes backwards positive.
  const eng::Vec3 rel = pin->position() - fifth->position();
  CouplingHint::Approach a;
  a.distance = distance;
  a.aside = glm::dot(rel, truck.right());
  a.behind = -glm::dot(rel, truck.forward());
  a.speed = vc->speed();
  const eng::Vec3 moved = standing->position() - trailer_rest_;
  // Height is left out, so a trailer that only rises or sinks does not count as moved. A shift of
  // 0.3 in x and 0.4 in z gives 0.5.
  a.trailer_moved = glm::length(eng::Vec2(moved.x, moved.z));
  ShowAdvice(coupling_hint_.Update(a));
}

// Reaches the log and the view only when the advice changes, so it can be called on every gauge
// event. A return to None also resets coupling_hint_, even when the None came from coupling_hint_
// itself, and the next approach starts afresh.
void VehicleSetting::ShowAdvice(CouplingAdvice advice) {
  if (advice == CouplingAdvice::None && advice_ != CouplingAdvice::None) coupling_hint_.Reset();
  if (advice == advice_) return;
  advice_ = advice;
  if (advice != CouplingAdvice::None) world().log().info(std::string("Coupling: ") + std::string(eng::enum_name(advice)));
  if (auto* ui = hud()) ui->AttachTrailerAdvice(advice);
}

void VehicleSetting::on_frame() {
  if (!run::IsModeRun()) return;
  GamePlayInfo* h = hub();
  GameplayView* ui = hud();
  if (!h || !ui) return;
  float v = 0.0f;
  if (auto* vc = truck_controller()) v = vc->forward_velocity();
  // Offered only with a trailer attached and the truck nearly still: -0.5 passes, 1.0 does not.
  // Without a controller v stays 0 and the attach flag alone decides.
  ui->DetachButton(h->is_trailer_attach && v > -1.0f && v < 1.0f);
}

void VehicleSetting::PowerSet() {
  Vehicles* cat = Vehicles::instance.get();
  eng::VehicleController* vc = truck_controller();
  if (!cat || !vc) return;
  int v = cat->CurrentVehicle();
  int k = cat->CurrentEngine(v);
  const Engine* engine = cat->EngineRecord(v, k);
  if (!engine || engine->property.empty()) {
    world().log().warning("VehicleSetting: truck " + std::to_string(v) + " has no engine record for kit " +
                          std::to_string(k) + ", keeping its power");
    return;
  }
  // The first property of the engine kit is the one used as power, which is why a record without
  // properties is turned away above.
  vc->max_engine_power = engine->property[0].physics_value;
}

void VehicleSetting::SteeringValueSet() {
  Vehicles* cat = Vehicles::instance.get();
  eng::VehicleController* vc = truck_controller();
  if (!cat || !vc) return;
  const VehicleInfo* info = cat->Info(cat->CurrentVehicle());
  if (!info) return;
  // A sensitivity of 0.5 gives s = 5, which adds 20 to the low speed angle, 15 to the high speed
  // angle and 10 to the crossover speed. The sums start from the catalogue's values and not the
  // controller's, so repeated calls do not pile up.
  float s = cat->SteeringSensitivity() * 10.0f;
  vc->low_speed_steer_angle = info->steering_values.low_speed_angle + s * 4.0f;
  vc->high_speed_steer_angle = info->steering_values.high_speed_angle + s * 3.0f;
  vc->crossover_speed = info->steering_values.crossover_speed + s * 2.0f;
}

// Of the two input managers one is enabled and the other disabled, but both receive the
// controller, so a later switch finds it already in place. The controller may be null here.
void VehicleSetting::InputTypeSet(bool mobile_input) {
  GamePlayInfo* h = hub();
  if (!h) return;
  eng::VehicleController* vc = h->truck_vehicle_controller.get();
  if (auto* m = h->mobile_Input.get()) {
    m->set_enabled(mobile_input);
    m->vehicleController = vc;
  }
  if (auto* k = h->desktop_Input.get()) {
    k->set_enabled(!mobile_input);
    k->vehicle_controller = vc;
  }
}

// A vehicle with a Rigidbody is moved through that body, any other by its position and rotation.
// If either argument is null, nothing moves.
void VehicleSetting::VehiclePositions(eng::GameObject* vehicle, eng::GameObject* pos) {
  if (!vehicle || !pos) return;
  if (auto* rb = vehicle->get<eng::Rigidbody>()) {
    rb->teleport(pos->position(), pos->rotation(), false);
  } else {
    vehicle->set_position(pos->position());
    vehicle->set_rotation(pos->rotation());
  }
}

void VehicleSetting::StopVehicle() {
  MobileInputManager* input = touch_input();
  if (!input) return;
  input->ReleaseThrottle();
  input->HandBrakeDown();
  // Tested first so that a stop with cruise already off does not touch it. ResumeVehicle has no
  // matching call to bring cruise back.
  if (input->auto_acceleration_on) input->AutoAcceleration();
}

void VehicleSetting::ResumeVehicle() {
  if (MobileInputManager* input = touch_input()) {
    input->HandBrakeUp();
    input->PedalsFollowFingers();  // GAS held through the stop drives on
  }
}

// Runs when the handler reports a finished coupling. It marks the trailer as attached in the hub,
// takes away the aids that led the player to it and opens the place where it is to be delivered.
void VehicleSetting::TrailerValuesSet() {
  GamePlayInfo* h = hub();
  if (!h) return;
  const int level = run::current_level;
  if (DataStorage* store = DataStorage::instance.get())
    store->AdvanceFirstCycle(6, "AttachTrailerFirstTime" + std::to_string(level + 1));
  if (level == 0) {
    if (auto* ui = hud()) ui->TutorialResume();
    if (auto* m = touch_input()) m->ThrottleUp();
  }
  if (auto* s = SoundManager::instance.get()) s->TrailerAttach();
  h->is_trailer_attach = true;
  if (auto* cam = h->camera_control.get()) cam->SetTrailerCamera();
  eng::GameObject* t = h->trailer.get();
  h->trailer_lights = t ? t->get<TrailerLights>() : nullptr;
  if (t) {
    if (auto* marker = t->get_in_children<eng::MapMarker>(true)) marker->remove_from_map();
    if (auto* pointers = t->find_child("AttachmentPointers")) pointers->set_active(false);
  }
  // Levels 0 to 17 use their own drop point; from 18 on the free mode parking serves. Its first
  // child is switched on separately, since an active parent does not show a child that is itself
  // inactive.
  if (level < 18) {
    if (auto* levels = h->levels_designing.get()) levels->ActiveDropPointParking();
  } else if (eng::GameObject* parking = h->free_mode_parking.get()) {
    parking->set_active(true);
    if (parking->child_count() > 0) parking->child(0)->set_active(true);
  }
}

// Undoes the hub's side of a coupling: the attach flag falls, the camera returns to the truck and
// the old trailer is given up.
void VehicleSetting::ReattachOptionEnable(eng::TrailerHandler& trailer_h) {
  GamePlayInfo* h = hub();
  if (!h) return;
  h->is_trailer_attach = false;
  if (auto* cam = h->camera_control.get()) cam->SetTruckCamera();
  trailer_handler = &trailer_h;
  if (eng::GameObject* t = h->trailer.get()) {
    // The trailer stays in the scene until the delayed destroy, so the tag goes now to keep
    // searches by tag from finding it in the meantime.
    t->set_tag("Untagged");
    world().destroy(t, 5.0f);
  }
  if (h->truck_station_trigger)
    if (eng::GameObject* p = h->truck_station_pointer.get()) {
      // Switching it off first makes this a real change even if the pointer is already active;
      // set_active(true) alone would then do nothing.
      p->set_active(false);
      p->set_active(true);
    }
}

// Only asks the handler to let go and hides the parking. The hub's attach flag and the camera
// change in ReattachOptionEnable, when the handler reports on_uncoupled.
void VehicleSetting::DetachTrailer() {
  GamePlayInfo* h = hub();
  if (auto* vc = truck_controller())
    if (auto* th = vc->trailer_handler()) th->detach_trailer();
  if (h)
    if (auto* parking = h->free_mode_parking.get()) parking->set_active(false);
}

void VehicleSetting::MapTargetActive() {
  if (run::IsModeRun()) return;
  GamePlayInfo* h = hub();
  if (!h) return;
  // Career levels only. TrailerValuesSet takes this same marker off the map once the trailer is
  // coupled.
  if (eng::GameObject* t = h->trailer.get())
    if (auto* marker = t->get_in_children<eng::MapMarker>(true)) marker->set_enabled(true);
}

void VehicleSetting::EnableExhaustParticles() {
  DataStorage* store = DataStorage::instance.get();
  if (!store || store->QualitySettingIndex() < 2) return;
  Vehicles* cat = Vehicles::instance.get();
  const VehicleInfo* info = cat ? cat->Info(cat->CurrentVehicle()) : nullptr;
  // The exhaust is the third accessory, so a truck with fewer has no smoke. It must also be active
  // itself, or its smoke children are left alone.
  if (!info || info->accessories.size() < 3) return;
  eng::GameObject* exhaust = info->accessories[2].accessory.get();
  if (!exhaust || !exhaust->active_self()) return;
  for (eng::GameObject* smoke : exhaust->children()) smoke->set_active(true);
}

void VehicleSetting::Wiper() {
  // The flag flips even if no truck or animator is found, and the button shows the flag, so
  // repeated presses keep alternating.
  wiper_on = !wiper_on;
  Vehicles* cat = Vehicles::instance.get();
  if (const VehicleInfo* info = cat ? cat->Info(cat->CurrentVehicle()) : nullptr)
    if (auto* anim = info->wiper_animator.get()) anim->set_bool("WiperOn", wiper_on);
  if (auto* ui = hud()) ui->OnOffButtonsUpdate(ButtonName::Wiper, wiper_on);
}

eng::OperationTable VehicleSetting::describe_operations() {
  return eng::OperationTable()
      .add("DetachTrailer", &VehicleSetting::DetachTrailer)
      .add("Wiper", &VehicleSetting::Wiper)
      .add("StopVehicle", &VehicleSetting::StopVehicle)
      .add("ResumeVehicle", &VehicleSetting::ResumeVehicle)
      .add("SteeringValueSet", &VehicleSetting::SteeringValueSet);
}
