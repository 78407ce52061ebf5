#pragma once
// The one door the player's input comes in by: every touch, mouse, key,
// controller and device change the window backend sees becomes an InputEvent
// and is applied here, to Input::instance(), the UI's pointer router and the
// device facts. A listener sees each event as it is applied, so a run's input
// can be written down and applied again, in the same order and frame, by a
// replay (headless or in a window). No SDL here.
#include <functional>
#include <string>
#include <vector>

#include "platform/backend/sdl/input.h"
#include "platform/render/ui_layout.h"
#include "platform/scene/world.h"

namespace eng {

struct InputEvent {
  enum class Kind {
    Key,          // name, down
    Axis,         // name, x = value
    PointerDown,  // id, x, y, mouse (a finger, or the mouse's left button)
    PointerMove,  // id, x, y
    PointerUp,    // id, x, y, down = false: lifted; down = true: canceled
    Mouse,        // x, y: where the mouse is
    MouseButton,  // id = button (0 left, 1 right, 2 middle), down
    Screen,       // x = width, y = height, z = dpi: the drawable in pixels
    Accel,        // x, y, z in g
    HasAccel,     // down = whether the device has an accelerometer
    Controller,   // name, down = added (true) or removed (false)
  };
  Kind kind = Kind::Key;
  std::string name;
  int id = 0;
  float x = 0, y = 0, z = 0;
  bool down = false;
  bool mouse = false;
};

class InputFeed {
 public:
  using Listener = std::function<void(const InputEvent&)>;
  explicit InputFeed(World& world) : world_(world) {}

  // Applies the event, after telling the listener.
  void apply(const InputEvent& e);
  // Queues an event made during a frame (a script's or the touch autopilot's finger): it is applied
  // at the next flush, which the backend makes before the next frame, where a window's polled
  // events are applied too. So it lands, and is recorded and replayed, as a real finger does.
  void post(const InputEvent& e) { posted_.push_back(e); }
  void flush();
  // One listener (a recorder); empty clears it.
  void set_listener(Listener l) { listener_ = std::move(l); }
  Vec2 screen() const { return screen_; }
  bool captured(int pointer) const { return router_.captured(pointer); }
  bool over_ui(int pointer) const { return router_.over_ui(pointer); }

 private:
  World& world_;
  Listener listener_;
  std::vector<InputEvent> posted_;
  ui::PointerRouter router_;
  Vec2 screen_{1280, 720};
};

}  // namespace eng
