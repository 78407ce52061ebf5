// The preference store on a real SQLite file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/log/log.h"
#include "platform/prefs/pref_store.h"

namespace fs = std::filesystem;
using eng::PrefStore;

namespace {

// Checks the everyday behaviour of the store: values kept over a reopen, reads of absent or
// differently typed keys, damaged files set aside, and a file already held by another store. The
// PrefFile fixture provides a clean folder, a path and a log. Tests that need the file closed put
// the store in an inner scope, so that the next one opened has to read from disk.
class PrefFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The same seed and test name lead to the same folder on a later run, so anything left there
    // is removed first.
    dir = fs::temp_directory_path() / ("prefs-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                       "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    path = (dir / "prefs.sqlite3").string();
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
  std::string path;
  eng::Log log;
};

TEST_F(PrefFile, ValuesSurviveARealReopen) {
  {
    PrefStore s(path, &log);
    s.set_int("TotalEarning", 2600);
    s.set_float("BestTime3", 370.5f);
    s.set_string("RentTruckModeTimer", "-8584035870313380405");
    s.set_int("TotalEarning", -60);  // overwrite
  }
  PrefStore s(path, &log);
  EXPECT_EQ(s.get_int("TotalEarning"), -60);
  EXPECT_FLOAT_EQ(s.get_float("BestTime3"), 370.5f);
  EXPECT_EQ(s.get_string("RentTruckModeTimer"), "-8584035870313380405");
  auto all = s.all();
  // Four writes but three keys, since the second TotalEarning replaced the first.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].key, "BestTime3");  // sorted by key
  EXPECT_EQ(all[2].key, "TotalEarning");
  EXPECT_TRUE(s.quarantined_path().empty());
}

TEST_F(PrefFile, AbsentOrOtherTypeReadsZero) {
  PrefStore s(path, &log);
  s.set_float("MusicVolume", 0.3f);
  s.set_int("LevelNumber0", 1);
  EXPECT_EQ(s.get_int("Missing"), 0);
  EXPECT_EQ(s.get_float("Missing"), 0.0f);
  EXPECT_EQ(s.get_string("Missing"), "");
  EXPECT_EQ(s.get_int("MusicVolume"), 0);
  EXPECT_EQ(s.get_string("LevelNumber0"), "");
  // The stored int 1 reads as 0.0, not 1.0: a value of another type counts as absent and is not
  // converted.
  EXPECT_EQ(s.get_float("LevelNumber0"), 0.0f);
  s.set_string("LevelNumber0", "x");  // a key may change type
  EXPECT_EQ(s.get_int("LevelNumber0"), 0);
}

TEST_F(PrefFile, DamagedFileIsKeptAsideAndStoreStartsEmpty) {
  {
    PrefStore s(path, &log);
    for (int i = 0; i < 500; ++i) s.set_string("Key" + std::to_string(i), std::string(200, 'x'));
  }
  struct Damage {
    const char* name;
    void (*apply)(const std::string&);
  };
  const Damage cases[] = {
      {"truncated", [](const std::string& p) { fs::resize_file(p, fs::file_size(p) / 3); }},
      {"random bytes",
       [](const std::string& p) {
         std::ofstream out(p, std::ios::binary | std::ios::trunc);
         std::mt19937 gen(7);
         for (int i = 0; i < 8192; ++i) out.put(static_cast<char>(gen()));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // From the second case on, this opens the fresh store that replaced the damaged file in the
      // case before.
      PrefStore s(path, &log);  // checkpoint the journal into the file
      s.set_int("TotalEarning", 5);
    }
    // A journal left behind could let SQLite recover good pages and hide the damage, so it must go
    // before the file is changed.
    fs::remove(path + "-wal");
    fs::remove(path + "-shm");
    c.apply(path);
    auto before = fs::file_size(path);
    log.clear_captured();
    PrefStore s(path, &log);
    EXPECT_FALSE(s.quarantined_path().empty());
    EXPECT_TRUE(fs::exists(s.quarantined_path()));
    EXPECT_EQ(fs::file_size(s.quarantined_path()), before);
    EXPECT_TRUE(log.contains("damaged"));
    // The 5 written before the damage is gone, so the new store did not take over old values.
    EXPECT_EQ(s.get_int("TotalEarning"), 0);
    s.set_int("TotalEarning", 9);
    EXPECT_EQ(s.get_int("TotalEarning"), 9);
  }
  int kept = 0;
  // A set-aside journal carries the marker too, so it is left out to count databases only.
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".damaged-") != std::string::npos &&
        e.path().extension() != ".sqlite3-wal")
      ++kept;
  EXPECT_GE(kept, 2);  // neither damaged copy overwrote the other
}

TEST(PrefMemory, InMemoryStoreWorksWithoutAFile) {
  PrefStore s;
  EXPECT_TRUE(s.in_memory());
  s.set_int("A", 1);
  EXPECT_EQ(s.get_int("A"), 1);
  // One write and one read so far; the read is not counted.
  EXPECT_EQ(s.write_count(), 1u);
}

}  // namespace

namespace {

TEST_F(PrefFile, StoreHeldByAnotherCopyIsLeftAlone) {
  PrefStore first(path, &log);
  // Stays open for the whole test, so the second store finds the file held.
  first.set_int("TotalEarning", 77);
  log.clear_captured();
  PrefStore second(path, &log);
  EXPECT_TRUE(second.in_memory());
  EXPECT_TRUE(second.quarantined_path().empty());
  EXPECT_TRUE(log.contains("in use by another copy"));
  EXPECT_FALSE(log.contains("damaged"));
  EXPECT_EQ(second.get_int("TotalEarning"), 77) << "the second copy runs on a copy of what the store holds";
  EXPECT_EQ(first.get_int("TotalEarning"), 77);  // the owner goes on
  // Writing again shows that the second store took nothing away from the owner.
  first.set_int("TotalEarning", 78);
  EXPECT_EQ(first.get_int("TotalEarning"), 78);
}

}  // namespace
