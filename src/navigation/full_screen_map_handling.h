#pragma once
// The full-screen map: its camera, zoom, pan, the whole route and a manual
// target. It comes with the maps; until then each operation says so once.
#include "core/not_available.h"
#include "platform/scene/world.h"

class FullScreenMapHandling : public eng::Component {
  ENG_COMPONENT(FullScreenMapHandling)
 public:
  // The straight distance to the route's target, in metres, on the map's read-out.
  void ShowDistance(bool value, int dist) { (void)value, (void)dist, pending_.Say(*this, "ShowDistance"); }

 private:
  NotAvailableYet pending_;
};
