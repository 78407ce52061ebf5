#pragma once
// Taps on the full-screen map's destination markers (mode runs only; a career
// level disables it). A destination marker's children by index:
//   0 the point the route leads to, 1 shown while it is the manual target,
//   2 the mark of the set pop-up, 3 the mark of the remove pop-up.
// Each marker has a button over it on the map (placed every frame while the
// map is open). A tap while another marker is selected only moves the
// selection; a tap on the selected marker, or with none selected, opens the
// pop-up: RemoveTarget when the marker already leads the route, else SetTarget.
#include <vector>

#include "platform/render/components.h"
#include "platform/scene/world.h"
#include "platform/ui/widgets.h"

class FullScreenMapHandling;

class MapEventsHandling : public eng::Component {
  ENG_COMPONENT(MapEventsHandling)
  ENG_OPERATIONS(MapEventsHandling)
 public:
  std::vector<eng::ObjectRef> markers;
  std::vector<eng::ObjectRef> buttons;  // one per marker, on the map's interface
  eng::Ref<FullScreenMapHandling> map;
  float marker_height = 0.0f;           // where the markers' icons are drawn

  void on_first_run() override;
  void on_late_frame() override;

  void MarkerTapped(int index);
};
