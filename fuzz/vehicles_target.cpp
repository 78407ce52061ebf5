#include <string>

#include "content/vehicle_catalogue.h"
#include "targets.h"

namespace fuzz {

int vehicles(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto cat = content::ParseVehicleCatalogue(text, "fuzz input");
  // Refused or not, the scenes get a truck they can build and drive: an engine
  // with its power, a paint, and kits no more than the speed table holds.
  if (cat.status.ok != cat.status.reason.empty()) __builtin_trap();  // a refusal always says why
  if (cat.data.trucks.empty()) __builtin_trap();
  for (const auto& t : cat.data.trucks) {
    if (t.engine.empty() || t.engine.size() > eng::enum_count<EngineKit>() || t.customizations.empty()) __builtin_trap();
    for (const auto& e : t.engine)
      if (e.property.empty() || e.price < 0 || eng::enum_name(e.engine).empty()) __builtin_trap();
    if (t.vehicle_price < 0 || !(t.mass > 0.0f) || !(t.fuel_limit > 0.0f)) __builtin_trap();
  }
  for (const auto& c : cat.data.trailer.cargo)
    if (eng::enum_name(c.item_name).empty() || c.damage_limit < 0) __builtin_trap();
  return 0;
}

}  // namespace fuzz
