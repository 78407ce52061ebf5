#pragma once
// A small road map for the navigation tests, y up, flat:
//   main route  (0,0) -> (300,0) -> (300,200) -> (600,200)   (about 790 m)
//   detour      (0,0) -> (0,400) -> (600,400) -> (600,200)   (about 1200 m)
//   island      a 40 m square at (1000, 1000) that no road reaches
#include <vector>

#include <glm/vec3.hpp>

#include "platform/nav/nav_mesh.h"

namespace navtest {

struct Rect {
  float x0, z0, x1, z1;
  bool contains(glm::vec3 p, float margin) const {
    return p.x >= x0 - margin && p.x <= x1 + margin && p.z >= z0 - margin && p.z <= z1 + margin;
  }
};

inline void add_rect(eng::nav::NavGeometry& g, const Rect& r, uint8_t area = eng::nav::kAreaRoad) {
  const auto base = static_cast<uint32_t>(g.vertices.size());
  g.vertices.insert(g.vertices.end(), {{r.x0, 0, r.z0}, {r.x1, 0, r.z0}, {r.x1, 0, r.z1}, {r.x0, 0, r.z1}});
  // Counter-clockwise seen from above (y up) so the surface faces up.
  for (uint32_t i : {0u, 2u, 1u, 0u, 3u, 2u}) g.indices.push_back(base + i);
  g.areas.push_back(area);
  g.areas.push_back(area);
}

inline const std::vector<Rect>& road_rects() {
  static const std::vector<Rect> rects = {
      {-6, -6, 306, 6},     // main, east along z = 0
      {294, -6, 306, 206},  // main, north along x = 300
      {294, 194, 606, 206}, // main, east along z = 200
      {-6, -6, 6, 406},     // detour, north along x = 0
      {-6, 394, 606, 406},  // detour, east along z = 400
      {594, 194, 606, 406}, // detour, south along x = 600
  };
  return rects;
}

inline const Rect kIsland{980, 980, 1020, 1020};

inline eng::nav::NavGeometry road_geometry() {
  eng::nav::NavGeometry g;
  for (const auto& r : road_rects()) add_rect(g, r);
  add_rect(g, kIsland, eng::nav::kAreaLot);
  return g;
}

inline bool on_roads(glm::vec3 p, float margin = 0.5f) {
  for (const auto& r : road_rects())
    if (r.contains(p, margin)) return true;
  return false;
}

// Small tiles so the fixture spans many of them, as the world does.
inline eng::nav::BakeSettings fixture_settings() {
  eng::nav::BakeSettings s;
  s.tile_size = 64;
  s.threads = 2;
  return s;
}

}  // namespace navtest
