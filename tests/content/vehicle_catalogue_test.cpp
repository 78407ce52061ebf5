// The truck catalogue: what the game ships, and what damaged files give.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "content/vehicle_catalogue.h"

namespace {

// The one good file that the tests below read whole or damage in one place. Its pieces are
// searched for as exact text, spaces and line breaks included, so a change of layout here can
// break the replacements. The only camera anchor given is the driver's, which lets a test see what
// an omitted anchor becomes.
const std::string kGood = R"({
  "trucks": [
    {"vehicle_name": "Plain", "vehicle_price": 0, "fuel_limit": 5000, "mass": 9000,
     "customizations": [{"texture": "White", "color": [1, 1, 1], "price": 0},
                        {"texture": "Red", "color": [0.8, 0.1, 0.1], "price": 1200}],
     "engine": [{"engine": "Default", "price": 0, "property": [{"property_name": "Power", "limit": 40, "physics_value": 300}]},
                {"engine": "PowerKit1", "price": 2000, "property": [{"property_name": "Power", "limit": 52, "physics_value": 340}]}],
     "wheels": [{"name": "Chrome", "color": [0.8, 0.8, 0.8], "price": 1500}],
     "accessories": [{"name": "Horns", "price": 800}],
     "rent_packages": [{"time": "1 Hour", "time_in_hours": 1, "price": 500}],
     "steering_values": {"low_speed_angle": 12, "high_speed_angle": 2, "crossover_speed": 10},
     "camera_anchors": {"driver": [-0.5, 2.2, 2.9]}}
  ],
  "trailer": {"name": "Flatbed", "mass": 12000,
              "cargo": [{"item_name": "TreeLogs", "model": "logs", "damage_limit": 3, "damage_message": "Logs fell.", "rod": true,
                         "container_color": [0.2, 0.5, 0.7]}]}
})";

// Returns a copy of the good file with the first match of `from` replaced. Later matches stay, so
// the text searched for must be long enough to hit the intended place: "price": 1200 reaches the
// second paint, where "price" alone would hit the first one.
std::string Damaged(const std::string& from, const std::string& to) {
  std::string s = kGood;
  const auto at = s.find(from);
  // A search text that no longer occurs fails the test here; otherwise the undamaged file would be
  // parsed and the failure would point at the parser. It is an EXPECT because the ASSERT macros
  // return without a value and cannot be used in a function that returns a string.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

// Puts n small paints in the place of the white one. The red paint stays behind them, so the list
// has n + 1 entries: 100000 gives the 100001 named in the expected reason.
std::string ManyPaints(int n) {
  std::string paints;
  // The comma goes in front of each entry but the first, so the joined text has none at its start.
  for (int i = 0; i < n; ++i) paints += std::string(i ? "," : "") + R"({"texture": "P", "price": 1})";
  // The comma after the white paint is part of the text replaced, so one is added back to part the
  // new entries from the red paint.
  return Damaged(R"({"texture": "White", "color": [1, 1, 1], "price": 0},)", paints + ",");
}

TEST(TruckCatalogue, ShippedCatalogueHasTheOptionsTheGarageSellsWithoutErrorOrWarning) {
  eng::Log log;
  const auto loaded = content::LoadVehicleCatalogue(log);
  ASSERT_TRUE(loaded.status.ok) << loaded.status.message();
  const auto& d = loaded.data;
  ASSERT_GE(d.trucks.size(), 5u);
  for (const auto& t : d.trucks) {
    SCOPED_TRACE(t.vehicle_name);
    EXPECT_FALSE(t.vehicle_name.empty());
    EXPECT_GE(t.customizations.size(), 7u);
    EXPECT_EQ(t.customizations[0].price, 0);  // the free paint
    ASSERT_EQ(t.engine.size(), 5u);           // standard engine + four kits
    // Starts at 1 because each kit is compared with the engine before it. The first property's
    // physics value must rise strictly from one engine to the next, so two equal kits fail too,
    // and each kit must cost something.
    for (std::size_t k = 1; k < t.engine.size(); ++k) {
      ASSERT_FALSE(t.engine[k].property.empty());
      EXPECT_GT(t.engine[k].property[0].physics_value, t.engine[k - 1].property[0].physics_value);
      EXPECT_GT(t.engine[k].price, 0);
    }
    EXPECT_EQ(t.accessories.size(), 3u);
    EXPECT_EQ(t.accessories[1].first, "Light Bar");
    EXPECT_EQ(t.accessories[2].first, "Exhaust Stacks");
    EXPECT_GE(t.wheels.size(), 2u);
    EXPECT_FALSE(t.rent_packages.empty());
    EXPECT_GT(t.steering_values.low_speed_angle, t.steering_values.high_speed_angle);
  }
  EXPECT_EQ(d.trucks[0].vehicle_price, 0);
  EXPECT_EQ(d.trailer.cargo.size(), 18u);
  // A load that succeeds could still have logged a complaint, so each captured line must be at
  // Info level.
  for (const auto& line : log.captured()) EXPECT_EQ(line.level, eng::LogLevel::Info) << line.text;
}

TEST(TruckCatalogue, ReadsEveryFieldOfAGoodFile) {
  const auto loaded = content::ParseVehicleCatalogue(kGood, "trucks.json");
  ASSERT_TRUE(loaded.status.ok) << loaded.status.message();
  ASSERT_EQ(loaded.data.trucks.size(), 1u);
  const auto& t = loaded.data.trucks[0];
  EXPECT_EQ(t.vehicle_name, "Plain");
  EXPECT_FLOAT_EQ(t.mass, 9000.0f);
  ASSERT_EQ(t.customizations.size(), 2u);
  EXPECT_EQ(t.customizations[1].texture, "Red");
  EXPECT_EQ(t.customizations[1].price, 1200);
  EXPECT_FLOAT_EQ(t.customizations[1].color.r, 0.8f);
  ASSERT_EQ(t.engine.size(), 2u);
  EXPECT_EQ(t.engine[1].engine, EngineKit::PowerKit1);
  EXPECT_EQ(t.engine[1].property[0].property_name, Properties::Power);
  EXPECT_FLOAT_EQ(t.engine[1].property[0].physics_value, 340.0f);
  // at() throws on a missing entry, which the framework reports as a failure of this test;
  // indexing an empty vector would be undefined behaviour.
  EXPECT_EQ(t.wheels.at(0).price, 1500);
  EXPECT_EQ(t.accessories.at(0), (std::pair<std::string, int>{"Horns", 800}));
  EXPECT_EQ(t.rent_packages.at(0).time_in_hours, 1);
  EXPECT_FLOAT_EQ(t.steering_values.crossover_speed, 10.0f);
  EXPECT_FLOAT_EQ(t.driver.x, -0.5f);
  EXPECT_FLOAT_EQ(t.dashboard_camera.y, 2.75f);  // an anchor left out keeps its place
  const auto& trailer = loaded.data.trailer;
  EXPECT_EQ(trailer.name, "Flatbed");
  ASSERT_EQ(trailer.cargo.size(), 1u);
  EXPECT_EQ(trailer.cargo[0].item_name, ItemName::TreeLogs);
  EXPECT_TRUE(trailer.cargo[0].rod);
  EXPECT_TRUE(trailer.cargo[0].has_container_color);
  EXPECT_EQ(trailer.cargo[0].damage_limit, 3);
}

// One damaged file and the refusal expected for it. The text is a std::string because most cases
// build it at run time and one holds a zero byte.
struct Damage {
  const char* what;
  std::string text;
  const char* key;
  const char* reason;
};

TEST(TruckCatalogue, DamagedFilesAreRefusedNamingKeyAndReasonAndGiveOnePlainTruck) {
  // The key must lead to the exact entry, counted from 0, so the second paint is
  // customizations[1]. Some cases also fix the order of checks. Five empty engines ahead of the
  // two good ones make 7, and the list itself is named rather than engine[0], so the length is
  // judged before the entries. With no trucks and an empty trailer, the trucks are reported first.
  // Text that fails as JSON or nests too deep has an empty key. The garbage case gives its length,
  // since a C string would end at its zero byte.
  const Damage cases[] = {
      {"negative truck price", Damaged(R"("vehicle_price": 0)", R"("vehicle_price": -1)"), "trucks[0].vehicle_price", "at least 0, is -1"},
      {"price as text", Damaged(R"("vehicle_price": 0)", R"("vehicle_price": "free")"), "trucks[0].vehicle_price", "whole number"},
      {"negative paint price", Damaged(R"("price": 1200)", R"("price": -1200)"), "trucks[0].customizations[1].price", "at least 0"},
      {"kit price as null", Damaged(R"("price": 2000)", R"("price": null)"), "trucks[0].engine[1].price", "whole number"},
      {"rent price negative", Damaged(R"("price": 500)", R"("price": -5)"), "trucks[0].rent_packages[0].price", "at least 0"},
      {"rent of no hours", Damaged(R"("time_in_hours": 1)", R"("time_in_hours": 0)"), "trucks[0].rent_packages[0].time_in_hours", "at least 1"},
      {"mass of zero", Damaged(R"("mass": 9000)", R"("mass": 0)"), "trucks[0].mass", "at least 500"},
      {"trailer of a thousand tonnes", Damaged(R"("mass": 12000)", R"("mass": 1e6)"), "trailer.mass", "at most"},
      {"fuel limit as text", Damaged(R"("fuel_limit": 5000)", R"("fuel_limit": "full")"), "trucks[0].fuel_limit", "number"},
      {"steering angle too wide", Damaged(R"("low_speed_angle": 12)", R"("low_speed_angle": 400)"), "trucks[0].steering_values.low_speed_angle", "at most 90"},
      {"negative crossover speed", Damaged(R"("crossover_speed": 10)", R"("crossover_speed": -3)"), "trucks[0].steering_values.crossover_speed", "at least 0"},
      {"steering values missing", Damaged(R"("steering_values": {"low_speed_angle": 12, "high_speed_angle": 2, "crossover_speed": 10},)", ""),
       "trucks[0].steering_values", "missing"},
      {"bar percentage over 100", Damaged(R"("limit": 52)", R"("limit": 150)"), "trucks[0].engine[1].property[0].limit", "at most 100"},
      {"engine power as text", Damaged(R"("physics_value": 340)", R"("physics_value": "strong")"), "trucks[0].engine[1].property[0].physics_value", "number"},
      {"engine with no property", Damaged(R"([{"property_name": "Power", "limit": 52, "physics_value": 340}])", "[]"),
       "trucks[0].engine[1].property", "at least 1"},
      {"unknown engine kit", Damaged(R"("PowerKit1")", R"("PowerKit9")"), "trucks[0].engine[1].engine", "'PowerKit9' is not one of Default"},
      {"unknown property", Damaged(R"("property_name": "Power", "limit": 52)", R"("property_name": "Lift", "limit": 52)"),
       "trucks[0].engine[1].property[0].property_name", "Lift"},
      {"more engines than kits", Damaged(R"("engine": [)", R"("engine": [{}, {}, {}, {}, {}, )"), "trucks[0].engine", "7 entries, at most 5"},
      {"no paint", Damaged(R"([{"texture": "White", "color": [1, 1, 1], "price": 0},
                        {"texture": "Red", "color": [0.8, 0.1, 0.1], "price": 1200}])", "[]"), "trucks[0].customizations", "at least 1"},
      {"colour out of range", Damaged("[0.8, 0.1, 0.1]", "[0.8, 2, 0.1]"), "trucks[0].customizations[1].color[1]", "at most 1"},
      {"colour of two numbers", Damaged("[0.8, 0.1, 0.1]", "[0.8, 0.1]"), "trucks[0].customizations[1].color", "3 numbers"},
      {"anchor far outside the truck", Damaged("[-0.5, 2.2, 2.9]", "[-0.5, 2.2, 290]"), "trucks[0].camera_anchors.driver[2]", "at most 50"},
      {"anchors not an object", Damaged(R"({"driver": [-0.5, 2.2, 2.9]})", "[]"), "trucks[0].camera_anchors", "must be an object"},
      {"unknown cargo", Damaged(R"("TreeLogs")", R"("Treelogs")"), "trailer.cargo[0].item_name", "'Treelogs' is not one of CargoBoxes"},
      {"rod as a number", Damaged(R"("rod": true)", R"("rod": 1)"), "trailer.cargo[0].rod", "true or false"},
      {"negative damage limit", Damaged(R"("damage_limit": 3)", R"("damage_limit": -3)"), "trailer.cargo[0].damage_limit", "at least 0"},
      {"trailer missing", Damaged(R"(,
  "trailer": {"name": "Flatbed")", R"(, "trailer2": {"name": "Flatbed")"), "trailer", "missing"},
      {"no trucks", R"({"trucks": [], "trailer": {}})", "trucks", "at least 1"},
      {"trucks not a list", R"({"trucks": 5, "trailer": {}})", "trucks", "must be a list"},
      {"truck name of the wrong type", Damaged(R"("vehicle_name": "Plain")", R"("vehicle_name": ["Plain"])"), "trucks[0].vehicle_name", "text"},
      {"huge paint list", ManyPaints(100000), "trucks[0].customizations", "100001 entries, at most 64"},
      {"truncated", kGood.substr(0, 700), "", "not valid JSON"},
      {"binary garbage", std::string("\x00\xff\xfe{", 4), "", "not valid JSON"},
      {"deep nesting", std::string(5000, '['), "", "nested deeper"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto loaded = content::ParseVehicleCatalogue(c.text, "trucks.json");
    EXPECT_FALSE(loaded.status.ok);
    EXPECT_EQ(loaded.status.file, "trucks.json");
    EXPECT_EQ(loaded.status.key, c.key) << loaded.status.message();
    // The reason is matched as a part of the message, so a case needs to give only the words that
    // tell its refusal from others.
    EXPECT_NE(loaded.status.reason.find(c.reason), std::string::npos) << loaded.status.message();
    // The safe result: one plain drivable truck, a trailer without cargo.
    ASSERT_EQ(loaded.data.trucks.size(), 1u);
    // The good file's truck is called "Plain", so the name "Truck" shows that nothing read before
    // the bad value has leaked into the result.
    EXPECT_EQ(loaded.data.trucks[0].vehicle_name, "Truck");
    ASSERT_EQ(loaded.data.trucks[0].engine.size(), 1u);
    EXPECT_GT(loaded.data.trucks[0].engine[0].property.at(0).physics_value, 0.0f);
    EXPECT_EQ(loaded.data.trucks[0].customizations.size(), 1u);
    EXPECT_TRUE(loaded.data.trailer.cargo.empty());
  }
}

TEST(TruckCatalogue, MissingOrBrokenFileIsLoggedAsAnErrorNamingTheFile) {
  // An array and not a pointer to a literal, because mkdtemp writes the final name into it.
  char tmpl[] = "/tmp/longhaul-trucks-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::filesystem::path dir = tmpl;
  const std::string bad = (dir / "trucks.json").string();
  // Cut off inside the first truck, so the file opens and reads but does not parse. The stream
  // closes at the end of the statement, before the loader opens the file.
  std::ofstream(bad) << "{\"trucks\": [ {";
  // Two ways to fail through the same path: a file that is there but broken, and one that is not
  // there. Both must give the plain truck and an error line.
  for (const std::string& path : {bad, std::string("/nonexistent/trucks.json")}) {
    SCOPED_TRACE(path);
    // A new log for each path, so the last captured line below belongs to this load and not to the
    // one before.
    eng::Log log;
    const auto loaded = content::LoadVehicleCatalogue(log, path);
    EXPECT_FALSE(loaded.status.ok);
    ASSERT_EQ(loaded.data.trucks.size(), 1u);
    EXPECT_TRUE(log.contains("Truck catalogue: " + path + ": "));
    ASSERT_FALSE(log.captured().empty());
    EXPECT_EQ(log.captured().back().level, eng::LogLevel::Error);
  }
  std::filesystem::remove_all(dir);
}

TEST(TruckCatalogue, ContentFolderFollowsTheEnvironment) {
  char tmpl[] = "/tmp/longhaul-content-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::filesystem::path dir = tmpl;
  std::filesystem::create_directories(dir / "vehicles");
  // The truck is renamed, so that its name tells this file apart from the shipped catalogue.
  std::ofstream(dir / "vehicles" / "trucks.json") << Damaged(R"("Plain")", R"("Modded")");
  const char* before = std::getenv("LONGHAUL_CONTENT");
  // The value is copied because setenv may invalidate the pointer that getenv returned. From here
  // on the pointer serves only to tell whether the variable was set at all.
  const std::string saved = before ? before : "";
  setenv("LONGHAUL_CONTENT", dir.c_str(), 1);
  eng::Log log;
  // No path is passed, so the loader has to find vehicles/trucks.json under the folder named by
  // the variable.
  const auto loaded = content::LoadVehicleCatalogue(log);
  // Put back before the first assertion, since a failed ASSERT leaves the function at once and
  // would leave later tests in this process with the temporary folder. A variable that was not set
  // is removed, not set to empty.
  if (before) setenv("LONGHAUL_CONTENT", saved.c_str(), 1);
  else unsetenv("LONGHAUL_CONTENT");
  EXPECT_TRUE(loaded.status.ok) << loaded.status.message();
  ASSERT_EQ(loaded.data.trucks.size(), 1u);
  EXPECT_EQ(loaded.data.trucks[0].vehicle_name, "Modded");
  std::filesystem::remove_all(dir);
}

}  // namespace
