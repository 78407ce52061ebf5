/*
 * Passes the truck's arrival at a station through the GamePlayInfo hub to the view and the vehicle
 * setting, and turns the station marker frame by frame.
 */
#include "gameplay/fuel_station.h"

#include "core/game_play_info.h"
#include "core/gameplay_view.h"
#include "gameplay/vehicle_setting.h"

void FuelRefillTrigger::on_trigger_enter(const eng::CollisionInfo& other) {
  // The truck's parts enter together: the first one counts.
  if (other.tag != "PlayerBody" || !object().active_self()) return;
  GamePlayInfo* h = GamePlayInfo::instance.get();
  // Without a hub the trigger stays active, so a later entry can still count.
  if (!h) return;
  if (auto* v = h->view.get()) v->Dialogue(DialogueType::OutofFuel, true);
  if (auto* s = h->vehicle_setting.get()) s->StopVehicle();
  eng::GameObject* station = object().parent();
  world().log().info("Fuel: " + (station ? station->name() : object().name()) + " reached");
  object().set_active(false);
}

void FuelPointerRotation::on_frame() {
  eng::GameObject& o = object();
  o.set_local_rotation(o.local_rotation() * glm::angleAxis(glm::radians(60.0f * world().delta_time()), eng::Vec3(0, 0, 1)));
}
