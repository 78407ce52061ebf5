// The steering-sensitivity slider's lowest step, reached by a finger on the
// main menu's settings panel, still lets the truck with the least steering
// through the tightest turns of the first level: the autopilot completes it.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "garage_game.h"
#include "platform/device/device.h"

namespace {

TEST(SteeringByTouch, TheSlidersLowestStepStillSteersThroughLevelZero) {
  garage_game::Game g;
  if (!g.Ready()) GTEST_SKIP() << "LONGHAUL_BIN not set";
  g.Script({});
  ASSERT_EQ(g.Run("--scene 1 --frames 2"), 0) << g.Out();
  {
    // Today's reward already claimed, so nothing covers the menu; the truck with the least steering selected.
    eng::PrefStore store((g.dir / "prefs.sqlite3").string());
    store.set_int("DailyRewardIndex", 1);
    store.set_string("Date", std::to_string(eng::encode_local_date(std::chrono::system_clock::now())));
    store.set_int("Vehicle4", 1);
    store.set_int("CurrentVehicle", 4);
  }
  std::vector<std::string> lines = {R"({"at": 0.5, "touch": "SettingButton"})"};
  char line[96];
  for (int i = 0; i < 10; ++i) {
    std::snprintf(line, sizeof line, R"({"at": %.2f, "touch": "SensitivityDown"})", 1.0 + 0.2 * i);
    lines.push_back(line);
  }
  lines.push_back(R"({"at": 4.0, "quit": true})");
  g.Script(lines);
  ASSERT_EQ(g.Run("--scene 1"), 0) << g.Out();
  {
    eng::PrefStore store((g.dir / "prefs.sqlite3").string());
    EXPECT_FLOAT_EQ(store.get_float("SteeringSensitivity"), 0.2f);
  }
  g.Script({});
  EXPECT_EQ(g.Run("--scene 8 --level 0 --autopilot"), 0) << g.Out();
}

}  // namespace
