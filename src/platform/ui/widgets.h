#pragma once
// User-interface widgets as components. Headless they are plain state; the
// renderer draws them and the input backend presses them.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/scene/world.h"

namespace eng::ui {

// Placement of a widget inside its parent rectangle (reference resolution
// 1280 x 720). Anchors and pivot are fractions of the parent.
class RectTransform : public Component {
  ENG_COMPONENT(RectTransform)
 public:
  Vec2 anchor_min{0.5f, 0.5f};
  Vec2 anchor_max{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchored_position{0.0f, 0.0f};
  Vec2 size{100.0f, 100.0f};
};

// A layer of widgets drawn over the world; higher sorting orders are on top.
class Canvas : public Component {
  ENG_COMPONENT(Canvas)
 public:
  int sorting_order = 0;
};

class Text : public Component {
  ENG_COMPONENT(Text)
 public:
  std::string text;
  Color color{1, 1, 1, 1};
  float font_size = 28.0f;
  int alignment = 0;  // 0 centre, 1 left, 2 right
};

class Image : public Component {
  ENG_COMPONENT(Image)
 public:
  std::string sprite;
  Color color{1, 1, 1, 1};
  float fill_amount = 1.0f;  // 0..1
  bool filled = false;       // drawn as a fill bar
  // A shown picture stops a finger, as a card does, unless it is a decoration
  // that lets touches through to what lies under it.
  bool blocks_pointer = true;
  int fill_method = 0;       // 0 horizontal, 1 vertical, 2 radial
  // From now on the layout sizes the rectangle to the sprite's own size
  // (whatever sprite it shows), in place of the RectTransform's size.
  void set_native_size() { native_size_requested = true; }
  bool native_size_requested = false;
  void set_fill(float f) { fill_amount = f < 0 ? 0 : (f > 1 ? 1 : f); }
};

// A call a widget makes: operation `operation` of `target` with `argument`.
struct Binding {
  Ref<Component> target;
  std::string operation;
  std::string argument;
  // Used instead when set: for the engine's own tests and tools. The game binds
  // operations only, so that every button can be checked against the registry.
  std::function<void()> fn;
  void call() const;
};

class Button : public Component {
  ENG_COMPONENT(Button)
 public:
  bool interactable = true;
  std::vector<Binding> on_click;
  std::vector<Binding> on_press;
  std::vector<Binding> on_release;
  void press();
  void release(bool inside = true);  // a release inside the button is a click
  void click();
  bool pressed() const { return pressed_; }

 private:
  bool pressed_ = false;
};

class Slider : public Component {
  ENG_COMPONENT(Slider)
 public:
  float min_value = 0.0f;
  float max_value = 1.0f;
  bool whole_numbers = false;
  bool interactable = true;
  std::vector<std::function<void(float)>> on_value_changed;
  float value() const { return value_; }
  // Clamped; listeners hear only real changes.
  void set_value(float v);
  void set_value_without_notify(float v);

 private:
  float clamp(float v) const;
  float value_ = 0.0f;
};

// A widget that follows one pointer from press to release (a steering wheel,
// a joystick). The pointer router calls it with screen points; `center` is
// the middle of the widget's rectangle on screen.
class Draggable : public Component {
 public:
  virtual void drag_begin(Vec2 point, Vec2 center) = 0;
  virtual void drag_move(Vec2 point) = 0;
  virtual void drag_end() = 0;
};

// Parameters that drive a widget's or model's animation states.
class Animator : public Component {
  ENG_COMPONENT(Animator)
 public:
  void set_bool(const std::string& name, bool v) { bools_[name] = v; }
  bool get_bool(const std::string& name) const;
  void set_int(const std::string& name, int v) { ints_[name] = v; }
  int get_int(const std::string& name) const;
  void set_float(const std::string& name, float v) { floats_[name] = v; }
  float get_float(const std::string& name) const;
  void set_trigger(const std::string& name) { triggers_.push_back(name); }
  const std::vector<std::string>& triggers() const { return triggers_; }
  void play(const std::string& state) { state_ = state; }
  const std::string& state() const { return state_; }

 private:
  std::map<std::string, bool> bools_;
  std::map<std::string, int> ints_;
  std::map<std::string, float> floats_;
  std::vector<std::string> triggers_;
  std::string state_;
};

}  // namespace eng::ui
