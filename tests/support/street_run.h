#pragma once
// A career level played by a finger on a small world: a straight street, the
// trailer at its start, the truck 14 m ahead of it and the drop bay 120 m on,
// run through the real executable with the game's own content otherwise.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_folder.h"

namespace testlayout {

// Points along a street that leaves the origin at `heading` (degrees, 0 north, 90 east).
struct Street {
  float heading = 90.0f;
  float bay_heading = 90.0f;
  std::string extra_anchors;  // more anchors, each a JSON object with a leading comma

  std::string At(float metres) const {
    const float r = heading * 3.14159265f / 180.0f;
    char buf[64];
    std::snprintf(buf, sizeof buf, "[%.3f, %.3f]", metres * std::sin(r), metres * std::cos(r));
    return buf;
  }
  std::string Json() const {
    std::ostringstream s;
    s << R"({"version": 1, "name": "test street", "units": "m",
  "extents": {"min": [-300, -300], "max": [300, 300], "centre": [0, 0]},
  "profiles": {"street": {"lanes": 2, "lane_width": 5.0, "median": 0, "sidewalk": 2.0, "kerb_height": 0.15}},
  "nodes": [{"id": "a", "pos": )"
      << At(-100) << R"(, "kind": "end"}, {"id": "b", "pos": )" << At(250) << R"(, "kind": "end"}],
  "segments": [{"id": "s", "from": "a", "to": "b", "kind": "street"}],
  "lots": [], "blocks": [], "buildings": [],
  "anchors": [
    {"name": "truck_start_01", "kind": "truck_start", "pos": )"
      << At(14) << R"(, "heading": )" << heading << R"(},
    {"name": "trailer_spot_01", "kind": "trailer_spot", "pos": )"
      << At(0) << R"(, "heading": )" << heading << R"(},
    {"name": "drop_parking_01", "kind": "drop_parking", "pos": )"
      << At(120) << R"(, "heading": )" << bay_heading << R"(,
     "spots": [{"pos": )" << At(120) << R"(, "heading": )" << bay_heading << R"(, "size": [5, 24]}]})"
      << extra_anchors << R"(
  ]
})";
    return s.str();
  }
};

// A content folder `dir` holding the game's own content, links to it, but
// for the files given here (a path under content/ and its text).
inline void MakeContent(const std::filesystem::path& dir, const std::vector<std::pair<std::string, std::string>>& own) {
  namespace fs = std::filesystem;
  const fs::path game(LONGHAUL_CONTENT_DIR);
  auto replaced = [&](const fs::path& rel) {
    for (const auto& [p, text] : own)
      if (fs::path(p) == rel) return true;
    return false;
  };
  auto touched = [&](const fs::path& rel) {  // a folder holding a replaced file
    for (const auto& [p, text] : own)
      if (fs::path(p).parent_path() == rel) return true;
    return false;
  };
  fs::create_directories(dir);
  for (const auto& top : fs::directory_iterator(game)) {
    const fs::path rel = top.path().filename();
    if (!touched(rel)) {
      if (!replaced(rel)) fs::create_directory_symlink(top.path(), dir / rel);
      continue;
    }
    fs::create_directories(dir / rel);
    for (const auto& f : fs::directory_iterator(top.path()))
      if (!replaced(rel / f.path().filename())) fs::create_symlink(f.path(), dir / rel / f.path().filename());
  }
  for (const auto& [p, text] : own) std::ofstream(dir / p) << text;
}

// Fingers only, at 1280 x 720: the delivery card, the engine, reverse onto the
// trailer and brake, then into drive at the lowest limit above 0 on cruise
// (`kToTheRoad`); "I will park" when the bay offers to park (at 38 s), cruise
// again, and cruise off and the brake held in the bay (`kIntoTheBay`, parked
// by 48 s). Time in seconds of game time.
inline const char* kToTheRoad = R"({"at": 0.3, "touch": "StartGameButton"}
{"at": 0.5, "touch": "EngnieStartButton"}
{"at": 2.0, "touch": "GearBoxButton"}
{"at": 2.1, "touch": "ThrottlePedal", "seconds": 2.4}
{"at": 4.6, "touch": "BrakePedal", "seconds": 1.2}
{"at": 6.0, "touch": "GearBoxButton"}
{"at": 6.2, "touch": "SpeedLimitDownButton"}
{"at": 6.4, "touch": "SpeedLimitDownButton"}
{"at": 6.6, "touch": "SpeedLimitDownButton"}
{"at": 7.0, "touch": "CruiseButton"}
)";
// Into the bay from the offer to park, which came at `offer` seconds.
inline std::string IntoTheBay(double offer) {
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "{\"at\": %.2f, \"touch\": \"falseButton\"}\n{\"at\": %.2f, \"touch\": \"CruiseButton\"}\n"
                "{\"at\": %.2f, \"touch\": \"CruiseButton\"}\n{\"at\": %.2f, \"touch\": \"BrakePedal\", \"seconds\": 2.5}\n",
                offer + 0.55, offer + 0.95, offer + 7.45, offer + 7.55);
  return buf;
}
inline const std::string kTouchToTheBay = std::string(kToTheRoad) + IntoTheBay(38.05);

struct RunResult {
  int status = -1;
  std::string trace;
  std::string output;
};

// Runs career level 1 on `content` with `script` for `seconds`, in `folder`.
inline RunResult RunLevel(const testing_support::TempFolder& folder, const std::filesystem::path& content,
                          const std::string& script, double seconds, const std::string& more_args = "") {
  RunResult r;
  const char* bin = std::getenv("LONGHAUL_BIN");
  if (!bin) return r;
  std::ofstream(folder / "run.jsonl") << script;
  const std::string cmd = "LONGHAUL_CONTENT=" + content.string() + " " + bin + " --headless --seed 1 --seconds " +
                          std::to_string(seconds) + " --scene 8 --level 1 --data-dir " + (folder / "data").string() +
                          " --script " + (folder / "run.jsonl").string() + " --trace " +
                          (folder / "trace.jsonl").string() + " " + more_args + " > " + (folder / "out.txt").string() +
                          " 2>&1";
  const int rc = std::system(cmd.c_str());
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  std::ifstream t(folder / "trace.jsonl");
  r.trace.assign(std::istreambuf_iterator<char>(t), std::istreambuf_iterator<char>());
  r.output = testing_support::Tail(folder / "out.txt");
  return r;
}

}  // namespace testlayout
