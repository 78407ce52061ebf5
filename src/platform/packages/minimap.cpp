/*
 * Keeps one process-wide list of the markers now shown, updated from their shown and hidden
 * callbacks, and filters it by world when a map asks what to draw.
 */
#include "platform/packages/minimap.h"

#include <algorithm>

namespace eng {

namespace {
std::vector<Ref<MapMarker>>& markers() {
  static std::vector<Ref<MapMarker>> list;
  return list;
}
void track(MapMarker* m, bool shown) {
  auto& list = markers();
  Ref<MapMarker> ref(m);
  // Removing the marker's own entry first keeps it single if it is shown twice.
  list.erase(std::remove_if(list.begin(), list.end(), [&](const Ref<MapMarker>& r) { return r == ref || !r; }),
             list.end());
  if (shown) list.push_back(ref);
}
}  // namespace

void MapMarker::on_shown() { track(this, true); }
void MapMarker::on_hidden() { track(this, false); }

std::vector<MapMarker*> visible_markers(const World& world) {
  std::vector<MapMarker*> out;
  for (auto& r : markers())
    if (MapMarker* m = r.get(); m && &m->world() == &world && m->visible()) out.push_back(m);
  return out;
}

}  // namespace eng
