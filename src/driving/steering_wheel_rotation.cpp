/*
 * Turns the cab's steering wheel model to follow the truck's steering input. Each frame
 * SteerWheelControl works out a target angle, moves part of the way from the last angle towards
 * it, and applies the result on top of the rest pose. The wheel and its pose are taken when the
 * component is shown, or on a later frame if no wheel was there yet.
 */
#include "driving/steering_wheel_rotation.h"

#include <algorithm>

#include "core/game_play_info.h"
#include "platform/vehicle/vehicle.h"
#include "vehicle/vehicles.h"

void SteeringWheelRotation::on_shown() {
  steerWheel = nullptr;
  TakeWheel();
}

void SteeringWheelRotation::TakeWheel() {
  if (Vehicles* cat = Vehicles::instance.get())
    if (const VehicleInfo* info = cat->Info(cat->CurrentVehicle())) steerWheel = info->steering_wheel;
  if (eng::GameObject* w = steerWheel.get()) rot = w->local_rotation();
  steerWheelAngle = 0.0f;
}

void SteeringWheelRotation::on_frame() {
  if (!steerWheel) TakeWheel();  // shown before the trucks were built
  SteerWheelControl();
}

// With the default settings and full steering, a standing truck gives 32 * 10 = 320 degrees. At
// speed 81, t is 81 / 3.6 / 45 = 0.5, travel is 16.5 and the angle 165. A lowestSpeedAtSteer of 0
// or less skips the division and uses the high-speed travel.
float SteeringWheelRotation::TargetAngle(float truck_speed, float steering) const {
  float t = lowestSpeedAtSteer > 0.0f ? std::clamp(truck_speed / 3.6f / lowestSpeedAtSteer, 0.0f, 1.0f) : 1.0f;
  float travel = lowSpeedSteerAngle + (highSpeedSteerAngle - lowSpeedSteerAngle) * t;
  return travel * steering * 10.0f;
}

void SteeringWheelRotation::SteerWheelControl() {
  const float dt = world().delta_time();
  // A new wobble offset is drawn every 0.2 to 1 second or so; with speed at 0 the offset is always
  // 0.
  if (angleChangeTimer < 0.0f) {
    steerwheelOffset = world().random().range(-0.4f, 0.4f) * speed;
    angleChangeTimer += world().random().range(0.2f, 1.0f);
  }
  GamePlayInfo* h = GamePlayInfo::instance.get();
  eng::VehicleController* vc = h ? h->truck_vehicle_controller.get() : nullptr;
  float truck_speed = vc ? vc->speed() : 0.0f;
  float steering = vc ? vc->input().steering() : 0.0f;
  float target = TargetAngle(truck_speed, steering) + steerwheelOffset;
  timer += dt * steerWheelRotateFactor;
  // timer is set back to 0 each frame, so it holds just this frame's share of the gap. The clamp
  // stops a long frame from overshooting the target.
  steerWheelAngle = newAngle = oldAngle + (target - oldAngle) * std::clamp(timer, 0.0f, 1.0f);
  if (eng::GameObject* w = steerWheel.get())
    w->set_local_rotation(rot * glm::angleAxis(glm::radians(steerWheelAngle), eng::Vec3(0.0f, 1.0f, 0.0f)));
  oldAngle = steerWheelAngle;
  timer = 0.0f;
  angleChangeTimer -= dt;
}
