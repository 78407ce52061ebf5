// The executable started twice on one data folder: the quality level the
// store holds is the one the second start draws with.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/prefs/pref_store.h"

namespace fs = std::filesystem;

namespace {

class QualityRestart : public ::testing::Test {
 protected:
  void SetUp() override {
    bin = std::getenv("LONGHAUL_BIN");
    if (!bin) GTEST_SKIP() << "LONGHAUL_BIN not set";
    std::string tmpl = (fs::temp_directory_path() / "longhaul-quality-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    ASSERT_NE(::mkdtemp(buf.data()), nullptr);
    dir = buf.data();
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }

  // Runs the gameplay scene headless; returns the levels the game applied, in order.
  std::vector<int> Start(int memory_mb, const std::string& name) {
    fs::path trace = dir / (name + ".jsonl");
    std::string cmd = std::string(bin) + " --headless --data-dir " + dir.string() +
                      " --scene 8 --level 0 --frames 30 --device-memory " + std::to_string(memory_mb) + " --trace " +
                      trace.string() + " > " + (dir / (name + ".txt")).string() + " 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << "see " << (dir / (name + ".txt"));
    std::vector<int> applied;
    std::ifstream in(trace);
    const std::string mark = "\"text\":\"Quality level ";
    for (std::string line; std::getline(in, line);)
      if (auto at = line.find(mark); at != std::string::npos && line.find(" applied\"", at) != std::string::npos)
        applied.push_back(std::atoi(line.c_str() + at + mark.size()));
    return applied;
  }

  const char* bin = nullptr;
  fs::path dir;
};

TEST_F(QualityRestart, SecondStartAppliesTheStoredLevelNotTheDevicesTier) {
  // First start on a large device: tier 2 is stored and applied.
  std::vector<int> first = Start(4000, "first");
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.back(), 2);

  // Second start on a small device (its own tier would be 0): the stored 2 holds.
  std::vector<int> second = Start(800, "second");
  ASSERT_FALSE(second.empty()) << "the second start applied no quality level";
  EXPECT_EQ(second.back(), 2);

  // A level the player chose later is the one applied at the next start.
  {
    eng::PrefStore store((dir / "prefs.sqlite3").string());
    store.set_int("QualitySettingIndex", 1);
  }
  std::vector<int> third = Start(4000, "third");
  ASSERT_FALSE(third.empty());
  EXPECT_EQ(third.back(), 1);
  eng::PrefStore store((dir / "prefs.sqlite3").string());
  EXPECT_EQ(store.get_int("QualitySettingIndex"), 1);
}

}  // namespace
