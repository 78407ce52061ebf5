/*
 * Turns the truck catalogue's JSON into checked structs. Loading from a path and parsing from text
 * both end in FromDocument, which walks the tree through ReadTruck, ReadEngine and ReadTrailer.
 * These readers pass limits and defaults along with each key and return no error of their own; the
 * outcome is taken from the document once the walk is over. If it is not ok, everything read is
 * dropped for the built-in catalogue, so callers get at least one truck either way.
 */
#include "content/vehicle_catalogue.h"

#include "content/json_reader.h"

namespace content {

namespace {

// Shared by the trucks and the trailer, so a change here moves the accepted range of both.
constexpr float kMinMass = 500.0f, kMaxMass = 100'000.0f;  // kg
constexpr double kMaxAnchor = 50.0;                        // metres from the truck's origin

// Reads three channels, each from 0 to 1. Alpha is not read from the content: the result is opaque
// even if the fallback's alpha is not 1.
eng::Color ColorOr(const Value& v, std::string_view key, eng::Color fallback) {
  const auto c = v.numbers_or<3>(key, {fallback.r, fallback.g, fallback.b}, 0.0, 1.0);
  return {c[0], c[1], c[2], 1.0f};
}

// The limit holds per axis and in both directions, so each coordinate may run from -50 to 50.
eng::Vec3 AnchorOr(const Value& v, std::string_view key, eng::Vec3 fallback) {
  const auto a = v.numbers_or<3>(key, {fallback.x, fallback.y, fallback.z}, -kMaxAnchor, kMaxAnchor);
  return {a[0], a[1], a[2]};
}

// An engine needs at least one property and may list no more than the Properties enum has names,
// so a new enum entry raises the limit by itself.
Engine ReadEngine(const Value& e) {
  Engine rec;
  rec.engine = e.name<EngineKit>("engine");
  rec.price = e.integer("price", 0, kMaxPrice);
  const Value props = e.get("property");
  for (std::size_t i = 0, n = props.elements(1, eng::enum_count<Properties>()); i < n; ++i) {
    const Value p = props[i];
    PropertiesInfo info;
    info.property_name = p.name<Properties>("property_name");
    info.limit = p.integer("limit", 0, 100);  // a bar percentage
    info.physics_value = p.number("physics_value", 0.0, 1e6);
    rec.property.push_back(info);
  }
  return rec;
}

TruckSpec ReadTruck(const Value& t) {
  TruckSpec s;
  s.vehicle_name = t.text("vehicle_name", 100);
  s.vehicle_price = t.integer("vehicle_price", 0, kMaxPrice);
  s.fuel_limit = t.number("fuel_limit", 1.0, 1e7);
  // The struct's own default is handed in as the fallback, so the default mass is kept in
  // TruckSpec alone.
  s.mass = t.number_or("mass", s.mass, kMinMass, kMaxMass);

  const Value paints = t.get("customizations");
  for (std::size_t i = 0, n = paints.elements(1, kMaxOptions); i < n; ++i) {
    const Value c = paints[i];
    s.customizations.push_back({c.text("texture", 100), ColorOr(c, "color", {1, 1, 1, 1}), c.integer("price", 0, kMaxPrice)});
  }
  // The touch controls keep a speed cap per engine record, one per kit.
  const Value engines = t.get("engine");
  for (std::size_t i = 0, n = engines.elements(1, eng::enum_count<EngineKit>()); i < n; ++i)
    s.engine.push_back(ReadEngine(engines[i]));
  // Wheels, accessories and rent packages are looked up with find and a minimum of 0, so a truck
  // may go without them; paints and engines use get and a minimum of 1.
  const Value wheels = t.find("wheels");
  for (std::size_t i = 0, n = wheels.elements(0, kMaxOptions); i < n; ++i) {
    const Value w = wheels[i];
    s.wheels.push_back({w.text("name", 100), ColorOr(w, "color", {1, 1, 1, 1}), w.integer("price", 0, kMaxPrice)});
  }
  const Value accessories = t.find("accessories");
  for (std::size_t i = 0, n = accessories.elements(0, 16); i < n; ++i) {
    const Value a = accessories[i];
    s.accessories.emplace_back(a.text("name", 100), a.integer("price", 0, kMaxPrice));
  }
  const Value rents = t.find("rent_packages");
  for (std::size_t i = 0, n = rents.elements(0, 16); i < n; ++i) {
    const Value r = rents[i];
    s.rent_packages.push_back({r.text("time", 50), r.integer("time_in_hours", 1, kLongestRentHours), r.integer("price", 0, kMaxPrice)});
  }
  const Value steer = t.get("steering_values");
  s.steering_values.low_speed_angle = steer.number("low_speed_angle", 0.0, 90.0);
  s.steering_values.high_speed_angle = steer.number("high_speed_angle", 0.0, 90.0);
  s.steering_values.crossover_speed = steer.number("crossover_speed", 0.0, 1000.0);

  // Each anchor passes its present value as the fallback, so a truck may override one camera point
  // and keep TruckSpec's positions for the others.
  const Value anchors = t.find("camera_anchors");
  s.dashboard_camera = AnchorOr(anchors, "dashboard_camera", s.dashboard_camera);
  s.camera_angles = AnchorOr(anchors, "camera_angles", s.camera_angles);
  s.side_mirrors_left = AnchorOr(anchors, "side_mirrors_left", s.side_mirrors_left);
  s.side_mirrors_right = AnchorOr(anchors, "side_mirrors_right", s.side_mirrors_right);
  s.steering_wheel = AnchorOr(anchors, "steering_wheel", s.steering_wheel);
  s.driver = AnchorOr(anchors, "driver", s.driver);
  s.full_screen_map_icon = AnchorOr(anchors, "full_screen_map_icon", s.full_screen_map_icon);
  return s;
}

TrailerSpec ReadTrailer(const Value& t) {
  TrailerSpec s;
  // Without an object to read, the trailer keeps its defaults: the name "Trailer", 12000 kg and no
  // cargo.
  if (!t.as_object()) return s;
  s.name = t.text_or("name", s.name, 100);
  s.mass = t.number_or("mass", s.mass, kMinMass, kMaxMass);
  const Value cargo = t.find("cargo");
  for (std::size_t i = 0, n = cargo.elements(0, kMaxOptions); i < n; ++i) {
    const Value e = cargo[i];
    CargoSpec c;
    c.item_name = e.name<ItemName>("item_name");
    c.model = e.text_or("model", "crates", 32);
    c.rod = e.flag_or("rod", false);
    // The flag records that the content names a colour. The colour alone could not tell, because a
    // container explicitly set to white equals the default.
    if (e.find("container_color").present()) {
      c.has_container_color = true;
      c.container_color = ColorOr(e, "container_color", c.container_color);
    }
    c.damage_limit = e.integer("damage_limit", 0, 1000);
    c.damage_message = e.text_or("damage_message", {});
    s.cargo.push_back(std::move(c));
  }
  return s;
}

Loaded<VehicleCatalogueData> FromDocument(const Document& doc) {
  Loaded<VehicleCatalogueData> out;
  const Value root = doc.root();
  const Value trucks = root.get("trucks");
  for (std::size_t i = 0, n = trucks.elements(1, kMaxTrucks); i < n; ++i) out.data.trucks.push_back(ReadTruck(trucks[i]));
  out.data.trailer = ReadTrailer(root.get("trailer"));
  out.status = doc.status();
  // One bad price in the last truck discards the trucks before it too. The status stays not ok
  // beside the fallback data, which is how a caller tells the two cases apart.
  if (!out.status.ok) out.data = FallbackVehicleCatalogue();
  return out;
}

}  // namespace

// Keeps the rules that readers of the catalogue rely on: one truck with one paint at price 0 and
// one engine with one property. Fuel limit, mass and camera points come from TruckSpec's defaults.
VehicleCatalogueData FallbackVehicleCatalogue() {
  VehicleCatalogueData d;
  TruckSpec t;
  t.vehicle_name = "Truck";
  t.engine.push_back({EngineKit::Default, 0, {{Properties::Power, 40, 300.0f}}});
  t.customizations.push_back({"Paint Factory White", {0.92f, 0.92f, 0.9f, 1}, 0});
  t.steering_values = {12.0f, 2.0f, 10.0f};
  d.trucks.push_back(t);
  return d;
}

// Logs nothing itself; the caller has to look at the returned status.
Loaded<VehicleCatalogueData> ParseVehicleCatalogue(std::string_view text, const std::string& file) {
  return FromDocument(Document::parse(text, file));
}

Loaded<VehicleCatalogueData> LoadVehicleCatalogue(eng::Log& log, const std::string& path_in) {
  const std::string path = path_in.empty() ? Dir() + "/vehicles/trucks.json" : path_in;
  Loaded<VehicleCatalogueData> out = FromDocument(Document::read(path));
  if (!out.status.ok) log.error("Truck catalogue: " + out.status.message());
  return out;
}

}  // namespace content
