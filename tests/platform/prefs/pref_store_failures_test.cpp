// The preference store on real files that fail: read-only files and folders,
// a full disk, damaged files, links, values written by another tool, and the
// transaction scope. Read-only and full disks are real mounts (a read-only
// bind mount, a 64 KiB tmpfs) made in a private mount namespace; where the
// test may not mount, those cases are skipped and the injected failure of the
// store's own seam still runs.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "platform/log/log.h"
#include "platform/prefs/pref_store.h"

namespace fs = std::filesystem;
using eng::PrefState;
using eng::PrefStore;
using eng::PrefTransaction;

namespace {

// Puts real store files into bad situations and checks how the store answers. The helpers act on
// the file from outside, through mounts, a filled disk or the sqlite3 tool, and the StoreFile
// fixture gives a test its own folder and undoes the mounts. Most tests close a store first,
// change its file, then open a new store on it and compare the status, the values read and the
// bytes on disk. CanMount must run before the other mount helpers, because it moves the process
// into its own mount namespace. The transaction scope tests need no file and use a store in
// memory.
std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The SQL stands inside double quotes on a shell command line, so it must hold no double quote,
// dollar sign or backtick; single quotes are fine. Output is thrown away and only exit status 0
// counts, so a machine without the sqlite3 tool gets false just as a failed statement does.
bool Sqlite(const fs::path& db, const std::string& sql) {
  std::string cmd = "sqlite3 '" + db.string() + "' \"" + sql + "\" > /dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// Mounts made here vanish with the test process.
bool CanMount() {
  // -1 means not tried yet, 0 refused, 1 granted. The answer is kept so that the process leaves
  // its old namespace once, not at every call.
  static int ok = -1;
  // The order matters: unshare gives the process its own mount table, then the recursive
  // MS_PRIVATE stops later mounts from spreading back to the namespace it came from.
  if (ok < 0) ok = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return ok == 1;
}
// Two calls are needed because Linux does not apply MS_RDONLY while making a bind mount; only the
// remount of that bind turns it read-only.
bool BindReadOnly(const fs::path& p) {
  return mount(p.c_str(), p.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
         mount(nullptr, p.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}
// The new tmpfs hides whatever the folder held before, so a store meant to live on the small disk
// must be created after this call.
bool SmallDisk(const fs::path& p) { return mount("tmpfs", p.c_str(), "tmpfs", 0, "size=64k") == 0; }
// Fills the file system holding `dir` to the last byte.
void Fill(const fs::path& dir) {
  // Each block is flushed at once so that a full disk shows up in the stream's state and ends the
  // loop. The cap of 100000 blocks, about 51 MB, ends it on a file system that turns out not to be
  // small.
  std::ofstream out(dir / "filler", std::ios::binary);
  std::string block(512, 'x');
  for (int i = 0; i < 100000 && out; ++i) out.write(block.data(), static_cast<std::streamsize>(block.size())), out.flush();
  // Single bytes use up the room that a 512-byte write could no longer get.
  std::ofstream tail(dir / "filler2", std::ios::binary);
  for (int i = 0; i < 100000 && tail; ++i) tail.put('x'), tail.flush();
}

// Members are public because the case lambdas below reach them through a StoreFile&, which a
// derived test class may not do with protected members.
class StoreFile : public ::testing::Test {
 public:
  void SetUp() override {
    std::string t = (fs::temp_directory_path() / "prefs-fail-XXXXXX").string();
    // mkdtemp writes the unique name over the XXXXXX in t itself, so root is taken from t only
    // afterwards.
    ASSERT_NE(mkdtemp(t.data()), nullptr);
    root = t;
  }
  void TearDown() override {
    // Unmounting comes before the removal, since files under a read-only mount cannot be deleted.
    // The newest mount goes first, and MNT_DETACH takes a mount away even while something still
    // has it open.
    for (auto it = mounts.rbegin(); it != mounts.rend(); ++it) umount2(it->c_str(), MNT_DETACH);
    fs::remove_all(root);
  }
  // A store holding the player's progress, closed again.
  void MakeStore(const fs::path& p) {
    // The store is a local, so it is closed on return and the caller is free to mount over,
    // convert or damage the file.
    PrefStore s(p.string(), &log);
    s.set_int("TotalEarning", 77);
    s.set_int("LevelNumber3", 1);
  }
  // Counts every entry with ".damaged-" in its name, so a journal set aside under such a name
  // would count as well.
  int DamagedCopies(const fs::path& dir) {
    int n = 0;
    for (auto& e : fs::directory_iterator(dir)) n += e.path().filename().string().find(".damaged-") != std::string::npos;
    return n;
  }
  fs::path root;
  // Mount points in the order they were made; whoever mounts adds its path here, or TearDown
  // leaves the mount in place.
  std::vector<fs::path> mounts;
  // Stores are given a pointer to this log, which works because the fixture outlives the locals of
  // a test body.
  eng::Log log;
};

// Each case leaves a healthy store that cannot be used as it stands: it is
// never set aside, the game runs on a copy in memory and says why.
TEST_F(StoreFile, UnusableHealthyStoreIsLeftUntouchedAndRunsInMemory) {
  // One situation: make builds it in an empty folder, and the remaining fields say what the store
  // must then report.
  struct Case {
    const char* name;
    bool needs_mount;
    // Makes the situation; returns false when it cannot be made here.
    std::function<bool(StoreFile&, const fs::path& dir, const fs::path& file)> make;
    // A piece of text that status().reason must contain, not the whole message.
    const char* reason;
    bool readable;  // the memory copy starts from the file's values
  };
  const Case cases[] = {
      {"read-only file", true,
       [](StoreFile& t, const fs::path&, const fs::path& f) {
         // The store is written before the mount, as nothing can be written afterwards. The comma
         // expression records the mount only if it succeeded.
         t.MakeStore(f);
         return BindReadOnly(f) && (t.mounts.push_back(f), true);
       },
       "read-only", true},
      {"read-only folder", true,
       [](StoreFile& t, const fs::path& d, const fs::path& f) {
         // Here the whole folder turns read-only, so no journal can be created beside the file
         // either.
         t.MakeStore(f);
         return BindReadOnly(d) && (t.mounts.push_back(d), true);
       },
       "read-only", true},
      {"full disk, rollback-journal store", true,
       [](StoreFile& t, const fs::path& d, const fs::path& f) {
         // The disk is mounted before the store is made, so that the file lands on it, and
         // recorded at once so that the early return below still gets it unmounted.
         if (!SmallDisk(d)) return false;
         t.mounts.push_back(d);
         t.MakeStore(f);
         // In rollback mode SQLite needs a new journal file beside the database for a write, which
         // the full disk cannot hold. The conversion needs room itself, so Fill comes last.
         if (!Sqlite(f, "PRAGMA journal_mode=DELETE;")) return false;
         Fill(d);
         return true;
       },
       "full", true},
      {"a folder where the file should be", false,
       [](StoreFile&, const fs::path&, const fs::path& f) { return fs::create_directory(f); }, "not a regular file",
       false},
      // A named pipe would block the open, or the first read of the journal, for ever.
      {"a named pipe where the file should be", false,
       [](StoreFile&, const fs::path&, const fs::path& f) { return mkfifo(f.c_str(), 0644) == 0; }, "not a regular file",
       false},
      {"a named pipe as its journal", false,
       [](StoreFile& t, const fs::path&, const fs::path& f) {
         // mkfifo fails on a name that exists, so this case runs only when closing the store left
         // no -wal file behind. The main file is sound, yet its values are not expected in memory:
         // TotalEarning must read 0, not 77.
         t.MakeStore(f);
         return mkfifo((f.string() + "-wal").c_str(), 0644) == 0;
       },
       "-wal beside it, which is not a regular file", false},
      {"a link to nothing", false,
       [](StoreFile&, const fs::path& d, const fs::path& f) {
         // The folder "gone" does not exist either, so a store that created the link's target
         // would have to make it, which the check at the end of the loop looks for.
         fs::create_symlink(d / "gone" / "prefs.sqlite3", f);
         return true;
       },
       "does not exist", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs_mount && !CanMount()) {
      std::printf("skipped (cannot mount here): %s\n", c.name);
      continue;
    }
    // The distance from the start of the array is the case's index, so the full disk case works in
    // root/2. This holds only because c is a reference into the array, not a copy.
    fs::path dir = root / std::to_string(&c - cases);
    fs::create_directories(dir);
    fs::path file = dir / "prefs.sqlite3";
    if (!c.make(*this, dir, file)) {
      std::printf("skipped (cannot set up): %s\n", c.name);
      continue;
    }
    // Reading a named pipe here would block the test for ever, and a folder or a dangling link has
    // no bytes to compare, so only regular files are read.
    std::string before = fs::is_regular_file(file) ? Bytes(file) : "";
    // Drops messages from MakeStore and earlier cases, so the "kept in memory" found below was
    // logged by this open.
    log.clear_captured();
    {
      // The inner scope closes the store before the bytes are compared, so a write made on closing
      // would be caught too.
      PrefStore s(file.string(), &log);
      EXPECT_EQ(s.status().state, PrefState::NotSaved);
      EXPECT_FALSE(s.status().saving());
      EXPECT_NE(s.status().reason.find(c.reason), std::string::npos) << s.status().reason;
      EXPECT_TRUE(s.quarantined_path().empty());
      EXPECT_TRUE(log.contains("kept in memory"));
      EXPECT_EQ(s.get_int("TotalEarning"), c.readable ? 77 : 0);
      s.set_int("TotalEarning", 99);  // the run goes on in memory
      EXPECT_EQ(s.get_int("TotalEarning"), 99);
    }
    if (fs::is_regular_file(file)) {
      EXPECT_EQ(Bytes(file), before) << "the file was changed";
    }
    EXPECT_EQ(DamagedCopies(dir), 0);
    EXPECT_FALSE(fs::exists(dir / "gone")) << "a link's target was created";
  }
}

TEST_F(StoreFile, FullDiskWriteIsAnErrorAndKeepsWhatWasStored) {
  if (!CanMount()) GTEST_SKIP() << "cannot mount a small disk here";
  fs::path dir = root / "disk";
  fs::create_directories(dir);
  ASSERT_TRUE(SmallDisk(dir));
  mounts.push_back(dir);
  fs::path file = dir / "prefs.sqlite3";
  PrefStore s(file.string(), &log);
  // Stored while there is still room; this is the value that must survive the failed transaction.
  s.set_int("TotalEarning", 77);
  ASSERT_EQ(s.status().state, PrefState::Saved);
  Fill(dir);
  log.clear_captured();
  {
    // The transaction's scope ends before the checks below, so they see what is left once it is
    // completely over.
    PrefTransaction payout(s);
    // 200 strings of 1024 bytes come to 200 KiB, more than three times the whole 64 KiB disk, so
    // the transaction could not fit even if Fill had left some room.
    for (int i = 0; i < 200; ++i) s.set_string("Blob" + std::to_string(i), std::string(PrefStore::kMaxStringBytes, 'x'));
    s.set_int("TotalEarning", 5000);
    EXPECT_FALSE(payout.commit());
  }
  EXPECT_EQ(s.status().state, PrefState::WriteFailed);
  EXPECT_TRUE(log.contains("failed"));
  EXPECT_EQ(s.get_int("TotalEarning"), 77) << "a failed pay-out reads as stored";
  // The first string of the batch is gone as well, so the transaction was undone as a whole and
  // not only from the write that failed.
  EXPECT_EQ(s.get_string("Blob0"), "");
  // Frees the disk under the store while it stays open; the next write has to succeed without a
  // reopen.
  fs::remove(dir / "filler");
  fs::remove(dir / "filler2");
  s.set_int("LevelNumber1", 1);  // room again: later writes land
  EXPECT_EQ(s.get_int("LevelNumber1"), 1);
}

TEST_F(StoreFile, OnlyWhatSqliteCallsDamagedIsSetAsideByteForByte) {
  struct Damage {
    const char* name;
    void (*apply)(const fs::path&);
  };
  const Damage cases[] = {
      {"random bytes",
       [](const fs::path& p) {
         std::ofstream out(p, std::ios::binary | std::ios::trunc);
         // A fixed seed yields the same bytes on every run, so a failure can be repeated.
         std::mt19937 gen(11);
         for (int i = 0; i < 9000; ++i) out.put(static_cast<char>(gen()));
       }},
      {"truncated", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) / 3); }},
      {"garbage after a good header",
       [](const fs::path& p) {
         // Opening for both reading and writing keeps the existing content; output alone would
         // empty the file.
         std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
         // The first 4096 bytes, with the SQLite header among them, stay as they were, so the file
         // still looks like a database when it is opened.
         f.seekp(4096);
         for (int i = 0; i < 4096; ++i) f.put(static_cast<char>(i * 7));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path dir = root / c.name;
    fs::create_directories(dir);
    fs::path file = dir / "prefs.sqlite3";
    {
      PrefStore s(file.string(), &log);
      // 30,000 bytes of values make the file long enough that cutting it to a third, or writing
      // from byte 4096 on, hits real data. The scope closes the store before the damage is done.
      for (int i = 0; i < 300; ++i) s.set_string("Key" + std::to_string(i), std::string(100, 'k'));
    }
    c.apply(file);
    std::string before = Bytes(file);
    log.clear_captured();
    PrefStore s(file.string(), &log);
    // An ASSERT, because the next check reads the file at this path.
    ASSERT_FALSE(s.quarantined_path().empty());
    EXPECT_EQ(Bytes(s.quarantined_path()), before);
    EXPECT_TRUE(log.contains("damaged"));
    EXPECT_EQ(s.status().state, PrefState::Saved);  // a fresh store in its place
    s.set_int("TotalEarning", 3);
    EXPECT_EQ(s.get_int("TotalEarning"), 3);
  }
}

TEST_F(StoreFile, LinkToARegularFileIsFollowed) {
  fs::path real = root / "real.sqlite3";
  MakeStore(real);
  fs::path link = root / "prefs.sqlite3";
  fs::create_symlink(real, link);
  {
    PrefStore s(link.string(), &log);
    EXPECT_EQ(s.status().state, PrefState::Saved);
    EXPECT_EQ(s.get_int("TotalEarning"), 77);
    s.set_int("TotalEarning", 78);
  }
  // The store must write through the link, not replace it with a regular file of its own.
  EXPECT_TRUE(fs::is_symlink(link));
  // Opened by its real path, so reading 78 proves that the write reached the link's target.
  PrefStore s(real.string(), &log);
  EXPECT_EQ(s.get_int("TotalEarning"), 78);
}

TEST_F(StoreFile, HeldStoreCannotBeReadAsideButSaysWhy) {
  fs::path file = root / "prefs.sqlite3";
  // Stays open to the end of the test; holding the file is what makes both later opens fail.
  PrefStore owner(file.string(), &log);
  owner.set_int("TotalEarning", 5);
  std::string error;
  // Failure is a null result with the cause in error, while the ordinary constructor below still
  // gives a usable store and puts the same cause in its status.
  EXPECT_EQ(PrefStore::open_read_only(file.string(), error), nullptr);
  EXPECT_NE(error.find("in use by another copy"), std::string::npos) << error;
  PrefStore second(file.string(), &log);
  EXPECT_EQ(second.status().state, PrefState::NotSaved);
  EXPECT_NE(second.status().reason.find("in use by another copy"), std::string::npos);
}

TEST_F(StoreFile, ValuesWrittenByAnotherToolReadSafely) {
  fs::path file = root / "prefs.sqlite3";
  MakeStore(file);
  // Each row is key, type, value, and the reads below show type 0 as int, 1 as float and 2 as
  // string; 7 is none of these. SQLite reads 9e999 as infinity because it is too large for a
  // double.
  ASSERT_TRUE(Sqlite(file,
                     "INSERT INTO prefs VALUES('BigInt',0,2147483648000),('LowInt',0,-99999999999),"
                     "('Huge',1,1e308),('Inf',1,9e999),('NegInf',1,-9e999),('NullFloat',1,NULL),"
                     "('TextInt',0,'lots'),('Odd',7,1),('Range',0,12),('Sens',1,0.25);"));
  PrefStore s(file.string(), &log);
  ASSERT_EQ(s.status().state, PrefState::Saved);
  // A whole number beyond the int range is clamped to the nearest end: 2147483648000 becomes
  // 2147483647.
  EXPECT_EQ(s.get_int("BigInt"), 2147483647);
  // Written as a subtraction because 2147483648 does not fit an int literal, so negating it would
  // not give an int.
  EXPECT_EQ(s.get_int("LowInt"), -2147483647 - 1);
  // 1e308 is finite and is clamped to the largest float, whereas the infinities below read as 0.
  EXPECT_EQ(s.get_float("Huge"), 3.40282347e38f);
  EXPECT_EQ(s.get_float("Inf"), 0.0f);
  EXPECT_EQ(s.get_float("NegInf"), 0.0f);
  EXPECT_EQ(s.get_float("NullFloat"), 0.0f);
  EXPECT_EQ(s.get_int("TextInt"), 0);
  EXPECT_EQ(s.get_int("Odd"), 0);
  // With a range, a stored value outside it gives the fallback and is not clamped: 12 against 0 to
  // 2 reads as 1, not 2. Huge below likewise reads 0.5, not 1.
  EXPECT_EQ(s.get_int("Range", 0, 2, 1), 1);
  EXPECT_FLOAT_EQ(s.get_float("Sens", 0.0f, 1.0f, 0.5f), 0.25f);
  EXPECT_FLOAT_EQ(s.get_float("Huge", 0.0f, 1.0f, 0.5f), 0.5f);
  log.clear_captured();
  // BigInt was already read above, so its one warning is spent before the log is cleared.
  for (int i = 0; i < 3; ++i) s.get_int("BigInt");
  EXPECT_FALSE(log.contains("BigInt")) << "a bad key is reported once, not at every read";
  int skipped = 0;
  auto all = s.all(&skipped);
  EXPECT_EQ(skipped, 1);  // the row of type 7
  // Two rows from MakeStore and ten inserted make 12; without the one skipped, 11 remain. Rows
  // with clamped or unusable values are therefore still listed.
  EXPECT_EQ(all.size(), 11u);
}

// A string longer than the store takes (here 5 MB where a date belongs) reads
// empty with one warning, costs no read of the file afterwards, and is never
// written by the game; a sound value written over it reads again.
TEST_F(StoreFile, AnOverLongStringIsRefusedLikeAnyBadValue) {
  fs::path file = root / "prefs.sqlite3";
  MakeStore(file);
  // hex writes two characters for each byte, so 2,500,000 zero bytes become a string of 5,000,000
  // characters.
  ASSERT_TRUE(Sqlite(file, "INSERT INTO prefs VALUES('Date',2,(SELECT hex(zeroblob(2500000)))),('Short',2,'ok');"));
  PrefStore s(file.string(), &log);
  ASSERT_EQ(s.status().state, PrefState::Saved);
  EXPECT_EQ(s.get_string("Date"), "");
  EXPECT_EQ(s.get_string("Short"), "ok");
  EXPECT_EQ(s.get_int("TotalEarning"), 77);
  EXPECT_TRUE(log.contains("Preference store: Date holds a string longer than 1024 bytes; reading it as empty"));
  log.clear_captured();
  for (int i = 0; i < 3; ++i) s.get_string("Date");
  EXPECT_FALSE(log.contains("Date")) << "reported once";

  const std::string too_long(PrefStore::kMaxStringBytes + 1, 'x');
  // The count is taken just before the refused call, so an unchanged count means that nothing was
  // written.
  const auto writes = s.write_count();
  s.set_string("Other", too_long);
  EXPECT_EQ(s.write_count(), writes) << "an over-long string is not written";
  EXPECT_TRUE(log.contains("refused a string of 1025 bytes for Other"));
  EXPECT_EQ(s.get_string("Other"), "");
  // Exactly at the limit: 1024 bytes are accepted where 1025 were refused. Writing it to Date also
  // shows that a key once reported as bad is not kept empty.
  const std::string longest(PrefStore::kMaxStringBytes, 'y');
  s.set_string("Date", longest);
  EXPECT_EQ(s.get_string("Date"), longest);
}

TEST_F(StoreFile, RowsWithNullKeysAreListedWithoutCrashing) {
  fs::path file = root / "prefs.sqlite3";
  // This table is made without column types or constraints, so it accepts a NULL key, a blob as
  // key, a NULL type and a NULL value.
  ASSERT_TRUE(Sqlite(file, "CREATE TABLE prefs(key, type, value); INSERT INTO prefs VALUES(NULL,0,5),"
                           "(X'FF00',2,'v'),('k',NULL,1),('s',2,NULL);"));
  std::string error;
  auto s = PrefStore::open_read_only(file.string(), error);
  ASSERT_NE(s, nullptr) << error;
  int skipped = 0;
  auto all = s->all(&skipped);
  // Of the four rows one is skipped and three are listed. A NULL key comes back as an empty string
  // with its value intact.
  EXPECT_EQ(skipped, 1);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].key, "");
  EXPECT_EQ(all[0].int_value, 5);
}

TEST(PrefTransactionScope, WritesLandTogetherOrNotAtAll) {
  PrefStore s;
  {
    PrefTransaction t(s);
    s.set_int("Cash", 10);
    s.set_int("LevelNumber1", 1);
    EXPECT_EQ(s.get_int("Cash"), 10);  // pending values are read back
    EXPECT_TRUE(s.in_transaction());
  }  // left without commit
  EXPECT_EQ(s.get_int("Cash"), 0);
  EXPECT_EQ(s.get_int("LevelNumber1"), 0);
  {
    PrefTransaction outer(s);
    s.set_int("Cash", 10);
    {
      PrefTransaction inner(s);  // joins the outer one
      s.set_int("LevelNumber1", 1);
      // The inner commit reports success although nothing is final until the outer scope commits.
      EXPECT_TRUE(inner.commit());
    }
    EXPECT_EQ(s.get_int("LevelNumber1"), 1);
    EXPECT_TRUE(outer.commit());
  }
  EXPECT_EQ(s.get_int("Cash"), 10);
  EXPECT_EQ(s.get_int("LevelNumber1"), 1);
  {
    PrefTransaction outer(s);
    s.set_int("Cash", 20);
    { PrefTransaction inner(s); }  // an inner scope that gave up undoes the whole
    // The inner scope ended without a commit, so the outer commit has to fail and Cash goes back
    // from 20 to 10.
    EXPECT_FALSE(outer.commit());
  }
  EXPECT_EQ(s.get_int("Cash"), 10);
  EXPECT_FALSE(s.in_transaction());
}

TEST(PrefTransactionScope, ReportsComeAfterTheWritesSettle) {
  PrefStore s;
  std::vector<std::string> order;
  {
    PrefTransaction t(s);
    s.set_int("Cash", 10);
    // Cash is read when the callback runs, not when it is registered, so the text shows which
    // value the store held at that moment.
    s.when_settled([&](bool landed) { order.push_back("report " + std::to_string(s.get_int("Cash")) + (landed ? " landed" : "")); });
    // Added after the callback was registered, yet expected first in the list, which proves that
    // the callback waited for the commit.
    order.push_back("before commit");
    t.commit();
  }
  s.fail_writes_for_test(13);  // SQLITE_FULL
  {
    PrefTransaction t(s);
    s.set_int("Cash", 99);
    // The commit fails, so this reports the restored 10 without "landed" instead of the pending
    // 99.
    s.when_settled([&](bool landed) { order.push_back("report " + std::to_string(s.get_int("Cash")) + (landed ? " landed" : "")); });
    EXPECT_FALSE(t.commit());
  }
  s.set_int("Cash", 98);  // outside a transaction: at once
  s.when_settled([&](bool landed) { order.push_back("report " + std::to_string(s.get_int("Cash")) + (landed ? " landed" : "")); });
  s.fail_writes_for_test(0);
  s.set_int("Cash", 11);
  s.when_settled([&](bool landed) { order.push_back("report " + std::to_string(s.get_int("Cash")) + (landed ? " landed" : "")); });
  EXPECT_EQ(order, (std::vector<std::string>{"before commit", "report 10 landed", "report 10", "report 10", "report 11 landed"}));
  // The last write landed, but the state still tells of the earlier failure; a later success does
  // not reset it.
  EXPECT_EQ(s.status().state, PrefState::WriteFailed);
}

TEST_F(StoreFile, CommittedTransactionSurvivesAReopen) {
  fs::path file = root / "prefs.sqlite3";
  {
    PrefStore s(file.string(), &log);
    // Declared after the store, so it is destroyed first and never outlives the store it refers
    // to.
    PrefTransaction t(s);
    for (int i = 0; i < 50; ++i) s.set_int("K" + std::to_string(i), i);
    EXPECT_TRUE(t.commit());
  }
  PrefStore s(file.string(), &log);
  EXPECT_EQ(s.get_int("K49"), 49);
  EXPECT_EQ(s.all().size(), 50u);
}

}  // namespace
