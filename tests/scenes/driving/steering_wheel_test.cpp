// The cab's wheel follows the steering input: a lot of travel standing, little
// at speed, closing the gap smoothly, and back to rest with no input.
#include <gtest/gtest.h>

#include <cmath>

#include "cameras/camera_control.h"
#include "driving/steering_wheel_rotation.h"
#include "support/drive_fixture.h"

namespace {

TEST(SteeringWheelTravel, FallsFromStandingToTheHighSpeedFactor) {
  SteeringWheelRotation w;  // the defaults of a new component
  struct Case {
    float speed, steering, angle;
  };
  for (Case c : {Case{0, 1, 320}, Case{0, -1, -320}, Case{81, 1, 165}, Case{162, 1, 10}, Case{300, -1, -10},
                 Case{40, 0, 0}}) {
    SCOPED_TRACE(c.speed);
    EXPECT_NEAR(w.TargetAngle(c.speed, c.steering), c.angle, 1e-3f);
  }
}

class CabWheel : public DriveFixture {
 protected:
  // Degrees the wheel is turned from its rest pose about its own column.
  float Turned() {
    eng::GameObject* wheel = Wheel();
    eng::Quat d = glm::inverse(rest) * wheel->local_rotation();
    float a = glm::degrees(glm::angle(d));
    glm::vec3 axis = glm::axis(d);
    return axis.y < 0 ? -a : a;
  }
  eng::GameObject* Wheel() {
    Vehicles* cat = Vehicles::instance.get();
    return cat->vehicleInfos[static_cast<std::size_t>(cat->CurrentVehicle())].steering_wheel.get();
  }
  eng::Quat rest{1, 0, 0, 0};
};

TEST_F(CabWheel, TheCabViewTurnsTheModelledWheelTowardItsTargetAndBack) {
  Load(3);
  ASSERT_NE(Wheel(), nullptr);
  EXPECT_NE(Wheel()->find_child("Model"), nullptr);
  rest = Wheel()->local_rotation();
  auto* rotation = hub->steering_wheel_rotation.get();
  ASSERT_FALSE(rotation->enabled());
  hub->camera_control->DashBoardView();
  ASSERT_TRUE(rotation->enabled());
  input->inputType = SteeringOptions::Buttons;  // a held arrow reaches a steady full input
  input->RightDown();
  Seconds(0.7f);
  ASSERT_EQ(Record().steering(), 1.0f);
  const float from = rotation->steerWheelAngle;
  Seconds(0.5f);
  // Each frame closes 1/60 of the gap to 320 degrees.
  float expected = 320.0f - (320.0f - from) * std::pow(1.0f - 1.0f / 60.0f, 30.0f);
  EXPECT_NEAR(rotation->steerWheelAngle, expected, 3.0f);
  EXPECT_NEAR(Turned(), rotation->steerWheelAngle, 1.0f);
  input->RightUp();
  Seconds(8.0f);
  EXPECT_NEAR(Turned(), 0.0f, 2.0f);
}

}  // namespace
