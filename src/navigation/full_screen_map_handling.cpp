/*
 * Shows a full-screen map through an orthographic camera and lets the player zoom and pan it. The
 * camera's size is the zoom, and the size slider holds the same figure divided by 100. The x and z
 * sliders hold the pan, and the camera copies its position from them. Every zoom change therefore
 * sets the size first, then recomputes the pan limits, which also moves the camera. Dragging
 * changes the pan sliders and not the camera, so the same limits apply to it.
 */
#include "navigation/full_screen_map_handling.h"

#include <algorithm>
#include <string>

#include "core/game_play_info.h"
#include "core/gameplay_view.h"
#include "navigation/shortest_path_handling.h"
#include "vehicle/vehicles.h"

namespace {
GamePlayInfo* hub() { return GamePlayInfo::instance.get(); }

void Animate(const eng::ObjectRef& icon, bool on) {
  eng::GameObject* o = icon.get();
  // An icon hidden in the hierarchy is left as it is, whichever state is asked for.
  if (!o || !o->active_in_hierarchy()) return;
  if (auto* a = o->get<eng::ui::Animator>()) a->set_enabled(on);
}

// The step counts sit just above these thresholds divided by 100, which keeps the pan range
// positive up to the switch-over: at size 2500 the x range is still (26 - 25) * 170 = 170 either
// way.
constexpr float kNoXPanAbove = 2500.0f, kNoZPanAbove = 3900.0f;
constexpr float kXPanPerStep = 170.0f, kZPanPerStep = 110.5f;
constexpr float kXPanSteps = 26.0f, kZPanSteps = 40.0f;
constexpr float kPopUpPerSize = 1.0f / 628.0f, kPopUpBase = 0.5f;
}  // namespace

void FullScreenMapHandling::TakeCamera() {
  // The camera is looked up until it is found and then kept, so the entry points can call this
  // freely. The cast gives null if the hub's component is not a camera.
  if (map_camera.get()) return;
  if (GamePlayInfo* h = hub()) map_camera = dynamic_cast<eng::Camera*>(h->map_camera.get());
}

float FullScreenMapHandling::camera_size() const {
  const eng::Camera* c = map_camera.get();
  return c ? c->orthographic_size : 0.0f;
}

void FullScreenMapHandling::SetSize(float size) {
  if (auto* c = map_camera.get()) c->orthographic_size = std::clamp(size, kMinSize, kMaxSize);
}

// Without a camera the call still switches the dialogues and holds or releases the truck, so the
// game state stays matched to `value`.
void FullScreenMapHandling::MapOpenClose(bool value) {
  GamePlayInfo* h = hub();
  TakeCamera();
  eng::Camera* cam = map_camera.get();
  if (!cam) world().log().warning("FullScreenMapHandling: no map camera, the map shows nothing");
  if (value && cam) {
    // Opened over the truck, where the player is; "-" zooms out to the whole world.
    cam->object().set_active(true);
    // Size and slider are set before the limits, because the limits read both. The slider is
    // written without notifying, so its change handler does not run halfway through opening.
    SetSize(kOpenSize);
    if (auto* s = camer_size_slider.get()) s->set_value_without_notify(kOpenSize / 100.0f);
    CalculateXPosition();
    CalculateZPosition();
    if (const eng::GameObject* truck = h ? h->truck.get() : nullptr) {
      // The limits are already in place, so a truck near the edge of the world is shown off centre
      // instead of pulling the view past the range.
      if (auto* x = x_position.get()) x->set_value(truck->position().x);
      if (auto* z = z_position.get()) z->set_value(truck->position().z);
      CameraXPositon();
      CameraZPosition();
    }
  } else if (cam) {
    cam->object().set_active(false);
  }
  if (auto* m = map.get()) m->set_active(value);
  open_ = value;
  GameplayView* ui = h ? h->view.get() : nullptr;
  if (ui) {
    ui->Dialogue(DialogueType::GamePlayUI, !value);
    ui->Dialogue(DialogueType::FullScreenMapUI, value);
    if (value) ui->StopTruck();
    else ui->ReleaseTruck();
  }
  if (Vehicles* cat = Vehicles::instance.get())
    if (const VehicleInfo* info = cat->Info(cat->CurrentVehicle())) Animate(info->full_screen_map_icon, value);
  if (h) {
    Animate(h->parking_map_icon, value);
    if (auto* route = h->shortest_path.get()) {
      // The route needs its line before FullScreenMapPath runs; one it already has is kept.
      if (!route->full_screen_line_renderer) route->full_screen_line_renderer = route_line;
      route->FullScreenMapPath(value);
    }
  }
}

void FullScreenMapHandling::CameraSize(int value) {
  TakeCamera();
  // SetSize clamps the result, which is why the slider below is filled from camera_size() and not
  // from the requested size.
  SetSize(camera_size() + static_cast<float>(value) * static_cast<float>(zoom_ratio));
  // The slider follows, so that the pan limits go by the size shown.
  if (auto* s = camer_size_slider.get()) s->set_value_without_notify(camera_size() / 100.0f);
  CalculateXPosition();
  CalculateZPosition();
  CalculateMapPopUpSize();
}

void FullScreenMapHandling::SliderUpdate() {
  TakeCamera();
  // A slider value of 12.5 asks for a size of 1250, still subject to the clamp in SetSize.
  if (auto* s = camer_size_slider.get()) SetSize(s->value() * 100.0f);
  CalculateXPosition();
  CalculateZPosition();
  CalculateMapPopUpSize();
}

void FullScreenMapHandling::CameraXPositon() {
  eng::Camera* cam = map_camera.get();
  eng::ui::Slider* s = x_position.get();
  if (!cam || !s) return;
  // Only x is replaced, so the height and the z pan survive.
  eng::Vec3 p = cam->object().position();
  cam->object().set_position({s->value(), p.y, p.z});
}

void FullScreenMapHandling::CameraZPosition() {
  eng::Camera* cam = map_camera.get();
  eng::ui::Slider* s = z_position.get();
  if (!cam || !s) return;
  eng::Vec3 p = cam->object().position();
  cam->object().set_position({p.x, p.y, s->value()});
}

namespace {
// One pan axis: fixed on the centre while zoomed out past `no_pan_above`,
// else a range that widens the further the view is zoomed in.
void PanLimits(eng::ui::Slider* s, float size, float zoom, float no_pan_above, float steps, float per_step,
               float centre) {
  if (!s) return;
  if (size > no_pan_above) {
    // Hiding the slider also tells MapDrag to leave this axis alone. The range collapses to one
    // point, so the value can only be the centre.
    s->object().set_active(false);
    s->min_value = s->max_value = centre;
    s->set_value(centre);
    return;
  }
  s->object().set_active(true);
  // At size 1000 the zoom is 10, so x may move (26 - 10) * 170 = 2720 either side of the centre,
  // and z (40 - 10) * 110.5 = 3315.
  float b = (steps - zoom) * per_step;
  s->min_value = centre - b;
  s->max_value = centre + b;
  s->set_value(s->value());  // clamped into the new range
}
}  // namespace

void FullScreenMapHandling::CalculateXPosition() {
  const float zoom = camer_size_slider ? camer_size_slider->value() : camera_size() / 100.0f;
  PanLimits(x_position.get(), camera_size(), zoom, kNoXPanAbove, kXPanSteps, kXPanPerStep, map_center_x_value);
  if (x_position) {
    // The slider may have been clamped or centred just now, so the camera is brought into line at
    // once. With no slider, the camera is centred when zoomed out past the threshold and otherwise
    // stays put.
    CameraXPositon();
  } else if (auto* cam = map_camera.get(); cam && camera_size() > kNoXPanAbove) {
    eng::Vec3 p = cam->object().position();
    cam->object().set_position({map_center_x_value, p.y, p.z});
  }
}

// The z threshold is higher than the x one, so there is a band where only z pans: at size 3000 x
// is fixed, while z still has (40 - 30) * 110.5 = 1105 either way.
void FullScreenMapHandling::CalculateZPosition() {
  const float zoom = camer_size_slider ? camer_size_slider->value() : camera_size() / 100.0f;
  PanLimits(z_position.get(), camera_size(), zoom, kNoZPanAbove, kZPanSteps, kZPanPerStep, map_center_z_value);
  if (z_position) {
    CameraZPosition();
  } else if (auto* cam = map_camera.get(); cam && camera_size() > kNoZPanAbove) {
    eng::Vec3 p = cam->object().position();
    cam->object().set_position({p.x, p.y, map_center_z_value});
  }
}

void FullScreenMapHandling::ShowDistance(bool value, int dist) {
  eng::ui::Text* t = distance.get();
  if (!t) return;
  if (auto* panel = t->object().parent()) panel->set_active(value);
  // The text is refreshed even when the panel is being hidden.
  t->text = std::to_string(dist) + "m";
}

void FullScreenMapHandling::CalculateMapPopUpSize() {
  GamePlayInfo* h = hub();
  eng::GameObject* marker = h ? h->destination_update.get() : nullptr;
  if (!marker) return;
  // The marker grows with the area shown so that it stays readable: size 628 gives a scale of 1.5
  // and size 2512 gives 4.5.
  float s = camera_size() * kPopUpPerSize + kPopUpBase;
  // Only the first active child of the two is scaled; a marker with fewer children is skipped by
  // the count check.
  for (int i : {2, 3})
    if (i < marker->child_count() && marker->child(i)->active_self()) {
      marker->child(i)->set_local_scale({s, s, 1.0f});
      return;
    }
}

// The width follows the size at 0.012 and never drops below 6, the value reached at size 500; size
// 2000 gives 24.
void FullScreenMapHandling::on_late_frame() {
  // The route keeps its width on screen as the map zooms.
  if (auto* line = route_line.get()) line->start_width = line->end_width = std::max(6.0f, camera_size() * 0.012f);
}

void MapDrag::drag_begin(eng::Vec2 point, eng::Vec2) {
  last_ = point;
  dragging_ = true;
}

void MapDrag::drag_move(eng::Vec2 point) {
  FullScreenMapHandling* m = map.get();
  // Moves are ignored until a drag has begun, and while the map is closed.
  if (!dragging_ || !m || !m->is_open()) return;
  const int screen_h = world().device().screen_height();
  if (screen_h <= 0) return;
  // Screen points run up from the bottom edge; the map's camera has +x to the right and +z up.
  const float metres_per_pixel = 2.0f * m->camera_size() / static_cast<float>(screen_h);
  // The orthographic size is half the visible height, hence the doubling above: size 540 on a
  // screen 1080 pixels high makes one pixel one metre.
  eng::Vec2 d = (point - last_) * metres_per_pixel;
  // Each move is measured from the previous point, so the pan adds up step by step.
  last_ = point;
  // Subtracting makes the map follow the finger: a drag to the right moves the camera left. An
  // axis whose slider is hidden stays centred.
  if (auto* x = m->x_position.get(); x && x->object().active_self()) x->set_value(x->value() - d.x);
  if (auto* z = m->z_position.get(); z && z->object().active_self()) z->set_value(z->value() - d.y);
}

// These strings are the names the operations are called by, so their spelling must stay in step
// with the callers.
eng::OperationTable FullScreenMapHandling::describe_operations() {
  return eng::OperationTable()
      .add("MapOpenClose", &FullScreenMapHandling::MapOpenClose)
      .add("CameraSize", &FullScreenMapHandling::CameraSize)
      .add("SliderUpdate", &FullScreenMapHandling::SliderUpdate)
      .add("CameraXPositon", &FullScreenMapHandling::CameraXPositon)
      .add("CameraZPosition", &FullScreenMapHandling::CameraZPosition);
}
