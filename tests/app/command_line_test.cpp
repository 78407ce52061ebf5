// The longhaul executable: options, first runs, damaged stores.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdlib.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/options.h"
#include "platform/prefs/pref_store.h"

namespace fs = std::filesystem;

namespace {

TEST(Options, BadValuesAreRefusedWithAMessage) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"--scene", "9"}, "--scene takes"},
      {{"--scene", "x"}, "--scene takes"},
      {{"--level", "-1"}, "--level takes"},
      {{"--frames", "0"}, "--frames takes"},
      {{"--frames", "12abc"}, "--frames takes"},
      {{"--seconds", "nan"}, "--seconds takes"},
      {{"--device-memory", "-5"}, "--device-memory takes"},
      {{"--seed", "-1"}, "--seed takes"},
      {{"--clock-offset-hours", "soon"}, "--clock-offset-hours takes"},
      {{"--data-dir"}, "needs a value"},
      {{"--frames", "10", "--seconds", "2"}, "cannot be combined"},
      {{"--fly"}, "unknown option"},
  };
  for (const auto& c : cases) {
    auto r = app::Parse(c.args);
    EXPECT_NE(r.error.find(c.message), std::string::npos) << c.args[0] << ": " << r.error;
  }
  auto ok = app::Parse({"--headless", "--scene", "8", "--level", "18", "--seconds", "2.5", "--seed", "42",
                        "--device-memory", "3000", "--offline", "--clock-offset-hours", "-1.5"});
  ASSERT_EQ(ok.error, "");
  EXPECT_TRUE(ok.options.headless);
  EXPECT_EQ(ok.options.scene, 8);
  EXPECT_EQ(ok.options.level, 18);
  EXPECT_DOUBLE_EQ(ok.options.seconds, 2.5);
  EXPECT_EQ(ok.options.seed, 42u);
  EXPECT_EQ(ok.options.device_memory, 3000);
  EXPECT_TRUE(ok.options.offline);
  EXPECT_DOUBLE_EQ(ok.options.clock_offset_hours, -1.5);
}

struct Result {
  int status;
  std::string output;
};

Result RunGame(const std::string& args) {
  const char* bin = std::getenv("LONGHAUL_BIN");
  std::string cmd = std::string(bin ? bin : "longhaul") + " " + args + " 2>&1";
  Result r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

class Executable : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("LONGHAUL_BIN")) GTEST_SKIP() << "LONGHAUL_BIN not set";
    std::string tmpl = (fs::temp_directory_path() /
                        (std::string("longhaul-cli-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                         "-XXXXXX")).string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    fs::remove_all(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string D() const { return dir.string(); }
  Result FirstRun(int memory) {
    return RunGame("--headless --data-dir " + D() + " --scene 1 --frames 120 --device-memory " + std::to_string(memory));
  }
  fs::path dir;
};

TEST_F(Executable, FirstRunWritesTheTierOfTheDevice) {
  struct Case {
    int memory;
    const char* quality;
    const char* traffic;
    bool mirror;
  };
  for (Case c : {Case{4000, "2", "5", true}, Case{2000, "1", "3", false}, Case{800, "0", "0", false}}) {
    SCOPED_TRACE(c.memory);
    fs::remove_all(dir);
    Result run = FirstRun(c.memory);
    ASSERT_EQ(run.status, 0) << run.output;
    Result prefs = RunGame("--data-dir " + D() + " --print-prefs");
    ASSERT_EQ(prefs.status, 0);
    const std::string& out = prefs.output;
    EXPECT_NE(out.find(std::string("{\"key\":\"QualitySettingIndex\",\"type\":\"int\",\"value\":") + c.quality + "}"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(std::string("{\"key\":\"TrafficRatio\",\"type\":\"int\",\"value\":") + c.traffic + "}"),
              std::string::npos);
    EXPECT_EQ(out.find("\"MirrorOn\"") != std::string::npos, c.mirror);
    EXPECT_NE(out.find("{\"key\":\"LevelNumber0\",\"type\":\"int\",\"value\":1}"), std::string::npos);
    EXPECT_NE(out.find("{\"key\":\"SteeringOption\",\"type\":\"int\",\"value\":0}"), std::string::npos);
    EXPECT_NE(out.find("\"RentTruckModeTimer\",\"type\":\"string\",\"value\":\"-"), std::string::npos);
  }
}

TEST_F(Executable, SecondRunKeepsWhatThePlayerChanged) {
  ASSERT_EQ(FirstRun(4000).status, 0);
  {
    eng::PrefStore s(D() + "/prefs.sqlite3");
    s.set_int("QualitySettingIndex", 0);
    s.set_int("SteeringOption", 2);
    s.set_int("TotalEarning", 1234);
  }
  ASSERT_EQ(FirstRun(800).status, 0);
  eng::PrefStore s(D() + "/prefs.sqlite3");
  EXPECT_EQ(s.get_int("QualitySettingIndex"), 0);
  EXPECT_EQ(s.get_int("SteeringOption"), 2);
  EXPECT_EQ(s.get_int("TotalEarning"), 1234);
  EXPECT_EQ(s.get_int("TrafficRatio"), 5);  // the first run's tier stays
}

TEST_F(Executable, DamagedStoreIsKeptAsideAndTheGameStartsFresh) {
  fs::create_directories(dir);
  {
    std::ofstream out(dir / "prefs.sqlite3", std::ios::binary);
    std::mt19937 gen(3);
    for (int i = 0; i < 5000; ++i) out.put(static_cast<char>(gen()));
  }
  Result run = FirstRun(4000);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("[error]"), std::string::npos) << run.output;
  EXPECT_TRUE(fs::exists(dir / "prefs.sqlite3.damaged-1"));
  EXPECT_EQ(fs::file_size(dir / "prefs.sqlite3.damaged-1"), 5000u);
  eng::PrefStore s(D() + "/prefs.sqlite3");
  EXPECT_EQ(s.get_int("QualitySettingIndex"), 2);
  EXPECT_EQ(s.get_int("LevelNumber0"), 1);
}

TEST_F(Executable, BadArgumentsExitNonZeroWithAMessage) {
  Result r = RunGame("--headless --frames nope");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("--frames takes"), std::string::npos);
  EXPECT_EQ(RunGame("--help").status, 0);
}

TEST_F(Executable, TraceRecordsSceneLoadsAndEvents) {
  fs::create_directories(dir);
  std::string trace = D() + "/trace.jsonl";
  Result r = RunGame("--headless --data-dir " + D() + " --scene 8 --level 2 --frames 30 --trace " + trace);
  ASSERT_EQ(r.status, 0) << r.output;
  std::ifstream in(trace);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(all.find("\"type\":\"scene\",\"index\":8"), std::string::npos) << all;
  EXPECT_NE(all.find("\"type\":\"analytics\",\"event\":\"StartLevel3\""), std::string::npos);
  EXPECT_NE(all.find("\"type\":\"exit\",\"frames\":30"), std::string::npos);
}

}  // namespace
