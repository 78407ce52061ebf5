#pragma once
// The roadside scenery a designer sets per graphics quality
// (content/world/scenery.json): kinds of props placed along the roads (model,
// spacing, which side of the kerb, which kinds of road) and, for each of the
// four quality levels, the kinds placed at that level.
#include <array>
#include <string>
#include <vector>

#include "content/status.h"

namespace content {

struct SceneryKind {
  std::string name;
  // "tree", "lamp_post", "bush", "bench", or a model of content/models/prop_<model>.glb:
  // "broadleaf", "fir", "poplar", "shrub"
  std::string model;
  float spacing = 30.0f;    // metres between two props along a road
  float start = 15.0f;      // metres from a road's start to its first prop (half the spacing unless set)
  float offset = 1.0f;      // metres beyond the kerb (negative: toward the road)
  float clear = 18.0f;      // metres kept free around junctions
  float scale = 1.0f;
  std::vector<std::string> roads;  // road kinds by name ("Street", "Arterial", ...); empty: every kind
};

struct SceneryTable {
  std::vector<SceneryKind> kinds;
  std::array<std::vector<int>, 4> levels;  // per quality level, indices into kinds
};

// A refused file gives an empty table (no scenery at any level) and its status.
Loaded<SceneryTable> LoadScenery(const std::string& path);
Loaded<SceneryTable> ParseScenery(const std::string& text, const std::string& file);

}  // namespace content
