/*
 * Places the map buttons over their markers while the full-screen map is open, and turns a tap
 * into a change of selection or a pop-up. Markers and buttons are paired by index, so both lists
 * must keep the same order. The selection is held in the hub's destination_update, not here, and
 * the route finder's target decides which pop-up opens. Outside a mode run, the first run hides
 * the buttons and disables the component.
 */
#include "navigation/map_events_handling.h"

#include "core/game_play_info.h"
#include "core/gameplay_view.h"
#include "core/run.h"
#include "navigation/full_screen_map_handling.h"
#include "navigation/shortest_path_handling.h"

namespace {
GamePlayInfo* hub() { return GamePlayInfo::instance.get(); }
// An index past the last child is ignored, so a marker may have fewer children; i must not be
// negative.
void show_child(eng::GameObject* o, int i, bool v) {
  if (o && i < o->child_count()) o->child(i)->set_active(v);
}
}  // namespace

void MapEventsHandling::on_first_run() {
  if (run::IsModeRun()) return;
  for (auto& b : buttons)
    if (auto* o = b.get()) o->set_active(false);
  set_enabled(false);
}

void MapEventsHandling::on_late_frame() {
  FullScreenMapHandling* m = map.get();
  eng::Camera* cam = m && m->is_open() ? m->map_camera.get() : nullptr;
  if (!cam) return;
  const auto& d = world().device();
  float aspect = d.screen_height() > 0 ? static_cast<float>(d.screen_width()) / static_cast<float>(d.screen_height()) : 1.0f;
  for (std::size_t i = 0; i < markers.size() && i < buttons.size(); ++i) {
    eng::GameObject* marker = markers[i].get();
    eng::GameObject* button = buttons[i].get();
    if (!marker || !button) continue;
    eng::Vec3 p = marker->position();
    // The marker's own height is replaced by marker_height, so the button lines up with the drawn
    // icon.
    eng::Vec3 vp = cam->world_to_viewport_point({p.x, marker_height, p.z}, aspect);
    bool inside = vp.x >= 0.0f && vp.x <= 1.0f && vp.y >= 0.0f && vp.y <= 1.0f;
    button->set_active(inside);
    // Both anchors take the same viewport point, so the button is pinned there without stretching:
    // {0.25, 0.5} is a quarter of the way across its parent and halfway up.
    if (auto* r = button->get<eng::ui::RectTransform>()) r->anchor_min = r->anchor_max = {vp.x, vp.y};
  }
}

void MapEventsHandling::MarkerTapped(int index) {
  GamePlayInfo* h = hub();
  if (!h || index < 0 || index >= static_cast<int>(markers.size()) || !markers[static_cast<std::size_t>(index)]) {
    world().log().warning("MapEventsHandling: no destination marker " + std::to_string(index));
    return;
  }
  eng::GameObject* tapped = markers[static_cast<std::size_t>(index)].get();
  eng::GameObject* selected = h->destination_update.get();
  if (selected && selected != tapped) {
    show_child(selected, 2, false);
    show_child(selected, 3, false);
    h->destination_update = tapped;
    return;
  }
  ShortestPathHandling* route = h->shortest_path.get();
  // The route's target is the marker's child 0, not the marker itself, so that child is compared.
  // Without a route finder the tap counts as setting a target.
  bool is_target = route && tapped->child_count() > 0 && route->target.get() == tapped->child(0);
  show_child(tapped, is_target ? 3 : 2, true);
  h->destination_update = tapped;
  if (auto* m = map.get()) m->CalculateMapPopUpSize();
  if (GameplayView* ui = h->view.get()) ui->Dialogue(is_target ? DialogueType::RemoveTarget : DialogueType::SetTarget, true);
}

eng::OperationTable MapEventsHandling::describe_operations() {
  return eng::OperationTable().add("MarkerTapped", &MapEventsHandling::MarkerTapped);
}
