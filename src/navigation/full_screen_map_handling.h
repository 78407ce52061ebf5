#pragma once
// The full-screen map: opened from the HUD it stops the truck and swaps the
// gameplay interface for the map's own; a top-down orthographic camera over
// the map plane that the player zooms (buttons, slider) and pans (sliders)
// within limits around the map's centre; the whole route and the straight
// distance to the target while open.
//
// Camera size is the orthographic half-height in metres: 4400 shows the whole
// map, 400 is the closest. Panning opens up as the view narrows: no x panning
// above size 2500 and no z panning above 3900; below, the x range is the
// centre +- (26 - zoom slider) x 170 and the z range +- (40 - zoom slider) x 110.5.
#include "platform/render/components.h"
#include "platform/scene/world.h"
#include "platform/ui/widgets.h"

class FullScreenMapHandling;

// Dragging the map: the world under the finger follows it, within the pan
// sliders' ranges (so nothing moves while zoomed out past panning).
class MapDrag : public eng::ui::Draggable {
  ENG_COMPONENT(MapDrag)
 public:
  eng::Ref<FullScreenMapHandling> map;
  void drag_begin(eng::Vec2 point, eng::Vec2 center) override;
  void drag_move(eng::Vec2 point) override;
  void drag_end() override { dragging_ = false; }

 private:
  eng::Vec2 last_{0.0f};
  bool dragging_ = false;
};

class FullScreenMapHandling : public eng::Component {
  ENG_COMPONENT(FullScreenMapHandling)
  ENG_OPERATIONS(FullScreenMapHandling)
 public:
  // Scene-set.
  eng::ObjectRef map;  // the map's interface, shown while open
  int zoom_ratio = 200;
  eng::Ref<eng::ui::Slider> camer_size_slider;  // camera size = value x 100
  eng::Ref<eng::ui::Slider> x_position;
  eng::Ref<eng::ui::Slider> z_position;
  float map_center_x_value = -3882.0f;
  float map_center_z_value = 211.0f;
  eng::Ref<eng::ui::Text> distance;  // its parent is shown with it
  // Code-set: the hub's map camera, taken when opened.
  eng::Ref<eng::Camera> map_camera;
  eng::Ref<eng::LineRenderer> route_line;  // the whole route over the map (the route finder's)

  static constexpr float kMinSize = 400.0f;
  static constexpr float kMaxSize = 4400.0f;
  // Opened over the truck, zoomed in enough to read the streets around it.
  static constexpr float kOpenSize = 1200.0f;

  void on_late_frame() override;

  void MapOpenClose(bool value);
  void CameraSize(int value);
  void SliderUpdate();
  void CameraXPositon();
  void CameraZPosition();
  void ShowDistance(bool value, int dist);
  void CalculateMapPopUpSize();
  void CalculateXPosition();
  void CalculateZPosition();
  bool is_open() const { return open_; }
  float camera_size() const;

 private:
  void TakeCamera();
  void SetSize(float size);
  bool open_ = false;
};
