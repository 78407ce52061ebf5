// Unpacking archives built by Python's zipfile: a plain one comes out whole,
// every hostile one is refused with its reason and leaves the folder alone.
#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_folder.h"
#include "platform/archive/unzip.h"
#include "support/python_tools.h"

namespace {

namespace fs = std::filesystem;

// Exercises the unpacker at three levels: the name check on a single entry, the check of a zip
// held in memory, and unpacking to disk. The name test needs no files; the Archives tests first
// have a Python script fill a temporary folder with zips, then unpack into destinations inside
// that folder. Refusals are matched by a piece of their reason text, so rewording a reason means
// changing it here too. Bytes feeds the in-memory check the same file that was unpacked, and gives
// an empty vector when the file cannot be opened.
std::vector<std::uint8_t> Bytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

TEST(Unzip, EntryNamesMustBePlainRelativePaths) {
  struct Case {
    const char* name;
    bool safe;
  };
  // Two dots count only as a whole path component: "a.b..c.png" passes, while "a/.." fails
  // although it would resolve to the folder itself.
  const Case cases[] = {
      {"pic.png", true},        {"dir/pic.png", true},  {"dir/", true},      {"a.b..c.png", true},
      {"", false},              {"/abs.png", false},    {"../x.png", false}, {"a/../../x.png", false},
      {"a/..", false},          {"..", false},          {"a\\b.png", false}, {"C:/x.png", false},
      {"c:x.png", false},       {"a//b.png", false},    {"./a.png", false},  {"a/./b.png", false},
      {"bell\x07.png", false},  {"new\nline.png", false},
  };
  // The check returns the reason for refusing, so an empty string means the name is accepted.
  for (const Case& c : cases) EXPECT_EQ(eng::CheckEntryName(c.name).empty(), c.safe) << '"' << c.name << '"';
  EXPECT_FALSE(eng::CheckEntryName(std::string(300, 'a')).empty());
}

class Archives : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running. This one run has to supply
  // plain.zip as well as the hostile archives.
  void SetUp() override { ASSERT_TRUE(testing_support::RunPython({testing_support::SupportScript("make_zips.py"), dir.str(), "hostile"})); }
  testing_support::TempFolder dir{"unzip"};
};

TEST_F(Archives, APlainArchiveComesOutWholeAndReplacesOlderFiles) {
  fs::path dest = dir / "CP Plugin";
  fs::create_directories(dest);
  // Three bytes, so the size check below can tell the archive's picture from this older file.
  std::ofstream(dest / "a.png") << "old";
  std::ofstream(dest / "kept.jpg") << "other";
  eng::UnzipResult r = eng::UnzipToFolder(dir / "plain.zip", dest);
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_EQ(r.files, (std::vector<std::string>{"a.png", "b.png"}));
  EXPECT_GT(fs::file_size(dest / "a.png"), 20u);
  EXPECT_GT(fs::file_size(dest / "b.png"), fs::file_size(dest / "a.png"));
  EXPECT_TRUE(fs::exists(dest / "kept.jpg"));
  // No temporary folder is left beside it.
  int entries = 0;
  // rfind with position 0 is a starts-with test, and its bool adds 0 or 1 to the count.
  for (auto& e : fs::directory_iterator(dir.path())) entries += e.path().filename().string().rfind(".unpack", 0) == 0;
  EXPECT_EQ(entries, 0);
  std::vector<std::uint8_t> bytes = Bytes(dir / "plain.zip");
  EXPECT_TRUE(eng::CheckZip(bytes.data(), bytes.size()).ok);
}

TEST_F(Archives, HostileArchivesAreRefusedWithTheirReasonAndTheFolderIsLeftAlone) {
  struct Case {
    const char* file;
    const char* reason;
  };
  const Case cases[] = {
      {"absolute.zip", "absolute path"},
      {"dotdot.zip", "\"..\" in the path"},
      {"nested_dotdot.zip", "\"..\" in the path"},
      {"backslash.zip", "backslash"},
      {"drive.zip", "drive letter"},
      {"link.zip", "link"},
      {"bomb.zip", "bytes, more than"},
      {"many.zip", "too many entries"},
      {"truncated.zip", "not a readable zip"},
      {"garbage.zip", "not a readable zip"},
      {"missing.zip", "not a readable zip"},
  };
  fs::path dest = dir / "CP Plugin";
  fs::create_directories(dest);
  std::ofstream(dest / "last_good.png") << "pixels";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    eng::UnzipResult r = eng::UnzipToFolder(dir / c.file, dest);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.reason.find(c.reason), std::string::npos) << r.reason;
    std::vector<std::string> left;
    for (auto& e : fs::directory_iterator(dest)) left.push_back(e.path().filename().string());
    // Exact equality catches both a lost older file and a partly unpacked new one.
    EXPECT_EQ(left, std::vector<std::string>{"last_good.png"});
    std::vector<std::uint8_t> bytes = Bytes(dir / c.file);
    // missing.zip gives no bytes, so there is nothing to hand to the in-memory check.
    if (!bytes.empty()) {
      EXPECT_FALSE(eng::CheckZip(bytes.data(), bytes.size()).ok);
    }
  }
  EXPECT_FALSE(fs::exists(dir / "evil.png"));
  // A file left in /tmp by something else is tolerated: only one newer than the last change to
  // dest counts.
  EXPECT_FALSE(fs::exists("/tmp/evil.png") && fs::last_write_time("/tmp/evil.png") > fs::last_write_time(dest));
}

TEST_F(Archives, TheRatioAndTotalLimitsHoldEvenWhenEachEntryIsSmall) {
  eng::UnzipLimits l;
  l.max_ratio = 3;  // b.png repeats one picture 50 times: it packs far better than 3 to 1
  eng::UnzipResult r = eng::UnzipToFolder(dir / "plain.zip", dir / "out", l);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.reason.find("compression ratio"), std::string::npos) << r.reason;
  // Puts the default ratio back, so the second refusal can only come from the total size.
  l = {};
  l.max_total_bytes = 100;
  r = eng::UnzipToFolder(dir / "plain.zip", dir / "out", l);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.reason.find("limit"), std::string::npos) << r.reason;
}

}  // namespace
