/*
 * Turns the object tree into screen rectangles and sends pointers to the widgets under them.
 * layout gathers the root canvases, sorts them and walks each one parent first, handing every
 * rectangle down to the children; hit_test searches that same list, so what is touched agrees with
 * what is drawn. PointerRouter remembers the widget a pointer went down on, from down until up or
 * cancel.
 */
#include "platform/render/ui_layout.h"

#include "platform/render/texture.h"

#include <algorithm>
#include <cmath>

namespace eng::ui {

float canvas_scale(Vec2 screen) {
  if (screen.x <= 0 || screen.y <= 0) return 1.0f;
  // The geometric mean of both ratios: 1920 x 1080 gives 1.5, and 2560 x 720 gives sqrt(2 * 1),
  // about 1.41.
  return std::sqrt((screen.x / kReferenceResolution.x) * (screen.y / kReferenceResolution.y));
}

Rect place(const RectTransform& rt, const Rect& parent, float scale) { return place(rt, rt.size, parent, scale); }

// Anchors scale with the parent, sizes and offsets with `scale`. On one axis: parent 0..1000, both
// anchors and the pivot 0.5, size 200, position 10, scale 1.5 give size 300, pivot at 515 and a
// rectangle from 365 to 665.
Rect place(const RectTransform& rt, Vec2 rt_size, const Rect& parent, float scale) {
  Vec2 ps = parent.size();
  Vec2 a0 = parent.min + rt.anchor_min * ps;
  Vec2 a1 = parent.min + rt.anchor_max * ps;
  Vec2 size = (a1 - a0) + rt_size * scale;
  // A negative size insets a stretched rectangle; one larger than the span collapses to zero here
  // instead of putting min beyond max.
  size = glm::max(size, Vec2(0.0f));
  Vec2 anchor = a0 + (a1 - a0) * rt.pivot;
  Vec2 pivot_pos = anchor + rt.anchored_position * scale;
  Rect r;
  r.min = pivot_pos - size * rt.pivot;
  r.max = r.min + size;
  return r;
}

Vec2 layout_size(const GameObject& object, const RectTransform& rt) {
  // A disabled image has no say, so the RectTransform's size applies to it, as it does to render
  // textures, which have no native size.
  if (auto* img = object.get<Image>(); img && img->enabled() && img->native_size_requested)
    if (auto native = sprite_native_size(img->sprite)) return *native;
  return rt.size;
}

namespace {

void collect_canvases(GameObject* o, bool under_canvas, std::vector<std::pair<Canvas*, GameObject*>>& out) {
  if (!o->active_in_hierarchy()) return;
  bool here = false;
  if (auto* c = o->get<Canvas>(); c && c->enabled()) {
    // A nested canvas is not listed, because the walk from its root reaches it anyway and would
    // otherwise emit it twice. A disabled canvas doesn't count as a parent, so an enabled one
    // below it becomes a root.
    if (!under_canvas) out.push_back({c, o});
    here = true;
  }
  for (GameObject* ch : o->children()) collect_canvases(ch, under_canvas || here, out);
}

void walk(GameObject* o, const Rect& parent, float scale, int canvas, std::vector<Widget>& out) {
  if (!o->active_in_hierarchy()) return;
  Rect r = parent;
  if (auto* rt = o->get<RectTransform>()) r = place(*rt, layout_size(*o, *rt), parent, scale);
  // Added before its children, which puts them later in the list and so on top.
  out.push_back({o, r, scale, canvas});
  for (GameObject* ch : o->children()) walk(ch, r, scale, canvas, out);
}

std::vector<std::pair<Canvas*, GameObject*>> sorted_canvases(World& world) {
  std::vector<std::pair<Canvas*, GameObject*>> cs;
  for (GameObject* root : world.roots()) collect_canvases(root, false, cs);
  // A stable sort keeps hierarchy order between canvases with equal sorting order.
  std::stable_sort(cs.begin(), cs.end(),
                   [](const auto& a, const auto& b) { return a.first->sorting_order < b.first->sorting_order; });
  return cs;
}

}  // namespace

std::vector<Widget> layout(World& world, Vec2 screen) {
  std::vector<Widget> out;
  float s = canvas_scale(screen);
  Rect full{{0, 0}, screen};
  int i = 0;
  for (auto& [canvas, obj] : sorted_canvases(world)) walk(obj, full, s, i++, out);
  return out;
}

Rect screen_rect(GameObject& object, Vec2 screen) {
  std::vector<GameObject*> chain;
  GameObject* canvas = nullptr;
  for (GameObject* o = &object; o; o = o->parent()) {
    chain.push_back(o);
    // Overwritten on the way up, so the outermost canvas remains.
    if (o->get<Canvas>()) canvas = o;
  }
  if (!canvas) return {};
  float s = canvas_scale(screen);
  Rect r{{0, 0}, screen};
  bool inside = false;
  // Runs the chain backwards, from the root down, because a rectangle depends on its parent's.
  // Ancestors above the canvas are skipped, as layout starts from the full screen at the canvas
  // too.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (*it == canvas) inside = true;
    if (!inside) continue;
    if (auto* rt = (*it)->get<RectTransform>()) r = place(*rt, layout_size(**it, *rt), r, s);
  }
  return r;
}

Hit hit_test(World& world, Vec2 screen, Vec2 point) {
  Hit hit;
  // Goes on after a match so that the last, topmost one wins. Widgets that fail the tests below,
  // such as plain images or disabled buttons, don't block those underneath.
  for (const Widget& w : layout(world, screen)) {
    if (!w.rect.contains(point)) continue;
    // An object with several of these components yields one, in the order button, slider,
    // draggable.
    if (auto* b = w.object->get<Button>(); b && b->enabled() && b->interactable) {
      hit = {Ref<Button>(b), {}, {}, w.rect};
    } else if (auto* sl = w.object->get<Slider>(); sl && sl->enabled() && sl->interactable) {
      hit = {{}, Ref<Slider>(sl), {}, w.rect};
    } else if (auto* d = w.object->get<Draggable>(); d && d->enabled()) {
      hit = {{}, {}, Ref<Draggable>(d), w.rect};
    }
  }
  return hit;
}

float slider_value_at(const Slider& s, const Rect& r, Vec2 point) {
  float w = r.size().x;
  // A rectangle from x 100 to 300 and a pointer at 150 give t = 0.25; points outside stick to the
  // ends, and zero width counts as the left end.
  float t = w > 0 ? std::clamp((point.x - r.min.x) / w, 0.0f, 1.0f) : 0.0f;
  return s.min_value + (s.max_value - s.min_value) * t;
}

// The result points into grabs_ and is invalid once that vector changes.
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

void PointerRouter::down(World& world, Vec2 screen, int pointer, Vec2 point) {
  // Ends a leftover grab first, so a pointer holds at most one widget and find has a single match.
  cancel(pointer);
  Hit h = hit_test(world, screen, point);
  if (!h.button && !h.slider && !h.drag) return;
  grabs_.push_back({pointer, h.button, h.slider, h.drag});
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
  if (Slider* s = g->slider.get(); s && s->interactable)
    s->set_value(slider_value_at(*s, screen_rect(s->object(), screen), point));
  if (Draggable* d = g->drag.get()) d->drag_move(point);
  (void)world;
}

// Ends a pointer's grab. Returns the button it held, unless another finger still holds it.
Button* PointerRouter::let_go(int pointer) {
  Grab* g = find(pointer);
  if (!g) return nullptr;
  // Copied because the erase moves later elements into this slot, leaving g on a different grab or
  // past the end.
  Grab grab = *g;
  grabs_.erase(grabs_.begin() + (g - grabs_.data()));
  if (Draggable* d = grab.drag.get()) d->drag_end();
  Button* b = grab.button.get();
  if (!b) return nullptr;
  // With two fingers on one button, the first to lift gets null here and the last one releases it.
  for (auto& other : grabs_)
    if (other.button == grab.button) return nullptr;
  return b;
}

void PointerRouter::up(World& world, Vec2 screen, int pointer, Vec2 point) {
  if (Button* b = let_go(pointer)) {
    // Lifting outside the button, or after it was hidden, releases it without a click.
    bool inside = screen_rect(b->object(), screen).contains(point) && b->object().active_in_hierarchy();
    b->release(inside);
  }
  (void)world;
}

void PointerRouter::cancel(int pointer) {
  // A held draggable still gets its drag_end, through let_go.
  if (Button* b = let_go(pointer)) b->release(false);
}

}  // namespace eng::ui
