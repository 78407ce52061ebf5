// The executable's store and outputs when they cannot be used: a held store,
// a read-only store, links, unwritable analytics and trace files, and
// --print-prefs on whatever another tool left in the store.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

#include "app/run.h"
#include "platform/prefs/pref_store.h"

namespace fs = std::filesystem;

namespace {

// Runs the executable as a child process on a store in a scratch folder, and judges it by its exit
// status, its printed output, its trace and what is left in the store. A test first prepares or
// spoils the store, then runs the game or --print-prefs on it, then looks at the files again. The
// tests open PrefStore in narrow scopes, because a store still open in this process would count as
// held when the child starts.
struct Result {
  int status;
  std::string out;  // stdout and stderr
};

// Needs LONGHAUL_BIN to be set, which SetUp checks, as a string cannot be built from a null
// pointer. The shell parses args. The status is -1 when the pipe cannot be opened or the shell
// does not exit normally.
Result Longhaul(const std::string& args) {
  std::string cmd = std::string(std::getenv("LONGHAUL_BIN")) + " " + args + " 2>&1";
  Result r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  // Reading to the end before pclose keeps a child with much output from blocking on a full pipe
  // or writing to a closed one.
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// Binary mode keeps the comparison exact; a file that cannot be opened gives an empty string.
std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string FirstLine(const fs::path& p) {
  std::ifstream in(p);
  std::string l;
  std::getline(in, l);
  return l;
}

class StoreOutputs : public ::testing::Test {
 protected:
  // A skip or failure here leaves root empty, which tells TearDown that there is no folder to
  // remove.
  void SetUp() override {
    if (!std::getenv("LONGHAUL_BIN")) GTEST_SKIP() << "LONGHAUL_BIN not set";
    std::string t = (fs::temp_directory_path() / "longhaul-outputs-XXXXXX").string();
    // mkdtemp writes the real name over the X's in t itself, so t is the path only after this
    // call.
    ASSERT_NE(mkdtemp(t.data()), nullptr);
    root = t;
    data = root / "data";
  }
  void TearDown() override {
    // TearDown also runs after a failed assertion. The mount has to go first, since a file that is
    // a mount point cannot be deleted.
    if (mounted) umount2(mounted_path.c_str(), MNT_DETACH);
    if (!root.empty()) fs::remove_all(root);
  }
  std::string Game(const std::string& more) { return "--headless --scene 1 --frames 10 --data-dir " + data.string() + " " + more; }
  fs::path root, data;
  // True only once the bind mount has succeeded, so a skipped test unmounts nothing.
  bool mounted = false;
  fs::path mounted_path;
};

TEST_F(StoreOutputs, SecondCopyOnAHeldStoreSaysSoExitsNonZeroAndPlaysOnACopyOfIt) {
  ASSERT_EQ(Longhaul(Game("")).status, 0);
  { eng::PrefStore s((data / "prefs.sqlite3").string()); s.set_int("TotalEarning", 4321); }
  // The second copy claims the first day's reward: its cash line shows what it started from.
  std::ofstream(root / "claim.jsonl") << R"({"at": 0.1, "invoke": "DailyReward", "op": "ClaimReward"})" << "\n";
  // The shell puts the game in the background and prints its process id, the one line read back
  // below. The long run time keeps the store held until the kill.
  std::string cmd = std::string(std::getenv("LONGHAUL_BIN")) + " --headless --scene 1 --seconds 1000000 --data-dir " +
                    data.string() + " > /dev/null 2>&1 & echo $!";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  int pid = 0;
  ASSERT_EQ(std::fscanf(p, "%d", &pid), 1);
  pclose(p);
  // Wait until the first copy holds its store.
  std::string error;
  // Waits up to 5 s (100 tries, 50 ms apart). Only an "in use" error ends the wait early, because
  // a read-only open can succeed until the first copy has taken the store.
  for (int i = 0; i < 100; ++i) {
    if (!eng::PrefStore::open_read_only((data / "prefs.sqlite3").string(), error) &&
        error.find("in use") != std::string::npos)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  Result second = Longhaul(Game("--trace " + (root / "trace.jsonl").string() + " --script " + (root / "claim.jsonl").string()));
  Result print = Longhaul("--data-dir " + data.string() + " --print-prefs");
  // Both runs above need the first copy alive, so it is killed only when their results are in.
  kill(pid, SIGKILL);
  EXPECT_EQ(second.status, app::kExitStoreNotSaved) << second.out;
  EXPECT_NE(second.out.find("in use by another copy"), std::string::npos) << second.out;
  std::string first = FirstLine(root / "trace.jsonl");
  EXPECT_NE(first.find("\"type\":\"store\""), std::string::npos) << first;
  EXPECT_NE(first.find("\"saved\":false"), std::string::npos) << first;
  EXPECT_NE(first.find("in use by another copy"), std::string::npos) << first;
  // 4321 from the held store plus the reward of 1000 makes 5321; any other starting cash would
  // give another value.
  EXPECT_NE(Bytes(root / "trace.jsonl").find("\"type\":\"cash\",\"value\":5321,\"change\":1000"), std::string::npos)
      << "the held store's cash was not copied: " << Bytes(root / "trace.jsonl");
  EXPECT_EQ(print.status, app::kExitStoreNotSaved) << print.out;
  EXPECT_NE(print.out.find("cannot read the preference store"), std::string::npos) << print.out;
  EXPECT_EQ(print.out.find("{\"key\""), std::string::npos);
}

TEST_F(StoreOutputs, ReadOnlyStoreIsUntouchedAndTheRunSaysItWasNotSaved) {
  ASSERT_EQ(Longhaul(Game("")).status, 0);
  fs::path file = data / "prefs.sqlite3";
  std::string before = Bytes(file);
  mounted_path = file;
  // The private mount namespace keeps these mounts from reaching the rest of the system. Binding
  // the file onto itself makes it a mount point of its own, and a read-only mount refuses writes
  // even to root, which permission bits do not. All this needs privileges, hence the skip.
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount(file.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) != 0)
    GTEST_SKIP() << "cannot mount here";
  mounted = true;
  // The read-only flag takes effect on a bind mount only through a second, remounting call.
  ASSERT_EQ(mount(nullptr, file.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
  Result r = Longhaul(Game("--trace " + (root / "trace.jsonl").string()));
  EXPECT_EQ(r.status, app::kExitStoreNotSaved) << r.out;
  EXPECT_NE(r.out.find("read-only"), std::string::npos) << r.out;
  EXPECT_NE(FirstLine(root / "trace.jsonl").find("\"saved\":false"), std::string::npos);
  EXPECT_EQ(Bytes(file), before);
  // A store that merely refuses writes must not be set aside as damaged.
  for (auto& e : fs::directory_iterator(data)) EXPECT_EQ(e.path().string().find(".damaged-"), std::string::npos);
  // What the player has is still there to be read.
  Result print = Longhaul("--data-dir " + data.string() + " --print-prefs");
  EXPECT_EQ(print.status, 0) << print.out;
  EXPECT_NE(print.out.find("\"LevelNumber0\""), std::string::npos);
}

TEST_F(StoreOutputs, LinkedStoreIsFollowedAndADanglingLinkRefused) {
  fs::create_directories(data);
  fs::path elsewhere = root / "elsewhere.sqlite3";
  { eng::PrefStore s(elsewhere.string()); s.set_int("TotalEarning", 42); }
  fs::create_symlink(elsewhere, data / "prefs.sqlite3");
  Result r = Longhaul(Game(""));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(fs::is_symlink(data / "prefs.sqlite3"));
  {
    eng::PrefStore s(elsewhere.string());
    EXPECT_EQ(s.get_int("TotalEarning"), 42);
    EXPECT_EQ(s.get_int("ResetDefaultSettings"), 1);  // the first run landed in the link's target
  }
  // Removes the link, not the store it points to.
  fs::remove(data / "prefs.sqlite3");
  fs::create_symlink(root / "missing" / "prefs.sqlite3", data / "prefs.sqlite3");
  Result dangling = Longhaul(Game(""));
  EXPECT_EQ(dangling.status, app::kExitStoreNotSaved) << dangling.out;
  EXPECT_NE(dangling.out.find("which does not exist"), std::string::npos) << dangling.out;
  // The refused run must not create the missing folder behind the link either.
  EXPECT_FALSE(fs::exists(root / "missing"));
}

TEST_F(StoreOutputs, UnwritableOutputsStopTheRunAtStart) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas capture nothing and get both folders as arguments.
    void (*make)(const fs::path& data, const fs::path& root);
    const char* trace;  // relative to root; null for none
    const char* message;
  };
  const Case cases[] = {
      {"analytics log is a folder", [](const fs::path& d, const fs::path&) { fs::create_directories(d / "analytics.jsonl"); },
       nullptr, "cannot write the analytics log"},
      {"analytics log links to a full device",
       [](const fs::path& d, const fs::path&) {
         fs::create_directories(d);
         // /dev/full opens normally and fails on writing, so this case is caught only if a write
         // is tried at the start.
         fs::create_symlink("/dev/full", d / "analytics.jsonl");
       },
       nullptr, "cannot write the analytics log"},
      {"trace is a folder", [](const fs::path&, const fs::path& r) { fs::create_directories(r / "tracedir"); }, "tracedir",
       "cannot write the trace file"},
      {"trace on a full device", [](const fs::path&, const fs::path& r) { fs::create_symlink("/dev/full", r / "full"); },
       "full", "cannot write the trace file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case made. Links are removed without being followed, and a path
    // that is not there is no error.
    fs::remove_all(data);
    fs::remove_all(root / "tracedir");
    fs::remove(root / "full");
    c.make(data, root);
    Result r = Longhaul(Game(c.trace ? "--trace " + (root / c.trace).string() : ""));
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
}

TEST_F(StoreOutputs, PrintPrefsIsValidJsonForAnythingStored) {
  fs::create_directories(data);
  fs::path file = data / "prefs.sqlite3";
  { eng::PrefStore s(file.string()); s.set_float("MusicVolume", 0.3f); }
  // The rows hold, in turn: control characters, a newline, a quote and a backslash in a key; bytes
  // that are not valid UTF-8; a very large float; one that overflows to infinity; an integer
  // beyond 32 bits; and an unknown type. char() keeps the quote and backslash away from the shell.
  std::string sql =
      "INSERT INTO prefs VALUES(char(1,10,34,92)||'k',2,'tab'||char(9)||'x'),(CAST(X'C3FF41' AS TEXT),2,CAST(X'ED' AS TEXT)),"
      "('Huge',1,1e308),('Inf',1,9e999),('Big',0,2147483648000),('Odd',5,1);";
  ASSERT_EQ(std::system(("sqlite3 '" + file.string() + "' \"" + sql + "\"").c_str()), 0);
  Result r = Longhaul("--data-dir " + data.string() + " --print-prefs");
  EXPECT_EQ(r.status, 0) << r.out;
  std::istringstream lines(r.out);
  int n = 0;
  for (std::string l; std::getline(lines, l);) {
    if (l.rfind("longhaul:", 0) == 0) continue;  // the note about the row of unknown type
    // With exceptions off, a bad line comes back as a discarded value, so the remaining lines are
    // still checked.
    auto j = nlohmann::json::parse(l, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << l;
    ++n;
  }
  // MusicVolume, the two text rows, Huge, Inf and Big make 6; Odd gives only a note. An unescaped
  // newline in a key would split its row and upset this count.
  EXPECT_EQ(n, 6);
  EXPECT_NE(r.out.find("{\"key\":\"MusicVolume\",\"type\":\"float\",\"value\":0.3}"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("{\"key\":\"Huge\",\"type\":\"float\",\"value\":1e+308}"), std::string::npos) << r.out;
  // JSON has no infinity, so the value becomes null while the key and type stay.
  EXPECT_NE(r.out.find("{\"key\":\"Inf\",\"type\":\"float\",\"value\":null}"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"value\":2147483648000"), std::string::npos) << r.out;

  // Another tool's table: no key constraint, a NULL key.
  fs::remove(file);
  ASSERT_EQ(std::system(("sqlite3 '" + file.string() + "' \"CREATE TABLE prefs(key, type, value); INSERT INTO prefs VALUES(NULL,0,5);\"").c_str()), 0);
  Result null_key = Longhaul("--data-dir " + data.string() + " --print-prefs");
  EXPECT_EQ(null_key.status, 0) << null_key.out;
  EXPECT_NE(null_key.out.find("{\"key\":\"\",\"type\":\"int\",\"value\":5}"), std::string::npos) << null_key.out;

  // A store created by a start killed at once holds nothing; a damaged one cannot be read and is left as it is.
  fs::remove(file);
  // A file of zero bytes is a valid, empty database to SQLite, so this prints nothing and
  // succeeds.
  std::ofstream(file).close();
  Result empty = Longhaul("--data-dir " + data.string() + " --print-prefs");
  EXPECT_EQ(empty.status, 0) << empty.out;
  EXPECT_EQ(empty.out, "");
  std::ofstream(file, std::ios::binary) << std::string(5000, '\x5a');
  std::string damaged = Bytes(file);
  Result bad = Longhaul("--data-dir " + data.string() + " --print-prefs");
  EXPECT_EQ(bad.status, app::kExitStoreNotSaved) << bad.out;
  EXPECT_NE(bad.out.find("cannot read the preference store"), std::string::npos) << bad.out;
  // Reading must not repair, replace or rewrite the damaged file.
  EXPECT_EQ(Bytes(file), damaged);
}

}  // namespace
