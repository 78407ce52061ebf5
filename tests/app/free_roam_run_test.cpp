// A mode run played by the autopilot through the real executable: two jobs
// one after the other, each paid the fixed reward and the parking bonus.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/prefs/pref_store.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

int Count(const std::string& all, const std::string& what) {
  int n = 0;
  for (auto at = all.find(what); at != std::string::npos; at = all.find(what, at + 1)) ++n;
  return n;
}

TEST(FreeRoamRun, AutopilotPlaysTwoJobsInOneRunAndEachIsPaid) {
  const char* bin = std::getenv("LONGHAUL_BIN");
  if (!bin) GTEST_SKIP() << "LONGHAUL_BIN not set";
  testing_support::TempFolder folder("free-roam-run");
  const fs::path& dir = folder.path();
  // Seed 2 starts at a yard whose jobs go to a yard nearby.
  std::string cmd = std::string(bin) + " --headless --autopilot --seed 2 --scene 8 --level 18 --data-dir " +
                    dir.string() + " --trace " + (dir / "trace.jsonl").string() + " > " + (dir / "out.txt").string() +
                    " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << testing_support::Tail(dir / "out.txt");
  std::ifstream in(dir / "trace.jsonl");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(Count(all, "\"name\":\"EngineStart\",\"shown\":true"), 1);
  EXPECT_EQ(Count(all, "\"name\":\"JobSelection\",\"shown\":true"), 2);
  EXPECT_EQ(Count(all, "\"name\":\"LevelComplete\",\"shown\":true"), 2);
  // Each job pays the reward 5000 and the parking bonus 500, with the rule points earned on the way:
  // the incentives, the penalties and the tolls of the plazas its route passes.
  std::vector<int> changes, points(1, 0);
  int tolls = 0;
  auto is = [&](std::size_t at, const std::string& what) { return all.compare(at, what.size(), what) == 0; };
  for (auto at = all.find("\"type\":\""); at != std::string::npos; at = all.find("\"type\":\"", at + 1)) {
    if (is(at, "\"type\":\"cash\"")) {
      changes.push_back(std::stoi(all.substr(all.find("\"change\":", at) + 9)));
      points.push_back(0);
    } else if (is(at, "\"type\":\"rule\"")) {
      points.back() += std::stoi(all.substr(all.find("\"points\":", at) + 9));
      tolls += is(at, "\"type\":\"rule\",\"rule\":\"toll\"") ? 1 : 0;
    }
  }
  ASSERT_EQ(changes.size(), 2u);
  for (std::size_t i = 0; i < changes.size(); ++i) EXPECT_EQ(changes[i], 5500 + points[i]) << "job " << i;
  EXPECT_GE(tolls, 1) << "the jobs' routes pass a toll plaza";
  eng::PrefStore store((dir / "prefs.sqlite3").string());
  EXPECT_EQ(store.get_int("TotalEarning"), changes[0] + changes[1]);
}

// A player's own fingers: drive into the yard's pointer, pick the second job.
TEST(FreeRoamRun, AScriptDrivesToTheSpotAndPicksAJob) {
  const char* bin = std::getenv("LONGHAUL_BIN");
  if (!bin) GTEST_SKIP() << "LONGHAUL_BIN not set";
  testing_support::TempFolder folder("free-roam-pick");
  const fs::path& dir = folder.path();
  {
    std::ofstream script(dir / "pick.jsonl");
    script << "{\"at\": 0.5, \"touch\": \"EngnieStartButton\"}\n"
           << "{\"at\": 2.0, \"touch\": \"ThrottlePedal\", \"seconds\": 4}\n"
           << "{\"at\": 6.5, \"wait\": \"JobOption1\", \"seconds\": 30}\n"
           << "{\"at\": 7.0, \"touch\": \"JobOption1\"}\n"
           << "{\"at\": 8.0, \"quit\": true}\n";
  }
  std::string cmd = std::string(bin) + " --headless --seed 2 --scene 8 --level 18 --seconds 60 --data-dir " +
                    dir.string() + " --script " + (dir / "pick.jsonl").string() + " --trace " +
                    (dir / "trace.jsonl").string() + " > " + (dir / "out.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << testing_support::Tail(dir / "out.txt");
  std::ifstream in(dir / "trace.jsonl");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(Count(all, "\"name\":\"JobSelection\",\"shown\":true"), 1);
  EXPECT_EQ(Count(all, "\"name\":\"JobSelection\",\"shown\":false"), 1);
  // The seeded start is yard 10, whose second option is a container.
  EXPECT_EQ(Count(all, "Free roaming: job SimpleContainer at job_spot_10"), 1);
}

}  // namespace

namespace {

// Bad input in a mode run: a job index the spot does not offer, and a spot whose drop point is
// missing from the world. Each is a warning in the trace, and the run plays on to its end.
TEST(FreeRoamRun, BadInputIsWarnedAboutAndTheRunPlaysOn) {
  const char* bin = std::getenv("LONGHAUL_BIN");
  if (!bin) GTEST_SKIP() << "LONGHAUL_BIN not set";
  const std::string drive = "{\"at\": 0.5, \"tap\": \"EngnieStartButton\"}\n"
                            "{\"at\": 2.0, \"press\": \"ThrottlePedal\"}\n"
                            "{\"at\": 6.0, \"release\": \"ThrottlePedal\"}\n";
  struct Case {
    std::string name;
    bool no_drop_point;  // the seeded start's spot (yard 10) names a lot the world does not have
    std::string script;
    std::vector<std::string> warnings;
    int offers;  // job selections shown
  };
  const std::vector<Case> cases = {
      {"job index", false,
       drive + "{\"at\": 12.0, \"invoke\": \"UIManager\", \"op\": \"JobSelect\", \"arg\": \"5\"}\n"
               "{\"at\": 12.5, \"invoke\": \"FreeModeTrailerSetting\", \"op\": \"JobActive\", \"arg\": \"-1\"}\n",
       {"JobActive: no job option 5 at job_spot_10 (it offers 3)", "JobActive: no job option -1"}, 1},
      {"drop point", true, drive,
       {"Free roaming: no_such_lot is missing from the world",
        "FreeModeTrailerSetting job_spot_10: no drop point, the spot offers no jobs"},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempFolder folder("free-roam-bad");
    const fs::path& dir = folder.path();
    std::string env;
    if (c.no_drop_point) {
      fs::copy(LONGHAUL_CONTENT_DIR, dir / "content", fs::copy_options::recursive);
      std::ifstream in(dir / "content" / "free_mode.json");
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const std::string from = "\"drop_lot\": \"job_08\"";
      const auto at = text.find(from);
      ASSERT_NE(at, std::string::npos);
      text.replace(at, from.size(), "\"drop_lot\": \"no_such_lot\"");
      std::ofstream(dir / "content" / "free_mode.json", std::ios::trunc) << text;
      env = "LONGHAUL_CONTENT=" + (dir / "content").string() + " ";
    }
    std::ofstream(dir / "run.jsonl") << c.script;
    std::string cmd = env + bin + " --headless --seed 2 --scene 8 --level 18 --seconds 14 --data-dir " + dir.string() +
                      " --script " + (dir / "run.jsonl").string() + " --trace " + (dir / "trace.jsonl").string() +
                      " > " + (dir / "out.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << testing_support::Tail(dir / "out.txt");
    std::ifstream in(dir / "trace.jsonl");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const std::string& w : c.warnings)
      EXPECT_EQ(Count(all, "\"level\":\"warning\",\"text\":\"" + w), 1) << w;
    EXPECT_EQ(Count(all, "\"name\":\"JobSelection\",\"shown\":true"), c.offers);
    EXPECT_EQ(Count(all, "Free roaming: job "), 0);
    EXPECT_EQ(Count(all, "\"type\":\"exit\",\"frames\":840"), 1);
  }
}

}  // namespace

namespace {

// A player's own hands through a whole mode run, on a street of its own: drive into the first
// spot, pick its job, back onto the trailer made behind the truck, drive on into the drop bay and
// accept the automatic parking; "Next", and the same at the second spot further on. Both jobs are
// paid the fixed reward (an assisted park earns no bonus), and the store holds both.
constexpr const char* kFreeRoamStreet = R"({
  "version": 1, "name": "free roaming street", "units": "m",
  "extents": {"min": [-200, -150], "max": [700, 150], "centre": [250, 0]},
  "profiles": {"street": {"lanes": 2, "lane_width": 5.0, "median": 0, "sidewalk": 2.0, "kerb_height": 0.15}},
  "nodes": [{"id": "a", "pos": [-150, 0], "kind": "end"}, {"id": "b", "pos": [650, 0], "kind": "end"}],
  "segments": [{"id": "s", "from": "a", "to": "b", "kind": "street"}],
  "lots": [], "blocks": [], "buildings": [],
  "anchors": [
    {"name": "destination_00", "kind": "destination", "pos": [0, 0], "heading": 90},
    {"name": "job_spot_00", "kind": "job_spot", "pos": [40, 0], "heading": 90},
    {"name": "job_spot_01", "kind": "job_spot", "pos": [320, 0], "heading": 90},
    {"name": "drop_parking_a", "kind": "drop_parking", "pos": [200, 0], "heading": 90,
     "spots": [{"pos": [200, 0], "heading": 90, "size": [5, 24]}]},
    {"name": "drop_parking_b", "kind": "drop_parking", "pos": [480, 0], "heading": 90,
     "spots": [{"pos": [480, 0], "heading": 90, "size": [5, 24]}]}
  ]
})";

constexpr const char* kFreeRoamLayout = R"({
  "reoffer_distance": 60.0,
  "trailer_offset": [0.0, -30.0],
  "truck_starts": ["destination_00"],
  "spots": [
    {"job_spot": "job_spot_00", "cargo": ["CargoBoxes", "Fruits"], "drop_parking": "drop_parking_a"},
    {"job_spot": "job_spot_01", "cargo": ["TreeLogs"], "drop_parking": "drop_parking_b"}
  ]
})";

TEST(FreeRoamRun, AScriptPlaysTwoJobsInOneRunAndEachIsPaid) {
  const char* bin = std::getenv("LONGHAUL_BIN");
  if (!bin) GTEST_SKIP() << "LONGHAUL_BIN not set";
  testing_support::TempFolder folder("free-roam-script");
  const fs::path& dir = folder.path();
  fs::copy(LONGHAUL_CONTENT_DIR, dir / "content", fs::copy_options::recursive);
  std::ofstream(dir / "content" / "world" / "road_network.json", std::ios::trunc) << kFreeRoamStreet;
  std::ofstream(dir / "content" / "free_mode.json", std::ios::trunc) << kFreeRoamLayout;
  std::ofstream(dir / "run.jsonl") <<
      "{\"at\": 0.5, \"tap\": \"EngnieStartButton\"}\n"
      "{\"at\": 2.0, \"press\": \"ThrottlePedal\"}\n"
      "{\"at\": 5.0, \"release\": \"ThrottlePedal\"}\n"
      "{\"at\": 6.5, \"tap\": \"JobOption0\"}\n"
      "{\"at\": 7.5, \"tap\": \"GearBoxButton\"}\n"
      "{\"at\": 8.0, \"press\": \"ThrottlePedal\"}\n"
      "{\"at\": 16.0, \"release\": \"ThrottlePedal\"}\n"
      "{\"at\": 16.5, \"tap\": \"GearBoxButton\"}\n"
      "{\"at\": 17.0, \"press\": \"ThrottlePedal\"}\n"
      "{\"at\": 35.0, \"release\": \"ThrottlePedal\"}\n"
      "{\"at\": 35.5, \"tap\": \"trueButton\"}\n"
      "{\"at\": 50.0, \"tap\": \"NextButton\"}\n"
      "{\"at\": 51.0, \"press\": \"ThrottlePedal\"}\n"
      "{\"at\": 62.0, \"release\": \"ThrottlePedal\"}\n"
      "{\"at\": 62.5, \"tap\": \"JobOption0\"}\n"
      "{\"at\": 63.5, \"tap\": \"GearBoxButton\"}\n"
      "{\"at\": 64.0, \"press\": \"ThrottlePedal\"}\n"
      "{\"at\": 75.0, \"release\": \"ThrottlePedal\"}\n"
      "{\"at\": 75.5, \"tap\": \"GearBoxButton\"}\n"
      "{\"at\": 76.0, \"press\": \"ThrottlePedal\"}\n"
      "{\"at\": 95.5, \"release\": \"ThrottlePedal\"}\n"
      "{\"at\": 96.0, \"tap\": \"trueButton\"}\n";
  std::string cmd = "LONGHAUL_CONTENT=" + (dir / "content").string() + " " + bin +
                    " --headless --seed 1 --scene 8 --level 18 --seconds 100 --data-dir " + dir.string() + " --script " +
                    (dir / "run.jsonl").string() + " --trace " + (dir / "trace.jsonl").string() + " > " +
                    (dir / "out.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << testing_support::Tail(dir / "out.txt");
  std::ifstream in(dir / "trace.jsonl");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(Count(all, "no active"), 0) << "a tap found nothing to press: the run went otherwise";
  EXPECT_EQ(Count(all, "Free roaming: job CargoBoxes at job_spot_00"), 1);
  EXPECT_EQ(Count(all, "Free roaming: job TreeLogs at job_spot_01"), 1);
  EXPECT_EQ(Count(all, "Attach Trailer"), 2);
  EXPECT_EQ(Count(all, "\"name\":\"ParkingDialogue\",\"shown\":true"), 2);
  EXPECT_EQ(Count(all, "\"name\":\"LevelComplete\",\"shown\":true"), 2);
  std::vector<int> changes;
  for (auto at = all.find("\"type\":\"cash\""); at != std::string::npos; at = all.find("\"type\":\"cash\"", at + 1))
    changes.push_back(std::stoi(all.substr(all.find("\"change\":", at) + 9)));
  EXPECT_EQ(changes, (std::vector<int>{5000, 5000}));
  eng::PrefStore store((dir / "prefs.sqlite3").string());
  EXPECT_EQ(store.get_int("TotalEarning"), 10000);
}

}  // namespace
