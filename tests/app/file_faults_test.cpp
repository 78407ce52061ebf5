// The real executable against files and faults someone else put in its way:
// named pipes where files belong, a file-size limit, a held store, a huge
// stored string, leftovers of a killed download and a hostile archive served
// again and again. None of them may hang it, kill it or lose the player's data.
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/run.h"
#include "platform/prefs/pref_store.h"
#include "support/python_tools.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr int kHung = 137;  // killed by the watchdog below

struct Result {
  int status = -1;
  std::string out;
};

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Runs the game with `args` (and `env` before it) under a watchdog of
// `seconds`: a run that hangs is killed and reads as kHung.
Result Longhaul(const std::string& args, const std::string& env = "", int seconds = 60, const std::string& before = "") {
  const std::string cmd = before + env + " timeout -s KILL " + std::to_string(seconds) + " " +
                          Quote(std::getenv("LONGHAUL_BIN")) + " " + args + " 2>&1";
  Result r;
  FILE* p = popen(("bash -c " + Quote(cmd)).c_str(), "r");
  if (!p) return r;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class FileFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("LONGHAUL_BIN")) GTEST_SKIP() << "LONGHAUL_BIN not set";
  }
  // A data folder that went through one start.
  fs::path Started(const testing_support::TempFolder& t) {
    const fs::path data = t / "data";
    EXPECT_EQ(Longhaul("--headless --scene 1 --frames 3 --data-dir " + Quote(data.string())).status, 0);
    return data;
  }
  static void Fifo(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
    ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0) << p;
  }
};

// A named pipe where the game expects a file: refused with a message (or left
// aside with a fallback), never waited on.
TEST_F(FileFaults, NoNamedPipeHangsTheGame) {
  struct Case {
    const char* name;
    std::function<std::string(const fs::path& root, const fs::path& data)> make;  // returns extra arguments
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"navmesh cache",
       [](const fs::path&, const fs::path& data) {
         EXPECT_EQ(Longhaul("--headless --scene 8 --level 0 --frames 3 --data-dir " + Quote(data.string())).status, 0);
         for (auto& e : fs::directory_iterator(data / "cache"))
           if (e.path().extension() == ".bin") Fifo(e.path());
         return std::string("--scene 8 --level 0 --frames 5");
       },
       0, "is not a regular file); baking again"},
      {"analytics.jsonl",
       [](const fs::path&, const fs::path& data) {
         Fifo(data / "analytics.jsonl");
         return std::string("--scene 1 --frames 5");
       },
       1, "analytics.jsonl is not a regular file"},
      {"--print-prefs on a pipe",
       [](const fs::path&, const fs::path& data) {
         Fifo(data / "prefs.sqlite3");
         return std::string("--print-prefs");
       },
       app::kExitStoreNotSaved, "prefs.sqlite3 is not a regular file"},
      {"the store",
       [](const fs::path&, const fs::path& data) {
         Fifo(data / "prefs.sqlite3");
         return std::string("--scene 1 --frames 5");
       },
       app::kExitStoreNotSaved, "prefs.sqlite3 is not a regular file"},
      {"the store's -wal",
       [](const fs::path&, const fs::path& data) {
         Fifo(data / "prefs.sqlite3-wal");
         return std::string("--scene 1 --frames 5");
       },
       app::kExitStoreNotSaved, "prefs.sqlite3-wal beside it, which is not a regular file"},
      {"levels.json in LONGHAUL_CONTENT",
       [](const fs::path& root, const fs::path&) {
         fs::copy(LONGHAUL_CONTENT_DIR, root / "content", fs::copy_options::recursive);
         Fifo(root / "content" / "levels.json");
         return std::string("--scene 8 --level 0 --frames 5");
       },
       0, "levels.json: is not a regular file"},
      {"the interface's looks",
       [](const fs::path& root, const fs::path&) {
         fs::copy(LONGHAUL_CONTENT_DIR, root / "content", fs::copy_options::recursive);
         Fifo(root / "content" / "ui" / "gameplay.json");
         return std::string("--scene 8 --level 0 --frames 5");
       },
       0, "gameplay.json: is not a regular file"},
      {"the reminders",
       [](const fs::path&, const fs::path& data) {
         Fifo(data / "reminders.json");
         return std::string("--scene 1 --frames 5");
       },
       0, "reminders.json is not a regular file"},
      {"the trace, read by nobody",
       [](const fs::path& root, const fs::path&) {
         Fifo(root / "trace.pipe");
         return "--scene 1 --frames 5 --trace " + Quote((root / "trace.pipe").string());
       },
       1, "trace.pipe is a pipe nobody reads"},
      {"the recording, read by nobody",
       [](const fs::path& root, const fs::path&) {
         Fifo(root / "run.replay");
         return "--scene 1 --frames 5 --record " + Quote((root / "run.replay").string());
       },
       1, "run.replay is a pipe nobody reads"},
      {"a script",
       [](const fs::path& root, const fs::path&) {
         Fifo(root / "script.jsonl");
         return "--scene 1 --frames 5 --script " + Quote((root / "script.jsonl").string());
       },
       2, "is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempFolder t("fifo");
    const fs::path data = Started(t);
    const std::string args = c.make(t.path(), data);
    const std::string env = fs::exists(t / "content") ? "LONGHAUL_CONTENT=" + Quote((t / "content").string()) : "";
    const Result r = Longhaul("--headless --data-dir " + Quote(data.string()) + " " + args, env, 30);
    if (r.status == kHung) {
      ADD_FAILURE() << "hung on the pipe";
      continue;
    }
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
}

// ulimit -f: a write past the limit fails as on a full disk, and each writer
// falls back (the world's meshes stay in memory; a store that cannot be
// written says so and exits 4) instead of SIGXFSZ killing the game.
TEST_F(FileFaults, AFileSizeLimitIsAFullDiskNotACrash) {
  struct Case {
    int kib;
    int status;
    const char* message;
  };
  for (const Case& c : {Case{30000, 0, "is full after"}, Case{4000, 0, "is full after"},
                        Case{8, app::kExitStoreNotSaved, "progress of this run was not saved"}}) {
    SCOPED_TRACE(c.kib);
    testing_support::TempFolder t("fsize");
    const std::string data = Quote((t / "data").string());
    const Result r = Longhaul("--headless --scene 8 --level 0 --seconds 3 --data-dir " + data, "", 120,
                              "ulimit -f " + std::to_string(c.kib) + "; ");
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
}

// One 10 MB string where the daily reward keeps its date: refused with a
// warning, read as no date, and the run goes on as always.
TEST_F(FileFaults, AHugeStoredStringIsRefusedWithAWarning) {
  testing_support::TempFolder t("huge");
  const fs::path data = Started(t);
  {
    eng::PrefStore s((data / "prefs.sqlite3").string());
    s.set_int("DailyRewardIndex", 1);
  }
  const std::string sql = "INSERT INTO prefs VALUES('Date',2,(SELECT hex(zeroblob(5000000)))) "
                          "ON CONFLICT(key) DO UPDATE SET value = excluded.value;";
  ASSERT_EQ(std::system(("sqlite3 " + Quote((data / "prefs.sqlite3").string()) + " \"" + sql + "\"").c_str()), 0);
  const Result r = Longhaul("--headless --scene 1 --frames 30 --data-dir " + Quote(data.string()));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Date holds a string longer than 1024 bytes; reading it as empty"), std::string::npos) << r.out;
  EXPECT_EQ(Count(r.out, "holds a string longer than"), 1) << "warned once";
}

// Leftovers of a download or unpack killed half-way go at the next start;
// those of a game still running stay.
TEST_F(FileFaults, TheNextStartRemovesWhatAKilledDownloadLeft) {
  testing_support::TempFolder t("leftovers");
  const fs::path data = Started(t);
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  ::waitpid(gone, nullptr, 0);
  const std::string dead = std::to_string(gone), alive = std::to_string(::getpid());
  const fs::path cp = data / "CP Plugin";
  fs::create_directories(data / (".unpack-" + dead + "-77-CP Plugin") / "sub");
  std::ofstream(data / (".unpack-" + dead + "-77-CP Plugin") / "sub" / "a.png") << "half";
  fs::create_directories(data / (".unpack-" + alive + "-78-CP Plugin"));
  std::ofstream(cp / ("com.longhaul.cargotruck.zip." + dead + ".part")) << "half";
  std::ofstream(cp / ("com.longhaul.cargotruck.zip." + alive + ".part")) << "running";
  std::ofstream(cp / "com.longhaul.cargotruck.zip.part") << "an older build's";
  std::ofstream(cp / "com.other.game.png") << "a picture";
  const fs::path trace = t / "trace.jsonl";
  const Result r = Longhaul("--headless --scene 1 --frames 5 --data-dir " + Quote(data.string()) + " --trace " +
                            Quote(trace.string()));
  EXPECT_EQ(r.status, 0) << r.out;
  std::ifstream in(trace);
  const std::string lines((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(lines.find("CP Plugin: removed 3 leftovers of an unfinished download"), std::string::npos) << lines;
  EXPECT_FALSE(fs::exists(data / (".unpack-" + dead + "-77-CP Plugin")));
  EXPECT_FALSE(fs::exists(cp / ("com.longhaul.cargotruck.zip." + dead + ".part")));
  EXPECT_FALSE(fs::exists(cp / "com.longhaul.cargotruck.zip.part"));
  EXPECT_TRUE(fs::exists(data / (".unpack-" + alive + "-78-CP Plugin")));
  EXPECT_TRUE(fs::exists(cp / ("com.longhaul.cargotruck.zip." + alive + ".part")));
  EXPECT_TRUE(fs::exists(cp / "com.other.game.png"));
}

// Kills at random moments of a first start that downloads and unpacks an
// archive: whatever the moment, the next start leaves no temporary folder and
// no partial archive behind.
TEST_F(FileFaults, KillsDuringTheDownloadLeaveNothingAfterARestart) {
  testing_support::TempFolder served("served");
  ASSERT_TRUE(testing_support::RunPython(
      {testing_support::SupportScript("make_zips.py"), served.str(), "pictures", "com.longhaul.cargotruck.zip", "9", "256"}));
  testing_support::LocalHttpServer server(served.str());
  std::mt19937 gen(28);
  std::uniform_real_distribution<double> when(0.02, 0.5);
  int unpacked = 0;
  for (int trial = 0; trial < 12; ++trial) {
    SCOPED_TRACE(trial);
    testing_support::TempFolder t("killed");
    const std::string data = (t / "data").string();
    const std::string bin = std::getenv("LONGHAUL_BIN");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execl(bin.c_str(), bin.c_str(), "--headless", "--scene", "1", "--seconds", "1000000", "--content-server",
              server.url("/files").c_str(), "--data-dir", data.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (trial < 11 || unpacked > 0) {
      std::this_thread::sleep_for(std::chrono::duration<double>(when(gen)));
    } else {
      // A loaded or sanitized machine may start too slowly for every kill above to come
      // after the unpack: the last run is killed once its pictures are there.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      std::error_code ec;
      while (!fs::exists(t / "data" / "CP Plugin" / "com.game8.png", ec) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    const Result again = Longhaul("--headless --scene 1 --frames 2 --data-dir " + Quote(data));
    EXPECT_EQ(again.status, 0) << again.out;
    for (auto& e : fs::recursive_directory_iterator(t / "data")) {
      const std::string name = e.path().filename().string();
      EXPECT_EQ(name.rfind(".unpack-", 0), std::string::npos) << e.path();
      EXPECT_EQ(name.find(".part"), std::string::npos) << e.path();
      unpacked += name == "com.game8.png";
    }
  }
  EXPECT_GT(unpacked, 0) << "no run got as far as the pictures: the kills came too early";
}

// An archive the game refuses, served for ever: two hours of a headless run
// (a fraction of a second of real time) fetch it once, not every minute of
// game time, and the trace says when it will try again.
TEST_F(FileFaults, ARefusedArchiveIsNotFetchedAgainAtOnce) {
  testing_support::TempFolder served("hostile");
  ASSERT_TRUE(testing_support::RunPython({testing_support::SupportScript("make_zips.py"), served.str(), "hostile"}));
  fs::copy_file(served / "dotdot.zip", served / "com.longhaul.cargotruck.zip");
  testing_support::LocalHttpServer server(served.str());
  testing_support::TempFolder t("refetch");
  const fs::path trace = t / "trace.jsonl";
  const Result r = Longhaul("--headless --scene 1 --seconds 7200 --content-server " + server.url("/files") +
                            " --data-dir " + Quote((t / "data").string()) + " --trace " + Quote(trace.string()));
  EXPECT_EQ(r.status, 0) << r.out;
  std::ifstream in(trace);
  const std::string lines((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(lines.find("CP Plugin: archive refused: entry"), std::string::npos) << lines;
  EXPECT_NE(lines.find("evil.png"), std::string::npos) << lines;
  EXPECT_NE(lines.find("************* CP Plugin: Retrying in 60 seconds"), std::string::npos);
  EXPECT_EQ(Count(lines, "************* CP Plugin: Downloading"), 1) << lines;
}

}  // namespace
