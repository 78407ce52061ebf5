// A player's drive to a fuel station through the real executable: the truck is
// steered with the arrow buttons (the stored steering mode) from the level's
// start to the station beside the road, stops at the pump, and a refill for
// cash is charged once, as the trace and the stored cash show.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/prefs/pref_store.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Level 5's start: east to the junction, right, south to the crossing street,
// left, then left again into the station's lane.
constexpr const char* kDriveToTheStation = R"({"at": 1.0, "tap": "EngnieStartButton"}
{"at": 3.0, "invoke": "MobileInputManager", "op": "AutoAcceleration"}
{"at": 14.0, "invoke": "MobileInputManager", "op": "SpeedLimitUpdate", "arg": "-7"}
{"at": 33.0, "invoke": "MobileInputManager", "op": "RightDown"}
{"at": 33.23, "invoke": "MobileInputManager", "op": "RightUp"}
{"at": 33.5, "invoke": "MobileInputManager", "op": "RightDown"}
{"at": 34.0, "invoke": "MobileInputManager", "op": "RightUp"}
{"at": 34.0, "invoke": "MobileInputManager", "op": "RightDown"}
{"at": 34.5, "invoke": "MobileInputManager", "op": "RightUp"}
{"at": 34.5, "invoke": "MobileInputManager", "op": "RightDown"}
{"at": 35.0, "invoke": "MobileInputManager", "op": "RightUp"}
{"at": 35.0, "invoke": "MobileInputManager", "op": "RightDown"}
{"at": 35.5, "invoke": "MobileInputManager", "op": "RightUp"}
{"at": 35.5, "invoke": "MobileInputManager", "op": "RightDown"}
{"at": 36.0, "invoke": "MobileInputManager", "op": "RightUp"}
{"at": 36.0, "invoke": "MobileInputManager", "op": "RightDown"}
{"at": 36.12, "invoke": "MobileInputManager", "op": "RightUp"}
{"at": 36.5, "invoke": "MobileInputManager", "op": "LeftDown"}
{"at": 36.79, "invoke": "MobileInputManager", "op": "LeftUp"}
{"at": 37.0, "invoke": "MobileInputManager", "op": "LeftDown"}
{"at": 37.18, "invoke": "MobileInputManager", "op": "LeftUp"}
{"at": 38.0, "invoke": "MobileInputManager", "op": "LeftDown"}
{"at": 38.06, "invoke": "MobileInputManager", "op": "LeftUp"}
{"at": 38.5, "invoke": "MobileInputManager", "op": "LeftDown"}
{"at": 38.57, "invoke": "MobileInputManager", "op": "LeftUp"}
{"at": 39.0, "invoke": "MobileInputManager", "op": "LeftDown"}
{"at": 39.08, "invoke": "MobileInputManager", "op": "LeftUp"}
{"at": 39.5, "invoke": "MobileInputManager", "op": "LeftDown"}
{"at": 39.58, "invoke": "MobileInputManager", "op": "LeftUp"}
{"at": 40.0, "invoke": "MobileInputManager", "op": "LeftDown"}
{"at": 40.07, "invoke": "MobileInputManager", "op": "LeftUp"}
{"at": 40.5, "invoke": "MobileInputManager", "op": "LeftDown"}
{"at": 40.56, "invoke": "MobileInputManager", "op": "LeftUp"}
{"at": 41.0, "invoke": "MobileInputManager", "op": "LeftDown"}
{"at": 41.06, "invoke": "MobileInputManager", "op": "LeftUp"}
{"at": 41.5, "invoke": "MobileInputManager", "op": "LeftDown"}
{"at": 41.55, "invoke": "MobileInputManager", "op": "LeftUp"}
{"at": 42.0, "invoke": "MobileInputManager", "op": "LeftDown"}
{"at": 42.04, "invoke": "MobileInputManager", "op": "LeftUp"}
{"at": 54.0, "invoke": "MobileInputManager", "op": "RightDown"}
{"at": 54.04, "invoke": "MobileInputManager", "op": "RightUp"}
{"at": 96.0, "invoke": "MobileInputManager", "op": "LeftDown"}
{"at": 96.22, "invoke": "MobileInputManager", "op": "LeftUp"}
{"at": 96.5, "invoke": "MobileInputManager", "op": "LeftDown"}
{"at": 97.0, "invoke": "MobileInputManager", "op": "LeftUp"}
{"at": 97.0, "invoke": "MobileInputManager", "op": "LeftDown"}
{"at": 97.5, "invoke": "MobileInputManager", "op": "LeftUp"}
{"at": 97.5, "invoke": "MobileInputManager", "op": "LeftDown"}
{"at": 98.0, "invoke": "MobileInputManager", "op": "LeftUp"}
{"at": 98.0, "invoke": "MobileInputManager", "op": "LeftDown"}
{"at": 98.5, "invoke": "MobileInputManager", "op": "LeftUp"}
{"at": 98.5, "invoke": "MobileInputManager", "op": "LeftDown"}
{"at": 99.0, "invoke": "MobileInputManager", "op": "LeftUp"}
{"at": 99.0, "invoke": "MobileInputManager", "op": "LeftDown"}
{"at": 99.13, "invoke": "MobileInputManager", "op": "LeftUp"}
{"at": 99.5, "invoke": "MobileInputManager", "op": "RightDown"}
{"at": 99.76, "invoke": "MobileInputManager", "op": "RightUp"}
{"at": 100.0, "invoke": "MobileInputManager", "op": "RightDown"}
{"at": 100.2, "invoke": "MobileInputManager", "op": "RightUp"}
{"at": 100.5, "invoke": "MobileInputManager", "op": "RightDown"}
{"at": 100.64, "invoke": "MobileInputManager", "op": "RightUp"}
{"at": 101.0, "invoke": "MobileInputManager", "op": "RightDown"}
{"at": 101.14, "invoke": "MobileInputManager", "op": "RightUp"}
{"at": 101.5, "invoke": "MobileInputManager", "op": "RightDown"}
{"at": 101.62, "invoke": "MobileInputManager", "op": "RightUp"}
{"at": 102.0, "invoke": "MobileInputManager", "op": "RightDown"}
{"at": 102.1, "invoke": "MobileInputManager", "op": "RightUp"}
{"at": 102.5, "invoke": "MobileInputManager", "op": "RightDown"}
{"at": 102.59, "invoke": "MobileInputManager", "op": "RightUp"}
{"at": 103.0, "invoke": "MobileInputManager", "op": "RightDown"}
{"at": 103.06, "invoke": "MobileInputManager", "op": "RightUp"}
{"at": 103.5, "invoke": "MobileInputManager", "op": "RightDown"}
{"at": 103.55, "invoke": "MobileInputManager", "op": "RightUp"}
{"at": 104.0, "invoke": "MobileInputManager", "op": "RightDown"}
{"at": 104.05, "invoke": "MobileInputManager", "op": "RightUp"}
{"at": 104.5, "invoke": "MobileInputManager", "op": "RightDown"}
{"at": 104.54, "invoke": "MobileInputManager", "op": "RightUp"}
{"at": 112.5, "invoke": "MobileInputManager", "op": "LeftDown"}
{"at": 112.54, "invoke": "MobileInputManager", "op": "LeftUp"}
{"at": 113.0, "invoke": "MobileInputManager", "op": "LeftDown"}
{"at": 113.04, "invoke": "MobileInputManager", "op": "LeftUp"}
{"at": 113.5, "invoke": "MobileInputManager", "op": "LeftDown"}
{"at": 113.54, "invoke": "MobileInputManager", "op": "LeftUp"}
{"at": 116.0, "invoke": "MobileInputManager", "op": "LeftDown"}
{"at": 116.3, "invoke": "MobileInputManager", "op": "LeftUp"}
{"at": 116.5, "invoke": "MobileInputManager", "op": "LeftDown"}
{"at": 117.0, "invoke": "MobileInputManager", "op": "LeftUp"}
{"at": 117.0, "invoke": "MobileInputManager", "op": "LeftDown"}
{"at": 117.5, "invoke": "MobileInputManager", "op": "LeftUp"}
{"at": 117.5, "invoke": "MobileInputManager", "op": "LeftDown"}
{"at": 118.0, "invoke": "MobileInputManager", "op": "LeftUp"}
{"at": 118.0, "invoke": "MobileInputManager", "op": "LeftDown"}
{"at": 118.5, "invoke": "MobileInputManager", "op": "LeftUp"}
{"at": 118.5, "invoke": "MobileInputManager", "op": "LeftDown"}
{"at": 118.81, "invoke": "MobileInputManager", "op": "LeftUp"}
{"at": 119.0, "invoke": "MobileInputManager", "op": "RightDown"}
{"at": 119.19, "invoke": "MobileInputManager", "op": "RightUp"}
{"at": 119.5, "invoke": "MobileInputManager", "op": "RightDown"}
{"at": 119.85, "invoke": "MobileInputManager", "op": "RightUp"}
{"at": 120.0, "invoke": "MobileInputManager", "op": "RightDown"}
{"at": 120.17, "invoke": "MobileInputManager", "op": "RightUp"}
{"at": 120.5, "invoke": "MobileInputManager", "op": "LeftDown"}
{"at": 120.63, "invoke": "MobileInputManager", "op": "LeftUp"}
{"at": 121.0, "invoke": "MobileInputManager", "op": "LeftDown"}
{"at": 121.14, "invoke": "MobileInputManager", "op": "LeftUp"}
{"at": 121.5, "invoke": "MobileInputManager", "op": "LeftDown"}
{"at": 121.6, "invoke": "MobileInputManager", "op": "LeftUp"}
{"at": 122.0, "invoke": "MobileInputManager", "op": "LeftDown"}
{"at": 122.09, "invoke": "MobileInputManager", "op": "LeftUp"}
{"at": 122.5, "invoke": "MobileInputManager", "op": "LeftDown"}
{"at": 122.56, "invoke": "MobileInputManager", "op": "LeftUp"}
{"at": 123.0, "invoke": "MobileInputManager", "op": "LeftDown"}
{"at": 123.05, "invoke": "MobileInputManager", "op": "LeftUp"}
{"at": 126.0, "tap": "FuelCashButton"}
{"at": 131.0, "quit": true}
)";

int Count(const std::string& all, const std::string& what) {
  int n = 0;
  for (std::size_t at = all.find(what); at != std::string::npos; at = all.find(what, at + 1)) ++n;
  return n;
}

TEST(FuelStationDrive, DrivesInStopsAtThePumpAndPaysForOneRefill) {
  const char* bin = std::getenv("LONGHAUL_BIN");
  if (!bin) GTEST_SKIP() << "LONGHAUL_BIN not set";
  testing_support::TempFolder folder("fuel-station-drive");
  const fs::path& dir = folder.path();
  const std::string run = std::string(bin) + " --headless --scene 8 --level 4 --data-dir " + dir.string();
  // A first start writes the first-run values; then the player's own choices.
  ASSERT_EQ(std::system((run + " --seconds 1 > " + (dir / "first.txt").string() + " 2>&1").c_str()), 0);
  {
    eng::PrefStore store((dir / "prefs.sqlite3").string());
    store.set_int("SteeringOption", 1);  // the arrow buttons
    store.set_int("TotalEarning", 1200);
  }
  std::ofstream(dir / "drive.jsonl") << kDriveToTheStation;
  int status = std::system((run + " --seconds 140 --script " + (dir / "drive.jsonl").string() + " --trace " +
                            (dir / "trace.jsonl").string() + " > " + (dir / "out.txt").string() + " 2>&1")
                               .c_str());
  ASSERT_EQ(status, 0) << testing_support::Tail(dir / "out.txt");
  std::ifstream in(dir / "trace.jsonl");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(Count(all, "\"text\":\"Fuel: FuelStation"), 1) << testing_support::Tail(dir / "trace.jsonl");
  EXPECT_EQ(Count(all, "\"name\":\"OutofFuel\",\"shown\":true"), 1);
  EXPECT_EQ(Count(all, "\"name\":\"FuelBarRefill\",\"shown\":true"), 1);
  EXPECT_EQ(Count(all, "\"type\":\"cash\""), 1);
  EXPECT_NE(all.find("\"type\":\"cash\",\"value\":700,\"change\":-500"), std::string::npos);
  EXPECT_NE(all.find("Fuel: tank refilled"), std::string::npos);
  eng::PrefStore store((dir / "prefs.sqlite3").string());
  EXPECT_EQ(store.get_int("TotalEarning"), 700);
}

}  // namespace
