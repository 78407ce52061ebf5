// The cab's instrument cluster on the real gameplay scene: the speedometer's
// needle reads the HUD's speed figure and the fuel pointer the tank's level.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "driving/distance_calculation.h"
#include "driving/speed_meter.h"
#include "gameplay/cab_dials.h"
#include "gameplay/fuel_handling.h"
#include "support/drive_fixture.h"

namespace {

TEST(CabDialScale, SpreadsTheScaleEvenlyAndStopsAtItsEnds) {
  struct Case {
    float value, full, sweep, angle;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (Case c : {Case{0, 120, 240, -120}, Case{60, 120, 240, 0}, Case{30, 120, 240, -60}, Case{120, 120, 240, 120},
                 Case{300, 120, 240, 120}, Case{-4, 120, 240, -120}, Case{nan, 120, 240, -120},
                 Case{1, 1, 90, 45}, Case{0.5f, 1, 90, 0}, Case{0, 1, 90, -45}, Case{5, 0, 90, -45}}) {
    SCOPED_TRACE(::testing::Message() << c.value << " of " << c.full);
    EXPECT_NEAR(CabDials::NeedleAngle(c.value, c.full, c.sweep), c.angle, 1e-4f);
  }
}

class Cluster : public DriveFixture {
 protected:
  // Degrees a needle stands clockwise (as the driver sees it) from its rest pose.
  static float Clockwise(eng::GameObject* needle) {
    eng::Quat q = needle->local_rotation();
    eng::Vec3 up = q * eng::Vec3(0, 1, 0);
    return glm::degrees(std::atan2(up.x, up.y));
  }
};

TEST_F(Cluster, TheNeedlesFollowTheSpeedReadOutAndTheTank) {
  Load(3);
  eng::GameObject* cab = Truck()->find_child("CabInterior");
  ASSERT_NE(cab, nullptr);
  eng::GameObject* cluster = cab->find_child("InstrumentCluster");
  ASSERT_NE(cluster, nullptr);
  auto* dials = cluster->get<CabDials>();
  ASSERT_NE(dials, nullptr);
  eng::GameObject* speed = dials->speed_needle.get();
  eng::GameObject* fuel = dials->fuel_pointer.get();
  ASSERT_NE(speed, nullptr);
  ASSERT_NE(fuel, nullptr);
  world.frame();
  EXPECT_NEAR(Clockwise(speed), -120.0f, 0.5f);  // standing: the start of the scale
  EXPECT_NEAR(Clockwise(fuel), 45.0f, 0.5f);     // a full tank

  input->HandBrakeUp();
  input->ThrottleDown();  // the pedal lifts the speed limit
  float last = -120.0f;
  for (int second = 0; second < 4; ++second) {
    Seconds(1.0f);
    int shown = SpeedMeter::Reading(vc->speed(), Record().throttle());
    SCOPED_TRACE(shown);
    EXPECT_NEAR(Clockwise(speed), 240.0f * (static_cast<float>(shown) / 120.0f - 0.5f), 0.5f);
    EXPECT_GT(Clockwise(speed), last);  // speeding up turns it clockwise
    last = Clockwise(speed);
  }

  // A quarter of the tank left; then driven past empty.
  FuelHandling* tank = hub->fuel_handling.get();
  hub->distance_calculate->total_distance_km = 75.0f / tank->required_distance;
  Seconds(0.1f);
  EXPECT_NEAR(Clockwise(fuel), 90.0f * (tank->Level() - 0.5f), 0.5f);
  EXPECT_NEAR(Clockwise(fuel), -22.5f, 1.5f);
  hub->distance_calculate->total_distance_km = 200.0f / tank->required_distance;
  Seconds(0.1f);
  EXPECT_NEAR(Clockwise(fuel), -45.0f, 0.5f);
}

}  // namespace
