// The first career level played from its engine-start dialogue to the result
// screen on the real executable, with the one-touch route assist doing all
// the steering: after the touch that engages it, the script only holds the
// pedals (GAS forward, BRAKE backward: the two-pedal technique the player
// chose) and taps the buttons a player must tap (engine start, the gear lesson,
// declining the offer to park automatically).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/prefs/pref_store.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

std::string Script() {
  std::vector<std::string> lines = {
      R"({"at": 0.5, "tap": "EngnieStartButton"})",
      R"({"at": 1.5, "tap": "TutorialGearButton"})",
      R"({"at": 2.5, "tap": "RouteAssistButton"})",
      // The truck waits lined up ahead of the trailer: back onto it.
      R"({"at": 3.0, "hold": "BrakePedal", "seconds": 9})",
  };
  // Coupled: along the route to the drop point, a short press every five seconds.
  lines.push_back(R"({"at": 13.0, "hold": "ThrottlePedal", "seconds": 1.5})");
  for (int t = 18; t < 130; t += 5) lines.push_back(R"({"at": )" + std::to_string(t) + R"(, "hold": "ThrottlePedal", "seconds": 0.5})");
  // At the bay: decline parking automatically, creep in and let it roll to a stop.
  lines.push_back(R"({"at": 143.0, "tap": "falseButton"})");
  lines.push_back(R"({"at": 143.5, "hold": "ThrottlePedal", "seconds": 0.4})");
  lines.push_back(R"({"at": 180, "quit": true})");
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

TEST(AssistedLevel, TheRouteAssistCompletesTheFirstLevelWithOnlyThePedalsPressed) {
  const char* bin = std::getenv("LONGHAUL_BIN");
  if (!bin) GTEST_SKIP() << "LONGHAUL_BIN not set";
  testing_support::TempFolder folder("assisted-level");
  const fs::path& dir = folder.path();
  const std::string script = Script();

  // The script touches nothing that steers: only the pedals are held, and taps
  // go to the assist's button and to buttons every player must press.
  const std::set<std::string> pedals = {"ThrottlePedal", "BrakePedal"};
  const std::set<std::string> taps = {"EngnieStartButton", "TutorialGearButton", "RouteAssistButton", "falseButton"};
  std::istringstream lines(script);
  for (std::string line; std::getline(lines, line);) {
    auto j = nlohmann::json::parse(line);
    if (j.contains("hold")) EXPECT_TRUE(pedals.count(j["hold"])) << line;
    else if (j.contains("tap")) EXPECT_TRUE(taps.count(j["tap"])) << line;
    else EXPECT_TRUE(j.contains("quit")) << line;
  }

  fs::create_directories(dir / "data");
  {
    eng::PrefStore store((dir / "data" / "prefs.sqlite3").string());
    store.set_int("DrivingTechnique", 1);  // GAS drives forward, BRAKE backward: no gear selector
  }
  std::ofstream(dir / "run.jsonl") << script;
  std::string cmd = std::string(bin) + " --headless --seconds 180 --scene 8 --level 0 --data-dir " + (dir / "data").string() +
                    " --script " + (dir / "run.jsonl").string() + " --trace " + (dir / "trace.jsonl").string() + " > " +
                    (dir / "out.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << testing_support::Tail(dir / "out.txt");

  std::ifstream in(dir / "trace.jsonl");
  std::vector<std::string> seen;  // dialogues and prompts shown, and the assists' and pay-out's log lines, in order
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded()) continue;
    const std::string type = j.value("type", "");
    if ((type == "dialogue" || type == "prompt") && j.value("shown", false)) seen.push_back(j.value("name", ""));
    if (type == "log") {
      const std::string text = j.value("text", "");
      if (text.rfind("Route assist", 0) == 0 || text.rfind("Reversing assist", 0) == 0 || text.rfind("Parking bonus", 0) == 0)
        seen.push_back(text);
    }
  }
  const std::vector<std::string> expected = {"EngineStart",
                                             "Route assist on",
                                             "Route assist: lining up ahead of the trailer",
                                             "AttachTrailer",
                                             "Route assist: this park is assisted, no parking bonus",
                                             "ParkingDialogue",
                                             "Parking bonus 0",
                                             "LevelComplete"};
  std::size_t at = 0;
  for (const auto& s : seen)
    if (at < expected.size() && s == expected[at]) ++at;
  EXPECT_EQ(at, expected.size()) << "missing " << (at < expected.size() ? expected[at] : "") << " in "
                                 << ::testing::PrintToString(seen);
  for (const auto& s : seen) EXPECT_NE(s, "Reversing assist on") << "one touch: the park assist's button was never pressed";

  eng::PrefStore store((dir / "data" / "prefs.sqlite3").string());
  EXPECT_EQ(store.get_int("LevelNumber1"), 1) << "the next level is unlocked";
  EXPECT_GT(store.get_int("TotalEarning"), 0);
}

}  // namespace
