#pragma once
// On-screen driving controls: steering mode, pedals in two driving
// techniques, gear selector, hand brake, cruise and the player's speed limit,
// turned into the inputs of the truck's vehicle controller. Every operation
// but UpdateSteering is bound to a HUD widget (press / release events).
//
// Speeds are in the controller's unit (the HUD shows three times the figure).
// Writes go to the controller's input record, which clamps them and ignores
// them while it is not accepting input.
#include <array>
#include <string_view>
#include <vector>

#include "platform/scene/world.h"
#include "platform/ui/widgets.h"
#include "platform/vehicle/controls.h"
#include "platform/vehicle/vehicle.h"

ENG_ENUM(SteeringOptions, Steering, Buttons, Tilt)

// Cycles through a list of objects, one shown at a time (vehicles, cameras).
class ObjectSwitcher : public eng::Component {
  ENG_COMPONENT(ObjectSwitcher)
 public:
  std::vector<eng::ObjectRef> entries;
  int current = 0;
  // The next entry, wrapping to 0; only it stays active.
  void Next();
};

class MobileInputManager : public eng::Component {
  ENG_COMPONENT(MobileInputManager)
 public:
  static constexpr float kStartSpeedLimit = 13.36f;  // HUD 40

  SteeringOptions inputType = SteeringOptions::Steering;
  eng::Ref<eng::SteeringWheelWidget> steeringWheel;
  eng::Ref<ObjectSwitcher> vehicleChanger;
  eng::Ref<eng::VehicleController> vehicleController;
  float tiltSensitivity = 1.5f;
  eng::Ref<eng::ui::Slider> gear_slider;
  int gear_value = 1;
  bool auto_acceleration_on = false;
  int speed_limit = 0;
  bool handbrake_press = false;
  float speed_limit_record = kStartSpeedLimit;
  int auto_gearbox = 0;
  // Speed cap per engine record, indexed by kit number + 1 (HUD 80 .. 120).
  std::array<float, 5> engine_limit{26.72f, 30.06f, 33.40f, 36.74f, 40.10f};
  float engine_speed_capacity = 26.72f;
  eng::Ref<ObjectSwitcher> cameraChanger;
  // The on-screen steering of each kind (the HUD's and the tutorial's): only
  // the kind of the steering mode shows, so a mode changed in the settings
  // while driving swaps them at once.
  std::vector<eng::ObjectRef> wheel_controls;
  std::vector<eng::ObjectRef> arrow_controls;
  // The steering arrows turn the wheels gradually: held, the steering grows
  // at arrow_steer_rate (input units per second) to full lock; let go, it
  // comes back to straight at arrow_return_rate.
  float arrow_steer_rate = 1.6f;
  float arrow_return_rate = 3.0f;

  void on_first_run() override;
  void on_frame() override { UpdateSteering(); }
  ENG_OPERATIONS(MobileInputManager)

  void UpdateSteering();
  void ThrottleDown();
  void ThrottleUp();
  // The truck held (a notice, a dialogue): the throttle off, though a finger may still hold GAS.
  void ReleaseThrottle();
  // Released again: the pedal takes the finger's state, so GAS held all along drives on.
  void PedalsFollowFingers();
  void BrakeDown();
  void BrakeUp();
  void HandBrakeDown();
  void HandBrakeUp();
  void HandBrake();
  void LeftDown();
  void LeftUp();
  void RightDown();
  void RightUp();
  void GearValue();
  void TutorialGear();
  void SpeedLimitUpdate(float value);
  void SpeedLimitRestrict();
  void AutoAcceleration();
  void ToggleHighBeams();
  void ToggleLowBeams();
  void EngineStartStop();
  void ChangeVehicle();
  void ChangeCamera();
  void TrailerDetach();

  // DrivingTechnique of the truck catalogue, read afresh: 0 gear selector and
  // hand-brake pedal, anything else forward and backward pedals.
  int Technique() const;

 private:
  eng::VehicleInput* input() const;
  bool throttle_held_ = false;  // a finger (or key) holds GAS
  void SetThrottle(float v);
  void SetSteering(float v);
  // The only writer of the controller's speed limiter.
  void SetLimiter(float limit);
  void ShowSteeringControls();
  SteeringOptions shown_mode_ = SteeringOptions::Steering;
  bool controls_placed_ = false;
  void ArrowSteering();
  int arrow_ = 0;             // the arrow held: -1 left, +1 right, 0 none
  float arrow_steering_ = 0;  // where the arrows have turned the steering so far
};
