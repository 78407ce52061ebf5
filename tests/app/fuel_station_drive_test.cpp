// A player's drive to a fuel station through the real executable: the truck is
// steered with the arrow buttons (the stored steering mode) from the level's
// start to the station beside the road, stops at the pump, and a refill for
// cash is charged once, as the trace and the stored cash show.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/prefs/pref_store.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Level 5 with its truck on the road beside its yard (in a copy of the content: the game's
// own start is in the yard), on cruise at 20: east to the first junction, right, south to
// the avenue's lights, left, then left again into the station's lane. The touches
// (an arrow turns the wheels gradually, so a turn is a run of them) keep the
// rig inside its own lane all the way, so the cars and the lights never touch
// it (the same drive passes with the traffic setting at 0, 3, 5 and 9).
// A finger put down in a frame lands before the next one, and a touch clicks as it lifts, a frame
// later: each touch starts early by as many frames, so that it acts in the frame the drive was tuned to.
constexpr double kFrame = 1.0 / 60.0;
struct Touch {
  double at;  // when the button acts
  const char* button;
};
constexpr Touch kPedals[] = {{0.5, "StartGameButton"},       {1.0, "EngnieStartButton"},
                             {3.0, "CruiseButton"},          {14.0, "SpeedLimitDownButton"},
                             {14.5, "SpeedLimitDownButton"}, {119.0, "FuelCashButton"}};

enum Side { kLeft, kRight };
struct Steer {
  double at;
  Side side;
  double seconds;  // how long the arrow is held
};
constexpr Steer kSteering[] = {
    {30.5, kRight, 0.066}, {30.633, kRight, 0.1}, {30.8, kRight, 0.166}, {31.033, kRight, 0.2}, {31.3, kRight, 0.216},
    {31.583, kRight, 0.233}, {31.883, kRight, 0.233}, {32.183, kRight, 0.167}, {32.416, kRight, 0.117}, {32.6, kRight, 0.116},
    {32.783, kRight, 0.083}, {32.933, kRight, 0.1}, {33.1, kRight, 0.083}, {33.25, kRight, 0.1}, {33.416, kRight, 0.067},
    {33.55, kRight, 0.083}, {33.7, kRight, 0.066}, {33.833, kRight, 0.1}, {34, kRight, 0.116}, {34.183, kRight, 0.1},
    {34.35, kRight, 0.1}, {34.516, kRight, 0.134}, {34.716, kRight, 0.1}, {34.883, kRight, 0.117}, {35.066, kRight, 0.1},
    {35.233, kRight, 0.117}, {35.416, kRight, 0.134}, {35.616, kRight, 0.1}, {35.783, kRight, 0.117}, {35.966, kRight, 0.117},
    {36.15, kRight, 0.1}, {36.316, kRight, 0.1}, {36.483, kRight, 0.1}, {36.65, kRight, 0.083}, {36.8, kRight, 0.083},
    {36.95, kRight, 0.066}, {37.083, kRight, 0.067}, {37.216, kRight, 0.067}, {37.35, kRight, 0.066}, {37.483, kRight, 0.067},
    {37.616, kRight, 0.067}, {42.116, kLeft, 0.067}, {50.616, kLeft, 0.067}, {51.516, kLeft, 0.067}, {88.45, kLeft, 0.066},
    {88.583, kLeft, 0.067}, {88.716, kLeft, 0.067}, {88.85, kLeft, 0.066}, {88.983, kLeft, 0.067}, {89.116, kLeft, 0.1},
    {89.283, kLeft, 0.117}, {89.466, kLeft, 0.167}, {89.7, kLeft, 0.216}, {89.983, kLeft, 0.217}, {90.266, kLeft, 0.2},
    {90.533, kLeft, 0.167}, {90.766, kLeft, 0.134}, {90.966, kLeft, 0.117}, {91.15, kLeft, 0.1}, {91.316, kLeft, 0.084},
    {91.466, kLeft, 0.117}, {91.65, kLeft, 0.116}, {91.833, kLeft, 0.117}, {92.016, kLeft, 0.167}, {92.25, kLeft, 0.133},
    {92.45, kLeft, 0.133}, {92.65, kLeft, 0.1}, {92.816, kLeft, 0.084}, {92.966, kLeft, 0.084}, {93.116, kLeft, 0.1},
    {93.283, kLeft, 0.083}, {93.433, kLeft, 0.1}, {93.6, kLeft, 0.1}, {93.766, kLeft, 0.1}, {93.933, kLeft, 0.1},
    {94.1, kLeft, 0.116}, {94.283, kLeft, 0.1}, {94.45, kLeft, 0.1}, {94.616, kLeft, 0.1}, {94.783, kLeft, 0.083},
    {94.933, kLeft, 0.083}, {95.083, kLeft, 0.067}, {95.216, kLeft, 0.067}, {95.35, kLeft, 0.066}, {95.483, kLeft, 0.067},
    {95.616, kLeft, 0.067}, {103.7, kLeft, 0.066}, {105.1, kLeft, 0.066}, {106.8, kLeft, 0.066}, {106.933, kLeft, 0.067},
    {107.066, kLeft, 0.067}, {107.2, kLeft, 0.066}, {107.333, kLeft, 0.067}, {107.466, kLeft, 0.134}, {107.666, kLeft, 0.217},
    {107.95, kLeft, 0.233}, {108.25, kLeft, 0.233}, {108.55, kLeft, 0.183}, {108.8, kLeft, 0.15}, {109.016, kLeft, 0.134},
    {109.216, kLeft, 0.117}, {109.4, kLeft, 0.116}, {109.583, kLeft, 0.083}, {109.733, kLeft, 0.083}, {109.883, kLeft, 0.117},
    {110.066, kLeft, 0.067}, {110.2, kLeft, 0.116}, {110.383, kLeft, 0.117}, {110.566, kLeft, 0.084}, {110.716, kLeft, 0.117},
    {110.9, kLeft, 0.1}, {111.066, kLeft, 0.1}, {111.233, kLeft, 0.1}, {111.4, kLeft, 0.116}, {111.583, kLeft, 0.117},
    {111.766, kLeft, 0.1}, {111.933, kLeft, 0.1}, {112.1, kLeft, 0.116}, {112.283, kLeft, 0.117}, {112.466, kLeft, 0.117},
    {112.65, kLeft, 0.116}, {112.833, kLeft, 0.1}, {113, kLeft, 0.1}, {113.166, kLeft, 0.084}, {113.316, kLeft, 0.084},
    {113.466, kLeft, 0.067}, {113.6, kLeft, 0.083}, {113.75, kLeft, 0.066}, {113.883, kLeft, 0.067}, {114.016, kLeft, 0.067},
    {114.15, kLeft, 0.066}, {114.283, kLeft, 0.067}, {114.416, kLeft, 0.067}, {114.55, kLeft, 0.066}, {114.716, kLeft, 0.067},
    {114.983, kLeft, 0.067}};  // at the pump by 115.4 s: its card covers the arrows from there on

std::string DriveToTheStation() {
  std::ostringstream out;
  char line[160];
  for (const Touch& t : kPedals) {
    std::snprintf(line, sizeof line, "{\"at\": %.6f, \"touch\": \"%s\"}\n", (std::ceil(t.at * 60.0 - 1e-6) - 2) * kFrame,
                  t.button);
    out << line;
  }
  out << "{\"at\": 124.0, \"quit\": true}\n";
  // A held arrow presses as its finger lands (one frame early) and lets go as it lifts: it is held
  // for the frames from the first at or after `at` to the last before `at` + `seconds`.
  auto frame = [](double t) { return std::ceil(t * 60.0 - 1e-6); };
  for (const Steer& s : kSteering) {
    const char* button = s.side == kLeft ? "SteerLeftButton" : "SteerRightButton";
    const double first = frame(s.at), frames = frame(s.at + s.seconds) - first;
    std::snprintf(line, sizeof line, "{\"at\": %.6f, \"touch\": \"%s\", \"seconds\": %.6f}\n", (first - 1) * kFrame,
                  button, frames * kFrame - 0.001);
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
                          " --headless --seed 1 --scene 8 --level 4 --data-dir " + dir.string();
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
  // Every touch reached a shown button (a refused one stops the run): the arrows are on the HUD in this mode.
  EXPECT_EQ(Count(all, "touch refused"), 0) << testing_support::Tail(dir / "trace.jsonl");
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
