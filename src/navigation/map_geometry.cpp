/*
 * Turns the road network into flat coloured rectangles seen from above. BuildMapMeshes first makes
 * one base mesh of ground, sea and shore, then drops blocks, lots, buildings and road pieces into
 * a grid of tile builders, which become one mesh per occupied tile. A piece goes whole into the
 * tile that holds its centre, so a tile's mesh can reach past its square. What covers what is
 * decided by the layer heights, not by the order of the calls.
 */
#include "navigation/map_geometry.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "world/sea.h"

namespace maps {

namespace {

// Layers of the flat map, a little apart so the top-down camera sorts them.
constexpr float kGroundY = 0.0f, kWaterY = 0.1f, kShoreY = 0.15f, kDistrictY = 0.2f, kLotY = 0.4f, kBuildingY = 0.6f, kRoadY = 0.8f, kHighwayY = 1.0f;

// The plan's y becomes the world's z; y here is the layer's height above the map plane.
eng::Vec3 At(glm::vec2 p, float y) { return {p.x, kMapPlaneY + y, p.y}; }

eng::Color DistrictColour(const MapLook& look, const std::string& d) {
  if (d == "city") return look.city;
  if (d == "suburb") return look.suburb;
  if (d == "industrial") return look.industrial;
  if (d == "port") return look.port;
  // An unknown district name blends into the ground.
  return look.ground;
}

// Builders for the tiles, made as things land in them.
class Tiles {
 public:
  // At least 1, so the division in at() never meets a zero or negative tile size.
  explicit Tiles(float tile) : tile_(std::max(tile, 1.0f)) {}
  eng::MeshBuilder& at(glm::vec2 p) {
    // Rounded down, not toward zero: with 500 m tiles x = -20 falls in tile -1, where a plain cast
    // would put it in tile 0 together with x = 20.
    const auto key = std::make_pair(static_cast<int>(std::floor(p.x / tile_)), static_cast<int>(std::floor(p.y / tile_)));
    auto it = tiles_.find(key);
    if (it == tiles_.end())
      it = tiles_.emplace(key, eng::MeshBuilder("MapTile" + std::to_string(key.first) + "_" + std::to_string(key.second)))
               .first;
    // Map entries do not move when others are added, so the reference stays good while more tiles
    // are made.
    return it->second;
  }
  void build_into(std::vector<eng::MeshPtr>& out) {
    for (auto& [key, b] : tiles_) out.push_back(b.build());
  }

 private:
  float tile_;
  std::map<std::pair<int, int>, eng::MeshBuilder> tiles_;
};

void Road(Tiles& tiles, const world::Segment& s, float width, float y, eng::Color c) {
  for (std::size_t i = 1; i < s.points.size(); ++i) {
    glm::vec2 p = s.points[i - 1], q = s.points[i];
    glm::vec2 d = q - p;
    float len = glm::length(d);
    // Points that almost coincide give no usable direction.
    if (len < 0.01f) continue;
    // The angle is measured from +z toward +x, hence x before y: a piece running along +x gets 90
    // degrees.
    float yaw = glm::degrees(std::atan2(d.x, d.y));
    // Each piece runs on half a width past both ends, so bends and junctions close up.
    const glm::vec2 mid = (p + q) * 0.5f;
    // A piece 100 long and 12 wide is drawn 112 long, 6 more at either end.
    tiles.at(mid).color(c).plane(At(mid, y), {width, len + width}, 0.0f, yaw);
  }
}

}  // namespace

std::vector<eng::MeshPtr> BuildMapMeshes(const world::RoadNetwork& net, const MapLook& look, float tile) {
  std::vector<eng::MeshPtr> out;
  eng::MeshBuilder base("MapBase");
  const world::Extents& e = net.extents();
  glm::vec2 size = e.max - e.min;
  // The ground reaches 200 past the network's extents on each side.
  base.color(look.ground).plane(At((e.min + e.max) * 0.5f, kGroundY), size + glm::vec2(400.0f));
  if (std::optional<world::Sea> sea = world::FindSea(net)) {
    base.color(look.water).plane(At((sea->min + sea->max) * 0.5f, kWaterY), sea->max - sea->min);
    const glm::vec2 line{look.shore_width, sea->max.y - sea->min.y};
    // The strip is centred half its width to the lower-x side of the shore line, so its edge meets
    // it: with the shore at x = 100 and a width of 8 it covers 92 to 100.
    base.color(look.shore).plane(At({sea->shore() - line.x * 0.5f, (sea->min.y + sea->max.y) * 0.5f}, kShoreY), line);
  }
  out.push_back(base.build());

  Tiles tiles(tile);
  for (const world::Block& bl : net.blocks()) {
    const glm::vec2 mid = (bl.min + bl.max) * 0.5f;
    tiles.at(mid).color(DistrictColour(look, bl.district)).plane(At(mid, kDistrictY), bl.max - bl.min);
  }
  for (const world::Lot& l : net.lots()) tiles.at(l.centre).color(look.lot).plane(At(l.centre, kLotY), l.size, 0.0f, l.heading);
  for (const world::Building& bu : net.buildings())
    tiles.at(bu.centre).color(look.building).plane(At(bu.centre, kBuildingY), {bu.size.x, bu.size.z}, 0.0f, bu.heading);
  for (const world::Segment& s : net.segments()) {
    bool highway = s.kind == world::RoadKind::Highway;
    // With the default look an 8 m road is drawn 12 wide, while a 6 m road would come to 9 and is
    // raised to the minimum of 10.
    float w = std::max(look.min_road_width, s.profile.width() * look.road_widen);
    Road(tiles, s, w, highway ? kHighwayY : kRoadY, highway ? look.highway : look.road);
  }
  tiles.build_into(out);
  return out;
}

eng::MaterialPtr MapMaterial() {
  auto m = eng::make_material({1.0f, 1.0f, 1.0f, 1.0f});
  m->name = "Map";
  // Unlit, so the map's colours do not change with the scene's lighting.
  m->unlit = true;
  return m;
}

}  // namespace maps
