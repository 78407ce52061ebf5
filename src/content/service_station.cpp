/*
 * Turns the service station JSON into mechanics and career levels. Both entry points end in
 * FromDocument, which reads the whole document first and asks for its status last, so a single
 * refused value empties the result. Only the loading entry point logs.
 */
#include "content/service_station.h"

#include <filesystem>

#include "content/json_reader.h"

namespace content {

namespace {
Loaded<ServiceStationData> FromDocument(const Document& doc) {
  Loaded<ServiceStationData> out;
  Value root = doc.root();
  Value mechanics = root.get("mechanics");
  for (std::size_t i = 0, n = mechanics.elements(0, 16); i < n; ++i) {
    Value m = mechanics[i];
    MechanicPlan mechanic;
    mechanic.type = m.text("type", 32);
    if (mechanic.type != "EngineOilDrop" && mechanic.type != "TyreOpening" && mechanic.type != "EngineCheck")
      m.fail("must be EngineOilDrop, TyreOpening or EngineCheck", "type");
    mechanic.task = m.text("task", 64);
    mechanic.seconds = m.number("seconds", 0.0, 60.0);
    auto home = m.numbers<3>("home", -100.0, 100.0);
    mechanic.home = {home[0], home[1], home[2]};
    out.data.mechanics.push_back(mechanic);
  }
  Value levels = root.find("levels");
  for (std::size_t i = 0, n = levels.elements(0, 64); i < n; ++i) out.data.levels.push_back(levels[i].as_integer(0, 63));
  out.status = doc.status();
  // Entries read before the refused value go too, so a caller gets a full plan or none, not a
  // half-filled list.
  if (!out.status.ok) out.data = {};
  return out;
}
}  // namespace

Loaded<ServiceStationData> ParseServiceStation(std::string_view text, const std::string& file) {
  return FromDocument(Document::parse(text, file));
}

Loaded<ServiceStationData> LoadServiceStation(eng::Log& log, const std::string& path) {
  const std::string file = path.empty() ? Dir() + "/world/service_station.json" : path;
  std::error_code ec;
  // An absent file returns empty data with an ok status and logs nothing. The error_code overload
  // does not throw, so a path that cannot be examined counts as absent too.
  if (!std::filesystem::exists(file, ec)) return {};
  Loaded<ServiceStationData> out = FromDocument(Document::read(file));
  if (!out.status.ok) log.error("Service station: " + out.status.message());
  return out;
}

}  // namespace content
