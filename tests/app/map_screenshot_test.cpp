// The maps in the real window (SDL's offscreen driver on Mesa): the HUD's
// mini-map shows the ground, the roads and the route around the truck, and
// the full-screen map shows the world's roads and buildings.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <stb_image.h>

#include "platform/prefs/pref_store.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Pixels seen by kind, out of `cells` sampled. The kinds are tested independently, so a pixel may
// count under several or none: (10, 40, 10) is both ground and road.
struct Counts {
  int ground = 0, road = 0, route = 0, building = 0, cells = 0;
};

struct Box {
  int x0, y0, x1, y1;  // pixels from the top left
};

// Plays `script` on career level 1 for two and a half seconds and counts the kinds of pixel in
// each box. `memory_mb` > 0: a first start on a device with that much memory, with the mini-map
// switched on in the settings afterwards.
std::vector<Counts> Shoot(const std::string& name, const std::string& script, std::vector<Box> boxes, int memory_mb = 0) {
  std::vector<Counts> out(boxes.size());
  testing_support::TempFolder folder(name);
  const fs::path& dir = folder.path();
  std::string device;
  if (memory_mb > 0) {
    device = " --device-memory " + std::to_string(memory_mb);
    const std::string first = std::string(std::getenv("LONGHAUL_BIN")) + " --headless --scene 1 --frames 2 --data-dir " +
                              dir.string() + device + " > " + (dir / "first.txt").string() + " 2>&1";
    if (std::system(first.c_str()) != 0) {
      ADD_FAILURE() << testing_support::Tail(dir / "first.txt");
      return out;
    }
    eng::PrefStore store((dir / "prefs.sqlite3").string());
    store.set_int("MiniMap", 1);
  }
  {
    FILE* f = std::fopen((dir / "script.jsonl").string().c_str(), "w");
    if (!f) return out;
    std::fputs(script.c_str(), f);
    std::fclose(f);
  }
  fs::path shot = dir / "s.png";
  std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + std::string(std::getenv("LONGHAUL_BIN")) +
                    " --data-dir " + dir.string() + device + " --scene 8 --level 1 --seconds 2.5 --screenshot " + shot.string() +
                    " --script " + (dir / "script.jsonl").string() + " > " + (dir / "out.txt").string() + " 2>&1";
  if (std::system(cmd.c_str()) != 0) {
    ADD_FAILURE() << testing_support::Tail(dir / "out.txt");
    return out;
  }
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(shot.string().c_str(), &w, &h, &n, 3);
  if (!data) {
    ADD_FAILURE() << "no screenshot";
    return out;
  }
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Box& box = boxes[i];
    Counts& k = out[i];
    for (int y = box.y0; y < box.y1 && y < h; y += 2)
      for (int x = box.x0; x < box.x1 && x < w; x += 2) {
        const unsigned char* p = data + (static_cast<std::size_t>(y) * w + x) * 3;
        int r = p[0], g = p[1], b = p[2];
        ++k.cells;
        // Land: the green ground, or a lot's paving (the truck starts in a yard).
        if ((g > r + 15 && g > b + 15) || (std::abs(r - 168) < 20 && std::abs(g - 168) < 20 && std::abs(b - 158) < 20)) ++k.ground;
        if (r < 60 && g < 60 && b < 70) ++k.road;
        if (b > 180 && r < 90 && g > 100) ++k.route;
        if (r > 180 && g > 170 && b > 150) ++k.building;
      }
  }
  stbi_image_free(data);
  return out;
}

const char* kStart = "{\"at\": 0.3, \"invoke\": \"UIManager\", \"op\": \"StartGame\"}\n{\"at\": 0.5, \"invoke\": \"UIManager\", \"op\": \"EngnieStart\"}\n";

TEST(MapScreenshot, MiniMapShowsGroundRoadsAndTheRoute) {
  if (!std::getenv("LONGHAUL_BIN")) GTEST_SKIP() << "LONGHAUL_BIN not set";
  Counts c = Shoot("minimap-shot", kStart, {{30, 30, 160, 160}})[0];  // inside the mini-map's frame
  ASSERT_GT(c.cells, 0);
  EXPECT_GT(c.ground, c.cells / 10) << "no land on the mini-map";
  EXPECT_GT(c.road, c.cells / 100) << "no roads on the mini-map";
  EXPECT_GT(c.route, 10) << "no route on the mini-map";
}

TEST(MapScreenshot, FullScreenMapShowsTheWorldZoomedOutAndIn) {
  if (!std::getenv("LONGHAUL_BIN")) GTEST_SKIP() << "LONGHAUL_BIN not set";
  std::string open = std::string(kStart) +
                     "{\"at\": 1.5, \"invoke\": \"FullScreenMapHandling\", \"op\": \"MapOpenClose\", \"arg\": \"true\"}\n";
  for (const std::string& zoom :
       {std::string(), std::string("{\"at\": 2.0, \"invoke\": \"FullScreenMapHandling\", \"op\": \"CameraSize\", \"arg\": \"-17\"}\n")}) {
    Counts c = Shoot("fullmap-shot", open + zoom, {{400, 200, 900, 600}})[0];
    ASSERT_GT(c.cells, 0);
    EXPECT_GT(c.building, c.cells / 20) << "no buildings" << (zoom.empty() ? " zoomed out" : " zoomed in");
    EXPECT_GT(c.road, c.cells / 100) << "no roads" << (zoom.empty() ? " zoomed out" : " zoomed in");
  }
}

// A 1 GB phone runs quality 0, whose renderer draws the world only so far from the camera: the
// map, seen from high above, shows its roads and buildings all the same, and opens over the truck
// (in the middle of the screen) when the player touches the mini-map.
TEST(MapScreenshot, AtQualityZeroTheMapOpensOverTheTruckWithItsRoadsAndBuildings) {
  if (!std::getenv("LONGHAUL_BIN")) GTEST_SKIP() << "LONGHAUL_BIN not set";
  const std::string touch = R"({"at": 0.2, "touch": "StartGameButton"}
{"at": 0.4, "touch": "EngnieStartButton"}
{"at": 1.8, "touch": "MiniMap"}
)";
  const std::vector<Counts> c = Shoot("fullmap-q0", touch, {{440, 160, 840, 560}, {600, 320, 680, 400}}, 1000);
  ASSERT_GT(c[0].cells, 0);
  EXPECT_GT(c[0].building, c[0].cells / 20) << "no buildings";
  EXPECT_GT(c[0].road, c[0].cells / 100) << "no roads";
  EXPECT_GT(c[1].route, 3) << "the truck's route starts in the middle";
}

}  // namespace
