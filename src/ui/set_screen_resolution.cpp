/*
 * Shows the screen's size and lets two sliders choose another. On the first run the sliders take
 * the device's size, and w and h are read back from them. After that a moved slider alone changes
 * its label; its value reaches w or h through UpdateWidth or UpdateHeight, and the screen through
 * SetResolution.
 */
#include "ui/set_screen_resolution.h"

#include <cmath>

#include "platform/device/device.h"

namespace {
// Cuts toward zero like the int casts in UpdateWidth and UpdateHeight, so the label shows the
// number that would be applied: 1279.9 reads 1279.
std::string Whole(float v) { return std::to_string(static_cast<long long>(std::trunc(v))); }
}  // namespace

std::string SetScreenResolution::DeviceFacts() const {
  const eng::Device& d = world().device();
  return std::to_string(d.screen_width()) + " * " + std::to_string(d.screen_height()) + " (Device Type: " +
         graphics_device + ") (Processor: " + d.processor() + "Memory Size: " + std::to_string(d.memory_mb()) + ")";
}

std::string SetScreenResolution::ScreenText() const {
  const eng::Device& d = world().device();
  return screen_label + " " + std::to_string(d.screen_width()) + " x " + std::to_string(d.screen_height());
}

void SetScreenResolution::on_first_run() {
  if (auto* t = screen_resolution.get()) t->text = ScreenText();
  world().log().info("Resolution panel: " + DeviceFacts());
  const eng::Device& d = world().device();
  // Set without notifying, so filling the sliders does not count as a player's change; the two
  // Update calls below then bring w and h in line.
  if (auto* s = width_slider.get()) s->set_value_without_notify(static_cast<float>(d.screen_width()));
  if (auto* s = height_slider.get()) s->set_value_without_notify(static_cast<float>(d.screen_height()));
  UpdateWidth();
  UpdateHeight();
}

void SetScreenResolution::on_frame() {
  if (auto* t = w_t.get())
    if (auto* s = width_slider.get()) t->text = "Width " + Whole(s->value());
  if (auto* t = h_t.get())
    if (auto* s = height_slider.get()) t->text = "Height " + Whole(s->value());
}

void SetScreenResolution::UpdateWidth() {
  if (auto* s = width_slider.get()) w = static_cast<int>(s->value());
}

void SetScreenResolution::UpdateHeight() {
  if (auto* s = height_slider.get()) h = static_cast<int>(s->value());
}

void SetScreenResolution::SetResolution() {
  // w and h start at 0 and stay there when their slider is missing, so this also stops a
  // half-wired panel from asking for an empty screen.
  if (w <= 0 || h <= 0) {
    world().log().warning("SetScreenResolution: " + std::to_string(w) + " x " + std::to_string(h) + " is no resolution");
    return;
  }
  eng::Device& d = world().device();
  // The window backend resizes the window to the device's screen.
  d.set_screen(w, h, d.screen_dpi());
  world().log().info("Screen resolution " + std::to_string(w) + " x " + std::to_string(h) + ", full screen");
  if (auto* t = screen_resolution.get()) t->text = ScreenText();
}

void SetScreenResolution::PanelState(bool open) {
  if (open) object().set_as_last_sibling();
  object().set_active(open);
}

eng::OperationTable SetScreenResolution::describe_operations() {
  return eng::OperationTable()
      .add("UpdateWidth", &SetScreenResolution::UpdateWidth)
      .add("UpdateHeight", &SetScreenResolution::UpdateHeight)
      .add("SetResolution", &SetScreenResolution::SetResolution)
      .add("PanelState", &SetScreenResolution::PanelState);
}
