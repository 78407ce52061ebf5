#pragma once
// The truck's route finder. Lives on a child object of the truck (hub field `shortest_path`).
// Every frame it asks the world's navigation mesh for the path from its own position to
// `target` and draws the first corners twice: as the trail on the road (`lineR[0]`, only with
// the DirectionalTrails setting on) and as the route line the mini-map sees (`lineR[1]`). On
// request it draws the whole path on the full-screen map and shows the straight-line distance.
//
// The per-frame query runs on a kept polygon corridor, so driving along the route costs a
// straight-path rebuild, not a search; it gives the corners a fresh query would.
//
// Needs: the road network's mesh from world::WorldService (without one the lines stay empty), the
// DataStorage instance for the trail setting (none: trail off), the hub's `full_screen_map`
// for the distance label.
#include <array>

#include "navigation/nav_access.h"
#include "platform/render/components.h"
#include "platform/scene/world.h"

class ShortestPathHandling : public eng::Component {
  ENG_COMPONENT(ShortestPathHandling)
 public:
  NavigationPath n_path;                                // receives every query's corners
  eng::ObjectRef target;                                // none: no route
  std::array<eng::Ref<eng::LineRenderer>, 2> lineR;     // 0: trail on the road, 1: route line for the map
  eng::Ref<eng::LineRenderer> full_screen_line_renderer;
  int line_renderer_length = 0;                         // points drawn by the last frame, at most 10

  static constexpr int kDrawnCorners = 10;
  static constexpr float kTrailLift = 0.25f;            // above the path
  static constexpr float kMapLineHeight = -2.0f;
  static constexpr float kFullScreenLineHeight = 1005.0f;

  void on_frame() override;

  // Draws (true) or clears the whole route and the distance on the full-screen map.
  void FullScreenMapPath(bool value);

  // What the full-screen map's distance label was last told (for views without that map).
  bool distance_shown() const { return distance_shown_; }
  int shown_distance() const { return shown_distance_; }

 private:
  void ShowDistance(bool value, int dist);
  void DrawLine(eng::LineRenderer* line, int count, float height, bool lift);

  NavAccess nav_;
  bool distance_shown_ = false;
  int shown_distance_ = 0;
};
