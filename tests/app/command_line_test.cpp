// The longhaul executable: options, first runs, damaged stores.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/script.h"
#include "platform/prefs/pref_store.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Exercises the program at two levels: app::Parse and app::FramesFor are called directly, then the
// built executable is started through the shell and judged by exit status, merged output and the
// files it leaves. RunGame does the starting, and the Executable fixture supplies the data folder
// and paths handed to it. Runs that share a data folder see the store the earlier one left, so
// some tests depend on their order of runs. Traces are searched as plain text rather than parsed.
TEST(Options, BadValuesAreRefusedWithAMessage) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Several rows sit one step past a limit: 1048577 is refused where 1048576 parses below,
  // 1000000001 where 1000000000 does, and 18446744073709551616 is 2^64, one more than the largest
  // 64-bit seed. Move a limit and both tables must move with it.
  const Case cases[] = {
      {{"--scene", "9"}, "--scene takes"},
      {{"--scene", "x"}, "--scene takes"},
      {{"--scene", "99999999999999999999"}, "--scene takes"},
      {{"--level", "-1"}, "--level takes"},
      {{"--level", "4294967296"}, "--level takes"},
      {{"--frames", "0"}, "--frames takes"},
      {{"--frames", "12abc"}, "--frames takes"},
      {{"--frames", "1000000001"}, "--frames takes"},
      {{"--frames", "18446744073709551616"}, "--frames takes"},
      {{"--frames", "-3"}, "--frames takes"},
      {{"--seconds", "nan"}, "--seconds takes"},
      {{"--seconds", "inf"}, "--seconds takes"},
      {{"--seconds", "0"}, "--seconds takes"},
      {{"--seconds", "1e300"}, "--seconds takes"},
      {{"--seconds", "1e-9"}, "shorter than one frame"},
      {{"--device-memory", "-5"}, "--device-memory takes"},
      {{"--device-memory", "0"}, "--device-memory takes"},
      {{"--device-memory", "1048577"}, "--device-memory takes"},
      {{"--device-memory", "2147483648"}, "--device-memory takes"},
      {{"--seed", "-1"}, "--seed takes"},
      {{"--seed", "18446744073709551616"}, "--seed takes"},
      {{"--clock-offset-hours", "soon"}, "--clock-offset-hours takes"},
      {{"--clock-offset-hours", "1e9"}, "--clock-offset-hours takes"},
      {{"--data-dir"}, "needs a value"},
      {{"--data-dir", ""}, "--data-dir needs a folder, not an empty value"},
      {{"--trace", ""}, "--trace needs a file, not an empty value"},
      {{"--script", ""}, "--script needs a file, not an empty value"},
      {{"--screenshot", ""}, "--screenshot needs a file, not an empty value"},
      {{"--script", "--headless"}, "needs a value"},
      {{"--frames", "10", "--seconds", "2"}, "cannot be combined"},
      {{"--fly"}, "unknown option"},
      {{"--content-server", "ftp://host"}, "--content-server takes"},
      {{"--content-server", "https://host/a b"}, "--content-server takes"},
      {{"--content-server", "https://host/?x=1"}, "--content-server takes"},
      {{"--bench", "--replay", "run.replay"}, "--bench runs its own scenarios; --replay cannot be combined with it"},
      {{"--record", "run.replay", "--bench"}, "--bench runs its own scenarios; --record cannot be combined with it"},
  };
  for (const auto& c : cases) {
    auto r = app::Parse(c.args);
    // An accepted value leaves the error empty, so the search finds nothing and the row fails.
    // Only a part of the message is compared, which leaves the rest of the wording free.
    EXPECT_NE(r.error.find(c.message), std::string::npos) << ::testing::PrintToString(c.args) << ": " << r.error;
  }
  // The edges that still parse.
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"--frames", "1"}, {"--frames", "1000000000"}, {"--seconds", "0.001"}, {"--device-memory", "1048576"},
           {"--seed", "18446744073709551615"}, {"--scene", "0"}, {"--level", "18"}}) {
    EXPECT_EQ(app::Parse(args).error, "") << ::testing::PrintToString(args);
  }
  // The offset of -1.5 shows that a leading minus does not by itself turn a value into an option,
  // while "--script --headless" above is refused for want of a value.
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

// What one run left behind: its exit code, or -1 if there was none to read, and stdout and stderr
// in one string.
struct Result {
  int status;
  std::string output;
};

// Runs the game with `args` through the shell, `env` (VAR=value ...) before it.
Result RunGame(const std::string& args, const std::string& env = "") {
  // getenv gives null when the variable is unset, and a std::string must not be built from null,
  // hence the test before falling back to a longhaul found on the PATH.
  const char* bin = std::getenv("LONGHAUL_BIN");
  // The shell splits `args` itself, so callers write '' for an empty argument and must pass paths
  // without spaces. Joining stderr to stdout lets a test find a message on either stream.
  std::string cmd = env + " " + std::string(bin ? bin : "longhaul") + " " + args + " 2>&1";
  // Starting at -1 keeps a failed popen from reading as a clean exit with 0.
  Result r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
  // The output has been read to its end by now, so the child cannot be stuck writing into a full
  // pipe while pclose waits for it.
  int st = pclose(p);
  // pclose returns a wait status, not the exit code: on Linux an exit with 2 arrives as 512 and
  // WEXITSTATUS turns it back into 2.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

TEST(Options, SecondsCountFramesOfGameTime) {
  // Sixty frames make a second: 10.0 gives 600 and 0.5 gives 30.
  EXPECT_EQ(app::FramesFor(10.0), 600u);
  EXPECT_EQ(app::FramesFor(0.5), 30u);
  EXPECT_EQ(app::FramesFor(0.001), 1u);  // a part of a frame is a frame
  // A 0.001 s run is 0.06 of a frame and rounds up to 1, but 1e-9 s is so small a part that it
  // counts as none. That is the value Parse refuses as shorter than one frame.
  EXPECT_EQ(app::FramesFor(1e-9), 0u);
  EXPECT_EQ(app::FramesFor(0.0), 0u);
}

class Executable : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, which matters because `folder` is
    // still null here and F() would dereference it.
    if (!std::getenv("LONGHAUL_BIN")) GTEST_SKIP() << "LONGHAUL_BIN not set";
    folder = std::make_unique<testing_support::TempFolder>(
        std::string("cli-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Only the path is set; the folder is not made here. Tests that put a file in it before the
    // first run must create it themselves.
    dir = folder->path() / "data";
  }
  // Built from `dir` on every call, so a test that reassigns `dir` redirects its later runs,
  // FirstRun included.
  std::string D() const { return dir.string(); }
  // Names a file beside the data folder, not inside it, so scripts and traces do not mix with the
  // game's own files.
  std::string F(const std::string& name) const { return (folder->path() / name).string(); }
  Result FirstRun(int memory) {
    return RunGame("--headless --data-dir " + D() + " --scene 1 --frames 120 --device-memory " + std::to_string(memory));
  }
  // The frame count of the trace's exit line, or -1.
  static long ExitFrames(const std::string& trace) {
    // A trace that cannot be opened reads as an empty string, so it ends as -1 like one without an
    // exit line.
    std::ifstream in(trace);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string key = "\"type\":\"exit\",\"frames\":";
    auto at = all.find(key);
    // stol stops at the first character that is not a digit, so the text after the number does no
    // harm.
    return at == std::string::npos ? -1 : std::stol(all.substr(at + key.size()));
  }
  // Held by pointer because the folder is named after the running test and made in SetUp, not with
  // the fixture.
  std::unique_ptr<testing_support::TempFolder> folder;
  fs::path dir;
};

TEST_F(Executable, FirstRunWritesTheTierOfTheDevice) {
  struct Case {
    int memory;
    const char* quality;
    const char* traffic;
    bool mirror;
  };
  // Memory, then the quality and traffic expected in the store, then whether a mirror entry should
  // exist at all.
  for (Case c : {Case{4000, "2", "5", true}, Case{2000, "1", "3", false}, Case{800, "0", "0", false}}) {
    SCOPED_TRACE(c.memory);
    // Each memory size needs a data folder of its own: in a shared one the first run's tier would
    // stay and the later cases would read it.
    dir = folder->path() / ("memory-" + std::to_string(c.memory));
    Result run = FirstRun(c.memory);
    ASSERT_EQ(run.status, 0) << run.output;
    // A second process reads the store, so the values are known to have reached the disk.
    Result prefs = RunGame("--data-dir " + D() + " --print-prefs");
    ASSERT_EQ(prefs.status, 0);
    const std::string& out = prefs.output;
    // The closing brace is part of the search, so an expected 2 cannot match a stored 20.
    EXPECT_NE(out.find(std::string("{\"key\":\"QualitySettingIndex\",\"type\":\"int\",\"value\":") + c.quality + "}"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(std::string("{\"key\":\"TrafficRatio\",\"type\":\"int\",\"value\":") + c.traffic + "}"),
              std::string::npos);
    // Tests whether the key is present, not its value: only the 4000 case should have stored one.
    EXPECT_EQ(out.find("\"MirrorOn\"") != std::string::npos, c.mirror);
    EXPECT_NE(out.find("{\"key\":\"LevelNumber0\",\"type\":\"int\",\"value\":1}"), std::string::npos);
    EXPECT_NE(out.find("{\"key\":\"SteeringOption\",\"type\":\"int\",\"value\":0}"), std::string::npos);
    // Only the leading minus of the timer's value is checked, so the search text ends without a
    // closing quote.
    EXPECT_NE(out.find("\"RentTruckModeTimer\",\"type\":\"string\",\"value\":\"-"), std::string::npos);
  }
}

TEST_F(Executable, SecondRunKeepsWhatThePlayerChanged) {
  ASSERT_EQ(FirstRun(4000).status, 0);
  {
    // The inner block closes this store before the next process opens the same file.
    eng::PrefStore s(D() + "/prefs.sqlite3");
    s.set_int("QualitySettingIndex", 0);
    s.set_int("SteeringOption", 2);
    s.set_int("TotalEarning", 1234);
  }
  // Running with 800 makes a rewritten tier visible. Quality 0 is also what 800 would choose, so
  // the traffic ratio is the telling check: it must stay 5, not become 0.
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
    // A fixed generator seed gives the same 5000 bytes of rubbish on every run.
    std::mt19937 gen(3);
    for (int i = 0; i < 5000; ++i) out.put(static_cast<char>(gen()));
  }
  Result run = FirstRun(4000);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("[error]"), std::string::npos) << run.output;
  EXPECT_TRUE(fs::exists(dir / "prefs.sqlite3.damaged-1"));
  // The full 5000 bytes show that the damaged file was set aside whole.
  EXPECT_EQ(fs::file_size(dir / "prefs.sqlite3.damaged-1"), 5000u);
  eng::PrefStore s(D() + "/prefs.sqlite3");
  // 2 is the quality of a 4000 device, so the new store was filled as on a first run.
  EXPECT_EQ(s.get_int("QualitySettingIndex"), 2);
  EXPECT_EQ(s.get_int("LevelNumber0"), 1);
}

TEST_F(Executable, BadArgumentsAndFilesExitTwoWithAMessage) {
  fs::create_directories(folder->path() / "a-folder");
  // One byte over the limit. The temporary stream is destroyed at the end of the statement, so the
  // file is complete before the game reads it.
  std::ofstream(F("big.jsonl")) << std::string(app::kMaxScriptBytes + 1, '\n');
  // Well-formed JSON with a string where a boolean belongs, so the refusal comes from the type and
  // not from the syntax.
  std::ofstream(F("bad.jsonl")) << "{\"at\": 1, \"quit\": \"yes\"}\n";
  struct Case {
    std::string args;
    const char* message;
  };
  // The quoted '' reach the program as empty arguments. /dev/zero never ends, so it has to be
  // refused for what it is, not after reading it.
  const std::vector<Case> cases = {
      {"--headless --frames nope", "--frames takes"},
      {"--headless --seconds 1e-9", "shorter than one frame"},
      {"--headless --data-dir ''", "--data-dir needs a folder"},
      {"--headless --trace ''", "--trace needs a file"},
      {"--headless --script ''", "--script needs a file"},
      {"--headless --device-memory 99999999999", "--device-memory takes"},
      {"--headless --frames 5 --script " + F("a-folder"), "is not a regular file"},
      {"--headless --frames 5 --script /dev/zero", "is not a regular file"},
      {"--headless --frames 5 --script " + F("missing.jsonl"), "no such file"},
      {"--headless --frames 5 --script " + F("big.jsonl"), "larger than 4 MiB"},
      {"--headless --frames 5 --script " + F("bad.jsonl"), "script line 1: \"quit\" must be true or false"},
  };
  for (const Case& c : cases) {
    Result r = RunGame(c.args + " --data-dir " + D());
    // A later --data-dir does not hide the empty one: the parser stops at the first bad value.
    EXPECT_EQ(r.status, 2) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
  }
  Result help = RunGame("--help");
  EXPECT_EQ(help.status, 0);
  // The spacing is part of the match, so realigning the help text means changing this line too.
  EXPECT_NE(help.output.find("--seconds S              stop after S seconds of game time"), std::string::npos) << help.output;
}

TEST_F(Executable, ScriptQuitsOnlyWhenItSaysTrue) {
  struct Case {
    const char* script;
    long frames;
  };
  // At 60 frames a second 0.1 s is frame 6, where the true script stops; the false one runs on to
  // the 30 frames of --frames.
  for (Case c : {Case{"{\"at\": 0.1, \"quit\": false}\n", 30}, Case{"{\"at\": 0.1, \"quit\": true}\n", 6}}) {
    SCOPED_TRACE(c.script);
    std::ofstream(F("quit.jsonl")) << c.script;
    Result r = RunGame("--headless --data-dir " + D() + " --scene 1 --frames 30 --script " + F("quit.jsonl") +
                       " --trace " + F("trace.jsonl"));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(ExitFrames(F("trace.jsonl")), c.frames);
  }
}

// --seconds is game time with and without a window: the same frames either
// way, however long each frame takes to draw.
TEST_F(Executable, SecondsAreGameTimeInAWindowAsHeadless) {
  // The empty mode is the run with a window. The SDL variables passed below let it go without a
  // screen or a sound device.
  for (const char* mode : {"--headless", ""}) {
    SCOPED_TRACE(*mode ? mode : "window");
    Result r = RunGame(std::string(mode) + " --data-dir " + D() + " --scene 8 --level 0 --seconds 0.5 --trace " +
                           F("trace.jsonl"),
                       "SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(ExitFrames(F("trace.jsonl")), 30);
  }
}

TEST_F(Executable, TraceRecordsSceneLoadsAndEvents) {
  // The trace goes inside the data folder here, so the folder is made before the run.
  fs::create_directories(dir);
  std::string trace = D() + "/trace.jsonl";
  Result r = RunGame("--headless --data-dir " + D() + " --scene 8 --level 2 --frames 30 --trace " + trace);
  ASSERT_EQ(r.status, 0) << r.output;
  std::ifstream in(trace);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(all.find("\"type\":\"scene\",\"index\":8"), std::string::npos) << all;
  // Levels count from 0 on the command line and from 1 in the event, so --level 2 reports
  // StartLevel3.
  EXPECT_NE(all.find("\"type\":\"analytics\",\"event\":\"StartLevel3\""), std::string::npos);
  EXPECT_NE(all.find("\"type\":\"exit\",\"frames\":30"), std::string::npos);
}

// Without --seed each run draws its own free-roaming start, weather and
// reminders; the seed is in the trace, and a recording keeps it for its replay.
TEST_F(Executable, SeedComesFromTheClockUnlessGivenAndARecordingKeepsIt) {
  // Returns the text between the key and the next quote, such as 77, or an empty string when the
  // line is missing; the loop below asserts against empty so that two missing seeds cannot pass as
  // equal.
  auto seed_of = [](const std::string& trace) {
    std::ifstream in(trace);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string key = "Random seed ";
    auto at = all.find(key);
    return at == std::string::npos ? std::string() : all.substr(at + key.size(), all.find('"', at) - at - key.size());
  };
  auto weather_of = [](const std::string& trace) {
    std::ifstream in(trace);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto at = all.find("Free roaming: weather ");
    return at == std::string::npos ? std::string() : all.substr(at, all.find('"', at) - at);
  };
  std::vector<std::string> seeds, weathers;
  for (int i = 0; i < 6; ++i) {
    const std::string trace = F("t" + std::to_string(i) + ".jsonl");
    Result r = RunGame("--headless --data-dir " + D() + " --scene 8 --level 18 --frames 2 --trace " + trace);
    ASSERT_EQ(r.status, 0) << r.output;
    seeds.push_back(seed_of(trace));
    weathers.push_back(weather_of(trace));
    ASSERT_FALSE(seeds.back().empty());
    ASSERT_FALSE(weathers.back().empty());
  }
  for (int i = 1; i < 6; ++i) EXPECT_NE(seeds[i], seeds[0]) << "the same seed twice";
  bool weather_varies = false;
  // Different seeds may still draw the same weather, so one run that differs from the first is
  // enough.
  for (int i = 1; i < 6; ++i) weather_varies |= weathers[i] != weathers[0];
  EXPECT_TRUE(weather_varies) << "six runs, always " << weathers[0];

  Result given = RunGame("--headless --data-dir " + D() + " --scene 8 --level 18 --frames 2 --seed 77 --trace " + F("g.jsonl"));
  ASSERT_EQ(given.status, 0) << given.output;
  EXPECT_EQ(seed_of(F("g.jsonl")), "77");

  Result rec = RunGame("--headless --data-dir " + D() + " --scene 8 --level 18 --frames 30 --record " + F("rec.jsonl") +
                       " --trace " + F("r.jsonl"));
  ASSERT_EQ(rec.status, 0) << rec.output;
  std::ifstream header(F("rec.jsonl"));
  std::string first;
  std::getline(header, first);
  // The recording's first line must hold the seed that the same run wrote to its trace.
  EXPECT_NE(first.find("\"seed\":" + seed_of(F("r.jsonl"))), std::string::npos) << first;
  // No scene, level or seed is given and the data folder is a new one, so the matching seed and
  // weather have to come from the recording.
  Result replay = RunGame("--headless --replay " + F("rec.jsonl") + " --data-dir " + F("other") + " --trace " + F("p.jsonl"));
  ASSERT_EQ(replay.status, 0) << replay.output;
  EXPECT_EQ(seed_of(F("p.jsonl")), seed_of(F("r.jsonl")));
  EXPECT_EQ(weather_of(F("p.jsonl")), weather_of(F("r.jsonl")));
}

}  // namespace
