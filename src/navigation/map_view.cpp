/*
 * Prepares, late in the frame, what the map cameras see above the map plane. MapMarkerDrawer
 * matches a growing pool of icons to the markers in its camera's view, switching the spare ones
 * off rather than destroying them. MiniMapView moves its camera, the truck arrow and a copy of the
 * route line to the follow target, and skips that work on frames it does not draw. Both scale what
 * they place by the extent of the view, so it keeps its size on screen at any zoom.
 */
#include "navigation/map_view.h"

#include <glm/geometric.hpp>

#include "core/game_play_info.h"
#include "navigation/map_geometry.h"
#include "navigation/shortest_path_handling.h"
#include "platform/render/mesh.h"
#include "platform/render/texture.h"

namespace {
// Heading in degrees about the vertical axis, 0 along +z and 90 along +x; pitch and roll are left
// out.
float Yaw(const eng::GameObject& o) {
  eng::Vec3 f = o.forward();
  return glm::degrees(std::atan2(f.x, f.z));
}
}  // namespace

// ---- MapMarkerDrawer ----

eng::GameObject* MapMarkerDrawer::Icon(std::size_t i) {
  // pool_ and looks_ grow together, so one index serves both. The icons share one quad but have a
  // material each, since colour and sprite differ from icon to icon.
  while (pool_.size() <= i) {
    eng::GameObject* o = world().create("MapIcon" + std::to_string(pool_.size()), &object());
    o->set_layer(layer);
    auto* r = o->add<eng::MeshRenderer>();
    static eng::MeshPtr quad = eng::meshes::plane({1.0f, 1.0f});
    r->mesh = quad;
    r->cast_shadows = r->receive_shadows = false;
    auto look = eng::make_material({1, 1, 1, 1});
    look->unlit = true;
    look->transparent = true;
    r->set_material(look);
    looks_.push_back(look);
    pool_.push_back(o);
  }
  return pool_[i].get();
}

void MapMarkerDrawer::on_late_frame() {
  eng::Camera* cam = camera.get();
  std::size_t n = 0;
  if (cam && cam->is_shown()) {
    eng::Vec3 c = cam->object().position();
    float half = cam->orthographic_size;
    // orthographic_size is half the view's height: at 100 the view is 200 high, and a fraction of
    // 0.08 makes an icon 16 across.
    float size = half * 2.0f * icon_fraction;
    GamePlayInfo* h = GamePlayInfo::instance.get();
    // The truck must come before the markers: it takes slot 0, which is why looks_[0] is used
    // below.
    if (eng::GameObject* truck = show_truck && h ? h->truck.get() : nullptr) {
      eng::GameObject* icon = Icon(n++);
      eng::Vec3 p = truck->position();
      icon->set_active(true);
      // A full unit above the marker height keeps the arrow over the other icons, which rise by at
      // most 0.47.
      icon->set_position({p.x, maps::kMarkerY + 1.0f, p.z});
      // The arrow sprite points along +x; the truck's forward is +z.
      icon->set_euler({0.0f, Yaw(*truck) - 90.0f, 0.0f});
      icon->set_local_scale({size * 1.6f, 1.0f, size * 1.6f});
      // Set again every frame, because slot 0 serves an ordinary marker whenever the truck is not
      // shown.
      looks_[0]->color = {1.0f, 1.0f, 1.0f, 1.0f};
      looks_[0]->texture = eng::find_sprite("arrow");
    }
    for (eng::MapMarker* m : eng::visible_markers(world())) {
      // The truck's arrow counts toward the limit too.
      if (n >= kMaxIcons) break;
      eng::Vec3 p = m->object().position();
      // Within the view, turned any way: the square round its circle.
      if (std::abs(p.x - c.x) > half * 1.5f || std::abs(p.z - c.z) > half * 1.5f) continue;
      eng::GameObject* icon = Icon(n);
      if (!icon) break;
      icon->set_active(true);
      // Each icon lies 0.01 above the one before, so overlapping icons do not share a height.
      icon->set_position({p.x, maps::kMarkerY + 0.01f * static_cast<float>(n), p.z});
      // A marker that does not turn with its object takes the camera's heading and so stays
      // upright on screen.
      icon->set_euler({0.0f, m->rotate_with_object ? Yaw(m->object()) : Yaw(cam->object()), 0.0f});
      // A size of 24 is neutral: 36 draws one and a half times as large, and zero or less counts
      // as 24.
      float own = size * (m->size > 0.0f ? m->size / 24.0f : 1.0f);
      icon->set_local_scale({own, 1.0f, own});
      eng::Material& look = *looks_[n];
      look.color = m->color;
      look.texture = eng::find_sprite(m->icon);
      ++n;
    }
  }
  // When the camera is missing or not shown n is still 0, so the whole pool is hidden.
  for (std::size_t i = n; i < pool_.size(); ++i)
    if (auto* o = pool_[i].get()) o->set_active(false);
  shown_ = n;
}

// ---- MiniMapView ----

void MiniMapView::on_late_frame() {
  eng::MiniMap* m = map.get();
  eng::Camera* cam = camera.get();
  eng::GameObject* target = m ? m->follow_target.get() : nullptr;
  if (!m || !cam || !target) return;
  // Nothing to draw for while the HUD's picture is hidden; a picture shown again is drawn at once.
  if (!m->object().active_in_hierarchy()) {
    drawing_ = was_shown_ = false;
    cam->set_enabled(false);
    return;
  }
  if (!was_shown_ || world().quality_level() > 0 || low_quality_interval <= 1) {
    drawing_ = true;
    since_drawn_ = 0;
  } else {
    // With an interval of 3 the count goes 1, 2, 3 and the third frame draws: two frames skipped
    // after each one drawn.
    drawing_ = ++since_drawn_ >= low_quality_interval;
    if (drawing_) since_drawn_ = 0;
  }
  was_shown_ = true;
  cam->set_enabled(drawing_);
  // Camera, arrow and route move only on drawn frames, so they agree within the picture.
  if (!drawing_) return;
  eng::Vec3 t = target->position();
  float yaw = m->rotate_with_target ? Yaw(*target) : 0.0f;
  cam->object().set_position({t.x, maps::kMapPlaneY + kCameraAbove, t.z});
  cam->object().set_euler({90.0f, yaw, 0.0f});
  cam->orthographic_size = m->view_size * 0.5f;
  if (auto* arrow = truck_icon.get()) {
    arrow->set_position({t.x, maps::kMarkerY + 1.0f, t.z});
    arrow->set_euler({0.0f, Yaw(*target), 0.0f});
    float s = m->view_size * 0.09f;
    arrow->set_local_scale({s, 1.0f, s});
  }
  // Looked up again until found, since the hub or its route finder may not be there yet.
  if (!route_source.get())
    if (GamePlayInfo* h = GamePlayInfo::instance.get())
      if (ShortestPathHandling* finder = h->shortest_path.get()) route_source = finder->lineR[1];
  if (auto* line = route.get()) {
    const eng::LineRenderer* src = route_source.get();
    std::vector<eng::Vec3> pts = src ? src->points : std::vector<eng::Vec3>{};
    // Only the copy is moved to the map's route height; the finder's own line keeps its points.
    // Without a source the copy is empty and clears the line.
    for (auto& p : pts) p.y = maps::kRouteY;
    line->start_width = line->end_width = m->view_size * 0.03f;
    line->set_positions(std::move(pts));
  }
}
