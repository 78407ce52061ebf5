/*
 * Runs the last stretch of a delivery, from the trigger volumes of parking spots to the end of a
 * level or job, and measures distances for the HUD and odometer. A ParkingHandling volume tests
 * the rig on each stay event until Accepts agrees, then Park stops the truck, books the bonus and
 * ends the level, ends the job or starts the workshop service. TaskHandling opens the stops of a
 * longer task in turn and completes the level when none is left. The parts meet through the
 * GamePlayInfo hub, which can be null and is tested before use.
 */
#include "gameplay/parking.h"

#include <cmath>

#include "cameras/cam_animator.h"
#include "cameras/camera_control.h"
#include "core/data_storage.h"
#include "driving/distance_calculation.h"
#include "gameplay/game_manager.h"
#include "core/game_play_info.h"
#include "core/run.h"
#include "navigation/shortest_path_handling.h"
#include "platform/packages/minimap.h"
#include "platform/render/components.h"
#include "platform/ui/widgets.h"
#include "core/gameplay_view.h"
#include "gameplay/vehicle_setting.h"
#include "gameplay/service_station_handling.h"

namespace {
GamePlayInfo* hub() { return GamePlayInfo::instance.get(); }
void stop_truck() {
  if (auto* h = hub())
    if (auto* v = h->vehicle_setting.get()) v->StopVehicle();
}
GameManager* game() { return hub() ? hub()->game_manager.get() : nullptr; }
GameplayView* ui() { return hub() ? hub()->view.get() : nullptr; }
}  // namespace

// ---- ParkingHandling ----

eng::Routine ParkingHandling::HandBackFromWorkshop() {
  co_await eng::wait_seconds(kWorkshopViewSeconds);
  // Looked up after the wait, since the hub may have gone in those seconds.
  GamePlayInfo* h = hub();
  if (!h) co_return;
  if (auto* cam = h->camera_control.get()) cam->WorkShopViewStop();
  if (auto* v = h->vehicle_setting.get()) v->ResumeVehicle();
  if (auto* u = ui()) u->Dialogue(DialogueType::GamePlayUI, true);
  h->world().log().info("Workshop: no service station yet, the truck is handed back");
}

namespace {
// The angle between two headings in degrees, 0 to 180, across 0/360 too.
float HeadingGap(float a, float b) {
  // Whole turns are dropped first, then the shorter way round is taken: 350 and 10 differ by 340,
  // which becomes 20.
  float d = std::fmod(std::fabs(a - b), 360.0f);
  return d > 180.0f ? 360.0f - d : d;
}
}  // namespace

bool ParkingHandling::Accepts(float s, float b, float t, float angle, float truck_speed, float max_speed) {
  // Written as a negated test so that a speed that is not a number is refused as well.
  if (!(truck_speed <= max_speed)) return false;
  // The trailer is compared with the truck, not with the spot. With a limit of 10, headings of
  // spot 0, truck 9 and trailer 18 are accepted.
  return HeadingGap(s, b) <= angle && HeadingGap(b, t) <= angle;
}

void ParkingHandling::on_shown() {
  accepted_ = false;  // a free-roaming drop point comes back with the next job
  if (auto* u = ui()) u->MapTargetUpdate(static_cast<int>(parking_type) + 1, PromotType::MapTarget, true);
  GamePlayInfo* h = hub();
  if (!h) return;
  if (auto* route = h->shortest_path.get()) route->target = object().parent();
  h->parking_map_icon = map_icon;
}

void ParkingHandling::on_trigger_stay(const eng::CollisionInfo& other) {
  if (accepted_ || other.name != "Trigger") return;
  GamePlayInfo* h = hub();
  eng::GameObject* body = other.object.get();
  if (!h || !body) return;
  float spot = object().euler().y;
  float truck = body->euler().y;
  // Without a trailer the truck's own heading stands in, which makes the second comparison 0.
  float trailer = h->trailer ? h->trailer->euler().y : truck;
  if (!Accepts(spot, truck, trailer, angle, h->TruckSpeed(), speed)) return;
  Park();
}

// Makes no heading or speed test of its own; that is left to the caller. accepted_ lets one call
// through until the spot is shown again.
void ParkingHandling::Park() {
  GamePlayInfo* h = hub();
  if (accepted_ || !h) return;
  accepted_ = true;

  switch (parking_type) {
    case ParkingType::TaskParking:
      // Added before the delivery is completed, because LevelComplete reads parking_bonus for the
      // pay-out. Assisted parking earns nothing extra.
      if (!h->assisted_park) h->parking_bonus += 500;
      stop_truck();
      DeliveryFlightOrComplete(*h);
      break;
    case ParkingType::WorkShopParking:
      stop_truck();
      if (auto* u = ui()) u->Dialogue(DialogueType::GamePlayUI, false);
      if (auto* cam = h->camera_control.get()) cam->workshopView();
      if (auto* station = h->workshop_handling.get()) {
        station->StartService();
      } else {
        // No service station in the scene: the hub (the spot goes away) hands
        // the truck back once the camera has shown the bay.
        h->start_routine(HandBackFromWorkshop());
      }
      break;
    case ParkingType::FreeModeParking:
      break;
  }
  world().log().info("Parking bonus " + std::to_string(h->parking_bonus));
  eng::GameObject* spot_object = object().parent();
  // The marker is taken off the map while the spot object still exists, as a task spot or bay is
  // destroyed below.
  if (spot_object)
    if (auto* marker = spot_object->get_in_children<eng::MapMarker>(true)) marker->remove_from_map();
  if (parking_type == ParkingType::FreeModeParking) {
    // Assigned, not added, because the hub lives on from job to job: a third unassisted job pays
    // 500, not 1500. It must be set before JobComplete, which reads it.
    h->parking_bonus = h->assisted_park ? 0 : 500;
    stop_truck();
    if (auto* g = game()) g->JobComplete();
    if (auto* p = h->free_mode_parking.get()) p->set_active(false);
  } else if (spot_object) {
    // A task spot or service bay succeeds once.
    world().destroy(spot_object);
  }
}

void ParkingHandling::DeliveryFlightOrComplete(GamePlayInfo& h) {
  CamAnimator* flight = h.cam_animator.get();
  // With no animation to play there would be no flight to end the level, so it is completed here
  // at once.
  if (!flight || flight->animations.empty()) {
    if (auto* g = game()) g->LevelComplete();
    return;
  }
  // The camera flies round the parked rig first; its end (or the skip button) completes the level.
  if (auto* cam = h.camera_control.get()) cam->DashboardCommonTask(false);
  if (auto* u = ui()) u->Dialogue(DialogueType::GamePlayUI, false);
  flight->set_enabled(true);
}

// ---- ParkingColor ----

void ParkingColor::Show(std::size_t i) {
  // An index without a material leaves the present look unchanged.
  if (i >= mat.size()) return;
  if (auto* r = rend.get()) r->set_material(mat[i]);
}

void ParkingColor::on_first_run() {
  rend = object().get<eng::MeshRenderer>();
  if (eng::GameObject* c = object().child(0)) anim = c->get<eng::ui::Animator>();
  Show(0);
  if (auto* h = hub()) h->current_parking = &object();
}

void ParkingColor::on_trigger_enter(const eng::CollisionInfo& other) {
  // Once level_complete is set, the marking keeps its last look whatever drives in or out.
  if (level_complete || other.tag != "Player") return;
  Show(1);
}

void ParkingColor::on_trigger_exit(const eng::CollisionInfo& other) {
  if (level_complete || other.tag != "Player") return;
  Show(0);
}

// ---- AutoParkVehicleTrigger ----

void AutoParkVehicleTrigger::on_trigger_enter(const eng::CollisionInfo& other) {
  if (other.tag != "PlayerBody") return;
  stop_truck();
  if (auto* u = ui()) u->Dialogue(DialogueType::ParkingDialogue, true);
  // Switching itself off keeps the offer from repeating when the truck leaves and comes back.
  object().set_active(false);
}

// ---- TaskHandling ----

void TaskHandling::on_first_run() {
  if (auto* h = hub()) h->task_handling = this;
}

// index names the next stop to open. With two stops, the first two calls show them and the third
// completes the level.
void TaskHandling::ActiveNextParking() {
  if (index < static_cast<int>(parking.size())) {
    if (auto* p = parking[static_cast<std::size_t>(index)].get()) p->set_active(true);
    ++index;
    return;
  }
  stop_truck();
  if (auto* g = game()) g->LevelComplete();
}

// ---- TargetSet, TargetDistance ----

void TargetSet::on_first_run() {
  // Mode runs leave the read-out's target alone.
  if (run::IsModeRun()) return;
  start_routine(SetLater());
}

eng::Routine TargetSet::SetLater() {
  co_await eng::wait_seconds(2.0f);
  if (auto* h = hub())
    if (auto* td = h->target_distance.get()) td->target = &object();
}

void TargetDistance::on_frame() {
  eng::GameObject* t = target.get();
  GamePlayInfo* h = hub();
  if (!t || !h || !h->truck) return;
  distance = glm::distance(h->truck->position(), t->position());
  // The cast drops the fraction, so 12.9 is shown as 12.
  if (auto* u = ui()) u->Destination(static_cast<int>(distance));
}

// ---- DistanceCalculation ----

void DistanceCalculation::on_first_run() { start_routine(TakeStart()); }

// Counting begins only when a start position has been taken; otherwise the first step would be
// measured from a position that was never set.
eng::Routine DistanceCalculation::TakeStart() {
  co_await eng::wait_seconds(1.0f);
  if (auto* h = hub())
    if (h->truck) {
      last_position = h->truck->position();
      started_ = true;
    }
}

void DistanceCalculation::on_frame() {
  GamePlayInfo* h = hub();
  if (!started_ || !h || !h->truck || h->TruckSpeed() <= 1.0f) return;
  eng::Vec3 p = h->truck->position();
  distance = glm::distance(p, last_position);
  // Moved on before the jump test, so after a relocation the next frame measures from the new
  // place and counting goes on.
  last_position = p;
  // A truck placed somewhere else (a reset, a new job) has not driven there.
  if (distance > kMaxFrameDistance) return;
  total_distance_km += distance / 1000.0f;
}
