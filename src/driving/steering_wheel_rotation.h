#pragma once
// Turns the modelled steering wheel in the cab with the steering input:
// smoothly, with less travel at speed, and with an optional small wobble.
// The dashboard view enables it; while disabled the wheel keeps its pose.
#include "platform/scene/world.h"

class SteeringWheelRotation : public eng::Component {
  ENG_COMPONENT(SteeringWheelRotation)
 public:
  eng::ObjectRef steerWheel;          // the current truck's cab wheel
  float lowestSpeedAtSteer = 45.0f;   // speed / 3.6 at which the travel is least
  float lowSpeedSteerAngle = 32.0f;   // travel factor when standing
  float highSpeedSteerAngle = 1.0f;   // travel factor from lowestSpeedAtSteer on
  float steerWheelRotateFactor = 1.0f;  // share of the gap closed per second
  float steerWheelAngle = 0.0f;       // degrees
  float angleChangeTimer = 0.0f;      // seconds to the next wobble change
  float steerwheelOffset = 0.0f;      // degrees of wobble
  float speed = 0.0f;                 // wobble amplitude; 0: none
  float timer = 0.0f;
  float oldAngle = 0.0f;
  float newAngle = 0.0f;
  eng::Quat rot{1, 0, 0, 0};          // the wheel's rest pose

  // Takes the current truck's wheel and its rest pose.
  void on_shown() override;
  void on_frame() override;
  void SteerWheelControl();
  // The angle the wheel heads for at a truck speed and steering input (no wobble).
  float TargetAngle(float truck_speed, float steering) const;

 private:
  void TakeWheel();
};
