// The real executable killed (SIGKILL) at random moments of a first start and
// of a level's completion: whatever moment it dies, the store holds all of the
// first-run values or none, all of a pay-out or none, and analytics.jsonl
// never tells of a completion the store does not hold.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/prefs/pref_store.h"
#include "support/street_layout.h"

// POSIX leaves this declaration to the program; Spawn copies the variables from it for the child.
extern char** environ;
namespace fs = std::filesystem;

namespace {

// The number of kills in each KillMany call, shared out among the workers rather than done by each
// of them.
constexpr int kTrials = 110;
constexpr int kParallel = 6;

// mkdtemp writes the final name over the X's, so it needs a mutable string. Returns an empty path
// on failure, which SetUp asserts against.
fs::path MakeTempDir(const char* what) {
  std::string templ = (fs::temp_directory_path() / (std::string("longhaul-") + what + "-XXXXXX")).string();
  if (!mkdtemp(templ.data())) return {};
  return templ;
}

// Starts the game with `args`; output goes to /dev/null.
pid_t Spawn(const std::vector<std::string>& args, const std::string& content) {
  std::vector<std::string> env_text;
  // An inherited LONGHAUL_CONTENT is dropped first, so the child sees either the folder passed in
  // or, for an empty `content`, no such variable at all.
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("LONGHAUL_CONTENT=", 0) != 0) env_text.emplace_back(*e);
  if (!content.empty()) env_text.push_back("LONGHAUL_CONTENT=" + content);
  std::vector<char*> envp, argv;
  // The pointers are taken only once env_text is complete: a later push_back could move the
  // strings and leave them dangling. The arguments are copied for a similar reason, since argv
  // wants writable char pointers.
  for (auto& s : env_text) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> a = args;
  for (auto& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // posix_spawn takes argv[0] as a path and does not search PATH. A failure is folded into pid -1,
  // which RunOrKill turns into a negative time.
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

// Runs to the end, or kills after `kill_after` (negative: never). Returns the wall time taken.
double RunOrKill(const std::vector<std::string>& args, const std::string& content, double kill_after) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = Spawn(args, content);
  if (pid < 0) return -1.0;
  if (kill_after >= 0.0) {
    // The delay starts after the spawn has returned. A child that ended by itself in the meantime
    // stays a zombie until waitpid, so its pid cannot have passed to another process and the kill
    // does no harm.
    std::this_thread::sleep_for(std::chrono::duration<double>(kill_after));
    kill(pid, SIGKILL);
  }
  int status = 0;
  // Reaping the child before returning means it can no longer write when the caller opens its
  // files. The exit status is not passed on, so callers judge a run by what it left behind.
  waitpid(pid, &status, 0);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A file that cannot be opened gives no lines, and a last line without its newline is still
// returned, so a line cut short by a kill reaches the checks.
std::vector<std::string> Lines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// A copy of a store's contents, usable after the store itself is closed.
struct Stored {
  std::map<std::string, eng::PrefEntry> keys;
  bool quarantined = false;
  bool saving = false;
  bool has(const std::string& k) const { return keys.count(k) > 0; }
  // A missing key reads as 0, just like a stored 0; use has() where the two must be told apart.
  std::int64_t i(const std::string& k) const { return has(k) ? keys.at(k).int_value : 0; }
};

Stored Read(const fs::path& data) {
  Stored s;
  eng::PrefStore store((data / "prefs.sqlite3").string());
  s.quarantined = !store.quarantined_path().empty();
  s.saving = store.status().state == eng::PrefState::Saved;
  for (auto& e : store.all()) s.keys[e.key] = e;
  return s;
}

// Runs `trials` kills spread over [0, window] seconds, `kParallel` at a time;
// `prepare(dir)` makes the data folder, `check(dir, died_at)` judges it.
template <class Prepare, class Check>
void KillMany(double window, const std::vector<std::string>& args_without_dir, const std::string& content,
              const fs::path& root, Prepare prepare, Check check) {
  // The workers draw trial numbers from this one counter. The atomic increment hands out each
  // number once, so no two trials share a folder, and a quick worker simply takes more of them.
  std::atomic<int> next{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < kParallel; ++w) {
    workers.emplace_back([&, w] {
      // Fixed seeds, one per worker, give each worker the same series of random draws in every
      // run; which trial gets which draw still depends on scheduling.
      std::mt19937 gen(static_cast<unsigned>(1234 + w));
      std::uniform_real_distribution<double> when(0.0, window);
      for (int n; (n = next++) < kTrials;) {
        fs::path dir = root / ("trial-" + std::to_string(n));
        prepare(dir);
        std::vector<std::string> args = args_without_dir;
        args.push_back("--data-dir");
        args.push_back(dir.string());
        double at = when(gen);
        RunOrKill(args, content, at);
        // Called on the worker threads, several at once, so `check` must lock whatever it shares.
        // It also has to read all it needs here, because the folder is deleted next.
        check(dir, at);
        fs::remove_all(dir);
      }
    });
  }
  // After the joins no worker is left, so the callers read their counters and findings without the
  // lock.
  for (auto& t : workers) t.join();
}

class KilledGame : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* b = std::getenv("LONGHAUL_BIN");
    // Skipping here keeps the test body from running, but TearDown still runs, with root empty;
    // hence its check.
    if (!b) GTEST_SKIP() << "LONGHAUL_BIN not set";
    bin = b;
    root = MakeTempDir("kill");
    ASSERT_FALSE(root.empty());
  }
  void TearDown() override {
    if (!root.empty()) fs::remove_all(root);
  }
  std::string bin;
  fs::path root;
  std::mutex mu;  // guards the findings of the workers
};

TEST_F(KilledGame, FirstStartLeavesAllFirstRunValuesOrNone) {
  // Each group is written with its marker; a kill leaves the whole group or nothing of it.
  const std::map<std::string, std::vector<std::string>> groups = {
      {"ResetDefaultSettings",
       {"SteeringOption", "DirectionalTrails", "RentTruckModeTimer", "LevelNumber0", "QualitySettingIndex",
        "DefaultSettingIndex", "TrafficRatio", "MirrorOn", "MiniMap"}},
      {"FirstTimeMusicSoundSet", {"MusicVolume", "SoundVolume"}},
  };
  std::vector<std::string> args = {bin, "--headless", "--scene", "1", "--frames", "3", "--device-memory", "4000"};
  // The folder goes into a copy of the arguments, because KillMany adds a --data-dir of its own to
  // `args` for each trial.
  double full = RunOrKill([&] {
    auto a = args;
    a.insert(a.end(), {"--data-dir", (root / "reference").string()});
    return a;
  }(), "", -1.0);
  ASSERT_GT(full, 0.0);
  // The uninterrupted run has to show every marker and key first; otherwise a marker that is never
  // set would make each trial look like a clean "none".
  Stored ref = Read(root / "reference");
  for (auto& [marker, keys] : groups) {
    ASSERT_EQ(ref.i(marker), 1) << marker;
    for (auto& k : keys) ASSERT_TRUE(ref.has(k)) << k;
  }

  int complete = 0, empty = 0;
  std::vector<std::string> faults;
  // Kill times reach to 2.5 times the lone run's length, since six games side by side may run
  // slower. If the lone run takes 0.4 s, kills fall between 0 and 1.0 s.
  KillMany(
      full * 2.5, args, "", root, [](const fs::path&) {},
      [&](const fs::path& dir, double at) {
        std::string where = "killed after " + std::to_string(at) + " s: ";
        std::vector<std::string> bad;
        // A kill can come before the store file exists; that counts as empty and leaves no groups
        // to compare.
        if (fs::exists(dir / "prefs.sqlite3")) {
          Stored s = Read(dir);
          if (s.quarantined) bad.push_back(where + "the store was set aside");
          // The groups are judged separately. One group present without the other is no fault, but
          // the trial then counts under `empty`, as `complete` needs every marker.
          bool all_set = true;
          for (auto& [marker, keys] : groups) {
            bool marked = s.i(marker) == 1;
            all_set = all_set && marked;
            for (auto& k : keys)
              if (s.has(k) != marked) bad.push_back(where + marker + (marked ? " set without " : " unset with ") + k);
          }
          // This lock ends with its block. The mutex is not recursive, so still holding it at the
          // lock further down would deadlock.
          std::lock_guard<std::mutex> lock(mu);
          ++(all_set ? complete : empty);
        } else {
          std::lock_guard<std::mutex> lock(mu);
          ++empty;
        }
        for (auto& l : Lines(dir / "analytics.jsonl"))
          if (l.empty() || l.front() != '{' || l.back() != '}') bad.push_back(where + "a broken analytics line: " + l);
        std::lock_guard<std::mutex> lock(mu);
        faults.insert(faults.end(), bad.begin(), bad.end());
      });
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
  EXPECT_EQ(complete + empty, kTrials);
  std::printf("first start: %d kills left every first-run value, %d left none (a full run takes %.3f s)\n", complete,
              empty, full);
  // Both outcomes must occur, or all the kills fell on one side of the writes and the trials
  // showed nothing about the moment between.
  EXPECT_GT(complete, 0);
  EXPECT_GT(empty, 0);
}

TEST_F(KilledGame, LevelCompletionIsStoredWholeBeforeAnalyticsTellsOfIt) {
  fs::path content = root / "content";
  fs::create_directories(content / "world");
  fs::create_directories(content / "vehicles");
  fs::copy_file(fs::path(LONGHAUL_CONTENT_DIR) / "levels.json", content / "levels.json");
  fs::copy_file(fs::path(LONGHAUL_CONTENT_DIR) / "vehicles" / "trucks.json", content / "vehicles" / "trucks.json");
  // The temporary stream closes at the end of the statement, so the file is complete before any
  // game starts. The same holds for the script below.
  std::ofstream(content / "world" / "road_network.json") << testlayout::kStreet;
  // The auto-parking offer accepted at once: the level completes a few frames in.
  std::ofstream(root / "run.jsonl") << R"({"at": 0.1, "invoke": "UIManager", "op": "AutoParking", "arg": "true"})"
                                    << "\n"
                                    << R"({"at": 1.0, "quit": true})" << "\n";
  fs::path seed = root / "seed";
  // One first start makes the store that every trial copies, so the first-run values are already
  // there and a kill can only interrupt what comes later.
  ASSERT_GE(RunOrKill({bin, "--headless", "--scene", "1", "--frames", "3", "--data-dir", seed.string()}, "", -1.0), 0.0);
  ASSERT_TRUE(fs::exists(seed / "prefs.sqlite3"));
  // Each trial's log begins with these copied lines; only lines from this index on were written by
  // the trial itself.
  const std::size_t seed_events = Lines(seed / "analytics.jsonl").size();

  std::vector<std::string> args = {bin,     "--headless", "--scene", "8", "--level", "1", "--seconds", "2",
                                   "--script", (root / "run.jsonl").string()};
  auto copy_seed = [&](const fs::path& dir) {
    fs::create_directories(dir);
    for (const char* f : {"prefs.sqlite3", "analytics.jsonl"})
      if (fs::exists(seed / f)) fs::copy_file(seed / f, dir / f);
  };
  fs::path ref_dir = root / "reference";
  copy_seed(ref_dir);
  auto ref_args = args;
  ref_args.insert(ref_args.end(), {"--data-dir", ref_dir.string()});
  double full = RunOrKill(ref_args, content.string(), -1.0);
  ASSERT_GT(full, 0.0);
  Stored ref = Read(ref_dir);
  // The exact pay-out expected of each trial. The checks take any cash other than 0 as paid, which
  // relies on the seed store holding none.
  const std::int64_t paid = ref.i("TotalEarning");
  ASSERT_GT(paid, 0) << "the reference run did not pay";
  ASSERT_EQ(ref.i("LevelNumber2"), 1);
  ASSERT_TRUE(ref.has("BestTime1"));

  int stored = 0, not_stored = 0, told = 0;
  std::vector<std::string> faults;
  KillMany(full * 2.5, args, content.string(), root, copy_seed, [&](const fs::path& dir, double at) {
    std::string where = "killed after " + std::to_string(at) + " s: ";
    std::vector<std::string> bad;
    Stored s = Read(dir);
    if (s.quarantined) bad.push_back(where + "the store was set aside");
    bool cash = s.i("TotalEarning") != 0;
    bool unlocked = s.i("LevelNumber2") == 1;
    bool first = s.i("FirstLevelComplete") == 1;
    bool best = s.has("BestTime1");
    // Comparing the other three with cash is enough to prove all four equal. Cash and unlock
    // stored without a best time, for example, fails on cash != best.
    if (cash != unlocked || cash != first || cash != best)
      bad.push_back(where + "a part of the pay-out: cash " + std::to_string(s.i("TotalEarning")) + ", unlocked " +
                    std::to_string(unlocked) + ", first " + std::to_string(first) + ", best time " + std::to_string(best));
    if (cash && s.i("TotalEarning") != paid)
      bad.push_back(where + "cash " + std::to_string(s.i("TotalEarning")) + " instead of " + std::to_string(paid));
    auto lines = Lines(dir / "analytics.jsonl");
    bool completed = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      if (l.empty() || l.front() != '{' || l.back() != '}') bad.push_back(where + "a broken analytics line: " + l);
      if (i >= seed_events && l.find("\"CompleteLevel2\"") != std::string::npos) completed = true;
    }
    // Checked in one direction only: a pay-out stored but not yet reported is a valid result of a
    // kill between the two writes, while a report without the pay-out is a fault.
    if (completed && !(cash && unlocked)) bad.push_back(where + "analytics tells of CompleteLevel2 the store does not hold");
    std::lock_guard<std::mutex> lock(mu);
    // Counted by cash alone; `told` counts the trials whose own log lines report the completion.
    ++(cash ? stored : not_stored);
    told += completed;
    faults.insert(faults.end(), bad.begin(), bad.end());
  });
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
  std::printf("level completion: %d kills left the pay-out stored (%d of them reported), %d left none (run %.3f s)\n",
              stored, told, not_stored, full);
  EXPECT_GT(stored, 0);
  EXPECT_GT(not_stored, 0);
}

}  // namespace
