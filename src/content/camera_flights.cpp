/*
 * Turns the flights' JSON into point lists. Parsing from text and loading from disk both end in
 * FromDocument, which reads everything first and looks at the status once afterwards; that works
 * because reads after a refusal give fallback values.
 */
#include "content/camera_flights.h"

#include <filesystem>

#include "content/json_reader.h"

namespace content {

namespace {
CameraFlight Flight(const Value& v) {
  CameraFlight f;
  // An absent flight is allowed and simply has no points.
  if (!v.present()) return f;
  auto look = v.numbers_or<3>("look_at", {0.0f, 1.5f, 0.0f}, -50.0, 50.0);
  f.look_at = {look[0], look[1], look[2]};
  f.speed = v.number_or("speed", 8.0f, 0.5, 100.0);
  Value points = v.get("points");
  // A flight that is present needs 2 to 16 points; a refusal makes n 0.
  for (std::size_t i = 0, n = points.elements(2, 16); i < n; ++i) {
    auto p = points[i].as_numbers<3>(-200.0, 200.0);
    f.points.push_back({p[0], p[1], p[2]});
  }
  return f;
}

Loaded<CameraFlights> FromDocument(const Document& doc) {
  Loaded<CameraFlights> out;
  Value root = doc.root();
  out.data.workshop = Flight(root.find("workshop"));
  out.data.delivery = Flight(root.find("delivery"));
  out.status = doc.status();
  // One bad flight drops both.
  if (!out.status.ok) out.data = {};
  return out;
}
}  // namespace

Loaded<CameraFlights> ParseCameraFlights(std::string_view text, const std::string& file) {
  return FromDocument(Document::parse(text, file));
}

Loaded<CameraFlights> LoadCameraFlights(eng::Log& log, const std::string& path) {
  const std::string file = path.empty() ? Dir() + "/world/camera_flights.json" : path;
  std::error_code ec;
  // Returns ahead of the log line, so an absent file leaves no message.
  if (!std::filesystem::exists(file, ec)) return {};
  Loaded<CameraFlights> out = FromDocument(Document::read(file));
  if (!out.status.ok) log.error("Camera flights: " + out.status.message());
  return out;
}

}  // namespace content
