/*
 * Turns the free-roaming JSON into truck starts and job spots. Text and file input share one
 * reader, whose loops end by themselves once a value is refused, because later reads give
 * fallbacks and later arrays are empty. The status is looked at once, after the last read.
 */
#include "content/free_mode_content.h"

#include "content/json_reader.h"

namespace content {

namespace {

Loaded<FreeModeLayout> FromDocument(const Document& doc) {
  Loaded<FreeModeLayout> out;
  FreeModeLayout& f = out.data;
  const Value root = doc.root();
  f.reoffer_distance = root.number_or("reoffer_distance", f.reoffer_distance, 0.0, 10000.0);
  f.trailer_offset = root.numbers_or<2>("trailer_offset", f.trailer_offset, -200.0, 200.0);
  const Value starts = root.get("truck_starts");
  // At least one start is required, while the list of spots must be present but may be empty.
  for (std::size_t i = 0, n = starts.elements(1, kMaxJobSpots); i < n; ++i)
    f.truck_starts.push_back(starts[i].as_text(100));
  const Value spots = root.get("spots");
  for (std::size_t i = 0, n = spots.elements(0, kMaxJobSpots); i < n; ++i) {
    const Value s = spots[i];
    if (!s.as_object()) break;
    JobSpotData spot;
    spot.job_spot = s.text("job_spot", 100);
    spot.drop_parking = s.text_or("drop_parking", {}, 100);
    spot.drop_lot = s.text_or("drop_lot", {}, 100);
    // The two tests are equal when both names are given or neither is, so exactly one passes.
    // After an earlier refusal both are empty, but that first reason stays.
    if (spot.drop_parking.empty() == spot.drop_lot.empty()) s.fail("needs one of drop_parking and drop_lot");
    spot.bay = s.integer_or("bay", 0, 0, 64);
    const Value cargo = s.get("cargo");
    for (std::size_t k = 0, m = cargo.elements(1, kMaxJobOptions); k < m; ++k)
      spot.cargo.push_back(cargo[k].as_name<ItemName>());
    f.spots.push_back(std::move(spot));
  }
  out.status = doc.status();
  if (!out.status.ok) out.data = FreeModeLayout{};
  return out;
}

}  // namespace

Loaded<FreeModeLayout> ParseFreeMode(std::string_view text, const std::string& file) {
  return FromDocument(Document::parse(text, file));
}

Loaded<FreeModeLayout> LoadFreeMode(eng::Log& log, const std::string& path_in) {
  const std::string path = path_in.empty() ? Dir() + "/free_mode.json" : path_in;
  Loaded<FreeModeLayout> out = FromDocument(Document::read(path));
  if (!out.status.ok) log.error("Free roaming: " + out.status.message());
  return out;
}

}  // namespace content
