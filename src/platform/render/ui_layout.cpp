/*
 * Flattens the active canvases into one back-to-front list of widgets with screen rectangles, and
 * answers pointer questions from that list. A rectangle is always placed unturned inside its
 * parent's, while turns build up separately, so a point is turned back before it is compared with
 * a rectangle. Hit tests read the list from its end, which makes the last drawn widget win. The
 * pointer router runs a hit test only when a pointer goes down; its grab then ties the later moves
 * and the lift to that widget, wherever the pointer goes.
 */
#include "platform/render/ui_layout.h"

#include "platform/render/texture.h"

#include <algorithm>
#include <cmath>

namespace eng::ui {

// Builds one turn whose apply() equals this turn applied to the local one. For 90 degrees about
// (10, 0) the local offset is (10, -10), so (12, 0) goes to (10, 2), a quarter circle round the
// pivot.
Turn Turn::then(float degrees, Vec2 pivot) const {
  const float rad = glm::radians(degrees);
  const float c = std::cos(rad), sn = std::sin(rad);
  // p -> pivot + R(p - pivot), then this turn.
  Turn local{c, sn, pivot - Vec2(c * pivot.x - sn * pivot.y, sn * pivot.x + c * pivot.y)};
  Turn out;
  out.cos = cos * local.cos - sin * local.sin;
  out.sin = sin * local.cos + cos * local.sin;
  // The local offset is expressed in this turn's frame, so it has to go through this turn,
  // rotation and offset both.
  out.offset = apply(local.offset);
  return out;
}

// A 2560 x 1440 screen gives 2. At 1280 x 720 the shape gives 1; 300 dpi raises that to about
// 1.12, and 400 dpi would ask for about 1.49 but stops at 1.33. The outer max means density can
// enlarge the units but never shrink them. A screen without area gives 1.
float canvas_scale(Vec2 screen, float dpi) {
  if (screen.x <= 0 || screen.y <= 0) return 1.0f;
  float shape = std::sqrt((screen.x / kReferenceResolution.x) * (screen.y / kReferenceResolution.y));
  if (dpi <= 0) return shape;
  return std::max(shape, std::min(dpi / kReferenceDpi, shape * 4.0f / 3.0f));
}

Rect place(const RectTransform& rt, const Rect& parent, float scale) { return place(rt, rt.size, parent, scale); }

// Anchors scale with the parent, while size and position scale with `scale`. In a 1280 x 720
// parent at scale 1, both anchors and the pivot at 0.5 and a size of 200 x 100 give (540, 310) to
// (740, 410).
Rect place(const RectTransform& rt, Vec2 rt_size, const Rect& parent, float scale) {
  Vec2 ps = parent.size();
  Vec2 a0 = parent.min + rt.anchor_min * ps;
  Vec2 a1 = parent.min + rt.anchor_max * ps;
  Vec2 size = (a1 - a0) + rt_size * scale;
  // A negative size on stretched anchors insets the rectangle and may exceed the span; clamping
  // before the pivot is used keeps min from passing max.
  size = glm::max(size, Vec2(0.0f));
  // Between spread anchors the pivot picks the matching point of the span: 0 its low end, 1 its
  // high end.
  Vec2 anchor = a0 + (a1 - a0) * rt.pivot;
  Vec2 pivot_pos = anchor + rt.anchored_position * scale;
  Rect r;
  r.min = pivot_pos - size * rt.pivot;
  r.max = r.min + size;
  return r;
}

// Falls back to the RectTransform's size when the image is disabled or its sprite reports no
// native size.
Vec2 layout_size(const GameObject& object, const RectTransform& rt) {
  if (auto* img = object.get<Image>(); img && img->enabled() && img->native_size_requested)
    if (auto native = sprite_native_size(img->sprite)) return *native;
  return rt.size;
}

namespace {

// An inactive object cuts off its whole subtree. A disabled canvas does not count as one, so an
// enabled canvas below it can still become a root.
void collect_canvases(GameObject* o, bool under_canvas, std::vector<std::pair<Canvas*, GameObject*>>& out) {
  if (!o->active_in_hierarchy()) return;
  bool here = false;
  if (auto* c = o->get<Canvas>(); c && c->enabled()) {
    if (!under_canvas) out.push_back({c, o});
    here = true;
  }
  for (GameObject* ch : o->children()) collect_canvases(ch, under_canvas || here, out);
}

// The turn of an object about the view axis, counter-clockwise, in degrees.
float z_turn(const GameObject& o) {
  // Measures where the local x axis ends up. Tiny angles become exactly 0 so that walk() can hand
  // on the parent's turn unchanged; the x.x test keeps a half turn, whose y is also near 0, from
  // being taken for none.
  Vec3 x = o.local_rotation() * Vec3(1, 0, 0);
  return std::abs(x.y) < 1e-6f && x.x > 0.0f ? 0.0f : glm::degrees(std::atan2(x.y, x.x));
}

// Adds an object before its children, which is what makes the list back to front. Without a
// RectTransform the object turns about the centre of its parent's rectangle.
void walk(GameObject* o, const Rect& parent, float scale, int canvas, const Turn& parent_turn, std::vector<Widget>& out) {
  if (!o->active_in_hierarchy()) return;
  Rect r = parent;
  Vec2 pivot = r.center();
  if (auto* rt = o->get<RectTransform>()) {
    r = place(*rt, layout_size(*o, *rt), parent, scale);
    pivot = r.min + r.size() * rt->pivot;
  }
  const float a = z_turn(*o);
  // The pivot comes from unturned rectangles, so the object's own turn is applied first and the
  // parent's turns follow it.
  const Turn turn = a == 0.0f ? parent_turn : parent_turn.then(a, pivot);
  out.push_back({o, r, scale, canvas, turn});
  for (GameObject* ch : o->children()) walk(ch, r, scale, canvas, turn, out);
}

std::vector<std::pair<Canvas*, GameObject*>> sorted_canvases(World& world) {
  std::vector<std::pair<Canvas*, GameObject*>> cs;
  for (GameObject* root : world.roots()) collect_canvases(root, false, cs);
  // The sort must be stable: canvases of equal order keep the hierarchy order in which they were
  // collected.
  std::stable_sort(cs.begin(), cs.end(),
                   [](const auto& a, const auto& b) { return a.first->sorting_order < b.first->sorting_order; });
  return cs;
}

}  // namespace

std::vector<Widget> layout(World& world, Vec2 screen) {
  std::vector<Widget> out;
  float s = canvas_scale(screen, world.device().screen_dpi());
  Rect full{{0, 0}, screen};
  int i = 0;
  // Each root canvas starts from the full screen, and its index is its place after sorting.
  for (auto& [canvas, obj] : sorted_canvases(world)) walk(obj, full, s, i++, Turn{}, out);
  return out;
}

// Climbs to the outermost canvas, then repeats the placements of walk() from there down.
// RectTransforms above that canvas are skipped, as layout() also starts at the canvas object.
Rect screen_rect(GameObject& object, Vec2 screen) {
  std::vector<GameObject*> chain;
  GameObject* canvas = nullptr;
  for (GameObject* o = &object; o; o = o->parent()) {
    chain.push_back(o);
    if (o->get<Canvas>()) canvas = o;
  }
  if (!canvas) return {};
  float s = canvas_scale(screen, object.world().device().screen_dpi());
  Rect r{{0, 0}, screen};
  bool inside = false;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (*it == canvas) inside = true;
    if (!inside) continue;
    if (auto* rt = (*it)->get<RectTransform>()) r = place(*rt, layout_size(**it, *rt), r, s);
  }
  return r;
}

namespace {

// Whether a widget stops a pointer that lands on it.
bool takes_pointer(const GameObject& o) {
  // A disabled control does not stop the pointer by itself, but an image on the same object still
  // can.
  if (auto* b = o.get<Button>(); b && b->enabled()) return true;
  if (auto* sl = o.get<Slider>(); sl && sl->enabled()) return true;
  if (auto* d = o.get<Draggable>(); d && d->enabled()) return true;
  auto* img = o.get<Image>();
  // A picture faded to almost nothing lets the pointer through.
  return img && img->enabled() && img->blocks_pointer && img->color.a > 0.01f;
}

const Widget* widget_of(const std::vector<Widget>& widgets, const GameObject* o) {
  for (const Widget& w : widgets)
    if (w.object == o) return &w;
  return nullptr;
}

}  // namespace

Hit hit_test(World& world, Vec2 screen, Vec2 point) { return hit_test(layout(world, screen), point); }

// The first widget from the front that takes the pointer settles the result; nothing behind it is
// tried, even if no control is found above it.
Hit hit_test(const std::vector<Widget>& widgets, Vec2 point) {
  for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
    if (!it->contains(point) || !takes_pointer(*it->object)) continue;
    Hit hit;
    hit.top = it->object->ref();
    hit.rect = it->rect;
    // The nearest widget from here up that does something with a pointer takes it.
    for (GameObject* o = it->object; o; o = o->parent()) {
      auto* b = o->get<Button>();
      auto* sl = o->get<Slider>();
      auto* d = o->get<Draggable>();
      if (b && b->enabled()) {
        // A button that is not interactable still ends the climb, so the press does not pass to a
        // control further up.
        if (b->interactable) hit.button = Ref<Button>(b);
      } else if (sl && sl->enabled()) {
        if (sl->interactable) hit.slider = Ref<Slider>(sl);
      } else if (d && d->enabled()) {
        hit.drag = Ref<Draggable>(d);
      } else {
        continue;
      }
      // Replaces the rectangle of the icon or label that was hit with the control's own, which
      // slider values and drag centres are measured from.
      if (const Widget* w = widget_of(widgets, o)) hit.rect = w->rect;
      break;
    }
    return hit;
  }
  return {};
}

// The checks run from the object's own state to its surroundings, so `why` names the first
// obstacle. The layout is computed once and shared by all the hit tests below.
TouchPoint touch_point(World& world, Vec2 screen, GameObject& target) {
  TouchPoint out;
  const std::string name = "\"" + target.name() + "\"";
  if (!target.active_in_hierarchy()) {
    out.why = name + " is hidden";
    return out;
  }
  auto* b = target.get<Button>();
  auto* sl = target.get<Slider>();
  auto* d = target.get<Draggable>();
  if (!(b && b->enabled()) && !(sl && sl->enabled()) && !(d && d->enabled())) {
    out.why = name + " is not a button, slider or draggable widget";
    return out;
  }
  if ((b && b->enabled() && !b->interactable) || (sl && sl->enabled() && !sl->interactable)) {
    out.why = name + " is not interactable";
    return out;
  }
  const std::vector<Widget> widgets = layout(world, screen);
  const Widget* self = widget_of(widgets, &target);
  if (!self) {
    out.why = name + " is hidden (on no shown canvas)";
    return out;
  }
  Rect on{glm::max(self->rect.min, Vec2(0.0f)), glm::min(self->rect.max, screen)};
  if (on.size().x <= 0.0f || on.size().y <= 0.0f) {
    out.why = name + " is off-screen";
    return out;
  }
  // Compares the control that would receive the pointer, so landing on a label inside the target
  // counts as reaching it.
  auto reaches = [&](Vec2 p) {
    Hit h = hit_test(widgets, p);
    GameObject* got = h.button ? &h.button->object() : h.slider ? &h.slider->object() : h.drag ? &h.drag->object() : nullptr;
    return got == &target;
  };
  // The middle of the part nothing covers: sample the rectangle, take the
  // reached samples' centroid, or the reached sample nearest it.
  constexpr int kSteps = 16;
  std::vector<Vec2> reached;
  for (int iy = 0; iy < kSteps; ++iy)
    for (int ix = 0; ix < kSteps; ++ix) {
      // Samples sit at cell centres: across a width of 160 pixels they fall at 5, 15 and so on to
      // 155, never on an edge.
      Vec2 p = on.min + on.size() * Vec2((ix + 0.5f) / kSteps, (iy + 0.5f) / kSteps);
      if (reaches(p)) reached.push_back(p);
    }
  if (reached.empty()) {
    Hit h = hit_test(widgets, on.center());
    GameObject* cover = h.button ? &h.button->object() : h.slider ? &h.slider->object() : h.drag ? &h.drag->object() : h.top.get();
    out.why = name + " is covered by " + (cover ? "\"" + cover->name() + "\"" : std::string("another widget"));
    return out;
  }
  Vec2 mid{0.0f};
  for (Vec2 p : reached) mid += p;
  mid /= static_cast<float>(reached.size());
  out.ok = true;
  out.point = mid;
  // The centroid may lie under a cover, for example when a widget hides only the middle; then the
  // nearest reached sample is used.
  if (reaches(mid)) return out;
  float best = 1e30f;
  for (Vec2 p : reached)
    if (float dd = glm::dot(p - mid, p - mid); dd < best) best = dd, out.point = p;
  return out;
}

// For a rectangle from x = 100 to 300 and a range of 0 to 10, a pointer at 150 gives 2.5. Points
// outside are clamped to the ends, and a rectangle without width gives the minimum.
float slider_value_at(const Slider& s, const Rect& r, Vec2 point) {
  float w = r.size().x;
  float t = w > 0 ? std::clamp((point.x - r.min.x) / w, 0.0f, 1.0f) : 0.0f;
  return s.min_value + (s.max_value - s.min_value) * t;
}

// The result points into grabs_ and is valid only until an entry is added or erased.
PointerRouter::Grab* PointerRouter::find(int pointer) {
  for (auto& g : grabs_)
    if (g.pointer == pointer) return &g;
  return nullptr;
}

bool PointerRouter::captured(int pointer) const {
  for (auto& g : grabs_)
    if (g.pointer == pointer && (g.button || g.slider || g.drag)) return true;
  return false;
}

bool PointerRouter::over_ui(int pointer) const {
  for (auto& g : grabs_)
    if (g.pointer == pointer) return true;
  return false;
}

void PointerRouter::down(World& world, Vec2 screen, int pointer, Vec2 point) {
  // Drops a grab left over from the same pointer id, so each pointer has at most one entry, as
  // find() assumes.
  cancel(pointer);
  Hit h = hit_test(world, screen, point);
  if (!h.top) return;
  // The grab is stored before the widget is told, so captured() already answers true while the
  // widget reacts.
  grabs_.push_back({pointer, h.button, h.slider, h.drag, !h.button && !h.slider && !h.drag});
  if (Draggable* d = h.drag.get()) {
    d->drag_begin(point, (h.rect.min + h.rect.max) * 0.5f);
  } else if (Button* b = h.button.get()) {
    // Another finger already holding this button keeps it pressed.
    if (!b->pressed()) b->press();
  } else if (Slider* s = h.slider.get()) {
    s->set_value(slider_value_at(*s, h.rect, point));
  }
}

void PointerRouter::move(World& world, Vec2 screen, int pointer, Vec2 point) {
  Grab* g = find(pointer);
  if (!g) return;
  // The rectangle is worked out anew on each move, so the value stays right if the slider has
  // moved. A held button needs nothing here: only the lift decides about a click.
  if (Slider* s = g->slider.get(); s && s->interactable)
    s->set_value(slider_value_at(*s, screen_rect(s->object(), screen), point));
  if (Draggable* d = g->drag.get()) d->drag_move(point);
  (void)world;
}

// Ends a pointer's grab. Returns the button it held, unless another finger still holds it.
Button* PointerRouter::let_go(int pointer) {
  Grab* g = find(pointer);
  if (!g) return nullptr;
  // Copied because erasing invalidates g. The grab is gone before drag_end() runs.
  Grab grab = *g;
  grabs_.erase(grabs_.begin() + (g - grabs_.data()));
  if (Draggable* d = grab.drag.get()) d->drag_end();
  Button* b = grab.button.get();
  if (!b) return nullptr;
  // With two fingers on one button, the first to lift gets null and only the second releases it.
  for (auto& other : grabs_)
    if (other.button == grab.button) return nullptr;
  return b;
}

void PointerRouter::up(World& world, Vec2 screen, int pointer, Vec2 point) {
  if (Button* b = let_go(pointer)) {
    // A button hidden while it was held is released without a click.
    bool inside = screen_rect(b->object(), screen).contains(point) && b->object().active_in_hierarchy();
    b->release(inside);
  }
  (void)world;
}

// A drag still ends, inside let_go(), and a slider keeps the value it had.
void PointerRouter::cancel(int pointer) {
  if (Button* b = let_go(pointer)) b->release(false);
}

}  // namespace eng::ui
