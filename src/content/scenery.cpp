/*
 * Turns a scenery document into prop kinds and, for four quality levels, lists of indices into
 * those kinds. Parsing and loading differ only in how they obtain the Document; FromDocument then
 * reads the kinds before the levels, which name them. Failed reads collect in the document's
 * status, looked at once at the end.
 */
#include "content/scenery.h"

#include <algorithm>
#include <iterator>

#include "content/json_reader.h"

namespace content {

namespace {

Loaded<SceneryTable> FromDocument(const Document& doc) {
  Loaded<SceneryTable> out;
  Value root = doc.root();
  Value kinds = root.get("kinds");
  for (const std::string& name : kinds.members(64)) {
    Value k = kinds.get(name);
    SceneryKind kind;
    kind.name = name;
    kind.model = k.text("model", 32);
    static const char* const kModels[] = {"tree", "lamp_post", "bush", "bench", "broadleaf", "fir", "poplar", "shrub"};
    if (std::find(std::begin(kModels), std::end(kModels), kind.model) == std::end(kModels))
      k.fail("unknown model \"" + kind.model + "\"", "model");
    kind.spacing = k.number("spacing", 4.0, 1000.0);
    // Half a spacing unless set: a spacing of 30 starts at 15.
    kind.start = k.number_or("start", kind.spacing * 0.5f, 0.0, 1000.0);
    kind.offset = k.number_or("offset", 1.0f, -10.0, 20.0);
    kind.clear = k.number_or("clear", 18.0f, 0.0, 200.0);
    kind.scale = k.number_or("scale", 1.0f, 0.1, 10.0);
    Value roads = k.find("roads");
    for (std::size_t i = 0, n = roads.elements(0, 16); i < n; ++i) kind.roads.push_back(roads[i].as_text(32));
    out.data.kinds.push_back(kind);
  }
  Value levels = root.get("levels");
  // Exactly four, the size of the levels array; a refused array reads as empty, so q stays in
  // range.
  std::size_t n = levels.elements(4, 4);
  for (std::size_t q = 0; q < n; ++q) {
    Value row = levels[q];
    for (std::size_t i = 0, m = row.elements(0, 64); i < m; ++i) {
      std::string name = row[i].as_text(64);
      int found = -1;
      for (std::size_t k = 0; k < out.data.kinds.size(); ++k)
        if (out.data.kinds[k].name == name) found = static_cast<int>(k);
      // After an earlier failure a -1 may be pushed here; it never leaves, because the failed
      // status empties the whole table below.
      if (found < 0 && !row[i].failed())
        row[i].fail("no scenery kind \"" + name + "\"");
      else
        out.data.levels[q].push_back(found);
    }
  }
  out.status = doc.status();
  if (!out.status.ok) out.data = {};
  return out;
}

}  // namespace

Loaded<SceneryTable> ParseScenery(const std::string& text, const std::string& file) {
  return FromDocument(Document::parse(text, file));
}

Loaded<SceneryTable> LoadScenery(const std::string& path) { return FromDocument(Document::read(path)); }

}  // namespace content
