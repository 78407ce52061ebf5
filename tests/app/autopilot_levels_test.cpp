// Every career level played through on the real world, through the real
// executable, by the touch autopilot: fingers only on what the screen shows,
// on a first-run store (a 1 GB device's for the first level, a 4 GB device's
// for the rest). The level completes, pays and unlocks the next.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/prefs/pref_store.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class AutopilotLevel : public ::testing::TestWithParam<int> {};

TEST_P(AutopilotLevel, CompletesPaysAndUnlocksTheNext) {
  const char* bin = std::getenv("LONGHAUL_BIN");
  if (!bin) GTEST_SKIP() << "LONGHAUL_BIN not set";
  const int level = GetParam();
  testing_support::TempFolder folder("autopilot-level-" + std::to_string(level));
  const fs::path& dir = folder.path();
  // At the first-run quality, so with AI traffic, lights and pedestrians on the way after the first.
  std::string cmd = std::string(bin) + " --headless --autopilot-touch --seed 1 --scene 8 --level " + std::to_string(level) +
                    " --device-memory " + (level == 0 ? "1000" : "4000") + " --data-dir " + dir.string() + " --trace " +
                    (dir / "trace.jsonl").string() + " > " + (dir / "out.txt").string() + " 2>&1";
  int status = std::system(cmd.c_str());
  ASSERT_EQ(status, 0) << testing_support::Tail(dir / "out.txt");
  std::ifstream in(dir / "trace.jsonl");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(all.find("\"name\":\"" + std::string(level == 17 ? "GameComplete" : "LevelComplete") + "\",\"shown\":true"),
            std::string::npos);
  // The run had traffic to get through (a 1 GB device runs none).
  EXPECT_NE(all.find("\"text\":\"Traffic: amount "), std::string::npos);
  if (level > 0) {
    EXPECT_EQ(all.find("\"text\":\"Traffic: amount 0,"), std::string::npos);
  }
  eng::PrefStore store((dir / "prefs.sqlite3").string());
  if (level < 17) {
    EXPECT_EQ(store.get_int("LevelNumber" + std::to_string(level + 1)), 1);
  }
  EXPECT_GE(store.get_int("TotalEarning"), 2000);  // reward and parking bonus
  // The levels whose highway leg passes a toll plaza pay its toll on the way, once.
  const bool toll_road = level == 3 || level == 5 || level == 7 || level == 9 || level == 11 || level == 15;
  int tolls = 0;
  for (auto t = all.find("\"rule\":\"toll\""); t != std::string::npos; t = all.find("\"rule\":\"toll\"", t + 1)) ++tolls;
  EXPECT_EQ(tolls, toll_road ? 1 : 0);
  // The time taken is at most the run's own length (the timer stood still under the cards).
  const float best = store.get_float("BestTime" + std::to_string(level));
  EXPECT_GT(best, 1.0f);
  const std::string exit = "\"type\":\"exit\",\"frames\":";
  const auto at = all.find(exit);
  ASSERT_NE(at, std::string::npos);
  EXPECT_LE(best, std::stod(all.substr(at + exit.size())) / 60.0) << "the best time ran ahead of the clock";
}

INSTANTIATE_TEST_SUITE_P(Career, AutopilotLevel, ::testing::Range(0, 18));

}  // namespace
