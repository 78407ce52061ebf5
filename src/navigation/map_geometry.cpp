#include "navigation/map_geometry.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "world/sea.h"

namespace maps {

namespace {

// Layers of the flat map, a little apart so the top-down camera sorts them.
constexpr float kGroundY = 0.0f, kWaterY = 0.1f, kShoreY = 0.15f, kDistrictY = 0.2f, kLotY = 0.4f, kBuildingY = 0.6f, kRoadY = 0.8f, kHighwayY = 1.0f;

eng::Vec3 At(glm::vec2 p, float y) { return {p.x, kMapPlaneY + y, p.y}; }

eng::Color DistrictColour(const MapLook& look, const std::string& d) {
  if (d == "city") return look.city;
  if (d == "suburb") return look.suburb;
  if (d == "industrial") return look.industrial;
  if (d == "port") return look.port;
  return look.ground;
}

void Road(eng::MeshBuilder& b, const world::Segment& s, float width, float y) {
  for (std::size_t i = 1; i < s.points.size(); ++i) {
    glm::vec2 p = s.points[i - 1], q = s.points[i];
    glm::vec2 d = q - p;
    float len = glm::length(d);
    if (len < 0.01f) continue;
    float yaw = glm::degrees(std::atan2(d.x, d.y));
    // Each piece runs on half a width past both ends, so bends and junctions close up.
    b.plane(At((p + q) * 0.5f, y), {width, len + width}, 0.0f, yaw);
  }
}

}  // namespace

eng::MeshPtr BuildMapMesh(const world::RoadNetwork& net, const MapLook& look) {
  eng::MeshBuilder b("Map");
  const world::Extents& e = net.extents();
  glm::vec2 size = e.max - e.min;
  b.color(look.ground).plane(At((e.min + e.max) * 0.5f, kGroundY), size + glm::vec2(400.0f));
  if (std::optional<world::Sea> sea = world::FindSea(net)) {
    b.color(look.water).plane(At((sea->min + sea->max) * 0.5f, kWaterY), sea->max - sea->min);
    const glm::vec2 line{look.shore_width, sea->max.y - sea->min.y};
    b.color(look.shore).plane(At({sea->shore() - line.x * 0.5f, (sea->min.y + sea->max.y) * 0.5f}, kShoreY), line);
  }
  for (const world::Block& bl : net.blocks())
    b.color(DistrictColour(look, bl.district)).plane(At((bl.min + bl.max) * 0.5f, kDistrictY), bl.max - bl.min);
  b.color(look.lot);
  for (const world::Lot& l : net.lots()) b.plane(At(l.centre, kLotY), l.size, 0.0f, l.heading);
  b.color(look.building);
  for (const world::Building& bu : net.buildings())
    b.plane(At(bu.centre, kBuildingY), {bu.size.x, bu.size.z}, 0.0f, bu.heading);
  for (const world::Segment& s : net.segments()) {
    bool highway = s.kind == world::RoadKind::Highway;
    float w = std::max(look.min_road_width, s.profile.width() * look.road_widen);
    b.color(highway ? look.highway : look.road);
    Road(b, s, w, highway ? kHighwayY : kRoadY);
  }
  return b.build();
}

eng::MaterialPtr MapMaterial() {
  auto m = eng::make_material({1.0f, 1.0f, 1.0f, 1.0f});
  m->name = "Map";
  m->unlit = true;
  return m;
}

}  // namespace maps
