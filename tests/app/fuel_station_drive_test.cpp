// A player's drive to a fuel station through the real executable: the truck is
// steered with the arrow buttons (the stored steering mode) from the level's
// start to the station beside the road, stops at the pump, and a refill for
// cash is charged once, as the trace and the stored cash show.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/prefs/pref_store.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Level 5 with its truck on the road beside its yard (in a copy of the content: the game's
// own start is in the yard), on cruise at 20: east to the first junction, right, south to
// the avenue's lights, left, then left again into the station's lane. The taps
// keep the rig inside its own lane all the way, so the cars and the lights
// never touch it (the same drive passes with the traffic setting at 0, 3, 5 and 9).
constexpr const char* kPedals = R"({"at": 1.0, "tap": "EngnieStartButton"}
{"at": 3.0, "tap": "CruiseButton"}
{"at": 14.0, "tap": "SpeedLimitDownButton"}
{"at": 14.5, "tap": "SpeedLimitDownButton"}
{"at": 119.0, "tap": "FuelCashButton"}
{"at": 124.0, "quit": true}
)";

enum Side { kLeft, kRight };
struct Steer {
  double at;
  Side side;
  double seconds;  // how long the arrow is held
};
constexpr Steer kSteering[] = {
    {31, kRight, 0.15}, {31.5, kRight, 0.333}, {32, kRight, 0.416}, {32.5, kRight, 0.45}, {33, kRight, 0.3},
    {33.5, kRight, 0.183}, {34.5, kRight, 0.133}, {35, kRight, 0.183}, {35.5, kRight, 0.166}, {36, kRight, 0.116},
    {36.5, kRight, 0.1}, {37, kRight, 0.083}, {37.5, kRight, 0.066}, {38, kRight, 0.05}, {50, kLeft, 0.05},
    {50.5, kLeft, 0.05}, {51.5, kLeft, 0.05}, {89, kLeft, 0.05}, {89.5, kLeft, 0.116}, {90, kLeft, 0.25},
    {90.5, kLeft, 0.333}, {91, kLeft, 0.383}, {91.5, kLeft, 0.266}, {92, kLeft, 0.133}, {92.5, kLeft, 0.283},
    {93, kLeft, 0.316}, {93.5, kLeft, 0.166}, {94, kRight, 0.05}, {94.5, kRight, 0.05}, {99, kLeft, 0.05},
    {99.5, kLeft, 0.05}, {100, kLeft, 0.05}, {100.5, kLeft, 0.05}, {101, kLeft, 0.05}, {101.5, kLeft, 0.05},
    {107.5, kLeft, 0.05}, {108, kLeft, 0.166}, {108.5, kLeft, 0.333}, {109, kLeft, 0.4}, {109.5, kLeft, 0.35},
    {110, kLeft, 0.25}, {110.5, kLeft, 0.2}, {111, kLeft, 0.183}, {111.5, kLeft, 0.233}, {112, kLeft, 0.183},
    {112.5, kLeft, 0.15}, {113, kLeft, 0.116}, {113.5, kLeft, 0.083}, {114, kLeft, 0.066}, {114.5, kLeft, 0.066},
    {115, kLeft, 0.05}};

std::string DriveToTheStation() {
  std::ostringstream out;
  out << kPedals;
  for (const Steer& s : kSteering) {
    const char* button = s.side == kLeft ? "SteerLeftButton" : "SteerRightButton";
    char line[160];
    std::snprintf(line, sizeof line, "{\"at\": %.3f, \"press\": \"%s\"}\n{\"at\": %.3f, \"release\": \"%s\"}\n", s.at,
                  button, s.at + s.seconds, button);
    out << line;
  }
  return out.str();
}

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
  fs::copy(LONGHAUL_CONTENT_DIR, dir / "content", fs::copy_options::recursive);
  {
    const fs::path file = dir / "content" / "world" / "road_network.json";
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string from = R"("name":"truck_start_04","kind":"truck_start","lot":"yard_04","pos":[-5668.0,3350.0],"heading":180.0)";
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << "level 5's start has moved";
    text.replace(at, from.size(), R"("name":"truck_start_04","kind":"truck_start","lot":"yard_04","pos":[-5820.0,3397.75],"heading":90.0)");
    std::ofstream(file, std::ios::trunc) << text;
  }
  const std::string run = "LONGHAUL_CONTENT=" + (dir / "content").string() + " " + bin +
                          " --headless --scene 8 --level 4 --data-dir " + dir.string();
  // A first start writes the first-run values; then the player's own choices.
  ASSERT_EQ(std::system((run + " --seconds 1 > " + (dir / "first.txt").string() + " 2>&1").c_str()), 0);
  {
    eng::PrefStore store((dir / "prefs.sqlite3").string());
    store.set_int("SteeringOption", 1);  // the arrow buttons
    store.set_int("TotalEarning", 1200);
  }
  std::ofstream(dir / "drive.jsonl") << DriveToTheStation();
  int status = std::system((run + " --seconds 140 --script " + (dir / "drive.jsonl").string() + " --trace " +
                            (dir / "trace.jsonl").string() + " > " + (dir / "out.txt").string() + " 2>&1")
                               .c_str());
  ASSERT_EQ(status, 0) << testing_support::Tail(dir / "out.txt");
  std::ifstream in(dir / "trace.jsonl");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Every tap reached a shown button: the arrows are on the HUD in this mode.
  EXPECT_EQ(Count(all, "no active button"), 0) << testing_support::Tail(dir / "trace.jsonl");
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
