#pragma once
// The mini-map package: a map that follows a target and the markers it shows.
// The renderer draws the map from `MiniMap`'s camera and every marker on it.
#include <string>
#include <vector>

#include "platform/scene/world.h"

namespace eng {

class MapMarker : public Component {
  ENG_COMPONENT(MapMarker)
 public:
  std::string icon;             // sprite name
  Color color{1, 1, 1, 1};
  float size = 24.0f;           // pixels on the map
  bool rotate_with_object = false;
  // Takes the marker off the map for good.
  void remove_from_map() { removed_ = true; }
  bool removed() const { return removed_; }
  bool visible() const { return is_shown() && !removed_; }
  void on_shown() override;
  void on_hidden() override;

 private:
  bool removed_ = false;
};

class MiniMap : public Component {
  ENG_COMPONENT(MiniMap)
 public:
  ObjectRef follow_target;
  float view_size = 250.0f;  // metres across
  bool rotate_with_target = true;
  void set_follow_target(GameObject* o) { follow_target = o; }
};

// The markers of a world that are shown and not removed, for the maps to draw.
std::vector<MapMarker*> visible_markers(const World& world);

}  // namespace eng
