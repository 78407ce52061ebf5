#pragma once
// The truck catalogue and the career trailer of content/vehicles/trucks.json.
// The order of the trucks is the vehicle index that every stored key uses, so a
// file with one bad value is refused as a whole rather than thinned out.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/status.h"
#include "core/catalogue.h"
#include "platform/log/log.h"
#include "vehicle/vehicles.h"

namespace content {

inline constexpr std::size_t kMaxTrucks = 64;
inline constexpr std::size_t kMaxOptions = 64;  // paints, rim sets, cargo variants per list
inline constexpr int kMaxPrice = 100'000'000;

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
  std::vector<PaintSpec> customizations;  // at least one: entry 0 is the free paint
  std::vector<Engine> engine;             // at least one, each with at least one property
  std::vector<TruckRims> wheels;
  std::vector<std::pair<std::string, int>> accessories;  // name, price
  std::vector<RentPackageInfo> rent_packages;
  SteeringValuesInfo steering_values;
  eng::Vec3 dashboard_camera{-0.55f, 2.75f, 3.0f}, camera_angles{0, 4.5f, -12}, side_mirrors_left{-1.45f, 2.6f, 3.1f},
      side_mirrors_right{1.45f, 2.6f, 3.1f}, steering_wheel{-0.55f, 2.28f, 2.59f}, driver{-0.55f, 2.2f, 2.9f},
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
  std::vector<TruckSpec> trucks;  // never empty
  TrailerSpec trailer;
};

// One plain truck and a trailer without cargo: what a refused file gives.
VehicleCatalogueData FallbackVehicleCatalogue();

Loaded<VehicleCatalogueData> ParseVehicleCatalogue(std::string_view text, const std::string& file);
// `path` defaults to Dir()/vehicles/trucks.json; a refusal is logged as
// "Truck catalogue: <file>: <key>: <reason>".
Loaded<VehicleCatalogueData> LoadVehicleCatalogue(eng::Log& log, const std::string& path = {});

}  // namespace content
