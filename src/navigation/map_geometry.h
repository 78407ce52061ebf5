#pragma once
// The world as the maps draw it: a flat plane of plain colours high above the
// world (ground, districts, lots, building footprints, roads drawn a little
// wider than they are so they read at every zoom, the sea), on a layer only the map
// cameras draw. The route and the markers are drawn just above it.
#include <vector>

#include "platform/render/components.h"
#include "platform/render/mesh.h"
#include "world/road_network.h"

namespace maps {

inline constexpr float kMapPlaneY = 1000.0f;  // the map's ground
inline constexpr int kMapLayer = 20;          // drawn by map cameras only
inline constexpr float kRouteY = kMapPlaneY + 4.0f;
inline constexpr float kMarkerY = kMapPlaneY + 6.0f;

struct MapLook {
  eng::Color ground{0.36f, 0.47f, 0.32f, 1.0f};
  eng::Color city{0.55f, 0.55f, 0.55f, 1.0f};
  eng::Color suburb{0.47f, 0.55f, 0.42f, 1.0f};
  eng::Color industrial{0.52f, 0.5f, 0.46f, 1.0f};
  eng::Color port{0.42f, 0.5f, 0.58f, 1.0f};
  eng::Color water{0.2f, 0.42f, 0.68f, 1.0f};
  eng::Color shore{0.62f, 0.75f, 0.86f, 1.0f};  // a light line along the quay
  float shore_width = 8.0f;
  eng::Color lot{0.66f, 0.66f, 0.62f, 1.0f};
  eng::Color building{0.83f, 0.8f, 0.74f, 1.0f};
  eng::Color road{0.16f, 0.17f, 0.2f, 1.0f};
  eng::Color highway{0.95f, 0.7f, 0.25f, 1.0f};
  float road_widen = 1.5f;  // drawn width over the real width
  float min_road_width = 10.0f;
};

// The map in square tiles of `tile` metres, so that a camera over a small part
// of it (the mini-map's) draws only the tiles it sees; the first mesh is the
// ground and the sea under them all. One unlit material (vertex colours) draws
// them all; the layers lie a little apart, so the order they are drawn in does
// not matter.
inline constexpr float kMapTile = 500.0f;
std::vector<eng::MeshPtr> BuildMapMeshes(const world::RoadNetwork& net, const MapLook& look = {}, float tile = kMapTile);
// The material the map mesh draws with.
eng::MaterialPtr MapMaterial();

}  // namespace maps
