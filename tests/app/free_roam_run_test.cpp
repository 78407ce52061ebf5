// A mode run played by the autopilot through the real executable: two jobs
// one after the other, each paid the fixed reward and the parking bonus.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/prefs/pref_store.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

int Count(const std::string& all, const std::string& what) {
  int n = 0;
  for (auto at = all.find(what); at != std::string::npos; at = all.find(what, at + 1)) ++n;
  return n;
}

TEST(FreeRoamRun, AutopilotPlaysTwoJobsInOneRunAndEachIsPaid) {
  const char* bin = std::getenv("LONGHAUL_BIN");
  if (!bin) GTEST_SKIP() << "LONGHAUL_BIN not set";
  testing_support::TempFolder folder("free-roam-run");
  const fs::path& dir = folder.path();
  // Seed 2 starts at a yard whose jobs go to a yard nearby.
  std::string cmd = std::string(bin) + " --headless --autopilot --seed 2 --scene 8 --level 18 --data-dir " +
                    dir.string() + " --trace " + (dir / "trace.jsonl").string() + " > " + (dir / "out.txt").string() +
                    " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << testing_support::Tail(dir / "out.txt");
  std::ifstream in(dir / "trace.jsonl");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(Count(all, "\"name\":\"EngineStart\",\"shown\":true"), 1);
  EXPECT_EQ(Count(all, "\"name\":\"JobSelection\",\"shown\":true"), 2);
  EXPECT_EQ(Count(all, "\"name\":\"LevelComplete\",\"shown\":true"), 2);
  EXPECT_EQ(Count(all, "\"change\":5500"), 2) << "job reward 5000 and parking bonus 500, twice";
  eng::PrefStore store((dir / "prefs.sqlite3").string());
  EXPECT_EQ(store.get_int("TotalEarning"), 11000);
}

}  // namespace
