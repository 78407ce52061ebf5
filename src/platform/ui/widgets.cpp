/*
 * Runs the callbacks behind buttons and sliders and answers lookups of animator parameters, where
 * an unset name reads as false or zero. A button's press must come before its release, which runs
 * on_release and then, if the pointer is still inside, on_click.
 */
#include "platform/ui/widgets.h"

#include <cmath>

namespace eng::ui {

void Binding::call() const {
  if (fn) {
    fn();
    return;
  }
  if (Component* c = target.get()) c->invoke(operation, argument);
}

void Button::press() {
  if (!interactable || !is_shown()) return;
  pressed_ = true;
  // Iterates over a copy, so a callback may add or remove bindings without breaking the loop; such
  // changes count from the next press.
  for (auto& b : std::vector<Binding>(on_press)) b.call();
}

void Button::release(bool inside) {
  if (!pressed_) return;
  pressed_ = false;
  for (auto& b : std::vector<Binding>(on_release)) b.call();
  if (inside) click();
}

void Button::click() {
  if (!interactable || !is_shown()) return;
  for (auto& b : std::vector<Binding>(on_click)) b.call();
}

float Slider::clamp(float v) const {
  // Rounding comes before the limits, so the result stays in range even when a limit is
  // fractional.
  if (whole_numbers) v = std::round(v);
  if (v < min_value) v = min_value;
  if (v > max_value) v = max_value;
  return v;
}

void Slider::set_value(float v) {
  v = clamp(v);
  if (v == value_) return;
  value_ = v;
  for (auto& f : std::vector<std::function<void(float)>>(on_value_changed)) f(value_);
}

void Slider::set_value_without_notify(float v) { value_ = clamp(v); }

bool Animator::get_bool(const std::string& name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}
int Animator::get_int(const std::string& name) const {
  auto it = ints_.find(name);
  return it == ints_.end() ? 0 : it->second;
}
float Animator::get_float(const std::string& name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.0f : it->second;
}

}  // namespace eng::ui
