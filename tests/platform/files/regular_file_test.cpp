// Opening files someone else may have replaced: a named pipe, a folder or a
// device where a file belongs is refused at once, never waited on.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/temp_folder.h"
#include "platform/files/regular_file.h"

namespace fs = std::filesystem;

namespace {

// Each test starts from a fresh folder with one readable file of 12 bytes, a folder and a FIFO, so
// the readers and writers meet a good path and the wrong kinds of path side by side.
class RegularFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The unnamed stream closes at the end of this statement, so the 12 bytes are on disk before a
    // test reads them.
    std::ofstream(root / "plain.txt") << "twelve bytes";
    fs::create_directory(root / "folder");
    ASSERT_EQ(mkfifo((root / "pipe").c_str(), 0644), 0);
  }
  // Members are initialised in declaration order, so folder has to stay above root, which takes
  // its path from it.
  testing_support::TempFolder folder{"files"};
  const fs::path root = folder.path();
};

TEST_F(RegularFile, ReadsOnlyRegularFilesOfTheirSize) {
  struct Case {
    const char* name;
    std::size_t cap;
    eng::ReadStatus status;
    const char* why;
  };
  // The cap is inclusive: the same 12 bytes pass with a cap of 12 and are TooLarge with 11.
  for (const Case& c : {Case{"plain.txt", 12, eng::ReadStatus::Ok, ""},
                        Case{"plain.txt", 11, eng::ReadStatus::TooLarge, "12 bytes, more than the 11 allowed"},
                        Case{"pipe", 100, eng::ReadStatus::NotRegular, "is not a regular file"},
                        Case{"folder", 100, eng::ReadStatus::NotRegular, "is not a regular file"},
                        Case{"missing", 100, eng::ReadStatus::CannotOpen, "cannot open"}}) {
    SCOPED_TRACE(c.name);
    std::string text, why;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(eng::ReadRegularFile(root / c.name, c.cap, text, why), c.status);
    // A plain blocking open of a FIFO waits for a writer, and none exists here, so a quick return
    // shows that the reader did not wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "waited on it";
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    EXPECT_EQ(text, c.status == eng::ReadStatus::Ok ? "twelve bytes" : "");
  }
  std::string why;
  EXPECT_EQ(eng::OpenRegularForRead("/dev/zero", why), -1) << "a device reads without end";
}

TEST_F(RegularFile, WritesGoOnlyToRegularFilesAndOutputsNeverWait) {
  std::string why;
  EXPECT_TRUE(eng::WriteRegularFile(root / "new.bin", "abc", 3, why)) << why;
  std::string back;
  ASSERT_EQ(eng::ReadRegularFile(root / "new.bin", 10, back, why), eng::ReadStatus::Ok);
  EXPECT_EQ(back, "abc");
  EXPECT_FALSE(eng::WriteRegularFile(root / "pipe", "abc", 3, why));
  EXPECT_NE(why.find("is not a regular file"), std::string::npos) << why;
  EXPECT_FALSE(eng::WriteRegularFile(root / "folder", "abc", 3, why));
  EXPECT_EQ(eng::OpenRegularForWrite("/dev/null", O_WRONLY, why), -1);

  // An output (a trace, a screenshot) may be a terminal or a pipe someone reads; a pipe nobody reads is refused.
  why.clear();
  EXPECT_EQ(eng::OpenOutput(root / "pipe", why), nullptr);
  EXPECT_NE(why.find("a pipe nobody reads"), std::string::npos) << why;
  // The reader's own open blocks until a writer arrives, which is why it runs on a thread beside
  // the retries below.
  std::thread reader([&] {
    const int fd = ::open((root / "pipe").c_str(), O_RDONLY);
    char buf[16];
    while (::read(fd, buf, sizeof buf) > 0) {
    }
    ::close(fd);
  });
  std::FILE* out = nullptr;
  // Until the thread has reached its open, the pipe still has no reader and OpenOutput returns
  // null. 200 tries, 10 ms apart, allow it about two seconds.
  for (int i = 0; i < 200 && !out; ++i) {
    out = eng::OpenOutput(root / "pipe", why);
    if (!out) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_NE(out, nullptr) << why;
  EXPECT_GT(std::fputs("line\n", out), 0);
  // Closing flushes the line and ends the write side. The reader's read then returns 0 and its
  // loop stops, so this must come before the join.
  std::fclose(out);
  reader.join();
}

}  // namespace
