/*
 * Decides who places the gameplay camera: the rig in its chase, orbit and fixed modes, or, with
 * the rig off, this component in the cab, on the service fly-through and during the final rise.
 * SetCamera takes the current truck's references and sizes vehicle_views, so it has to come before
 * SetTrailerCamera, which replaces slots in place. IndexUpdate advances current_index and
 * ResetCamera turns it into a view; each view starts with DashboardCommonTask, which sets the cab
 * parts for inside or outside. in_cab_ and the rig's enabled state keep the two ways of placing
 * the camera apart.
 */
#include "cameras/camera_control.h"

#include <string>

#include "core/data_storage.h"
#include "core/game_play_info.h"
#include "platform/render/components.h"
#include "platform/vehicle/vehicle.h"
#include "core/gameplay_view.h"
#include "driving/lights_handling.h"
#include "vehicle/vehicles.h"

namespace {

constexpr int kChaseSlot = 5;
constexpr int kAltChaseSlot = 6;
constexpr float kChaseEase = 0.05f;
constexpr float kWaypointEase = 0.01f;
constexpr float kWaypointReach = 1.0f;
constexpr float kRiseHeight = 20.0f;
constexpr float kRiseEase = 0.01f;
constexpr float kRiseStep = 0.01f;   // seconds between two rise steps
constexpr float kRiseDone = 0.1f;    // this close below the top counts as risen

GamePlayInfo* hub() { return GamePlayInfo::instance.get(); }

void SetActive(const eng::ObjectRef& o, bool on) {
  if (auto* p = o.get()) p->set_active(on);
}

bool MirrorOn() {
  DataStorage* store = DataStorage::instance.get();
  return store && store->Mirror();
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

void CameraControl::on_created() {
  camera_view = object().get<eng::CameraRig>();
  if (!camera_view) world().log().warning("CameraControl: no camera rig on " + object().name());
}

// Null both for a slot the truck does not have and for an anchor that is gone, so callers need one
// test.
eng::GameObject* CameraControl::Slot(int i) const {
  if (i < 0 || i >= static_cast<int>(vehicle_views.size())) return nullptr;
  return vehicle_views[static_cast<std::size_t>(i)].get();
}

const VehicleInfo* CameraControl::CurrentTruck() const {
  Vehicles* vehicles = Vehicles::instance.get();
  return vehicles ? vehicles->Info(vehicles->CurrentVehicle()) : nullptr;
}

void CameraControl::FreeCamPrompt(bool shown) {
  if (GamePlayInfo* h = hub())
    if (GameplayView* ui = h->view.get()) ui->Prompt(PromotType::FreeCam, shown);
}

void CameraControl::SetRigEnabled(bool on) {
  if (auto* rig = camera_view.get()) rig->set_enabled(on && !level_complete_view);
}

// ---- anchors ----

void CameraControl::SetCamera() {
  const VehicleInfo* info = CurrentTruck();
  if (!info) {
    world().log().error("CameraControl: no current truck in the catalogue");
    return;
  }
  // These are copies, so a change of the current truck takes effect here only when SetCamera runs
  // again.
  player_view = info->camera_angles;
  driver = info->driver;
  dashboard_camera = info->dashboard_camera;
  side_mirrors = info->side_mirrors_left;
  vehicle_glass = info->vehicle_glass;
  hands = info->hands;
  eng::GameObject* angles = player_view.get();
  // Makes one empty slot per anchor, which SetTruckCamera then fills. With no anchors the list is
  // empty and Slot returns null for any index.
  vehicle_views.assign(angles ? static_cast<std::size_t>(angles->child_count()) : 0u, eng::ObjectRef());
  if (!angles) world().log().error("CameraControl: the truck has no camera anchors");
  SetTruckCamera();
}

void CameraControl::SetTruckCamera() {
  // Refilling from the truck also undoes the replacements made by SetTrailerCamera.
  if (eng::GameObject* angles = player_view.get())
    for (int i = 0; i < static_cast<int>(vehicle_views.size()); ++i)
      vehicle_views[static_cast<std::size_t>(i)] = angles->child(i);
  SmoothFollowView(kChaseSlot);
  // Has to follow SmoothFollowView, which sets this flag from the anchor. It stays off until
  // WaitForFollowCam turns it on a second later.
  if (auto* rig = camera_view.get()) rig->follow_velocity = false;
  // Drops a wait left from an earlier call, which would otherwise turn the flag on too early.
  stop_routine(follow_wait_);
  follow_wait_ = start_routine(WaitForFollowCam());
}

eng::Routine CameraControl::WaitForFollowCam() {
  co_await eng::wait_seconds(1.0f);
  // Whatever the anchor says: by now the truck has a direction of travel.
  if (auto* rig = camera_view.get()) rig->follow_velocity = true;
}

void CameraControl::SetTrailerCamera() {
  GamePlayInfo* h = hub();
  eng::GameObject* trailer = h ? h->trailer.get() : nullptr;
  if (!trailer) {
    world().log().error("CameraControl: no trailer to take the views from");
    return;
  }
  if (eng::GameObject* views = trailer->find_child("CameraView")) {
    const int slots = static_cast<int>(vehicle_views.size());
    // Trailer child i goes to slot i + 1: with seven slots, children 0, 2, 3, 4 and 5 fill slots
    // 1, 3, 4, 5 and 6. Where the trailer gives no anchor, the slot keeps the one it had.
    for (int i = 0; i + 1 < slots; ++i) {
      if (i == 1) continue;  // slot 2 keeps the truck's anchor
      if (eng::GameObject* anchor = views->child(i)) vehicle_views[static_cast<std::size_t>(i + 1)] = anchor;
    }
  } else {
    world().log().warning("CameraControl: trailer " + trailer->name() + " has no CameraView");
  }
  gameover_view = trailer->find_child("GameOverView");
  // Makes the next chase view start at slot 5 again instead of alternating to 6.
  prev_smoothfollow_index = 0;
  // Before any view is picked the start's chase view is on screen: it takes the
  // trailer's anchors too, so the camera frames the whole rig instead of the cargo.
  if (current_index == kChaseSlot || current_index < 0) SmoothFollowView(kChaseSlot);
}

// ---- views ----

void CameraControl::IndexUpdate() {
  // Starting from -1, the first press gives 0, the dashboard; after 5 it wraps to 0.
  current_index = current_index + 1 > 5 ? 0 : current_index + 1;
  ResetCamera();
}

// Applies the current view again, as after the fly-through. With -1 no view has been picked, so
// the rig is left as it is.
void CameraControl::ResetCamera() {
  in_cab_ = false;
  switch (current_index) {
    case 0:
      DashBoardView();
      break;
    case 1:
      FreeView(1);
      break;
    case 2:
    case 3:
    case 4:
      FixedView(current_index);
      break;
    case 5:
      SmoothFollowView(kChaseSlot);
      break;
    default:
      break;
  }
}

void CameraControl::DashboardCommonTask(bool value) {
  in_cab_ = value;
  // The HUD's vehicle panel moves to the top edge while the view is in the cab.
  if (GamePlayInfo* h = hub())
    if (GameplayView* ui = h->view.get()) ui->DashboardView(value);
  SetRigEnabled(!value);
  SetActive(driver, !value);
  SetActive(dashboard_camera, value);
  SideMirrorsHandling(value);
  SetActive(vehicle_glass, !value);
  SetActive(hands, value);
  // Hidden on entering and on leaving the cab alike, because CameraCabin shows this mirror when a
  // finger goes down.
  if (const VehicleInfo* info = CurrentTruck()) SetActive(info->side_mirrors_right, false);
}

void CameraControl::SideMirrorsHandling(bool value) { SetActive(side_mirrors, value && MirrorOn()); }

void CameraControl::SmoothFollowView(int value) {
  DashboardCommonTask(false);
  auto* rig = camera_view.get();
  if (rig) rig->set_mode(eng::CameraRigMode::SmoothFollow);
  int slot = value;
  float offset = 2.0f;
  // From a previous index of 0, successive calls with slot 5 use slots 5, 6, 5 and so on. This
  // works because the slot really used, not the argument, is stored at the end.
  if (prev_smoothfollow_index == kChaseSlot) {
    slot = kAltChaseSlot;
    offset = 1.0f;
  }
  eng::GameObject* anchor = Slot(slot);
  camera_info = anchor ? anchor->get<CameraInfo>() : nullptr;
  if (rig) rig->target = anchor;
  if (CameraInfo* info = camera_info.get()) {
    if (rig) {
      rig->distance = info->distance;
      rig->height = info->height;
      rig->follow_velocity = info->follow_velocity;
    }
    // The closer values for the hand brake: an anchor with distance 10 and height 4 gives 8 and 2
    // on slot 5, but 9 and 3 on slot 6. An anchor without CameraInfo leaves the old numbers, and
    // on_frame then does nothing.
    handbrake_distance = info->distance - offset;
    handbrake_height = info->height - offset;
  } else {
    world().log().warning("CameraControl: chase anchor " + std::to_string(slot) + " has no CameraInfo");
  }
  FreeCamPrompt(false);
  prev_smoothfollow_index = slot;
  SetActive(touch_canvas, false);
}

void CameraControl::FixedView(int value) {
  DashboardCommonTask(false);
  if (auto* rig = camera_view.get()) {
    rig->set_mode(eng::CameraRigMode::Fixed);
    rig->fixed_anchor = Slot(value);
  }
  FreeCamPrompt(false);
  SetActive(touch_canvas, false);
}

void CameraControl::FreeView(int value) {
  DashboardCommonTask(false);
  GamePlayInfo* h = hub();
  if (auto* rig = camera_view.get()) {
    rig->set_mode(eng::CameraRigMode::Orbit);
    rig->target = Slot(value);
    // Read once on entry, so attaching or dropping a trailer changes the limit only when the view
    // is applied again.
    rig->orbit_min_distance = h && h->is_trailer_attach ? 15.0f : 5.0f;
  }
  SetActive(touch_canvas, true);
  FreeCamPrompt(true);
}

void CameraControl::DashBoardView() {
  DashboardCommonTask(true);
  in_cab_ = true;
  // Places the camera at once instead of waiting for on_late_frame, which repeats it while the
  // view lasts.
  PlaceInCab();
  FreeCamPrompt(false);
  if (GamePlayInfo* h = hub())
    if (auto* wheel = h->steering_wheel_rotation.get()) wheel->set_enabled(true);
  SetActive(touch_canvas, true);
}

void CameraControl::PlaceInCab() {
  eng::GameObject* cab = dashboard_camera.get();
  if (!cab) return;
  eng::Camera* main = eng::Camera::main(world());
  // Without a main camera this component's own object is moved instead.
  eng::GameObject& cam = main ? main->object() : object();
  cam.set_position(cab->position());
  cam.set_rotation(cab->rotation());
}

void CameraControl::on_late_frame() {
  // An enabled rig has priority, so the two never write the camera pose in turn.
  if (in_cab_ && !level_complete_view && !(camera_view && camera_view->enabled())) PlaceInCab();
}

void CameraControl::on_frame() {
  CameraInfo* info = camera_info.get();
  eng::CameraRig* rig = camera_view.get();
  GamePlayInfo* h = hub();
  if (!info || !rig || !h) return;
  auto* vc = dynamic_cast<eng::VehicleController*>(h->truck_vehicle_controller.get());
  if (!vc) return;
  float vertical = vc->input().throttle();
  // Only full throttle either way counts; with part throttle and no hand brake the distances stay
  // where they are. Each frame closes 5% of the gap, so 8 heading for 10 goes to 8.1, then 8.195.
  if (vertical == 1.0f || vertical == -1.0f) {
    rig->distance = Lerp(rig->distance, info->distance, kChaseEase);
    rig->height = Lerp(rig->height, info->height, kChaseEase);
  } else if (vc->input().handbrake() == 1.0f && vc->speed() < 10.0f) {
    rig->distance = Lerp(rig->distance, handbrake_distance, kChaseEase);
    rig->height = Lerp(rig->height, handbrake_height, kChaseEase);
  }
}

// ---- service-station fly-through ----

void CameraControl::workshopView() {
  // Cleared because the rig is about to go off, and on_late_frame would then pull the camera back
  // into the cab.
  in_cab_ = false;
  SetRigEnabled(false);
  index = 0;
  stop_routine(workshop);
  workshop = start_routine(WorkShopViewUpdate());
}

eng::Routine CameraControl::WorkShopViewUpdate() {
  eng::GameObject& cam = object();
  while (index < static_cast<int>(workshop_view.size())) {
    eng::GameObject* point = workshop_view[static_cast<std::size_t>(index)].get();
    if (!point) {
      ++index;  // a waypoint gone from the scene
      continue;
    }
    // Moves 1% of the remaining way per frame, so it never quite arrives and kWaypointReach
    // decides: a point 20 units off takes about 299 frames. After the last point the camera stays
    // there, with the rig off, until WorkShopViewStop.
    cam.set_position(glm::mix(cam.position(), point->position(), kWaypointEase));
    cam.set_rotation(glm::slerp(cam.rotation(), point->rotation(), kWaypointEase));
    if (glm::length(cam.position() - point->position()) < kWaypointReach) {
      ++index;
      if (index >= static_cast<int>(workshop_view.size())) co_return;
    }
    co_await eng::next_frame();
  }
}

void CameraControl::WorkShopViewStop() {
  stop_routine(workshop);
  workshop = 0;
  // Must come before ResetCamera: if the view to restore is the dashboard, that call turns the rig
  // off again.
  SetRigEnabled(true);
  ResetCamera();
}

// ---- level complete ----

void CameraControl::LevelCompleteView() {
  in_cab_ = false;
  SetRigEnabled(false);
  level_complete_view = true;
  // The fly-through moves the same object and would work against the rise.
  stop_routine(workshop);
  SetActive(dashboard_camera, false);
  SetActive(side_mirrors, false);
  SetActive(vehicle_glass, true);
  eng::GameObject& cam = object();
  // Without a point from the trailer, the rise starts from wherever the camera is now.
  if (eng::GameObject* point = gameover_view.get()) {
    cam.set_position(point->position());
    cam.set_rotation(point->rotation());
  }
  y_position = cam.position().y + kRiseHeight;
  // The rise keeps the parked rig in the middle of the picture.
  GamePlayInfo* h = hub();
  eng::GameObject* rig = h ? (h->trailer ? h->trailer.get() : h->truck.get()) : nullptr;
  // Taken once, so the camera keeps looking at this spot even if the vehicle moves. With neither
  // trailer nor truck, a point 20 units ahead serves instead.
  parked_rig_ = rig ? rig->position() : cam.position() + cam.forward() * 20.0f;
  stop_routine(rise_);
  rise_ = start_routine(GameOverView());
}

eng::Routine CameraControl::GameOverView() {
  eng::GameObject& cam = object();
  // Each step closes 1% of the remaining height and never reaches the top exactly, hence the
  // margin: 20 units down to 0.1 takes about 528 steps, over five seconds.
  while (cam.position().y < y_position - kRiseDone) {
    co_await eng::wait_seconds(kRiseStep);
    eng::Vec3 p = cam.position();
    p.y = Lerp(p.y, y_position, kRiseEase);
    cam.set_position(p);
    // Skipped within one unit of the spot, where the direction to look in would swing wildly or
    // not exist.
    if (glm::length(parked_rig_ - p) > 1.0f) cam.look_at(parked_rig_);
  }
  // Runs once the rise is over, and puts back the driver that the dashboard view hides.
  SetActive(driver, true);
  SetActive(hands, false);
}

eng::OperationTable CameraControl::describe_operations() {
  return eng::OperationTable()
      .add("IndexUpdate", &CameraControl::IndexUpdate)
      .add("ResetCamera", &CameraControl::ResetCamera)
      .add("SideMirrorsHandling", &CameraControl::SideMirrorsHandling)
      .add("workshopView", &CameraControl::workshopView)
      .add("WorkShopViewStop", &CameraControl::WorkShopViewStop)
      .add("LevelCompleteView", &CameraControl::LevelCompleteView);
}
