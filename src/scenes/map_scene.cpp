/*
 * Builds the mini-map and the full-screen map as two views of one flat model of the road network.
 * BuildMaps lays the model out on its own layer, hides the map layers from the player's camera,
 * then builds each view with an orthographic camera and its own icon layer, so neither view shows
 * the other's icons. The mini-map is rendered to a texture shown inside its widget, while the full
 * map draws over the screen with its own controls. The finished cameras, lines and widgets are
 * handed to the components found through the hub, so those and the UI manager's dialogues must
 * exist before BuildMaps is called.
 */
#include "scenes/map_scene.h"

#include <functional>
#include <string>

#include "cameras/camera_control.h"
#include "core/game_play_info.h"
#include "core/run.h"
#include "navigation/full_screen_map_handling.h"
#include "navigation/map_events_handling.h"
#include "navigation/map_geometry.h"
#include "navigation/map_view.h"
#include "navigation/shortest_path_handling.h"
#include "platform/packages/minimap.h"
#include "platform/render/components.h"
#include "platform/render/mesh.h"
#include "platform/render/texture.h"
#include "platform/ui/widgets.h"
#include "scenes/world_scene.h"
#include "ui/ui_manager.h"
#include "world/world_service.h"

namespace scenes {

namespace {

using eng::GameObject;

// Names the render target, the registered sprite and the picture's sprite alike; the picture finds
// the texture only through this name.
constexpr const char* kMiniMapSprite = "MiniMapView";
constexpr float kMapCameraAbove = 300.0f;

// The layer must be from 0 to 31, as a wider shift of a 32-bit value is undefined. Layer 3 gives
// 8.
std::uint32_t Bit(int layer) { return 1u << static_cast<unsigned>(layer); }

// Uses two objects so that the outer one can be moved and turned freely while the inner face keeps
// its fixed correction. Both get the layer, since the face is the part that is drawn.
GameObject* FlatIcon(eng::World& w, GameObject* parent, const char* name, const char* sprite, eng::Color c, int layer) {
  GameObject* o = w.create(name, parent);
  o->set_layer(layer);
  GameObject* face = w.create("Face", o);
  face->set_layer(layer);
  face->set_local_euler({0.0f, -90.0f, 0.0f});  // the sprite points along +x; the icon along +z
  auto* r = face->add<eng::MeshRenderer>();
  r->mesh = eng::meshes::plane({1.0f, 1.0f});
  r->cast_shadows = r->receive_shadows = false;
  auto look = eng::make_material(c, eng::find_sprite(sprite));
  look->unlit = true;
  look->transparent = true;
  r->set_material(look);
  return o;
}

// Does nothing without a mini-map in the hub. The camera gets no position here; MiniMapView
// receives the camera, the route line and the truck icon to work with.
void BuildMiniMap(eng::World& w, GamePlayInfo& hub, GameObject* root) {
  eng::MiniMap* minimap = hub.map.get();
  GameObject* widget = minimap ? &minimap->object() : nullptr;
  if (!widget) return;

  GameObject* cam_obj = w.create("MiniMapCamera", root);
  auto* cam = cam_obj->add<eng::Camera>();
  cam->projection = eng::Projection::Orthographic;
  cam->near_clip = 1.0f;
  // Reaches 20 units further than the camera's height above the map, so the plane does not fall on
  // the far clip limit.
  cam->far_clip = MiniMapView::kCameraAbove + 20.0f;
  cam->clear_flags = eng::ClearFlags::SolidColor;
  cam->background = maps::MapLook{}.ground;
  cam->allow_msaa = false;
  cam->fog = false;
  // Sees the shared plane and the mini-map's own icons, but not the full map's, which sit on
  // another layer.
  cam->culling_mask = Bit(maps::kMapLayer) | Bit(kLayerMiniMapIcons);
  cam->target_texture = eng::textures::render_target(kMiniMapTexels, kMiniMapTexels, kMiniMapSprite);
  eng::register_sprite(kMiniMapSprite, cam->target_texture);

  auto* view = cam_obj->add<MiniMapView>();
  view->map = minimap;
  view->camera = cam;
  GameObject* line_obj = w.create("MiniMapRoute", root);
  line_obj->set_layer(kLayerMiniMapIcons);
  line_obj->set_euler({90.0f, 0.0f, 0.0f});  // lying flat, facing up
  auto* line = line_obj->add<eng::LineRenderer>();
  // The line faces along its object's z axis instead of towards the camera, which is why the
  // object's rotation above matters.
  line->alignment = eng::LineAlignment::TransformZ;
  line->start_color = line->end_color = {0.15f, 0.65f, 1.0f, 1.0f};
  line->own_material().unlit = true;
  view->route = line;
  view->truck_icon = FlatIcon(w, root, "MiniMapTruck", "arrow", {1.0f, 1.0f, 1.0f, 1.0f}, kLayerMiniMapIcons);
  auto* icons = cam_obj->add<MapMarkerDrawer>();
  icons->camera = cam;
  icons->layer = kLayerMiniMapIcons;

  // The picture fills the map's frame, under the frame's own children.
  GameObject* picture = w.create("MiniMapPicture", widget);
  auto* rect = picture->add<eng::ui::RectTransform>();
  rect->anchor_min = {0.0f, 0.0f};
  rect->anchor_max = {1.0f, 1.0f};
  // With stretched anchors the size is added to the frame's own: a frame 200 wide gives a picture
  // 192 wide, leaving a rim visible.
  rect->size = {-8.0f, -8.0f};
  picture->add<eng::ui::Image>()->sprite = kMiniMapSprite;
  // The siblings are collected before any is moved, because moving them reorders the list being
  // walked. Sending them to the end one by one keeps their order and leaves the picture first, so
  // it is drawn beneath them.
  std::vector<GameObject*> others;
  for (GameObject* c : widget->children())
    if (c != picture) others.push_back(c);
  for (GameObject* c : others) c->set_as_last_sibling();
}

// One value serves as both anchors and the pivot, so the offset runs from a point of the parent to
// the same point of the widget. Anchor (1, 1) with offset (-20, -20) puts the top right corner 20
// units in from the parent's top right corner.
GameObject* Rect(eng::World& w, GameObject* parent, const std::string& name, eng::Vec2 anchor, eng::Vec2 at,
               eng::Vec2 size) {
  GameObject* o = w.create(name, parent);
  auto* r = o->add<eng::ui::RectTransform>();
  r->anchor_min = r->anchor_max = r->pivot = anchor;
  r->anchored_position = at;
  r->size = size;
  return o;
}

// The click is stored as data: a target component, an operation name and a text argument. The name
// must be one that the target handles, and the compiler cannot check it.
GameObject* MapButton(eng::World& w, GameObject* parent, const std::string& name, const char* label, eng::Vec2 anchor,
                      eng::Vec2 at, eng::Vec2 size, eng::Component& target, const char* op, const char* arg) {
  GameObject* b = Rect(w, parent, name, anchor, at, size);
  auto* img = b->add<eng::ui::Image>();
  img->sprite = "rounded";
  img->color = {0.12f, 0.14f, 0.19f, 0.92f};
  auto* t = b->add<eng::ui::Text>();
  t->text = label;
  t->font_size = 30.0f;
  b->add<eng::ui::Button>()->on_click.push_back({eng::Ref<eng::Component>(&target), op, arg, {}});
  return b;
}

// The limits go in before the value, and the value is set without notice, so building the slider
// does not run the handler. The callback drops the new value, so the handler has to read it from
// the slider.
eng::ui::Slider* MapSlider(eng::World& w, GameObject* parent, const std::string& name, eng::Vec2 anchor, eng::Vec2 at,
                           eng::Vec2 size, float lo, float hi, float value, std::function<void()> changed) {
  GameObject* o = Rect(w, parent, name, anchor, at, size);
  auto* s = o->add<eng::ui::Slider>();
  s->min_value = lo;
  s->max_value = hi;
  s->set_value_without_notify(value);
  s->on_value_changed.push_back([changed = std::move(changed)](float) { changed(); });
  return s;
}

GameObject* Mark(eng::World& w, GameObject* parent, const char* name, const char* icon, eng::Color c, float size) {
  GameObject* o = w.create(name, parent);
  auto* m = o->add<eng::MapMarker>();
  m->icon = icon;
  m->color = c;
  m->size = size;
  return o;
}

// The places a mode run's player may make the route's target from the map.
void BuildDestinations(eng::World& w, GamePlayInfo& hub, FullScreenMapHandling& map, GameObject* ui_root,
                       GameObject* root) {
  const world::RoadNetwork* net = w.service<world::WorldService>().network();
  if (!net) return;
  GameObject* holder = w.create("Destinations", root);
  auto* events = holder->add<MapEventsHandling>();
  events->map = &map;
  events->marker_height = maps::kMarkerY;
  // The markers live in the world and their buttons in the interface, under separate parents; the
  // events component holds both lists and ties them together.
  GameObject* taps = w.create("MarkerButtons", ui_root);
  auto* full = taps->add<eng::ui::RectTransform>();
  full->anchor_min = {0.0f, 0.0f};
  full->anchor_max = {1.0f, 1.0f};
  for (const world::Anchor* a : net->anchors_of(world::AnchorKind::Destination)) {
    GameObject* marker = w.create(a->name, holder);
    marker->set_position(a->position);
    marker->set_layer(19);
    // Four looks for one destination, told apart by child name. Only the plain target point starts
    // visible; the chosen state and the two pop-ups wait to be switched on.
    Mark(w, marker, "TargetPoint", "ring", {0.3f, 0.6f, 1.0f, 1.0f}, 24.0f);
    Mark(w, marker, "TargetSet", "circle", {0.2f, 0.9f, 0.3f, 1.0f}, 18.0f)->set_active(false);
    Mark(w, marker, "SetPopUp", "ring", {1.0f, 0.85f, 0.2f, 1.0f}, 44.0f)->set_active(false);
    Mark(w, marker, "RemovePopUp", "ring", {1.0f, 0.3f, 0.25f, 1.0f}, 44.0f)->set_active(false);
    events->markers.push_back(marker);
    GameObject* b = Rect(w, taps, a->name + "Button", {0.5f, 0.5f}, {0, 0}, {64, 64});
    // Fully transparent, so the player sees just the map marker while the button still covers 64
    // by 64 units.
    b->add<eng::ui::Image>()->color = {1.0f, 1.0f, 1.0f, 0.0f};
    // Taken before the button is added, so it equals this button's place in the list and its
    // marker's too, as each pass adds one of both. The third destination sends "2". Adding to one
    // list alone would make taps pick the wrong marker.
    int index = static_cast<int>(events->buttons.size());
    b->add<eng::ui::Button>()->on_click.push_back(
        {eng::Ref<eng::Component>(events), "MarkerTapped", std::to_string(index), {}});
    events->buttons.push_back(b);
  }
  (void)hub;
}

void BuildFullScreenMap(eng::World& w, GamePlayInfo& hub, UIManager& ui, GameObject* root) {
  FullScreenMapHandling* handling = hub.full_screen_map.get();
  GameObject* panel = nullptr;
  // The search runs to the end, so if several dialogues had this type the last one would be used.
  for (auto& d : ui.dialogues)
    if (d.dialogue_name == DialogueType::FullScreenMapUI) panel = d.dialogue.get();
  if (!handling || !panel) return;

  // The camera: straight down over the map plane, over everything else on screen.
  GameObject* cam_obj = w.create("MapCamera", root);
  cam_obj->set_position({handling->map_center_x_value, maps::kMapPlaneY + kMapCameraAbove, handling->map_center_z_value});
  cam_obj->set_euler({90.0f, 0.0f, 0.0f});
  auto* cam = cam_obj->add<eng::Camera>();
  cam->projection = eng::Projection::Orthographic;
  cam->orthographic_size = FullScreenMapHandling::kMaxSize;
  cam->near_clip = 1.0f;
  cam->far_clip = kMapCameraAbove + 20.0f;
  cam->depth = 10.0f;
  cam->fog = false;
  cam->clear_flags = eng::ClearFlags::SolidColor;
  cam->background = maps::MapLook{}.ground;
  cam->culling_mask = Bit(maps::kMapLayer) | Bit(kLayerFullMapIcons);
  auto* icons = cam_obj->add<MapMarkerDrawer>();
  icons->camera = cam;
  icons->layer = kLayerFullMapIcons;
  icons->icon_fraction = 0.03f;
  icons->show_truck = true;
  // Off until the map opens; otherwise its higher depth would cover the game view from the start.
  cam_obj->set_active(false);
  hub.map_camera = cam;
  handling->map_camera = cam;

  // The whole route, drawn by the route finder when the map opens or the target changes.
  GameObject* line_obj = w.create("FullScreenRoute", root);
  line_obj->set_layer(kLayerFullMapIcons);
  line_obj->set_euler({90.0f, 0.0f, 0.0f});
  auto* line = line_obj->add<eng::LineRenderer>();
  line->alignment = eng::LineAlignment::TransformZ;
  line->start_color = line->end_color = {0.15f, 0.65f, 1.0f, 1.0f};
  line->own_material().unlit = true;
  handling->route_line = line;
  // The finder and the map handling share this one line: the finder draws into it, and a missing
  // finder just leaves it empty.
  if (ShortestPathHandling* finder = hub.shortest_path.get()) finder->full_screen_line_renderer = line;

  // The map's own interface takes the place of the panel's card.
  for (GameObject* c : panel->children()) c->set_active(false);
  GameObject* map = w.create("MapInterface", panel);
  auto* full = map->add<eng::ui::RectTransform>();
  full->anchor_min = {0.0f, 0.0f};
  full->anchor_max = {1.0f, 1.0f};
  full->size = {0.0f, 0.0f};
  handling->map = map;
  // Behind the controls: a drag anywhere else pans the map.
  GameObject* drag = w.create("MapDragArea", map);
  auto* drag_rect = drag->add<eng::ui::RectTransform>();
  drag_rect->anchor_min = {0.0f, 0.0f};
  drag_rect->anchor_max = {1.0f, 1.0f};
  drag->add<MapDrag>()->map = handling;
  MapButton(w, map, "MapCloseButton", "Close", {1, 1}, {-20, -20}, {170, 70}, *handling, "MapOpenClose", "false");
  // A smaller orthographic size shows less ground, so zooming in sends a negative step and zooming
  // out a positive one.
  MapButton(w, map, "MapZoomIn", "+", {1, 0.5f}, {-20, 90}, {80, 80}, *handling, "CameraSize", "-1");
  MapButton(w, map, "MapZoomOut", "-", {1, 0.5f}, {-20, -90}, {80, 80}, *handling, "CameraSize", "1");
  // The slider callbacks hold this Ref and test it on each call, so they do nothing once the
  // handling is gone.
  eng::Ref<FullScreenMapHandling> self(handling);
  handling->camer_size_slider = MapSlider(w, map, "MapZoomSlider", {1, 0}, {-20, 30}, {320, 40}, 4, 44, 44, [self] {
    if (auto* h = self.get()) h->SliderUpdate();
  });
  // Low, high and value are all the map's centre, so the slider has no travel until new limits are
  // set. The z slider below starts the same way.
  handling->x_position = MapSlider(w, map, "MapXSlider", {0.5f, 0}, {-120, 30}, {520, 40}, handling->map_center_x_value,
                                   handling->map_center_x_value, handling->map_center_x_value, [self] {
                                     if (auto* h = self.get()) h->CameraXPositon();
                                   });
  handling->z_position = MapSlider(w, map, "MapZSlider", {0, 0.5f}, {20, 0}, {360, 40}, handling->map_center_z_value,
                                   handling->map_center_z_value, handling->map_center_z_value, [self] {
                                     if (auto* h = self.get()) h->CameraZPosition();
                                   });
  GameObject* dist = Rect(w, map, "MapDistance", {0, 1}, {20, -20}, {260, 64});
  dist->add<eng::ui::Image>()->color = {0.12f, 0.14f, 0.19f, 0.92f};
  GameObject* dist_text = Rect(w, dist, "Text", {0.5f, 0.5f}, {0, 0}, {240, 56});
  auto* t = dist_text->add<eng::ui::Text>();
  t->font_size = 32.0f;
  t->color = {1.0f, 0.85f, 0.3f, 1.0f};
  handling->distance = t;
  // Hidden separately from the interface, so opening the map does not by itself show an empty
  // distance box.
  dist->set_active(false);
  map->set_active(false);

  // Career levels get no selectable destinations. In a mode run the buttons go under the interface
  // after the drag area, so they lie above it and are hidden along with the map.
  if (run::IsModeRun()) BuildDestinations(w, hub, *handling, map, root);

  // A tap on the mini-map opens the map.
  if (eng::MiniMap* minimap = hub.map.get())
    minimap->object().add<eng::ui::Button>()->on_click.push_back(
        {eng::Ref<eng::Component>(handling), "MapOpenClose", "true", {}});
}

}  // namespace

void BuildMaps(eng::World& w, GamePlayInfo& hub, UIManager& ui, GameObject* root) {
  const world::RoadNetwork* net = w.service<world::WorldService>().network();
  // Without a network nothing is built, and the player's camera keeps its culling mask as it was.
  if (!net) return;
  GameObject* plane = w.create("MapPlane", root);
  plane->set_layer(maps::kMapLayer);
  // One material is shared by all tiles, so a change to it shows across the whole plane.
  eng::MaterialPtr look = maps::MapMaterial();
  for (eng::MeshPtr& mesh : maps::BuildMapMeshes(*net)) {
    // The name must be read here, before the mesh is moved into the renderer below and the pointer
    // is left empty.
    GameObject* tile = w.create(mesh->name, plane);
    tile->set_layer(maps::kMapLayer);
    auto* r = tile->add<eng::MeshRenderer>();
    r->mesh = std::move(mesh);
    r->set_material(look);
    r->cast_shadows = r->receive_shadows = false;
  }

  // The player's camera never sees the maps' layers; it does see the route line on the road.
  if (CameraControl* control = hub.camera_control.get())
    if (auto* main = control->object().get<eng::Camera>())
      main->culling_mask &= ~(Bit(maps::kMapLayer) | Bit(kLayerMiniMapIcons) | Bit(kLayerFullMapIcons));
  BuildMiniMap(w, hub, root);
  BuildFullScreenMap(w, hub, ui, root);
}

}  // namespace scenes
