// Worlds larger than the game holds are refused at load, naming the file and the reason, and
// the game goes on without a world; worlds within the limits keep their colliders per chunk.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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
  NetworkLimits small;
  small.max_nodes = 50;
  small.max_segments = 60;
  small.max_buildings = 20;
  small.max_collider_triangles = 20000;
  struct Case {
    const char* what;
    std::string json;
    NetworkLimits limits;
    const char* mentions;
  } cases[] = {
      {"extents over four times the shipped world's", grid_network(2, 100, 0, 0, 40000), {}, "extents of 40000"},
      {"too many nodes", grid_network(8, 100), small, "64 nodes (at most 50)"},
      {"too many segments", grid_network(7, 100), small, "84 segments (at most 60)"},
      {"too many buildings", grid_network(2, 100, 21), small, "21 buildings (at most 20)"},
      {"a building wider than any lot or block", grid_network(2, 300, 0, 5000), {}, "too large: 5000"},
      {"a junction far outside the extents", grid_network(3, 2000, 0, 0, 1000), {}, "outside the extents"},
      {"too many triangles", grid_network(6, 2000), small, "estimated collider triangles"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(RoadNetwork::parse(c.json, &error, c.limits).has_value()) << c.what;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << c.what << ": " << error;
    EXPECT_NE(error.find("road network"), std::string::npos) << c.what << ": " << error;
  }
  // The same networks within the limits load.
  std::string error;
  EXPECT_TRUE(RoadNetwork::parse(grid_network(7, 100, 20), &error, {}).has_value()) << error;
  EXPECT_TRUE(RoadNetwork::parse(grid_network(3, 300, 0, 1500), &error, {}).has_value()) << error;
}

TEST(WorldLimits, TheShippedWorldIsWellWithinTheLimits) {
  std::string error;
  auto net = RoadNetwork::load(RoadNetwork::default_file(), &error);
  ASSERT_TRUE(net.has_value()) << error;
  const NetworkLimits lim;
  EXPECT_LT(net->nodes().size() * 4, lim.max_nodes);
  EXPECT_LT(net->segments().size() * 4, lim.max_segments);
  EXPECT_LT(net->buildings().size() * 4, lim.max_buildings);
  EXPECT_LT(net->estimated_collider_triangles() * 4, lim.max_collider_triangles);
  const WorldGeometry g = build_world_geometry(*net);
  // The estimate bounds what the geometry makes, without being far off.
  EXPECT_GE(net->estimated_collider_triangles(), g.collider_triangles());
  EXPECT_LT(net->estimated_collider_triangles(), g.collider_triangles() * 4);
}

// One building larger than a chunk goes to its cell's mesh of large pieces; every other mesh
// stays within its cell, so the building cannot stretch them.
TEST(WorldLimits, AHugeBuildingIsKeptApartFromItsChunksOrdinaryMeshes) {
  std::string error;
  auto net = RoadNetwork::parse(grid_network(5, 400, 3, 1500), &error);
  ASSERT_TRUE(net.has_value()) << error;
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
  EXPECT_NE(out.find("cannot load the road network " + file.string()), std::string::npos) << out.substr(0, 2000);
  EXPECT_NE(out.find("too large: 8464 nodes (at most 8192)"), std::string::npos) << out.substr(0, 2000);
  fs::remove_all(dir);
}

}  // namespace
