// The navmesh cache file is untrusted: whatever is in it, a start either loads a mesh that is
// exactly what the bake wrote or sets the file aside and bakes again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <DetourNavMesh.h>

#include "platform/nav/nav_cache_format.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_query.h"
#include "road_fixture.h"

namespace fs = std::filesystem;
using namespace eng::nav;
using Bytes = std::vector<unsigned char>;

namespace {

// A missing file reads as empty, so a comparison with the expected bytes fails without an
// exception.
Bytes read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces the whole content. The stream closes on return, so the next load sees the new bytes.
void write_all(const fs::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Copies the header out, which avoids alignment trouble. The buffer must hold at least a full
// header, and changes to the copy reach the file only through set_header.
cache::CacheFileHeader header_of(const Bytes& b) {
  cache::CacheFileHeader h{};
  std::memcpy(&h, b.data(), sizeof h);
  return h;
}

void set_header(Bytes& b, const cache::CacheFileHeader& h) { std::memcpy(b.data(), &h, sizeof h); }

// What a forger does: recompute the checksum after editing.
void reseal(Bytes& b) {
  // The sum is taken over the buffer as it stands, so this comes after set_header and any resize
  // or tile edit. A later change would leave an outdated sum, and the file would be refused as
  // damaged before the check under test is reached.
  const uint64_t sum = cache::file_checksum(b.data(), b.size());
  std::memcpy(b.data() + cache::kChecksumOffset, &sum, sizeof sum);
}

// The first tile of a cache file, laid out as Detour's addTile reads it.
struct TileView {
  // Points into the caller's byte vector without owning it, so a resize of that vector may leave
  // the view dangling.
  unsigned char* base;
  dtMeshHeader* header() const { return reinterpret_cast<dtMeshHeader*>(base); }
  // Adds up the sections before the wanted one: 0 is the header, 1 vertices, 2 polygons, 3 links,
  // 4 detail meshes, 5 detail vertices, 6 detail triangles and 7 the tree. The sizes come from the
  // counts in the tile's own header, so forging a count also moves the sections behind it; fetch
  // pointers while the counts are still good.
  std::size_t off(int section) const {
    const dtMeshHeader& h = *header();
    // Rounds up to a multiple of four, as Detour does for each section: 5 becomes 8, and 8 stays
    // 8.
    const auto a4 = [](std::size_t v) { return (v + 3) & ~std::size_t{3}; };
    // A vertex is three floats, 12 bytes. A detail triangle is four bytes: three corners and the
    // edge flags.
    const std::size_t sizes[] = {a4(sizeof(dtMeshHeader)),
                                 a4(12u * h.vertCount),
                                 a4(sizeof(dtPoly) * h.polyCount),
                                 a4(sizeof(dtLink) * h.maxLinkCount),
                                 a4(sizeof(dtPolyDetail) * h.detailMeshCount),
                                 a4(12u * h.detailVertCount),
                                 a4(4u * h.detailTriCount)};
    std::size_t o = 0;
    for (int i = 0; i < section; ++i) o += sizes[i];
    return o;
  }
  float* verts() const { return reinterpret_cast<float*>(base + off(1)); }
  dtPoly* polys() const { return reinterpret_cast<dtPoly*>(base + off(2)); }
  dtPolyDetail* detail() const { return reinterpret_cast<dtPolyDetail*>(base + off(4)); }
  unsigned char* detail_tris() const { return base + off(6); }
  dtBVNode* bv() const { return reinterpret_cast<dtBVNode*>(base + off(7)); }
};
// The first tile starts after the file header and the four bytes that stand between them.
TileView first_tile(Bytes& b) { return {b.data() + sizeof(cache::CacheFileHeader) + 4}; }

// Bakes a good cache once per test and keeps its bytes and polygon count as the reference. Tests
// overwrite file_ with altered copies, and each refusal has to end with the reference bytes back
// on disk.
class NavCacheFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "lh_navcache_XXXXXX").string();
    // mkdtemp replaces the X characters in place, so tmpl holds the real folder name afterwards.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    dir_ = root_ / "cache";
    geo_ = navtest::road_geometry();
    settings_ = navtest::fixture_settings();
    // The name is derived from the key of geometry and settings, so both must be set first. It is
    // the name load_or_bake looks for in dir_.
    file_ = dir_ / NavMesh::cache_file_name(NavMesh::input_key(geo_, settings_));
    NavMesh m;
    // The folder does not exist yet, so this is a plain bake. A warning here would blur the later
    // checks, which tell a first bake from a rejected file by its warning.
    const BakeReport r = m.load_or_bake(geo_, settings_, dir_);
    ASSERT_EQ(r.status, NavStatus::Ok) << r.message;
    ASSERT_TRUE(r.warning.empty()) << r.warning;
    polygons_ = r.polygons;
    good_ = read_all(file_);
    // Ensures that header_of and TileView have a complete file header and tile header to work on.
    ASSERT_GT(good_.size(), sizeof(cache::CacheFileHeader) + sizeof(dtMeshHeader));
  }
  void TearDown() override {
    std::error_code ec;
    // Owner rights come back first, since entries cannot be removed from a folder without write
    // permission. The error code keeps cleanup from throwing when SetUp stopped early.
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(root_, ec);
  }
  uint64_t key() const { return NavMesh::input_key(geo_, settings_); }

  // The file is refused by a plain load, then set aside and baked again; the new file loads.
  void expect_refused_then_rebaked(const std::string& what, const char* reason = nullptr) {
    // The plain load goes first and has to leave the bad file where it is, because load_or_bake
    // below must still find it to set it aside.
    NavMesh probe;
    const BakeReport refused = probe.load(file_, key());
    EXPECT_EQ(refused.status, NavStatus::IoError) << what;
    EXPECT_FALSE(probe.ready()) << what;
    // The reason is optional: files cut at different lengths need not be refused with the same
    // words.
    if (reason) {
      EXPECT_NE(refused.message.find(reason), std::string::npos) << what << ": " << refused.message;
    }

    NavMesh mesh;
    const BakeReport r = mesh.load_or_bake(geo_, settings_, dir_);
    // A failed ASSERT leaves only this helper; a loop that called it goes on with its next case.
    ASSERT_EQ(r.status, NavStatus::Ok) << what << ": " << r.message;
    EXPECT_FALSE(r.from_cache) << what;
    EXPECT_NE(r.warning.find("set aside"), std::string::npos) << what << ": " << r.warning;
    EXPECT_EQ(r.polygons, polygons_) << what;
    // Byte equality relies on the bake giving identical output for identical input.
    EXPECT_EQ(read_all(file_), good_) << what << ": the cache was not written again";
    NavMesh again;
    // A third start proves that the file just written is accepted. It also leaves a good cache in
    // place for the next case.
    const BakeReport loaded = again.load_or_bake(geo_, settings_, dir_);
    EXPECT_TRUE(loaded.from_cache) << what;
    EXPECT_TRUE(loaded.warning.empty()) << what << ": " << loaded.warning;
  }

  // TearDown deletes root_ and all below it. dir_ is a subfolder, so tests can put other cache
  // folders beside it.
  fs::path root_, dir_, file_;
  NavGeometry geo_;
  BakeSettings settings_;
  int polygons_ = 0;
  // The reference bytes stay untouched after SetUp; tests alter copies of them.
  Bytes good_;
};

TEST_F(NavCacheFile, ForgedTilesWithARecomputedChecksumAreRefusedBeforeDetourSeesThem) {
  struct Case {
    const char* what;
    // The view is passed by value, but its pointer leads into the forged buffer, so edits land
    // there.
    std::function<void(TileView)> forge;
  } cases[] = {
      // Made Detour build its link free list far past the tile's end at every start.
      {"link count beyond the data", [](TileView t) { t.header()->maxLinkCount = 1 << 24; }},
      {"no links (addTile writes links[-1])", [](TileView t) { t.header()->maxLinkCount = 0; }},
      {"polygon count beyond the data", [](TileView t) { t.header()->polyCount *= 50; }},
      {"negative vertex count", [](TileView t) { t.header()->vertCount = -4; }},
      {"huge vertex count", [](TileView t) { t.header()->vertCount = 0x7fffffff; }},
      {"detail triangles beyond the data", [](TileView t) { t.header()->detailTriCount += 1000; }},
      {"one tree node too many", [](TileView t) { t.header()->bvNodeCount += 1; }},
      {"off-mesh links claimed", [](TileView t) { t.header()->offMeshConCount = 1; }},
      {"other magic", [](TileView t) { t.header()->magic ^= 1; }},
      {"other Detour version", [](TileView t) { t.header()->version += 1; }},
      {"tile outside the grid", [](TileView t) { t.header()->x = 5000; }},
      {"tile bounds not a number", [](TileView t) { t.header()->bmax[1] = NAN; }},
      // Counts that fit, contents that point outside the tile.
      {"polygon vertex index out of range", [](TileView t) { t.polys()[0].verts[1] = 0xfff0; }},
      {"polygon with 200 corners", [](TileView t) { t.polys()[0].vertCount = 200; }},
      {"neighbour index out of range", [](TileView t) { t.polys()[0].neis[0] = 0x7000; }},
      {"off-mesh polygon type", [](TileView t) { t.polys()[0].setType(DT_POLYTYPE_OFFMESH_CONNECTION); }},
      {"vertex not a number", [](TileView t) { t.verts()[4] = INFINITY; }},
      {"detail mesh past its vertices", [](TileView t) { t.detail()[0].vertBase = 0xffffff00u; }},
      {"detail mesh past its triangles", [](TileView t) { t.detail()[0].triBase = 0x7fffffffu; }},
      {"detail triangle corner out of range", [](TileView t) { t.detail_tris()[(t.detail()[0].triBase) * 4 + 1] = 250; }},
      // Found by fuzzing: Detour's closest-point search then reads through a null pointer.
      {"polygon without detail triangles", [](TileView t) { t.detail()[0].triCount = 0; }},
      {"detail mesh without an outline edge",
       [](TileView t) {
         // The fourth byte of a detail triangle holds its edge flags. With it zero in each
         // triangle of polygon 0, no edge is marked as lying on the outline.
         for (int i = 0; i < t.detail()[0].triCount; ++i) t.detail_tris()[(t.detail()[0].triBase + i) * 4 + 3] = 0;
       }},
      {"degenerate detail triangle",
       [](TileView t) {
         // triBase counts triangles of four bytes, so a base of 2 would start at byte 8. Giving
         // corner 1 the index of corner 0 leaves a triangle without area.
         unsigned char* tri = t.detail_tris() + t.detail()[0].triBase * 4;
         tri[1] = tri[0];
       }},
      {"vertex far outside the world", [](TileView t) { t.verts()[0] = 3e30f; }},
      {"tree leaf names a missing polygon", [](TileView t) { t.bv()[1].i = t.header()->polyCount + 3; }},
      {"tree escape jumps past the end", [](TileView t) { t.bv()[0].i = -100000; }},
  };
  for (const auto& c : cases) {
    // Each forgery starts from the good bytes, so a refusal can only come from the one change made
    // here.
    Bytes forged = good_;
    TileView t = first_tile(forged);
    // One of the cases writes to tree node 1, so at least two nodes have to exist.
    ASSERT_GT(t.header()->bvNodeCount, 1) << "fixture tiles carry a tree";
    c.forge(t);
    // With a matching checksum the file no longer looks damaged, and the checks on the tile's
    // content have to catch the change. The expected word "refused" tells the two apart.
    reseal(forged);
    write_all(file_, forged);
    expect_refused_then_rebaked(c.what, "refused");
  }
}

TEST_F(NavCacheFile, ChecksumCoversTheHeaderSettingsAndKey) {
  struct Case {
    const char* what;
    std::function<void(cache::CacheFileHeader&)> edit;
  } cases[] = {
      {"settings", [](cache::CacheFileHeader& h) { h.settings[2] += 1.0f; }},
      {"tile size", [](cache::CacheFileHeader& h) { h.tile_size *= 2; }},
      {"mesh origin", [](cache::CacheFileHeader& h) { h.orig[0] += 10.0f; }},
      {"polygon bits", [](cache::CacheFileHeader& h) { h.max_polys *= 2; }},
      {"tile count", [](cache::CacheFileHeader& h) { h.tiles -= 1; }},
  };
  for (const auto& c : cases) {
    // There is no reseal in this test: the stored checksum stays that of the good file, so any
    // header field it covers shows up as damage.
    Bytes edited = good_;
    auto h = header_of(edited);
    c.edit(h);
    set_header(edited, h);
    write_all(file_, edited);
    expect_refused_then_rebaked(c.what, "damaged");
  }
  // The key itself: a file renamed to, and stamped with, another input's key.
  Bytes edited = good_;
  auto h = header_of(edited);
  // XOR with a nonzero value gives a different key for certain. The expected reason is still the
  // damage, not a foreign key.
  h.key ^= 0x5a5a;
  set_header(edited, h);
  write_all(file_, edited);
  expect_refused_then_rebaked("key", "damaged");
}

TEST_F(NavCacheFile, TruncatedOrPaddedFilesAreRefused) {
  const std::size_t header = sizeof(cache::CacheFileHeader);
  // The lengths cover an empty file, part of a header, a header short by one byte, a bare header,
  // a cut inside the four bytes before the first tile, a cut halfway and one missing byte at the
  // end.
  for (std::size_t len : {std::size_t{0}, std::size_t{7}, header - 1, header, header + 2, good_.size() / 2, good_.size() - 1}) {
    write_all(file_, Bytes(good_.begin(), good_.begin() + static_cast<std::ptrdiff_t>(len)));
    expect_refused_then_rebaked("cut to " + std::to_string(len) + " bytes");
  }
  // Cut to whole tiles with a matching header and checksum: the tile count gives it away.
  Bytes cut = good_;
  auto h = header_of(cut);
  // The header's payload size drops by one along with the data, so size and checksum agree and
  // only reading the tiles can show that the last one is short.
  h.payload_bytes -= 1;
  set_header(cut, h);
  cut.pop_back();
  reseal(cut);
  write_all(file_, cut);
  expect_refused_then_rebaked("last byte cut, header fixed", "truncated");
  Bytes padded = good_;
  // The reverse case: 64 zero bytes are added and also declared in the header, while the tile
  // count stays the same, so the data goes on after the last tile.
  padded.resize(padded.size() + 64, 0);
  h = header_of(padded);
  h.payload_bytes += 64;
  set_header(padded, h);
  reseal(padded);
  write_all(file_, padded);
  expect_refused_then_rebaked("bytes after the last tile", "after its last tile");
  Bytes claims = good_;
  h = header_of(claims);
  // 1 << 40 bytes is one tebibyte. The data itself is unchanged, so the claim is refused by
  // comparison with the real file size.
  h.payload_bytes = uint64_t{1} << 40;
  set_header(claims, h);
  reseal(claims);
  write_all(file_, claims);
  expect_refused_then_rebaked("header claims a terabyte", "size differs");
}

TEST_F(NavCacheFile, OversizedSparseFileIsRefusedWithoutReadingIt) {
  // A good header followed by 64 GiB of holes: costs no disk, and reading it would abort the start.
  write_all(file_, good_);
  const int fd = ::open(file_.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  // Growing a file with ftruncate adds a hole that reads as zeros. The off_t type matters: 64 <<
  // 30 does not fit a 32-bit int.
  ASSERT_EQ(::ftruncate(fd, off_t{64} << 30), 0);
  ::close(fd);
  // Confirms that the file system took the size, since otherwise the refusal below would be tested
  // on a smaller file.
  ASSERT_EQ(fs::file_size(file_), uint64_t{64} << 30);
  expect_refused_then_rebaked("64 GiB sparse file", "allowed");
}

TEST_F(NavCacheFile, FileOfOtherInputOrSettingsIsNotUsed) {
  // A changed setting gives another key and so another file name. The good file can then be
  // planted under a name it does not belong to.
  auto other = settings_;
  other.agent_radius = 2.0f;
  const auto other_file = dir_ / NavMesh::cache_file_name(NavMesh::input_key(geo_, other));
  // Plants bytes under the name that the changed settings look up, then expects a fresh bake, a
  // warning with the given reason and a file that no longer holds the planted bytes.
  auto try_other = [&](const Bytes& b, const char* reason) {
    write_all(other_file, b);
    NavMesh mesh;
    const BakeReport r = mesh.load_or_bake(geo_, other, dir_);
    ASSERT_EQ(r.status, NavStatus::Ok) << r.message;
    EXPECT_FALSE(r.from_cache) << reason;
    EXPECT_NE(r.warning.find(reason), std::string::npos) << r.warning;
    EXPECT_NE(read_all(other_file), b);
  };
  try_other(good_, "other input");  // copied under the other name
  Bytes stamped = good_;
  auto h = header_of(stamped);
  // The key and the checksum now match the name, so what still differs is the settings stored in
  // the header.
  h.key = NavMesh::input_key(geo_, other);
  set_header(stamped, h);
  reseal(stamped);
  try_other(stamped, "other settings");  // and stamped with the other key
  auto wider = settings_;
  wider.tile_size = settings_.tile_size * 2;
  const auto wider_file = dir_ / NavMesh::cache_file_name(NavMesh::input_key(geo_, wider));
  // h still carries the fixture's settings, which wider shares apart from the tile size. With key
  // and tile size adjusted too, the tile grid is what must give the file away.
  h.key = NavMesh::input_key(geo_, wider);
  h.tile_size = wider.tile_size;
  set_header(stamped, h);
  reseal(stamped);
  write_all(wider_file, stamped);
  NavMesh mesh;
  const BakeReport r = mesh.load_or_bake(geo_, wider, dir_);
  ASSERT_EQ(r.status, NavStatus::Ok) << r.message;
  EXPECT_FALSE(r.from_cache);
  EXPECT_NE(r.warning.find("other tile grid"), std::string::npos) << r.warning;
}

TEST_F(NavCacheFile, UnusableCachePathBakesAndLeavesNoTemporaryFile) {
  struct Case {
    const char* what;
    // Each function runs only when its case comes up in the loop, so the obstacles are built one
    // after another under root_.
    std::function<fs::path()> make;  // returns the cache folder to use
  } cases[] = {
      {"cache folder is a file", [&] { write_all(root_ / "plain", {1, 2, 3}); return root_ / "plain"; }},
      {"cache folder under a file", [&] { write_all(root_ / "plain2", {1}); return root_ / "plain2" / "cache"; }},
      {"cache file name taken by a folder",
       [&] {
         const auto d = root_ / "taken";
         // The folder has something inside, so neither a plain remove nor renaming a file onto it
         // can free the name.
         fs::create_directories(d / NavMesh::cache_file_name(key()) / "inside");
         return d;
       }},
      {"read-only cache folder",
       [&] {
         const auto d = root_ / "readonly";
         fs::create_directories(d);
         // Read and execute without write: the folder can be listed and entered, but no file can
         // be created in it.
         fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec);
         return d;
       }},
  };
  for (const auto& c : cases) {
    const fs::path d = c.make();
    if (std::string(c.what) == "read-only cache folder" && ::geteuid() == 0) continue;  // root writes anyway
    NavMesh mesh;
    const BakeReport r = mesh.load_or_bake(geo_, settings_, d);
    ASSERT_EQ(r.status, NavStatus::Ok) << c.what << ": " << r.message;
    EXPECT_FALSE(r.from_cache) << c.what;
    EXPECT_TRUE(mesh.ready()) << c.what;
    EXPECT_NE(r.warning.find("not cached"), std::string::npos) << c.what << ": " << r.warning;
    // A failed cache write must not cost the mesh, so a real path across the fixture road is
    // searched as well as checking ready().
    NavQuery q(mesh);
    EXPECT_EQ(q.find_path({10, 0, 0}, {590, 0, 200}).status, NavStatus::Ok) << c.what;
    // The walk starts at root_, not at d, so a temporary file left beside the cache folder is
    // found too.
    for (const auto& e : fs::recursive_directory_iterator(root_))
      EXPECT_NE(e.path().extension(), ".tmp") << c.what << ": left " << e.path();
    // TearDown restores rights only on dir_, so this folder gets them back here. For the path
    // under a plain file the call cannot succeed, and the error code absorbs that.
    std::error_code ec;
    fs::permissions(d, fs::perms::owner_all, ec);
  }
}

}  // namespace

// The browser build bakes over frames: a job stepped with no time to spare
// builds one tile a call and ends with the mesh and cache file load_or_bake makes.
TEST_F(NavCacheFile, AJobSpreadOverCallsMakesTheSameMeshAndCacheAsLoadOrBake) {
  // A cache folder of its own: dir_ already holds the fixture's file, which would be loaded and
  // leave nothing to bake.
  const fs::path d = root_ / "job";
  NavMesh mesh;
  NavBakeJob job(mesh, geo_, settings_, d);
  int calls = 0;
  float last = 0.0f;
  // Even with a budget of zero, each call must get some work done, or the loop would not end; the
  // limit of 10000 calls turns a stuck job into a failure. calls counts the unfinished steps, not
  // the final one that returns true.
  while (!job.step(0.0)) {
    ++calls;
    // Equal values are allowed, since a step need not move the progress figure.
    ASSERT_GE(job.progress(), last) << "progress never goes back";
    last = job.progress();
    ASSERT_LT(calls, 10000);
  }
  EXPECT_GT(calls, 3) << "the tiles were spread over the calls";
  EXPECT_EQ(job.progress(), 1.0f);
  ASSERT_EQ(job.report().status, NavStatus::Ok) << job.report().message;
  EXPECT_FALSE(job.report().from_cache);
  EXPECT_EQ(job.report().polygons, polygons_);
  EXPECT_TRUE(mesh.ready());
  // The file name depends on geometry and settings, not on the folder, so it can be taken from
  // file_.
  EXPECT_EQ(read_all(d / file_.filename()), good_) << "the same cache file as load_or_bake's";

  // Next time the cache serves, in one call; a damaged one is set aside and baked again.
  NavMesh again;
  NavBakeJob cached(again, geo_, settings_, d);
  EXPECT_TRUE(cached.step(0.0));
  EXPECT_TRUE(cached.report().from_cache);
  EXPECT_EQ(cached.report().polygons, polygons_);
  // Four bytes are less than a header, so the file is refused before any tile is looked at.
  write_all(d / file_.filename(), {1, 2, 3, 4});
  NavMesh rebaked;
  NavBakeJob damaged(rebaked, geo_, settings_, d);
  // With time to spare a call may build several tiles, so only the result is checked here, not the
  // number of calls.
  while (!damaged.step(1.0)) {
  }
  EXPECT_EQ(damaged.report().status, NavStatus::Ok);
  EXPECT_NE(damaged.report().warning.find("set aside"), std::string::npos) << damaged.report().warning;
  EXPECT_EQ(read_all(d / file_.filename()), good_);
}
