// A career level whose delivery calls at the service station, played by the
// touch autopilot through the real executable: the bay stops the truck and hides
// the HUD, the service plays, then the HUD comes back, the drop point follows
// and the level completes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace {

TEST(ServiceStationRun, TheServicePlaysAndTheDeliveryGoesOnToTheDropPoint) {
  const char* bin = std::getenv("LONGHAUL_BIN");
  if (!bin) GTEST_SKIP() << "LONGHAUL_BIN not set";
  testing_support::TempFolder dir("service");
  // Level 12 (index 11) calls at the station in the shipped content. Fingers only, on a fixed seed: a seed
  // from the clock would draw other traffic and weather each run.
  std::string cmd = std::string(bin) + " --headless --data-dir " + dir.str() + " --scene 8 --level 11 --autopilot-touch --seed 1 --trace " +
                    (dir / "trace.jsonl").string() + " > " + (dir / "out.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << testing_support::Tail(dir / "out.txt");
  std::ifstream in(dir / "trace.jsonl");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  auto find = [&](const std::string& what, std::size_t from) {
    for (std::size_t i = from; i < lines.size(); ++i)
      if (lines[i].find(what) != std::string::npos) return i;
    return lines.size();
  };
  const std::size_t start = find("Service station: the mechanics are on their way", 0);
  ASSERT_LT(start, lines.size()) << "the truck never stopped at the service station";
  EXPECT_LT(find("\"name\":\"GamePlayUI\",\"shown\":false", start > 0 ? start - 1 : 0), start + 1) << "the HUD hides";
  const std::size_t done = find("Service station: service done", start);
  ASSERT_LT(done, lines.size());
  const std::size_t hud = find("\"name\":\"GamePlayUI\",\"shown\":true", done);
  EXPECT_LT(hud, done + 3) << "the HUD comes back with the truck";
  const std::size_t drop = find("Parking bonus 500", done);
  EXPECT_LT(drop, lines.size()) << "the delivery went on to the drop point";
  EXPECT_LT(find("\"name\":\"LevelComplete\",\"shown\":true", drop), lines.size());
  // Driven with care, through the turns and past the people at the crossings, it loses nothing.
  EXPECT_EQ(find("Cargo lost", 0), lines.size()) << lines[std::min(find("Cargo lost", 0), lines.size() - 1)];
  for (std::size_t i = start; i < done; ++i) EXPECT_EQ(lines[i].find("\"type\":\"cash\""), std::string::npos) << "the service is free";
}

}  // namespace
