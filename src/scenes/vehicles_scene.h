#pragma once
// The trucks and the trailer of the gameplay scene, built from
// content/vehicles/trucks.json: the truck catalogue (`Vehicles`) with every
// truck drivable and dressed (paint, rims, accessories, lamps, camera
// anchors), the career trailer template with its cargo variants, the
// on-screen steering wheel and the keyboard input.
#include <string>
#include <vector>

#include "core/game_play_info.h"
#include "gameplay/level_designing.h"
#include "platform/log/log.h"
#include "platform/scene/world.h"
#include "vehicle/vehicles.h"

namespace scenes {

struct TruckRims {
  std::string name;
  eng::Color color{1, 1, 1, 1};
  int price = 0;
};

struct PaintSpec {
  std::string texture;  // sprite name the paint's texture is registered under
  eng::Color color{1, 1, 1, 1};
  int price = 0;
};

struct TruckSpec {
  std::string vehicle_name;
  int vehicle_price = 0;
  float fuel_limit = 5000.0f;
  float mass = 9000.0f;
  std::vector<PaintSpec> customizations;
  std::vector<Engine> engine;
  std::vector<TruckRims> wheels;
  std::vector<std::pair<std::string, int>> accessories;  // name, price
  std::vector<RentPackageInfo> rent_packages;
  SteeringValuesInfo steering_values;
  eng::Vec3 dashboard_camera{-0.55f, 2.75f, 3.0f}, camera_angles{0, 4.5f, -12}, side_mirrors_left{-1.45f, 2.6f, 3.1f},
      side_mirrors_right{1.45f, 2.6f, 3.1f}, steering_wheel{-0.55f, 2.3f, 3.35f}, driver{-0.55f, 2.2f, 2.9f},
      full_screen_map_icon{0, 8, 0};
};

struct CargoSpec {
  ItemName item_name = ItemName::CargoBoxes;
  std::string model;  // crates, cars, pipes, panels, machine, tank, drums, container, beams, logs
  bool rod = false;
  bool has_container_color = false;
  eng::Color container_color{1, 1, 1, 1};
  int damage_limit = 0;
  std::string damage_message;
};

struct TrailerSpec {
  std::string name = "Trailer";
  float mass = 12000.0f;
  std::vector<CargoSpec> cargo;
};

struct VehicleCatalogueData {
  std::vector<TruckSpec> trucks;
  TrailerSpec trailer;
};

// content/vehicles/trucks.json unless `path` is given. A missing or broken
// file logs an error and gives one plain truck; bad entries are skipped.
VehicleCatalogueData LoadVehicleCatalogue(eng::Log& log, const std::string& path = {});

// The career trailer: physics, flatbed model, lamps, map marker (disabled
// until the engine starts) and one hidden cargo model per cargo variant.
eng::ObjectTemplate GameTrailerTemplate(const TrailerSpec& catalogue_entry);

// Puts the catalogue component on `root` (so that it is created before any
// component below root, VehicleSetting included), the trucks under a child
// "Vehicles", and fills: hub.vehicle_setting->trailer (when the hub has a
// VehicleSetting), hub.steering_wheel (under the hub's UI canvas, or root),
// hub.desktop_Input, and the gear slider of hub.mobile_Input. The set-up of
// VehicleSetting does the rest when the scene starts.
Vehicles* BuildVehicles(eng::World& world, GamePlayInfo& hub, eng::GameObject* root,
                        const VehicleCatalogueData& data);
Vehicles* BuildVehicles(eng::World& world, GamePlayInfo& hub, eng::GameObject* root);

}  // namespace scenes
