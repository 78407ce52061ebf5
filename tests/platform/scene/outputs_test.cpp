// Analytics and the trace are outputs that can fail: refused at start when
// they cannot be written, a later failure told once, and always valid JSON.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/scene/analytics.h"
#include "platform/scene/trace.h"

namespace fs = std::filesystem;

namespace {

TEST(JsonQuote, AnyBytesBecomeValidJson) {
  struct Case {
    std::string in;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"plain", "\"plain\""},
      {std::string("a\0b", 3), "\"a\\u0000b\""},
      {"\x01\n\"\\\x7f", "\"\\u0001\\n\\\"\\\\\\u007f\""},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},                // valid UTF-8 is kept
      {"\xff", "\"\\ufffd\""},                           // not UTF-8
      {"\xc3", "\"\\ufffd\""},                           // cut short
      {"\xc0\xaf", "\"\\ufffd\\ufffd\""},                // overlong
      {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},     // a surrogate
      {"\xf0\x9f\x9a\x9a", "\"\xf0\x9f\x9a\x9a\""},      // four bytes
  };
  for (const auto& c : cases) EXPECT_EQ(eng::json_quote(c.in), c.out) << c.out;
}

class OutputFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string t = (fs::temp_directory_path() / "outputs-XXXXXX").string();
    ASSERT_NE(mkdtemp(t.data()), nullptr);
    root = t;
  }
  void TearDown() override {
    if (mounted) umount2(root.c_str(), MNT_DETACH);
    fs::remove_all(root);
  }
  // A 64 KiB disk at root, filled to the last byte but for `keep` files.
  bool FullDisk() {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", root.c_str(), "tmpfs", 0, "size=64k") != 0)
      return false;
    mounted = true;
    return true;
  }
  void Fill() {
    std::ofstream out(root / "filler", std::ios::binary);
    for (int i = 0; i < 200000 && out; ++i) out.put('x'), out.flush();
  }
  fs::path root;
  bool mounted = false;
};

TEST_F(OutputFiles, AnalyticsThatCannotBeWrittenIsRefusedAtStart) {
  eng::Analytics a;
  fs::create_directories(root / "dir");
  EXPECT_FALSE(a.set_file((root / "dir").string()));
  EXPECT_TRUE(a.failed());
  EXPECT_FALSE(a.set_file("/dev/full"));
  EXPECT_NE(a.error().find("not a regular file"), std::string::npos);
  EXPECT_TRUE(a.set_file((root / "analytics.jsonl").string()));
  a.log_event("One");
  a.log_event("Two\x01\xff");
  std::ifstream in(root / "analytics.jsonl");
  std::string l1, l2;
  std::getline(in, l1);
  std::getline(in, l2);
  EXPECT_EQ(l1.rfind("{\"event\":\"One\",\"time\":", 0), 0u) << l1;
  EXPECT_EQ(l2.rfind("{\"event\":\"Two\\u0001\\ufffd\",", 0), 0u) << l2;
}

TEST_F(OutputFiles, TraceOnAFullDeviceFailsAtItsFirstLine) {
  eng::Trace t;
  std::vector<std::string> errors;
  t.set_error_sink([&](const std::string& e) {
    errors.push_back(e);
    t.write("log", "\"text\":\"told\"");  // the log comes back to the trace: no loop
  });
  ASSERT_TRUE(t.open("/dev/full"));
  t.write("store", "\"saved\":true");
  EXPECT_TRUE(t.failed());
  t.write("scene", "");
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_FALSE(t.open((root / "no" / "such" / "dir").string()));
  EXPECT_NE(t.error().find("cannot open"), std::string::npos);
}

TEST_F(OutputFiles, LaterFailuresOnAFullDiskAreToldOnce) {
  if (!FullDisk()) GTEST_SKIP() << "cannot mount a small disk here";
  eng::Analytics a;
  std::vector<std::string> errors;
  a.set_error_sink([&](const std::string& e) { errors.push_back(e); });
  ASSERT_TRUE(a.set_file((root / "analytics.jsonl").string()));
  a.log_event("Before");
  Fill();
  a.log_event(std::string(8192, 'x'));
  a.log_event("After");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("analytics.jsonl"), std::string::npos) << errors[0];
  EXPECT_TRUE(a.failed());
  EXPECT_EQ(a.events().size(), 3u);  // still kept for the trace
  // A disk that is full at start is refused then.
  eng::Analytics b;
  EXPECT_FALSE(b.set_file((root / "other.jsonl").string()));
  EXPECT_NE(b.error().find("no space"), std::string::npos) << b.error();
}

}  // namespace
