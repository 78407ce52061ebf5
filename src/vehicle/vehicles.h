#pragma once
// The catalogue of trucks of a scene, and the keeper of every stored fact
// about each truck (owned, rented, paints, engine kits, rims, accessories).
// The catalogue order is the vehicle index everywhere.
#include <memory>
#include <string>
#include <vector>

#include "platform/render/components.h"
#include "platform/scene/world.h"
#include "platform/ui/widgets.h"

ENG_ENUM(EngineKit, Default, PowerKit1, PowerKit2, PowerKit3, PowerKit4)
ENG_ENUM(Properties, Speed, Power, Brake, Torque, Fuel)
ENG_ENUM(VehicleLightType, BrakeLight, HeadLight, ReverseLight, LeftIndicator, RightIndicator, TopBarLights)

struct Customization {
  std::string texture;
  int price = 0;
};

struct Accessories {
  eng::ObjectRef accessory;
  eng::ObjectRef accessory_outline;
  int price = 0;
};

struct WheelRim {
  std::vector<eng::ObjectRef> rim;
  int price = 0;
};

struct PropertiesInfo {
  Properties property_name = Properties::Speed;
  int limit = 0;
  float physics_value = 0.0f;
};

struct Engine {
  EngineKit engine = EngineKit::Default;
  int price = 0;
  std::vector<PropertiesInfo> property;
};

// The lowest steering sensitivity: below it the truck with the least steering
// cannot take the tightest turn of the career, so the settings' lowest step is this.
inline constexpr float kLowestSteeringSensitivity = 0.2f;

// The longest rent a package can sell: a stored rent beyond it was not the game's.
inline constexpr int kLongestRentHours = 24 * 366;

struct RentPackageInfo {
  std::string time;
  int time_in_hours = 0;
  int price = 0;
};

struct SteeringValuesInfo {
  float low_speed_angle = 0.0f;
  float high_speed_angle = 0.0f;
  float crossover_speed = 0.0f;
};

struct VehicleLights {
  VehicleLightType light_type = VehicleLightType::BrakeLight;
  std::vector<eng::Ref<eng::MeshRenderer>> renderers;
  std::vector<eng::ObjectRef> lights;
};

struct LightMaterials {
  VehicleLightType light_name = VehicleLightType::BrakeLight;
  std::shared_ptr<eng::Material> light_on_material;
  std::shared_ptr<eng::Material> light_off_material;
};

struct VehicleInfo {
  std::string vehicle_name;
  eng::ObjectRef vehicle;
  int vehicle_price = 0;
  std::shared_ptr<eng::Material> body_material;
  float fuel_limit = 5000.0f;
  std::vector<Customization> customizations;
  std::vector<Engine> engine;
  std::vector<Accessories> accessories;
  std::vector<WheelRim> wheels;
  std::vector<VehicleLights> vehicle_lights;
  eng::ObjectRef driver, hands;
  eng::ObjectRef steering_wheel;
  eng::ObjectRef dashboard_camera, vehicle_glass, side_mirrors_left, side_mirrors_right, camera_angles;
  eng::Ref<eng::ui::Animator> wiper_animator;
  eng::ObjectRef workshop_targets;
  std::vector<eng::ObjectRef> parts_camera_view;
  std::vector<RentPackageInfo> rent_packages;
  eng::ObjectRef full_screen_map_icon;
  SteeringValuesInfo steering_values;
};

class Vehicles : public eng::Component {
  ENG_COMPONENT(Vehicles)
 public:
  static inline eng::Ref<Vehicles> instance;

  std::vector<VehicleInfo> vehicleInfos;
  std::vector<LightMaterials> light_materials;

  void on_created() override;

  int VehicleState(int v) const;
  void VehicleState(int v, int value);
  int VehicleRentState(int v) const;
  void VehicleRentState(int v, int value);
  int TextureState(int v, int t) const;
  void TextureState(int v, int t, int value);
  int CurrentTexture(int v) const;
  void CurrentTexture(int v, int value);
  int EngineState(int v, int k) const;
  void EngineState(int v, int k, int value);
  int CurrentEngine(int v) const;
  void CurrentEngine(int v, int value);
  int WheelState(int v, int w) const;
  void WheelState(int v, int w, int value);
  int CurrentWheel(int v) const;
  void CurrentWheel(int v, int value);
  int AccessoryState(int v, int a) const;
  void AccessoryState(int v, int a, int value);
  int CurrentAccessory(int v, int a) const;
  void CurrentAccessory(int v, int a, int value);
  std::string VehicleRentDate(int v) const;
  void VehicleRentDate(int v, const std::string& time);
  int VehicleCurrentRentHours(int v) const;
  void VehicleCurrentRentHours(int v, int hours);
  int CurrentVehicle() const;
  void CurrentVehicle(int v);
  int DrivingTechnique() const;
  void DrivingTechnique(int v);
  // 0 to 1, read no lower than kLowestSteeringSensitivity.
  float SteeringSensitivity() const;
  void SteeringSensitivity(float v);

  // Truck `temp` gets `value2`, every other truck `value`.
  void VehicleStatus(bool value, int temp, bool value2);
  // Tints every truck's paint material grey `value`.
  void SetTextureColor(float value);
  // Puts paint `t` on the truck's body material (the paint's registered texture).
  void TextureApply(int current_vehicle, int t);
  // Shows rim set `value` of the truck (-1: none, the truck's own wheels).
  void WheelApply(int current_vehicle, int value);
  // Shows the fitted accessories (all of them in truck-rent mode); never hides one.
  void AccessoriesApply(int current_vehicle);

  // The engine record of kit number k (-1 the standard engine), or null.
  const Engine* EngineRecord(int v, int k) const;
  const VehicleInfo* Info(int v) const;

 private:
  eng::PrefStore& prefs() const { return world().prefs(); }
};
