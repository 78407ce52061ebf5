/*
 * Turns each input event into calls on the shared Input, the pointer router and the device.
 * flush() drains the posted queue through apply(), which tells the listener first and then
 * switches on the kind. For a press the router runs before Input, because Input is also told
 * whether the pointer landed on the UI.
 */
#include "platform/backend/sdl/input_feed.h"

namespace eng {

void InputFeed::flush() {
  std::vector<InputEvent> events;
  // Swapped out first, so an event posted while these are applied waits for the next flush and
  // cannot disturb the loop.
  events.swap(posted_);
  for (const InputEvent& e : events) apply(e);
}

void InputFeed::apply(const InputEvent& e) {
  if (listener_) listener_(e);
  Input& in = Input::instance();
  Device& dev = world_.device();
  const Vec2 p{e.x, e.y};
  using K = InputEvent::Kind;
  switch (e.kind) {
    case K::Key: in.key(e.name, e.down); break;
    case K::Axis: in.set_axis(e.name, e.x); break;
    case K::PointerDown:
      router_.down(world_, screen_, e.id, p);
      in.touch_down(e.id, p, e.mouse, router_.over_ui(e.id));
      break;
    case K::PointerMove:
      router_.move(world_, screen_, e.id, p);
      in.touch_move(e.id, p);
      break;
    case K::PointerUp:
      if (e.down) router_.cancel(e.id);
      else router_.up(world_, screen_, e.id, p);
      in.touch_up(e.id, p, e.down);
      break;
    case K::Mouse: in.set_mouse(p); break;
    case K::MouseButton: in.set_mouse_button(e.id, e.down); break;
    case K::Screen:
      // Kept because later pointer events are routed against this size.
      screen_ = p;
      dev.set_screen(static_cast<int>(e.x), static_cast<int>(e.y), e.z);
      in.set_screen_size(p);
      break;
    case K::Accel: dev.set_acceleration({e.x, e.y, e.z}); break;
    case K::HasAccel: dev.set_has_accelerometer(e.down); break;
    case K::Controller:
      world_.log().info(std::string("Input: controller ") + (e.down ? "connected: " : "disconnected: ") + e.name);
      break;
  }
}

}  // namespace eng
