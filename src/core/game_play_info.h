#pragma once
// The gameplay hub: every gameplay component reaches the others through it,
// and it carries the counters of the current run. It lives exactly as long as
// the gameplay scene.
#include <string>

#include "platform/scene/world.h"
#include "platform/vehicle/controls.h"
#include "platform/packages/minimap.h"
#include "platform/vehicle/vehicle.h"

class VehicleSetting;
class MobileInputManager;
class GameManager;
class CameraControl;
class UIManager;
class GameplayView;
class TimeSystem;
class LightsHandling;
class FuelHandling;
class SteeringWheelRotation;
class LevelDesigning;
class FreeModeHandling;
class TargetDistance;
class DistanceCalculation;
class TaskHandling;
class TrailerLights;
class FreeModeTrailerSetting;
class ShortestPathHandling;
class FullScreenMapHandling;
class ServiceStationHandling;
class CamAnimator;
class WeatherController;

class GamePlayInfo : public eng::Component {
  ENG_COMPONENT(GamePlayInfo)
 public:
  static inline eng::Ref<GamePlayInfo> instance;

  eng::Ref<VehicleSetting> vehicle_setting;
  eng::Ref<MobileInputManager> mobile_Input;
  eng::Ref<eng::KeyboardInputManager> desktop_Input;
  eng::Ref<eng::SteeringWheelWidget> steering_wheel;  // the on-screen wheel
  eng::Ref<GameManager> game_manager;
  eng::Ref<CameraControl> camera_control;
  eng::Ref<UIManager> ui_manager;
  eng::Ref<GameplayView> view;  // the same interface, for systems below it
  eng::Ref<TimeSystem> time_system;
  eng::Ref<LightsHandling> lights_handling;
  eng::Ref<FuelHandling> fuel_handling;
  eng::Ref<SteeringWheelRotation> steering_wheel_rotation;
  eng::Ref<LevelDesigning> levels_designing;
  eng::Ref<WeatherController> weather_maker;  // the sky package's weather controller
  eng::Ref<eng::MiniMap> map;              // the mini-map package's map
  eng::Ref<FreeModeHandling> free_mode;
  eng::ObjectRef truck;
  eng::ObjectRef trailer;
  eng::Ref<eng::VehicleController> truck_vehicle_controller;
  eng::Ref<TargetDistance> target_distance;
  eng::Ref<DistanceCalculation> distance_calculate;
  eng::Ref<TaskHandling> task_handling;
  eng::Ref<ServiceStationHandling> workshop_handling;
  eng::Ref<CamAnimator> cam_animator;  // the closing flight of a career delivery
  eng::Ref<TrailerLights> trailer_lights;
  eng::ObjectRef current_parking;
  eng::Ref<FreeModeTrailerSetting> free_mode_trailer;
  bool is_trailer_attach = false;
  bool out_of_fuel = false;
  int reward_points = 0;
  int rule_violation_points = 0;
  int parking_bonus = 0;
  bool assisted_park = false;  // a driving assist steered the rig into the bay: no parking bonus
  int item_damage_limit = 0;
  int item_damage_count = 0;
  std::string damage_message;
  bool truck_station_trigger = false;
  eng::ObjectRef truck_station_pointer;
  float damage_count = 1.0f;
  float damage_ratio = 0.0f;
  eng::ObjectRef free_mode_parking;
  eng::Ref<ShortestPathHandling> shortest_path;
  eng::Ref<FullScreenMapHandling> full_screen_map;
  eng::Ref<eng::Component> map_camera;
  eng::ObjectRef parking_map_icon;
  eng::ObjectRef destination_update;
  eng::ObjectRef previous_destination;

  void on_created() override;
  void on_destroyed() override;

  // The truck's speed as its vehicle controller reports it (never negative); 0 without one.
  float TruckSpeed() const;
};
