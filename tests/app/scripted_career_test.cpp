// A career level played through to the result screen by a script, on the
// real executable, with a small world: one street running east, the trailer
// behind the truck and the drop bay 120 m ahead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/prefs/pref_store.h"
#include "support/street_layout.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Engine start, reverse onto the trailer, then cruise at 1.5 into the bay,
// declining the offer to park automatically that the bay makes on the way in.
const char* kScript = R"({"at": 0.3, "invoke": "UIManager", "op": "StartGame"}
{"at": 0.5, "invoke": "UIManager", "op": "EngnieStart"}
{"at": 2.0, "invoke": "MobileInputManager", "op": "GearValue"}
{"at": 2.1, "invoke": "MobileInputManager", "op": "ThrottleDown"}
{"at": 7.0, "invoke": "MobileInputManager", "op": "ThrottleUp"}
{"at": 7.1, "invoke": "MobileInputManager", "op": "GearValue"}
{"at": 7.2, "invoke": "MobileInputManager", "op": "SpeedLimitUpdate", "arg": -11.86}
{"at": 7.3, "invoke": "MobileInputManager", "op": "HandBrakeUp"}
{"at": 7.4, "invoke": "MobileInputManager", "op": "AutoAcceleration"}
{"at": 94.5, "invoke": "UIManager", "op": "AutoParking", "arg": false}
{"at": 94.6, "invoke": "MobileInputManager", "op": "AutoAcceleration"}
{"at": 120, "quit": true}
)";

TEST(ScriptedCareer, PlaysToTheResultScreenAndPays) {
  const char* bin = std::getenv("LONGHAUL_BIN");
  if (!bin) GTEST_SKIP() << "LONGHAUL_BIN not set";
  testing_support::TempFolder folder("scripted-career");
  const fs::path& dir = folder.path();
  fs::path content = dir / "content";
  fs::create_directories(content / "world");
  fs::create_directories(content / "vehicles");
  fs::copy_file(fs::path(LONGHAUL_CONTENT_DIR) / "levels.json", content / "levels.json");
  fs::copy_file(fs::path(LONGHAUL_CONTENT_DIR) / "vehicles" / "trucks.json", content / "vehicles" / "trucks.json");
  std::ofstream(content / "world" / "road_network.json") << testlayout::kStreet;
  std::ofstream(dir / "run.jsonl") << kScript;

  std::string cmd = "LONGHAUL_CONTENT=" + content.string() + " " + bin + " --headless --seed 1 --seconds 150 --scene 8 --level 1 --data-dir " +
                    (dir / "data").string() + " --script " + (dir / "run.jsonl").string() + " --trace " +
                    (dir / "trace.jsonl").string() + " > " + (dir / "out.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << testing_support::Tail(dir / "out.txt");

  std::ifstream in(dir / "trace.jsonl");
  std::vector<std::string> dialogues;
  std::string line;
  bool completed = false;
  while (std::getline(in, line)) {
    if (line.find("\"type\":\"dialogue\"") == std::string::npos) continue;
    auto n = line.find("\"name\":\"") + 8;
    std::string name = line.substr(n, line.find('"', n) - n);
    bool shown = line.find("\"shown\":true") != std::string::npos;
    dialogues.push_back(name + (shown ? "+" : "-"));
    completed |= name == "LevelComplete" && shown;
  }
  EXPECT_TRUE(completed) << ::testing::PrintToString(dialogues);
  std::vector<std::string> expected = {"DeliveryTaskOption+", "DeliveryTaskOption-", "EngineStart+", "EngineStart-", "GamePlayUI+", "GamePlayUI-", "LevelComplete+"};
  std::size_t at = 0;
  for (const auto& d : dialogues)
    if (at < expected.size() && d == expected[at]) ++at;
  EXPECT_EQ(at, expected.size()) << ::testing::PrintToString(dialogues);

  eng::PrefStore store((dir / "data" / "prefs.sqlite3").string());
  EXPECT_EQ(store.get_int("LevelNumber2"), 1);
  EXPECT_GT(store.get_int("TotalEarning"), 500);
  EXPECT_GT(store.get_float("BestTime1"), 1.0f);
}

}  // namespace
