#pragma once
// Layout and hit-testing of UI widgets, without drawing.
//
// Canvases scale with the screen from a 1280 x 720 reference: one reference
// unit is sqrt((w / 1280) x (h / 720)) pixels, so widgets keep their size
// relative to the screen whatever its shape. Where the screen's density is
// known, a unit is also never physically smaller than on the reference phone
// (720 pixels over 68 mm), up to a third larger than the shape alone gives,
// so controls stay a thumb wide on small dense screens. Screen coordinates are
// pixels from the bottom-left corner, y up.
//
// A RectTransform places its rectangle inside the parent's: the anchors mark
// fractions of the parent; where an axis has equal anchors `size` is the
// width (height), otherwise the rectangle spans the anchors plus `size`
// (0 fills the span exactly). The pivot (fractions of the rectangle) sits at
// the anchor point plus `anchored_position`. Objects without a RectTransform
// take their parent's rectangle.
//
// An object turned about its z axis (its local rotation, counter-clockwise on
// the screen) turns its picture and its children's about its pivot: drawing
// and hit-testing follow the turn; screen_rect gives the unturned rectangle.
//
// Only root canvases (without a canvas above them) are layers, drawn in
// increasing sorting order (equal orders in hierarchy order); within a canvas
// later siblings draw over earlier ones, children over parents.
#include <string>
#include <vector>

#include "platform/ui/widgets.h"

namespace eng::ui {

inline constexpr Vec2 kReferenceResolution{1280.0f, 720.0f};

struct Rect {
  Vec2 min{0}, max{0};
  Vec2 size() const { return max - min; }
  Vec2 center() const { return (min + max) * 0.5f; }
  bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// `dpi` 0: the screen's shape alone.
float canvas_scale(Vec2 screen, float dpi = 0.0f);
inline constexpr float kReferenceDpi = 720.0f / 68.0f * 25.4f;
Rect place(const RectTransform& rt, const Rect& parent, float scale);
// The same with `rt_size` in place of rt.size.
Rect place(const RectTransform& rt, Vec2 rt_size, const Rect& parent, float scale);
// The size an object's rectangle is laid out with: the sprite's own size
// (texels as reference units) where its shown image asks for its native
// size, else the RectTransform's. The RectTransform itself is left alone.
Vec2 layout_size(const GameObject& object, const RectTransform& rt);

// A turn on the screen: screen point = rotation(angle) x p + offset.
struct Turn {
  float cos = 1, sin = 0;
  Vec2 offset{0};
  bool none() const { return sin == 0.0f && cos == 1.0f && offset == Vec2(0.0f); }
  Vec2 apply(Vec2 p) const { return {cos * p.x - sin * p.y + offset.x, sin * p.x + cos * p.y + offset.y}; }
  Vec2 undo(Vec2 q) const {
    Vec2 d = q - offset;
    return {cos * d.x + sin * d.y, -sin * d.x + cos * d.y};
  }
  // This turn after turning by `degrees` about `pivot` (in this turn's own frame).
  Turn then(float degrees, Vec2 pivot) const;
};

struct Widget {
  GameObject* object = nullptr;
  Rect rect;        // screen pixels, before its turn
  float scale = 1;  // pixels per reference unit
  int canvas = 0;   // index of its canvas in draw order
  Turn turn;        // how it and its parents are turned on the screen
  bool contains(Vec2 point) const { return rect.contains(turn.none() ? point : turn.undo(point)); }
};

// Every active widget object under a canvas, back to front.
std::vector<Widget> layout(World& world, Vec2 screen);
// The screen rectangle of one object (its canvas must be active), or an
// empty rect when it is not under a canvas.
Rect screen_rect(GameObject& object, Vec2 screen);

// What a pointer at `point` lands on: the topmost widget that takes pointers
// there (a button, slider or draggable, or a shown picture, which stops the
// pointer as a card does). A picture or label inside a button passes the
// pointer to that button, as a button's icon does; a button that is not
// interactable takes the pointer and does nothing with it. `top` is the
// widget that took it, null where the pointer reaches the world.
struct Hit {
  Ref<Button> button;
  Ref<Slider> slider;
  Ref<Draggable> drag;
  Rect rect;
  ObjectRef top;
};
Hit hit_test(World& world, Vec2 screen, Vec2 point);
Hit hit_test(const std::vector<Widget>& widgets, Vec2 point);

// Where a finger can touch `target` (an object with a button, slider or
// draggable): the point, nearest the middle of the part of it on screen that
// nothing covers, that the pointer router sends to it. Without one, `why` says
// what stops a finger: hidden, not interactable, off-screen, or covered by
// another widget (named).
struct TouchPoint {
  bool ok = false;
  Vec2 point{0};
  std::string why;
};
TouchPoint touch_point(World& world, Vec2 screen, GameObject& target);

// Slider value for a pointer at x inside the slider's rectangle (left = min).
float slider_value_at(const Slider& s, const Rect& r, Vec2 point);

// Presses buttons and drags sliders from pointers (touch fingers and the
// mouse). A button is pressed when a pointer goes down on it and released
// when that pointer lifts: inside the button that is a click. A slider
// follows the pointer that went down on it until it lifts.
class PointerRouter {
 public:
  void down(World& world, Vec2 screen, int pointer, Vec2 point);
  void move(World& world, Vec2 screen, int pointer, Vec2 point);
  void up(World& world, Vec2 screen, int pointer, Vec2 point);
  void cancel(int pointer);  // releases without a click
  // True while the pointer holds a widget (the game may ignore it then).
  bool captured(int pointer) const;
  // True while the pointer went down on any widget that takes pointers,
  // a plain picture included: the world under it does not see that finger.
  bool over_ui(int pointer) const;

 private:
  struct Grab {
    int pointer;
    Ref<Button> button;
    Ref<Slider> slider;
    Ref<Draggable> drag;
    bool blocked = false;  // landed on a picture: held by no widget
  };
  Grab* find(int pointer);
  Button* let_go(int pointer);
  std::vector<Grab> grabs_;
};

}  // namespace eng::ui
