#pragma once
// The player's camera in the gameplay scene. Sits on the gameplay camera
// object (with the camera rig and the main Camera) and picks the rig's mode,
// target and distances for the six views the HUD's camera button cycles:
//
//   current_index  0 dashboard (rig off, camera in the cab)  1 free orbit
//                  2..4 fixed anchors                         5 chase
//
// The anchors are the children of the truck's `camera_angles` (one slot per
// child); while a trailer is attached slots 1 and 3.. come from the children
// of the trailer's "CameraView" instead (slots 0 and 2 stay the truck's).
// The chase view alternates between slots 5 and 6 each time it is applied.
//
// Besides the views: a fly-through along `workshop_view` while the truck is
// serviced, and the level-complete view that rises from the trailer's
// "GameOverView" point. Missing anchors or objects are skipped, never fatal.
#include <string_view>
#include <vector>

#include "cameras/camera_info.h"
#include "platform/packages/camera_rig.h"
#include "platform/scene/world.h"

struct VehicleInfo;

class CameraControl : public eng::Component {
  ENG_COMPONENT(CameraControl)
 public:
  eng::Ref<eng::CameraRig> camera_view;
  std::vector<eng::ObjectRef> vehicle_views;
  std::vector<eng::ObjectRef> workshop_view;  // set in the scene
  eng::ObjectRef gameover_view;
  eng::ObjectRef touch_canvas;                // set in the scene
  eng::ObjectRef dashboard_camera;
  eng::ObjectRef side_mirrors;
  eng::ObjectRef vehicle_glass;
  eng::ObjectRef hands;
  eng::ObjectRef driver;
  eng::Ref<CameraInfo> camera_info;
  eng::RoutineId workshop = 0;
  eng::ObjectRef player_view;
  int index = 0;
  int current_index = -1;
  int prev_smoothfollow_index = 0;
  float handbrake_distance = 0.0f;
  float handbrake_height = 0.0f;
  float y_position = 0.0f;
  // Set once the level-complete view began: the rig stays off from then on.
  bool level_complete_view = false;

  void on_created() override;
  // Chase distance and height: back to the anchor's values at full throttle
  // or reverse, closer in while the hand brake holds a slow truck.
  void on_frame() override;
  // In the dashboard view the camera rides in the cab, after the truck has moved.
  void on_late_frame() override;
  // "IndexUpdate", "ResetCamera", "SideMirrorsHandling" ("true"/"false"),
  // "workshopView", "WorkShopViewStop", "LevelCompleteView".
  ENG_OPERATIONS(CameraControl)

  void SetCamera();
  void SetTruckCamera();
  void SetTrailerCamera();
  void IndexUpdate();
  void ResetCamera();
  void SmoothFollowView(int value);
  void FixedView(int value);
  void FreeView(int value);
  void DashBoardView();
  void DashboardCommonTask(bool value);
  void SideMirrorsHandling(bool value);
  void workshopView();
  void WorkShopViewStop();
  void LevelCompleteView();

  eng::Routine WaitForFollowCam();
  eng::Routine WorkShopViewUpdate();
  eng::Routine GameOverView();

 private:
  eng::Vec3 parked_rig_{0.0f};  // what the level-complete view looks at while it rises
  eng::GameObject* Slot(int i) const;
  const VehicleInfo* CurrentTruck() const;
  void FreeCamPrompt(bool shown);
  void SetRigEnabled(bool on);
  eng::RoutineId follow_wait_ = 0;
  eng::RoutineId rise_ = 0;
  bool in_cab_ = false;
  void PlaceInCab();
};
