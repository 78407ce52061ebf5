// A new player starts the engine and looks round for four minutes: in every career level the
// truck stands where it started, with the AI traffic going by, and nothing runs into it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Runs the game executable headless once for each career level, with a script that touches only
// the start-game and engine-start buttons, then searches the trace text for what happened to the
// truck. Each level keeps its script, data, trace and output in its own temporary folder, so no
// run sees what another left behind.
class StandingTruck : public ::testing::TestWithParam<int> {};

TEST_P(StandingTruck, NothingRunsIntoItWhileItWaits) {
  const char* bin = std::getenv("LONGHAUL_BIN");
  if (!bin) GTEST_SKIP() << "LONGHAUL_BIN not set";
  const int level = GetParam();
  testing_support::TempFolder folder("standing-truck-" + std::to_string(level));
  const fs::path& dir = folder.path();
  std::ofstream(dir / "start.jsonl") << "{\"at\": 0.5, \"touch\": \"StartGameButton\"}\n"
                                        "{\"at\": 1.0, \"touch\": \"EngnieStartButton\"}\n";
  const std::string cmd = std::string(bin) + " --headless --seed 1 --scene 8 --level " + std::to_string(level) +
                          " --seconds 240 --script " + (dir / "start.jsonl").string() + " --data-dir " + dir.string() +
                          " --trace " + (dir / "trace.jsonl").string() + " > " + (dir / "out.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << testing_support::Tail(dir / "out.txt");
  std::ifstream in(dir / "trace.jsonl");
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A truck whose engine never started would also report no damage, so the start card has to be
  // seen closing before the other checks mean anything.
  ASSERT_NE(all.find("\"name\":\"EngineStart\",\"shown\":false"), std::string::npos) << "the engine was not started";
  EXPECT_EQ(all.find("\"text\":\"Traffic: amount 0,"), std::string::npos) << "no traffic to test with";
  const auto hit = all.find("Truck damaged by");
  // On failure the message quotes 80 characters from the hit, which takes in what struck the
  // truck.
  EXPECT_EQ(hit, std::string::npos) << all.substr(hit == std::string::npos ? 0 : hit, 80);
}

// Range leaves out its end, so this makes 18 tests, for levels 0 to 17.
INSTANTIATE_TEST_SUITE_P(Career, StandingTruck, ::testing::Range(0, 18));

}  // namespace
