// Every committed fuzz corpus file, run through the fuzz targets' own entry points: inputs that
// once crashed a parser stay fixed, with or without clang.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "targets.h"

namespace {

using Entry = int (*)(const uint8_t*, std::size_t);

// Feeds each regular file directly inside a target's corpus folder to that target's entry function
// and expects 0 back. The tests below only pair a folder name with an entry function. Subfolders
// are skipped, and a missing folder fails the test because the directory iterator throws.
void run_corpus(const char* target, Entry entry) {
  const auto dir = std::filesystem::path(FUZZ_CORPUS_DIR) / target;
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(e.path().string());
    EXPECT_EQ(entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
    ++files;
  }
  // An empty folder would otherwise pass without having checked anything.
  EXPECT_GE(files, 3) << "corpus " << dir << " lost its seeds";
}

TEST(FuzzCorpus, NavmeshCacheLoader) { run_corpus("nav_cache", fuzz::nav_cache); }
TEST(FuzzCorpus, ScriptParser) { run_corpus("script", fuzz::script); }
TEST(FuzzCorpus, LevelCatalogue) { run_corpus("levels", fuzz::levels); }
TEST(FuzzCorpus, TruckCatalogue) { run_corpus("vehicles", fuzz::vehicles); }
TEST(FuzzCorpus, RoadNetwork) { run_corpus("road_network", fuzz::road_network); }
TEST(FuzzCorpus, ZipArchive) { run_corpus("zip_archive", fuzz::zip_archive); }
TEST(FuzzCorpus, Picture) { run_corpus("image", fuzz::image); }

}  // namespace
