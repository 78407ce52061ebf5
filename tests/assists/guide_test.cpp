// The reversing guide and the parking sensor on real vehicles: when they
// show, which way the guide's colour goes, and the sensor's beat.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "settings/assist_settings.h"
#include "assists/parking_sensor.h"
#include "assists/reversing_guide.h"
#include "core/game_play_info.h"
#include "core/run.h"
#include "platform/vehicle/rig.h"

namespace {

struct AidsRig : rig::Rig {
  GamePlayInfo* hub = nullptr;
  ReversingGuide* guide = nullptr;
  ParkingSensor* sensor = nullptr;
  int saved_level = run::current_level;

  // The truck `gap` metres ahead of the trailer's kingpin, both facing +z, rotated by `yaw`.
  explicit AidsRig(float gap = 8.0f, float truck_x = 0.0f) {
    add_trailer({0, 0.05f, 0});
    add_truck({truck_x, 0.05f, 5.0f + 1.9f + gap});
    hub = world.create("Hub")->add<GamePlayInfo>();
    hub->truck = truck;
    hub->truck_vehicle_controller = vc;
    guide = world.create("Guide")->add<ReversingGuide>();
    sensor = world.create("Sensor")->add<ParkingSensor>();
    run::current_level = 0;
    run(0.5f);
  }
  ~AidsRig() { run::current_level = saved_level; }
  void Reverse(float throttle = -0.15f, float seconds = 0.5f) {
    vc->input().set_throttle(throttle);
    run(seconds);
  }
};

TEST(ReversingGuide, ShowsWhileBackingTowardsATrailerGreenOnlyWhenTheHitchMeetsTheKingpin) {
  struct Case {
    const char* what;
    float truck_x;
    float steering;
    bool reverse;
    int level;
    int setting;
    bool showing;
    bool green;
  };
  const std::vector<Case> cases = {
      {"in line, wheels straight", 0.0f, 0.0f, true, 0, 0, true, true},
      {"in line, full lock", 0.0f, 1.0f, true, 0, 0, true, false},
      {"two metres aside, wheels straight", 2.0f, 0.0f, true, 0, 0, true, false},
      {"driving forward", 0.0f, 0.0f, false, 0, 0, false, false},
      {"a later level, setting off", 0.0f, 0.0f, true, 7, 0, false, false},
      {"a later level, setting on", 0.0f, 0.0f, true, 7, 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AidsRig r(8.0f, c.truck_x);
    run::current_level = c.level;
    r.world.prefs().set_int(assists::kReversingGuide, c.setting);
    r.vc->input().set_steering(c.steering);
    r.run(0.5f);
    r.Reverse(c.reverse ? -0.15f : 0.15f, 0.3f);
    EXPECT_EQ(r.guide->showing(), c.showing);
    EXPECT_EQ(r.guide->on_target(), c.green);
    if (!c.showing) {
      EXPECT_EQ(r.guide->left->position_count(), 0);
      continue;
    }
    ASSERT_GT(r.guide->left->position_count(), 1);
    const eng::Color want = c.green ? r.guide->good : r.guide->bad;
    EXPECT_EQ(r.guide->left->start_color, want);
    EXPECT_EQ(r.guide->right->start_color, want);
    // The two tracks lie either side of the truck's rear axle, on the road, behind the truck.
    eng::Vec3 l0 = r.guide->left->points.front(), r0 = r.guide->right->points.front();
    EXPECT_NEAR(glm::distance(l0, r0), 2.1f, 0.3f);
    EXPECT_LT(std::fabs(l0.y - 0.06f), 0.15f);
    EXPECT_LT(r.guide->left->points.back().z, l0.z);
  }
}

TEST(ParkingSensor, BeepsFasterAsTheTailNearsAWallAndNotWhenSwitchedOff) {
  for (int setting : {1, 0}) {
    SCOPED_TRACE(setting);
    AidsRig r(30.0f);
    r.world.prefs().set_int(assists::kParkingSensor, setting);
    // A wall across the road 3 m behind the truck's tail (the trailer far off to the side).
    r.trailer->set_position({40, 0.05f, 0});
    eng::GameObject* wall = r.world.create("Wall");
    wall->add<eng::BoxCollider>(eng::Vec3(10, 3, 0.5f), eng::Vec3(0, 1.5f, 0));
    const float tail = assists::FixedAxle(*r.vc).y - 3.6f;  // the rearmost axle and the overhang
    wall->set_position({0, 0, tail - 3.0f});
    r.run(0.2f);
    std::vector<float> intervals;
    int beeps_before = r.sensor->beeps();
    r.vc->input().set_throttle(-0.1f);
    for (int i = 0; i < 60 * 20; ++i) {
      r.world.frame();
      if (r.sensor->interval() > 0 && (intervals.empty() || r.sensor->interval() != intervals.back()))
        intervals.push_back(r.sensor->interval());
      if (r.sensor->obstacle_distance() < 0.3f) break;
    }
    if (setting == 0) {
      EXPECT_EQ(r.sensor->beeps(), beeps_before);
      EXPECT_TRUE(intervals.empty());
      continue;
    }
    ASSERT_GT(intervals.size(), 5u);
    for (std::size_t i = 1; i < intervals.size(); ++i) EXPECT_LE(intervals[i], intervals[i - 1] + 1e-4f);
    EXPECT_GT(intervals.front(), 0.3f);
    EXPECT_LT(intervals.back(), 0.1f) << "a steady tone right at the wall";
    EXPECT_GT(r.sensor->beeps(), beeps_before + 5);
  }
}

// With audio cues on, the coupling gauge beeps too: faster as the hitch nears the kingpin.
TEST(ParkingSensor, AudioCuesBeepTheCouplingGauge) {
  for (int cues : {0, 1}) {
    SCOPED_TRACE(cues);
    AidsRig r(5.0f);
    r.world.prefs().set_int(assists::kParkingSensor, 0);
    r.world.prefs().set_int(assists::kAudioCues, cues);
    r.vc->input().set_throttle(-0.1f);
    std::vector<float> intervals;
    for (int i = 0; i < 60 * 20 && !r.vc->trailer_handler()->attached(); ++i) {
      r.world.frame();
      if (r.sensor->interval() > 0) intervals.push_back(r.sensor->interval());
    }
    ASSERT_TRUE(r.vc->trailer_handler()->attached());
    if (!cues) {
      EXPECT_TRUE(intervals.empty());
      continue;
    }
    ASSERT_GT(intervals.size(), 10u);
    EXPECT_LT(intervals.back(), intervals.front());
  }
}

}  // namespace
