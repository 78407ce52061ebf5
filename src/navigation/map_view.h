#pragma once
// What the map cameras draw over the map plane (map_geometry.h): the world's
// map markers as flat icons that keep their size on screen, the route, and the
// mini-map's camera that follows the truck.
#include <vector>

#include "platform/packages/minimap.h"
#include "platform/render/components.h"
#include "platform/scene/world.h"

// Draws every visible map marker within its camera's view as a flat icon on
// `layer` (which only that camera draws), sized to `icon_fraction` of the view.
class MapMarkerDrawer : public eng::Component {
  ENG_COMPONENT(MapMarkerDrawer)
 public:
  eng::Ref<eng::Camera> camera;
  int layer = 21;
  float icon_fraction = 0.08f;  // of the view's height
  bool show_truck = false;      // the hub's truck as an arrow, first of all
  static constexpr std::size_t kMaxIcons = 48;

  void on_late_frame() override;
  // The icons placed by the last frame.
  std::size_t icons_shown() const { return shown_; }

 private:
  eng::GameObject* Icon(std::size_t i);
  std::vector<eng::ObjectRef> pool_;
  std::vector<eng::MaterialPtr> looks_;
  std::size_t shown_ = 0;
};

// The HUD's mini-map: an orthographic camera high over the map plane, kept
// over the MiniMap's follow target and turned with it, drawing into the
// texture the HUD's map image shows; the route line (copied from the route
// finder's map line) and an arrow for the truck.
class MiniMapView : public eng::Component {
  ENG_COMPONENT(MiniMapView)
 public:
  eng::Ref<eng::MiniMap> map;
  eng::Ref<eng::Camera> camera;
  eng::Ref<eng::LineRenderer> route;         // over the map plane
  eng::Ref<eng::LineRenderer> route_source;  // the route finder's map line
  eng::ObjectRef truck_icon;
  static constexpr float kCameraAbove = 100.0f;
  // At quality 0 the picture is drawn every this many frames (the texture keeps
  // the last one between); off screen it is not drawn at all.
  int low_quality_interval = 3;

  void on_late_frame() override;
  // Whether the camera draws the picture this frame.
  bool drawing() const { return drawing_; }

 private:
  bool drawing_ = false, was_shown_ = false;
  int since_drawn_ = 0;
};
