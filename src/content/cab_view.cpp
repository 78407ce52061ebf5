/*
 * Reads the cab view from a text or a file: either way the Document goes through one reader, which
 * overwrites the defaults member by member and looks at the status once at the end.
 */
#include "content/cab_view.h"

#include "content/json_reader.h"

namespace content {

namespace {

Loaded<CabView> FromDocument(const Document& doc) {
  Loaded<CabView> out;
  Value r = doc.root();
  CabView& v = out.data;
  // Each fallback is the struct's own default, so an absent member changes nothing; one outside
  // its range refuses the file.
  v.eye_offset = r.numbers_or<3>("eye_offset", v.eye_offset, -3.0, 3.0);
  v.rest_pitch = r.number_or("rest_pitch", v.rest_pitch, -60.0, 60.0);
  v.rest_yaw = r.number_or("rest_yaw", v.rest_yaw, -90.0, 90.0);
  v.rest_yaw_mirror = r.number_or("rest_yaw_mirror", v.rest_yaw_mirror, -90.0, 90.0);
  v.min_pitch = r.number_or("min_pitch", v.min_pitch, -80.0, 0.0);
  v.max_pitch = r.number_or("max_pitch", v.max_pitch, 0.0, 80.0);
  v.min_yaw = r.number_or("min_yaw", v.min_yaw, -170.0, 0.0);
  v.max_yaw = r.number_or("max_yaw", v.max_yaw, 0.0, 170.0);
  v.sensitivity = r.number_or("sensitivity", v.sensitivity, 0.05, 20.0);
  v.smoothing = r.number_or("smoothing", v.smoothing, 1.0, 20.0);
  out.status = doc.status();
  // Members read before the refusal are already stored; this drops them too.
  if (!out.status.ok) out.data = {};
  return out;
}

}  // namespace

Loaded<CabView> ParseCabView(const std::string& text, const std::string& file) {
  return FromDocument(Document::parse(text, file));
}

Loaded<CabView> LoadCabView(const std::string& path) { return FromDocument(Document::read(path)); }

}  // namespace content
