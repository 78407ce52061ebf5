// The gameplay scene built from damaged content folders: every refusal is
// logged with its file and key, and the scene runs on the safe fallbacks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "gameplay/level_designing.h"
#include "support/gameplay_fixture.h"
#include "support/street_layout.h"
#include "vehicle/vehicles.h"
#include "world/world_service.h"

namespace fs = std::filesystem;

namespace {

// Reads a content file whole. A file that cannot be opened gives an empty string rather than an
// error, so a wrong name here would quietly turn a shipped catalogue into blank content.
std::string Shipped(const char* file) {
  std::ifstream in(fs::path(LONGHAUL_CONTENT_DIR) / file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One damaged content folder: the text of its three files and what the game must make of them. The
// name in what becomes part of the test's name, so it must be unique and hold only letters, digits
// and underscores.
struct Folder {
  const char* what;
  std::string levels, trucks, world;
  std::size_t trucks_built;
  std::vector<std::string> errors;  // lines the log must hold
};

class BrokenContent : public GameplayFixture, public ::testing::WithParamInterface<Folder> {
 protected:
  // The folder must be filled and the environment variable set before the test body calls Load.
  // mkdtemp writes the final name over the X's, so the template has to be a writable array.
  void SetUp() override {
    char tmpl[] = "/tmp/longhaul-broken-content-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    fs::create_directories(dir / "vehicles");
    fs::create_directories(dir / "world");
    // Each stream is a temporary that closes at the end of its statement, so the text is on disk
    // before the load.
    std::ofstream(dir / "levels.json") << GetParam().levels;
    std::ofstream(dir / "vehicles" / "trucks.json") << GetParam().trucks;
    std::ofstream(dir / "world" / "road_network.json") << GetParam().world;
    if (const char* before = std::getenv("LONGHAUL_CONTENT")) saved = before;
    setenv("LONGHAUL_CONTENT", dir.c_str(), 1);
    world.service<world::WorldService>().set_cache_dir(dir / "cache");
  }
  // Puts the variable back for the tests that follow. An empty saved value counts as not set.
  void TearDown() override {
    if (saved.empty()) unsetenv("LONGHAUL_CONTENT");
    else setenv("LONGHAUL_CONTENT", saved.c_str(), 1);
    fs::remove_all(dir);
  }
  fs::path dir;
  std::string saved;
};

TEST_P(BrokenContent, GameplayRunsOnTheFallbacksAndLogsEachRefusal) {
  Load(1);
  Seconds(3.0f);
  for (const std::string& e : GetParam().errors) EXPECT_TRUE(world.log().contains(e)) << e;
  ASSERT_NE(Vehicles::instance.get(), nullptr);
  EXPECT_EQ(Vehicles::instance->vehicleInfos.size(), GetParam().trucks_built);
  ASSERT_NE(hub->levels_designing.get(), nullptr);
  // The raw text decides which cases have no job. The three literal level texts lack the word, so
  // only bad_truck_only, with the shipped levels, can pass this check by.
  if (GetParam().levels.find("Harbor") == std::string::npos) {
    // No job for the level: nothing activated, no engine-start dialogue.
    EXPECT_TRUE(hub->levels_designing->levels.empty());
    EXPECT_EQ(hub->levels_designing->ActiveJob(), nullptr);
    EXPECT_FALSE(Shown(DialogueType::EngineStart));
  }
}

// Only wrong_types keeps the shipped trucks and expects five; the others have their truck list
// refused and expect one.
INSTANTIATE_TEST_SUITE_P(
    Folders, BrokenContent,
    ::testing::Values(
        Folder{"everything_damaged", R"({"levels": [{"company_name": "A", "level_number": 1, )",
               R"({"trucks": [{"vehicle_name": "X", "vehicle_price": -100}], "trailer": {}})", "{nodes:", 1,
               {"Level catalogue: " , "levels.json: is not valid JSON", "Truck catalogue: ",
                "trucks.json: trucks[0].vehicle_price: must be at least 0, is -100", "World: cannot load the road network: "}},
        Folder{"wrong_types", R"({"total_levels": "17", "levels": []})", Shipped("vehicles/trucks.json"), testlayout::kStreet, 5,
               {"levels.json: total_levels: must be a whole number"}},
        Folder{"empty_catalogues", R"({"levels": []})", R"({"trucks": [], "trailer": {}})", testlayout::kStreet, 1,
               {"trucks.json: trucks: must have at least 1 entry"}},
        Folder{"bad_truck_only", Shipped("levels.json"), R"({"trucks": [{"vehicle_name": 5}], "trailer": {}})",
               testlayout::kStreet, 1, {"trucks.json: trucks[0].vehicle_name: must be text"}}),
    [](const ::testing::TestParamInfo<Folder>& p) { return std::string(p.param.what); });

}  // namespace
