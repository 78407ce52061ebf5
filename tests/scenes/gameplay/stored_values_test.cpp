// What the gameplay scene makes of its store: a pay-out is reported after it
// is stored (and as stored when the write fails), and tampered values are
// replaced before they reach the truck.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

#include "driving/mobile_input_manager.h"
#include "gameplay/game_manager.h"
#include "gameplay/level_designing.h"
#include "gameplay/time_system.h"
#include "support/gameplay_fixture.h"
#include "vehicle/vehicles.h"

namespace {

// Ends levels on the loaded gameplay scene and compares the preference store, the kept trace lines
// and the running truck. Pay fixes the amounts and completes the current job, and Line turns a
// piece of trace text into a position, so a test can tell which of two reports came first. The
// failure tests refuse writes just around the call under test. The last test goes the other way:
// it fills the store with bad values first and loads the scene on top of them.
class StoredValues : public GameplayFixture {
 protected:
  // Gives the index of the first match, or -1 for none. As -1 sorts before every real line, an
  // order check must rule it out first.
  int Line(const std::string& part) {
    const auto& lines = world.trace().lines();
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].find(part) != std::string::npos) return static_cast<int>(i);
    return -1;
  }
  void Pay() {
    // The job index belongs to the loaded scene, so Pay has to come after Load.
    auto& level = hub->levels_designing->levels[static_cast<size_t>(hub->levels_designing->current_job_index)];
    level.level_reward = 2000;
    hub->parking_bonus = 500;
    hub->game_manager->LevelComplete();
  }
};

TEST_F(StoredValues, PayOutIsReportedOnceStored) {
  world.trace().set_keep(true);
  Load(3);
  store->world().prefs().set_int("TotalEarning", 100);
  // 100 stored + 2000 reward + 500 parking bonus = 2600, the cash looked for next.
  Pay();
  int cash = Line("\"type\":\"cash\",\"value\":2600");
  int event = Line("\"event\":\"CompleteLevel4\"");
  ASSERT_GE(cash, 0);
  ASSERT_GE(event, 0);
  EXPECT_LT(cash, event) << "analytics told of the completion before the cash was stored";
  EXPECT_LT(Line("\"event\":\"LevelCompleteFirstTime3\""), event);
  // Also proves that the line exists: a missing one gives -1, which passes the check above but
  // cannot be greater than cash.
  EXPECT_GT(Line("\"event\":\"LevelCompleteFirstTime3\""), cash);
}

TEST_F(StoredValues, FailedPayOutIsAnErrorAndTheTraceShowsTheStoredCash) {
  world.trace().set_keep(true);
  Load(3);
  store->world().prefs().set_int("TotalEarning", 100);
  world.prefs().fail_writes_for_test(13);  // SQLITE_FULL: as a full disk answers
  Pay();
  world.prefs().fail_writes_for_test(0);
  EXPECT_EQ(store->Cash(), 100);
  EXPECT_EQ(store->LevelStatus(4), 0) << "a part of the pay-out was kept";
  EXPECT_FALSE(store->FirstLevelComplete());
  EXPECT_GE(Line("\"type\":\"cash\",\"value\":100,\"change\":0"), 0);
  // Here -1 is the wanted answer: no line may hold 100 + 2000 + 500.
  EXPECT_LT(Line("\"value\":2600"), 0) << "the trace showed the intended cash";
  EXPECT_GE(Line("\"level\":\"error\",\"text\":\"Preference store:"), 0);
  EXPECT_FALSE(world.prefs().status().saving());
}

TEST_F(StoredValues, FailedWriteAtFailIsReportedAsStored) {
  world.trace().set_keep(true);
  Load(2);
  store->world().prefs().set_int("TotalEarning", 500);
  hub->rule_violation_points = 100;
  world.prefs().fail_writes_for_test(13);
  hub->game_manager->LevelFail();
  world.prefs().fail_writes_for_test(0);
  EXPECT_EQ(store->Cash(), 500);
  EXPECT_GE(Line("\"type\":\"cash\",\"value\":500,\"change\":0"), 0);
  // The fail event still goes out, once, although the write was refused.
  EXPECT_EQ(Events("FailLevel3"), 1);
}

TEST_F(StoredValues, TamperedValuesAreReplacedBeforeTheyReachTheTruck) {
  auto& p = world.prefs();
  p.set_int("ResetDefaultSettings", 1);  // a store that went through its first run
  p.set_int("StartUpSetting", 1);
  p.set_int("Vehicle0", 1);
  p.set_int("CurrentVehicle", 0);
  p.set_int("Vehicle0CurrentEngine", INT_MAX);
  p.set_int("Vehicle0CurrentWheel", INT_MIN);
  p.set_float("SteeringSensitivity", FLT_MAX);
  p.set_float("BestTime3", std::numeric_limits<float>::infinity());
  p.set_int("SteeringOption", 9);
  p.set_int("QualitySettingIndex", -5);
  p.set_int("TrafficRatio", INT_MAX);
  p.set_int("CurrentMode", 7);
  p.set_int("LastSelectedLevel", 99);
  // Loading comes after all the values are set, so the set-up meets them as it would on a real
  // start.
  Load(3, 4000);
  Vehicles* cat = Vehicles::instance.get();
  ASSERT_NE(cat, nullptr);
  EXPECT_EQ(cat->CurrentEngine(0), -1);
  EXPECT_EQ(cat->CurrentWheel(0), -1);
  EXPECT_FLOAT_EQ(cat->SteeringSensitivity(), 0.5f);
  EXPECT_EQ(store->BestTime(3), 0.0f);
  EXPECT_EQ(store->SteeringOption(), 0);
  EXPECT_EQ(store->QualitySettingIndex(), 2);  // the first-run tier of a 4000 MB device
  EXPECT_EQ(store->TrafficRatio(), 5);
  EXPECT_EQ(store->CurrentMode(), 0);
  EXPECT_EQ(store->LastSelectedLevel(), 0);
  EXPECT_FLOAT_EQ(hub->mobile_Input->engine_speed_capacity, hub->mobile_Input->engine_limit[0]);
  auto* vc = hub->truck_vehicle_controller.get();
  ASSERT_NE(vc, nullptr);
  EXPECT_TRUE(std::isfinite(vc->low_speed_steer_angle));
  EXPECT_LT(vc->low_speed_steer_angle, 90.0f);
  EXPECT_TRUE(world.log().contains("Vehicle0CurrentEngine"));
  // Infinity is shown as 1,000,000,000 seconds: 16,666,666 full minutes and 40 seconds over.
  EXPECT_EQ(TimeSystem::Format(std::numeric_limits<float>::infinity()), "16666666:40");
  EXPECT_EQ(TimeSystem::Format(std::numeric_limits<float>::quiet_NaN()), "00:00");
  Frames(30);  // the truck drives on sane values
  EXPECT_TRUE(std::isfinite(vc->speed()));
}

}  // namespace
