#pragma once
// Driver controls of the vehicle package: the on-screen steering wheel and
// the keyboard input manager.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "platform/ui/widgets.h"
#include "platform/vehicle/vehicle.h"

namespace eng {

// An on-screen wheel turned by dragging around its centre (screen pixels
// from the bottom left, y up, as every pointer arrives: clockwise on the
// screen turns right). Released, it springs back to the centre.
// It owns its graphic: the graphic object's rotation shows the wheel angle.
class SteeringWheelWidget : public ui::Draggable {
  ENG_COMPONENT(SteeringWheelWidget)
 public:
  ObjectRef graphic;
  Vec2 center{0.0f};
  float max_angle = 450.0f;     // wheel degrees at full lock
  float return_speed = 500.0f;  // degrees per second back to the centre

  float value() const { return max_angle > 0 ? wheel_angle_ / max_angle : 0.0f; }  // -1..1
  float wheel_angle() const { return wheel_angle_; }
  bool pressed() const { return pressed_; }

  void pointer_down(Vec2 screen);
  void pointer_drag(Vec2 screen);
  void pointer_up();
  // Turns the wheel by `degrees` (+ right) as a held hand would; it springs
  // back when nothing holds it. For keys and sticks.
  void turn(float degrees);
  // From the pointer router: the wheel turns around the middle of its rectangle.
  void drag_begin(Vec2 point, Vec2 rect_center) override {
    center = rect_center;
    pointer_down(point);
  }
  void drag_move(Vec2 point) override { pointer_drag(point); }
  void drag_end() override { pointer_up(); }

  void on_frame() override;
  void on_hidden() override { pointer_up(); }
  // Shown itself, or through a mirror shown this frame or the last.
  bool on_screen() const;

 private:
  friend class SteeringWheelMirror;
  std::uint64_t mirrored_frame_ = 0;  // the last frame a shown mirror drew this wheel
  float wheel_angle_ = 0.0f;
  float last_pointer_angle_ = 0.0f;
  bool pressed_ = false;
  bool held_by_turn_ = false;
};

// A second wheel on screen that turns the same wheel: drags go to `wheel`,
// which springs back even while its own widget is hidden, and the mirror's
// graphic shows the wheel's angle.
class SteeringWheelMirror : public ui::Draggable {
  ENG_COMPONENT(SteeringWheelMirror)
 public:
  Ref<SteeringWheelWidget> wheel;
  ObjectRef graphic;

  void drag_begin(Vec2 point, Vec2 rect_center) override;
  void drag_move(Vec2 point) override;
  void drag_end() override;
  void on_frame() override;
  void on_hidden() override { drag_end(); }

 private:
  bool held_ = false;
};

// Arrow keys or WASD drive, Space is the hand brake, L and H toggle low and
// full beam, T asks to couple or uncouple, E starts or stops the engine.
// Keys are named as the window backend names them ("Up", "W", "Space", ...).
class KeyboardInputManager : public Component {
  ENG_COMPONENT(KeyboardInputManager)
 public:
  Ref<VehicleController> vehicle_controller;
  float steer_speed = 2.5f;    // input units per second while held
  float return_speed = 4.0f;   // back to straight when released

  void key_down(std::string_view key);
  void key_up(std::string_view key);
  bool held(std::string_view key) const { return held_.count(std::string(key)) > 0; }

  void on_frame() override;
  void on_hidden() override;

 private:
  std::set<std::string> held_;
  float steering_ = 0.0f;
};

}  // namespace eng
