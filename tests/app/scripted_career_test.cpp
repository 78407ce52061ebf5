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
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Engine start, reverse onto the trailer, then cruise at 1.5 into the bay,
// declining the offer to park automatically that the bay makes on the way in.
// The rig is parked and the result card comes up at about 109.5 s.
const char* kDrive = R"({"at": 0.3, "invoke": "UIManager", "op": "StartGame"}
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
)";

struct Career {
  testing_support::TempFolder folder{"scripted-career"};
  // Plays `script` on level 1 of the test street; the exit status.
  int Play(const std::string& script, const char* bin) {
    const fs::path& dir = folder.path();
    fs::path content = dir / "content";
    fs::create_directories(content / "world");
    fs::create_directories(content / "vehicles");
    fs::copy(fs::path(LONGHAUL_CONTENT_DIR) / "levels.json", content / "levels.json", fs::copy_options::overwrite_existing);
    fs::copy(fs::path(LONGHAUL_CONTENT_DIR) / "vehicles" / "trucks.json", content / "vehicles" / "trucks.json",
             fs::copy_options::overwrite_existing);
    std::ofstream(content / "world" / "road_network.json") << testlayout::kStreet;
    std::ofstream(dir / "run.jsonl") << script;
    std::string cmd = "LONGHAUL_CONTENT=" + content.string() + " " + bin + " --headless --seed 1 --seconds 150 --scene 8 --level 1 --data-dir " +
                      (dir / "data").string() + " --script " + (dir / "run.jsonl").string() + " --trace " +
                      (dir / "trace.jsonl").string() + " > " + (dir / "out.txt").string() + " 2>&1";
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  std::string Trace() const {
    std::ifstream in(folder / "trace.jsonl");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

TEST(ScriptedCareer, PlaysToTheResultScreenAndPays) {
  const char* bin = std::getenv("LONGHAUL_BIN");
  if (!bin) GTEST_SKIP() << "LONGHAUL_BIN not set";
  Career career;
  const fs::path& dir = career.folder.path();
  ASSERT_EQ(career.Play(std::string(kDrive) + R"({"at": 120, "quit": true})" + "\n", bin), 0)
      << testing_support::Tail(dir / "out.txt");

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

namespace {

// The result card by finger: the double-reward offer comes up under two seconds after the card,
// its close button takes it away, and Next is there to touch at once and leads to the level
// selection, a few seconds after the card came up (the fingers wait for each button, so the
// drive's length does not matter).
TEST(ScriptedCareer, TheResultCardOffersItsButtonsWithinSecondsAndTheOfferCloses) {
  const char* bin = std::getenv("LONGHAUL_BIN");
  if (!bin) GTEST_SKIP() << "LONGHAUL_BIN not set";
  Career career;
  const std::string fingers = R"({"at": 100, "wait": "DoubleRewardCloseButton", "seconds": 40}
{"at": 100.1, "touch": "DoubleRewardCloseButton"}
{"at": 100.2, "wait": "NextButton", "seconds": 10}
{"at": 100.3, "touch": "NextButton"}
{"at": 102, "quit": true}
)";
  ASSERT_EQ(career.Play(std::string(kDrive) + fingers, bin), 0) << testing_support::Tail(career.folder / "out.txt");
  // The game time of the first trace line holding `what`, or -1.
  const std::string trace = career.Trace();
  auto time_of = [&trace](const std::string& what) {
    const auto at = trace.find(what);
    if (at == std::string::npos) return -1.0;
    const auto line = trace.rfind('\n', at);
    const auto t = trace.find("\"t\":", line == std::string::npos ? 0 : line);
    return std::atof(trace.c_str() + t + 4);
  };
  const double card = time_of("\"name\":\"LevelComplete\",\"shown\":true");
  const double offer = time_of("\"name\":\"DoubleRewardPanel\",\"shown\":true");
  const double closed = time_of("\"name\":\"DoubleRewardPanel\",\"shown\":false");
  const double levels = time_of("\"type\":\"scene\",\"index\":3");
  ASSERT_GT(card, 0.0);
  ASSERT_GT(offer, 0.0);
  ASSERT_GT(closed, 0.0);
  ASSERT_GT(levels, 0.0) << "Next led to the level selection";
  EXPECT_LT(offer - card, 2.0) << "the offer and its close button came up " << offer - card << " s after the card";
  EXPECT_LT(card, offer);
  EXPECT_LT(offer, closed);
  EXPECT_LT(closed, levels);
  EXPECT_LT(levels - card, 3.0) << "the level selection came " << levels - card << " s after the card";
}

}  // namespace
