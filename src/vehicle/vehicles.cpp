/*
 * Keeps each truck's stored facts in the preference store and puts the chosen looks onto the
 * scene's objects. Every stored fact goes through a getter and setter pair that builds its key
 * from the truck's index, so catalogue order is part of the saved data. Setters write what they
 * are given; the getters for current choices check the range when reading, against the scene's
 * catalogue. The apply methods take an index, look the truck up through Info and do nothing for
 * one that is not listed. Creation publishes the shared instance and writes the first-run defaults
 * once.
 */
#include "vehicle/vehicles.h"

#include <algorithm>

#include "core/data_storage.h"
#include "platform/render/texture.h"

namespace {
// Builds names such as "Vehicle2CurrentWheel", and with a number "Vehicle2Texture13" or
// "Vehicle0Engine-1". Changing the pattern would orphan what players have already stored.
std::string key(int v, const char* what) { return "Vehicle" + std::to_string(v) + what; }
std::string key(int v, const char* what, int n) { return key(v, what) + std::to_string(n); }
// Truck v's number of records of one kind; a truck this scene does not list
// gets a generous bound, so a stored choice is only refused when it cannot be one.
template <class T>
int records_of(const std::vector<VehicleInfo>& infos, int v, std::vector<T> VehicleInfo::*field) {
  if (v < 0 || v >= static_cast<int>(infos.size())) return 1000;
  return static_cast<int>((infos[static_cast<std::size_t>(v)].*field).size());
}
}  // namespace

// The instance is published before the early return, so later runs set it too even though they
// write no defaults.
void Vehicles::on_created() {
  instance = this;
  if (prefs().get_int("StartUpSetting") == 1) return;
  eng::PrefTransaction first_run(prefs());  // with its marker, or not at all
  for (int v = 0; v < static_cast<int>(vehicleInfos.size()); ++v) {
    // Each truck starts with paint 0 and the standard engine (kit -1) marked 1, and with no rim
    // set chosen.
    TextureState(v, 0, 1);
    EngineState(v, -1, 1);
    CurrentEngine(v, -1);
    CurrentWheel(v, -1);
  }
  // Unless the player set it in the menu's settings before any truck scene ran.
  if (prefs().get_int("SteeringSensitivitySet") != 1) SteeringSensitivity(0.5f);
  CurrentVehicle(0);
  VehicleState(0, 1);
  prefs().set_int("StartUpSetting", 1);
  first_run.commit();
}

int Vehicles::VehicleState(int v) const { return prefs().get_int("Vehicle" + std::to_string(v)); }
void Vehicles::VehicleState(int v, int value) { prefs().set_int("Vehicle" + std::to_string(v), value); }
int Vehicles::VehicleRentState(int v) const { return prefs().get_int("VehicleRent" + std::to_string(v)); }
void Vehicles::VehicleRentState(int v, int value) { prefs().set_int("VehicleRent" + std::to_string(v), value); }
int Vehicles::TextureState(int v, int t) const { return prefs().get_int(key(v, "Texture", t)); }
void Vehicles::TextureState(int v, int t, int value) { prefs().set_int(key(v, "Texture", t), value); }
int Vehicles::CurrentTexture(int v) const {
  // With three paints the accepted range is 0 to 2. A truck without paints still reads 0, which
  // TextureApply then refuses.
  return prefs().get_int(key(v, "CurrentTexture"), 0, std::max(records_of(vehicleInfos, v, &VehicleInfo::customizations) - 1, 0), 0);
}
void Vehicles::CurrentTexture(int v, int value) { prefs().set_int(key(v, "CurrentTexture"), value); }
int Vehicles::EngineState(int v, int k) const { return prefs().get_int(key(v, "Engine", k)); }
void Vehicles::EngineState(int v, int k, int value) { prefs().set_int(key(v, "Engine", k), value); }
int Vehicles::CurrentEngine(int v) const {
  // The first engine record is the standard one, numbered -1, so the highest kit is the record
  // count minus 2: five records allow -1 to 3. The outer max keeps the range valid when there are
  // no records.
  return prefs().get_int(key(v, "CurrentEngine"), -1, std::max(records_of(vehicleInfos, v, &VehicleInfo::engine) - 2, -1), -1);
}
void Vehicles::CurrentEngine(int v, int value) { prefs().set_int(key(v, "CurrentEngine"), value); }
int Vehicles::WheelState(int v, int w) const { return prefs().get_int(key(v, "Wheel", w)); }
void Vehicles::WheelState(int v, int w, int value) { prefs().set_int(key(v, "Wheel", w), value); }
int Vehicles::CurrentWheel(int v) const {
  // No clamp is needed here: an empty rim list gives -1 to -1.
  return prefs().get_int(key(v, "CurrentWheel"), -1, records_of(vehicleInfos, v, &VehicleInfo::wheels) - 1, -1);
}
void Vehicles::CurrentWheel(int v, int value) { prefs().set_int(key(v, "CurrentWheel"), value); }
int Vehicles::AccessoryState(int v, int a) const { return prefs().get_int(key(v, "Accessories", a)); }
void Vehicles::AccessoryState(int v, int a, int value) { prefs().set_int(key(v, "Accessories", a), value); }
int Vehicles::CurrentAccessory(int v, int a) const { return prefs().get_int(key(v, "CurrentAccessories", a)); }
void Vehicles::CurrentAccessory(int v, int a, int value) { prefs().set_int(key(v, "CurrentAccessories", a), value); }
std::string Vehicles::VehicleRentDate(int v) const { return prefs().get_string(key(v, "Date")); }
void Vehicles::VehicleRentDate(int v, const std::string& time) { prefs().set_string(key(v, "Date"), time); }
// Hours outside what a package sells read 0: such a rent is over at once.
int Vehicles::VehicleCurrentRentHours(int v) const { return prefs().get_int(key(v, "Hours"), 0, kLongestRentHours, 0); }
void Vehicles::VehicleCurrentRentHours(int v, int hours) { prefs().set_int(key(v, "Hours"), hours); }
int Vehicles::CurrentVehicle() const {
  // An empty catalogue still reads 0, so callers must expect Info to return null.
  return prefs().get_int("CurrentVehicle", 0, std::max(static_cast<int>(vehicleInfos.size()) - 1, 0), 0);
}
void Vehicles::CurrentVehicle(int v) { prefs().set_int("CurrentVehicle", v); }
int Vehicles::DrivingTechnique() const { return prefs().get_int("DrivingTechnique"); }
void Vehicles::DrivingTechnique(int v) { prefs().set_int("DrivingTechnique", v); }
// The range check comes before the floor: a stored 0.1 reads as 0.2, while 1.5 falls back to 0.5.
float Vehicles::SteeringSensitivity() const {
  // An earlier build's lower steps read as the lowest one.
  return std::max(kLowestSteeringSensitivity, prefs().get_float("SteeringSensitivity", 0.0f, 1.0f, 0.5f));
}
void Vehicles::SteeringSensitivity(float v) { prefs().set_float("SteeringSensitivity", v); }

// The pointer leads into the vector itself, so it must not be kept across a change to the
// catalogue's size.
const VehicleInfo* Vehicles::Info(int v) const {
  if (v < 0 || v >= static_cast<int>(vehicleInfos.size())) return nullptr;
  return &vehicleInfos[static_cast<std::size_t>(v)];
}

const Engine* Vehicles::EngineRecord(int v, int k) const {
  const VehicleInfo* info = Info(v);
  // Kit k sits at position k + 1. With no records the upper bound is -1, so even the standard
  // engine gives null.
  if (!info || k < -1 || k >= static_cast<int>(info->engine.size()) - 1) return nullptr;
  return &info->engine[static_cast<std::size_t>(k + 1)];
}

void Vehicles::VehicleStatus(bool value, int temp, bool value2) {
  // If `temp` matches no truck, all of them get `value`.
  for (int i = 0; i < static_cast<int>(vehicleInfos.size()); ++i)
    if (auto* o = vehicleInfos[static_cast<std::size_t>(i)].vehicle.get()) o->set_active(i == temp ? value2 : value);
}

// Materials are held by shared pointer, so trucks sharing one are tinted together.
void Vehicles::SetTextureColor(float value) {
  for (auto& info : vehicleInfos)
    if (info.body_material) info.body_material->color = eng::Color{value, value, value, 1.0f};
}

void Vehicles::TextureApply(int current_vehicle, int t) {
  const VehicleInfo* info = Info(current_vehicle);
  // A refused paint leaves the texture already on the material in place.
  if (!info || !info->body_material || t < 0 || t >= static_cast<int>(info->customizations.size())) return;
  info->body_material->texture = eng::find_sprite(info->customizations[static_cast<std::size_t>(t)].texture);
}

void Vehicles::WheelApply(int current_vehicle, int value) {
  const VehicleInfo* info = Info(current_vehicle);
  if (!info) return;
  // Every set is visited, so choosing one also hides the others.
  for (int i = 0; i < static_cast<int>(info->wheels.size()); ++i)
    for (auto& rim : info->wheels[static_cast<std::size_t>(i)].rim)
      if (auto* o = rim.get()) o->set_active(i == value);
}

void Vehicles::AccessoriesApply(int current_vehicle) {
  const VehicleInfo* info = Info(current_vehicle);
  if (!info) return;
  DataStorage* store = DataStorage::instance.get();
  // Without a data store the stored choices decide, as outside rent mode.
  bool rent_mode = store && store->CurrentMode() == 2;
  for (int a = 0; a < static_cast<int>(info->accessories.size()); ++a) {
    if (!rent_mode && CurrentAccessory(current_vehicle, a) != 1) continue;
    if (auto* o = info->accessories[static_cast<std::size_t>(a)].accessory.get()) o->set_active(true);
  }
}
