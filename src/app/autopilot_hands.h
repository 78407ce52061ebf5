#pragma once
// What the autopilot's hands and feet go through. The planner decides what to
// press and how far to turn the wheel; the hands do it, either by calling the
// button-bound operations directly (the plain autopilot) or as fingers on the
// screen (the touch autopilot), which reach only what a player could: a
// widget that is shown, interactable and not covered.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/backend/sdl/input_feed.h"
#include "platform/scene/world.h"
#include "platform/vehicle/controls.h"

namespace autopilot {

// A button a player presses: its object name on screen and the operation it is bound to.
struct Control {
  const char* button = "";        // the widget a finger touches
  eng::Component* target = nullptr;  // the component its operation belongs to (direct hands)
  const char* op = "";            // called on a tap, or when a hold starts
  const char* release_op = "";    // called when a hold ends
  std::string arg;
};

class Hands {
 public:
  virtual ~Hands() = default;
  // Once a frame, before anything is pressed: the fingers of last frame's taps lift.
  virtual void BeginFrame() {}
  // Presses and releases `c` once. False when no finger can reach it now.
  virtual bool Tap(const Control& c) = 0;
  // Holds `c` down (on) or lets go of it; only changes do anything. False when it cannot be reached.
  virtual bool Hold(const Control& c, bool on) = 0;

  // The steering wheel: a hand put on its rim at `degrees` round from its right-hand side
  // (anticlockwise on screen), moved round the rim, lifted.
  virtual bool WheelDown(float degrees) = 0;
  virtual void WheelMove(float degrees) = 0;
  virtual void WheelUp() = 0;
  // True while a hand holds the wheel.
  virtual bool WheelHeld() const = 0;

  // A button no finger could tap for `seconds` on end while it was wanted: why, or empty. (A
  // pedal is not counted: while the HUD is away there is nothing to hold, and a truck that
  // does not move says so itself.)
  virtual std::string StuckFor(double seconds) const {
    (void)seconds;
    return {};
  }
  // The last touch refused, for the log when the autopilot gives up; empty if none.
  virtual std::string LastRefusal() const { return {}; }
};

// The plain autopilot's hands: operations called by name, the wheel widget's pointer calls.
class DirectHands : public Hands {
 public:
  eng::Ref<eng::SteeringWheelWidget> wheel;

  bool Tap(const Control& c) override;
  bool Hold(const Control& c, bool on) override;
  bool WheelDown(float degrees) override;
  void WheelMove(float degrees) override;
  void WheelUp() override;
  bool WheelHeld() const override;

 private:
  std::vector<std::string> held_;
  bool touching_ = false;
};

// Fingers through the input path a window's touches take: a tap lands at the
// middle of the button's visible part and lifts in the next frame, a hold
// stays down until let go (and moves to the button of that name that shows
// when the one it held goes away), the wheel is dragged round its rim.
class FingerHands : public Hands {
 public:
  // The wheels a finger may find shown, in the order they are looked for.
  std::vector<std::string> wheel_names{"SteeringWheel", "TutorialSteeringWheel", "TutorialGearSteeringWheel"};

  FingerHands(eng::World& world, eng::InputFeed& feed) : world_(world), feed_(feed) {}
  void BeginFrame() override;
  bool Tap(const Control& c) override;
  bool Hold(const Control& c, bool on) override;
  bool WheelDown(float degrees) override;
  void WheelMove(float degrees) override;
  void WheelUp() override;
  bool WheelHeld() const override;
  std::string StuckFor(double seconds) const override;
  std::string LastRefusal() const override { return last_refusal_; }
  int touches() const { return touches_; }

 private:
  struct Finger {
    int id = 0;
    std::string button;
    eng::ObjectRef on;
    eng::Vec2 at{0.0f};
    bool tap = false;
    std::uint64_t down_frame = 0;
  };
  struct Refusal {
    std::string button, why;
    double since = 0.0, last = 0.0;
    bool hold = false;
  };
  // The point where a finger reaches a shown widget of that name, or why none can be reached.
  bool Reach(const std::string& name, eng::ObjectRef& on, eng::Vec2& at, bool hold = false);
  // A wanted hold's finger on a shown widget of its name, put down (again) where needed.
  bool Settle(const std::string& button);
  eng::Vec2 Rim(float degrees) const;
  void Refused(const std::string& button, const std::string& why, bool hold = false);
  void Reached(const std::string& button);
  void Down(Finger f);
  void Up(std::size_t i);
  void Event(eng::InputEvent::Kind kind, int id, eng::Vec2 p);
  eng::World& world_;
  eng::InputFeed& feed_;
  std::vector<Finger> fingers_;
  std::vector<std::string> wanted_;  // buttons held down
  std::map<std::string, std::uint64_t> tapped_;  // the frame each button was last tapped in
  int next_id_ = 0;
  int wheel_finger_ = -1;
  eng::ObjectRef wheel_on_;
  eng::Vec2 wheel_centre_{0.0f};
  float radius_ = 90.0f;
  std::vector<Refusal> refusals_;
  std::string last_refusal_;
  int touches_ = 0;
};

}  // namespace autopilot
