// Worlds larger than the game holds are refused at load, naming the file and the reason, and
// the game goes on without a world; worlds within the limits keep their colliders per chunk.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "content/status.h"
#include "world/road_network.h"
#include "world/world_geometry.h"

using namespace world;
namespace fs = std::filesystem;

namespace {

// A grid of streets n x n junctions `spacing` apart, `buildings` small buildings beside the
// first street, and optionally one building of `big` metres; extents fit the grid unless given.
std::string grid_network(int n, float spacing, int buildings = 0, float big = 0.0f, float extent = 0.0f) {
  std::ostringstream j;
  const float side = extent > 0.0f ? extent : spacing * float(n - 1) + 200.0f;
  j << R"({"extents":{"min":[-100,-100],"max":[)" << side - 100.0f << "," << side - 100.0f
    << R"(]},"profiles":{"street":{"lanes":2,"lane_width":4}},"nodes":[)";
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x)
      j << (x || z ? "," : "") << R"({"id":"n)" << z * n + x << R"(","pos":[)" << float(x) * spacing << ","
        << float(z) * spacing << "]}";
  j << R"(],"segments":[)";
  bool first = true;
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      const int i = z * n + x;
      for (int o : {x + 1 < n ? i + 1 : -1, z + 1 < n ? i + n : -1}) {
        if (o < 0) continue;
        j << (first ? "" : ",") << R"({"id":"s)" << i << "_" << o << R"(","from":"n)" << i << R"(","to":"n)" << o
          << R"(","kind":"street"})";
        first = false;
      }
    }
  j << R"(],"buildings":[)";
  for (int b = 0; b < buildings; ++b)
    j << (b ? "," : "") << R"({"centre":[)" << 20.0f + 0.01f * float(b % 1000) << R"(,30],"size":[10,10,10]})";
  if (big > 0.0f)
    j << (buildings ? "," : "") << R"({"centre":[)" << spacing * 0.5f << "," << spacing * 0.5f << R"(],"size":[)"
      << big << ",30," << big << "]}";
  j << "]}";
  return j.str();
}

TEST(WorldLimits, OversizeNetworksAreRefusedWithTheReason) {
  struct Case {
    const char* what;
    std::string json;
    const char* key;
    const char* mentions;
  } cases[] = {
      {"extents over four times the shipped world's", grid_network(2, 100, 0, 0, 40000), "extents", "wider than 32 km"},
      {"too many junctions", grid_network(91, 100), "nodes", "has 8281 entries, at most 8192"},
      {"too many buildings", grid_network(2, 100, 100001), "buildings", "has 100001 entries, at most 100000"},
      {"a building wider than any lot or block", grid_network(2, 300, 0, 5000), "buildings[0].size[0]", "at most 2048"},
      {"too many triangles", grid_network(60, 500), "", "collider triangles, at most 8000000"},
  };
  for (const auto& c : cases) {
    content::Status status;
    EXPECT_FALSE(RoadNetwork::parse(c.json, &status, "big.json").has_value()) << c.what;
    EXPECT_EQ(status.file, "big.json") << c.what;
    EXPECT_EQ(status.key, c.key) << c.what << ": " << status.message();
    EXPECT_NE(status.reason.find(c.mentions), std::string::npos) << c.what << ": " << status.message();
  }
  // Just within the limits, they load.
  content::Status status;
  EXPECT_TRUE(RoadNetwork::parse(grid_network(64, 100, 1000), &status).has_value()) << status.message();
  EXPECT_TRUE(RoadNetwork::parse(grid_network(3, 300, 0, 1500), &status).has_value()) << status.message();
}

TEST(WorldLimits, TheShippedWorldIsWellWithinTheLimits) {
  content::Status status;
  auto net = RoadNetwork::load(RoadNetwork::default_file(), &status);
  ASSERT_TRUE(net.has_value()) << status.message();
  // Four copies side by side would load (the limits' counts hold each four times over).
  EXPECT_LT(net->nodes().size() * 4, 8192u);
  EXPECT_LT(net->segments().size() * 4, 16384u);
  EXPECT_LT(net->buildings().size() * 4, 100000u);
  EXPECT_LT(net->estimated_collider_triangles() * 4, 8000000u);
  const WorldGeometry g = build_world_geometry(*net);
  // The estimate bounds what the geometry makes, without being far off.
  EXPECT_GE(net->estimated_collider_triangles(), g.collider_triangles());
  EXPECT_LT(net->estimated_collider_triangles(), g.collider_triangles() * 4);
}

// One building larger than a chunk goes to its cell's mesh of large pieces; every other mesh
// stays within its cell, so the building cannot stretch them.
TEST(WorldLimits, AHugeBuildingIsKeptApartFromItsChunksOrdinaryMeshes) {
  content::Status status;
  auto net = RoadNetwork::parse(grid_network(5, 400, 3, 1500), &status);
  ASSERT_TRUE(net.has_value()) << status.message();
  const WorldGeometry g = build_world_geometry(*net);
  EXPECT_EQ(g.collider_triangles(ColliderKind::LargeBuildings), 12u);
  EXPECT_EQ(g.collider_triangles(ColliderKind::Buildings), 36u);
  for (const auto& c : g.collider_chunks)
    for (ColliderKind k : {ColliderKind::Surface, ColliderKind::Buildings})
      for (const glm::vec3& p : c.mesh(k).positions) {
        ASSERT_GT(p.x, c.min.x - 100.0f);
        ASSERT_LT(p.x, c.max.x + 100.0f);
        ASSERT_GT(p.z, c.min.y - 100.0f);
        ASSERT_LT(p.z, c.max.y + 100.0f);
      }
}

// The real game pointed at an oversize world: the error names the file and the reason, and the
// gameplay scene runs on without a world instead of crashing.
TEST(WorldLimits, TheGameRefusesAnOversizeWorldAndRunsOn) {
  const char* bin = std::getenv("LONGHAUL_BIN");
  if (!bin) GTEST_SKIP() << "LONGHAUL_BIN not set";
  std::string tmpl = (fs::temp_directory_path() / "longhaul-world-limits-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const fs::path dir = tmpl;
  const fs::path shipped = RoadNetwork::default_file().parent_path().parent_path();
  const fs::path content = dir / "content";
  fs::create_directories(content / "world");
  for (const auto& e : fs::directory_iterator(shipped))
    if (e.path().filename() != "world") fs::create_symlink(e.path(), content / e.path().filename());
  const fs::path file = content / "world" / "road_network.json";
  std::ofstream(file) << grid_network(92, 300);  // 8464 junctions, 32 km a side
  const std::string cmd = "LONGHAUL_CONTENT=" + content.string() + " " + bin +
                          " --headless --scene 8 --level 0 --seconds 2 --data-dir " + (dir / "data").string() + " > " +
                          (dir / "out.txt").string() + " 2>&1";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << "see " << dir / "out.txt";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream in(dir / "out.txt");
  const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(out.find("cannot load the road network: " + file.string() + ": nodes: has 8464 entries, at most 8192"),
            std::string::npos)
      << out.substr(0, 2000);
  fs::remove_all(dir);
}

}  // namespace
