// The maps in the real window (SDL's offscreen driver on Mesa): the HUD's
// mini-map shows the ground, the roads and the route around the truck, and
// the full-screen map shows the world's roads and buildings.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <stb_image.h>

#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

struct Counts {
  int ground = 0, road = 0, route = 0, building = 0, cells = 0;
};

// Plays `script` on career level 1 for two and a half seconds and counts the kinds of pixel in a rectangle.
Counts Shoot(const std::string& name, const std::string& script, int x0, int y0, int x1, int y1) {
  Counts c;
  testing_support::TempFolder folder(name);
  const fs::path& dir = folder.path();
  {
    FILE* f = std::fopen((dir / "script.jsonl").string().c_str(), "w");
    if (!f) return c;
    std::fputs(script.c_str(), f);
    std::fclose(f);
  }
  fs::path shot = dir / "s.png";
  std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + std::string(std::getenv("LONGHAUL_BIN")) +
                    " --data-dir " + dir.string() + " --scene 8 --level 1 --seconds 2.5 --screenshot " + shot.string() +
                    " --script " + (dir / "script.jsonl").string() + " > " + (dir / "out.txt").string() + " 2>&1";
  if (std::system(cmd.c_str()) != 0) {
    ADD_FAILURE() << testing_support::Tail(dir / "out.txt");
    return c;
  }
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(shot.string().c_str(), &w, &h, &n, 3);
  if (!data) {
    ADD_FAILURE() << "no screenshot";
    return c;
  }
  for (int y = y0; y < y1 && y < h; y += 2)
    for (int x = x0; x < x1 && x < w; x += 2) {
      const unsigned char* p = data + (static_cast<std::size_t>(y) * w + x) * 3;
      int r = p[0], g = p[1], b = p[2];
      ++c.cells;
      // Land: the green ground, or a lot's paving (the truck starts in a yard).
      if ((g > r + 15 && g > b + 15) || (std::abs(r - 168) < 20 && std::abs(g - 168) < 20 && std::abs(b - 158) < 20)) ++c.ground;
      if (r < 60 && g < 60 && b < 70) ++c.road;
      if (b > 180 && r < 90 && g > 100) ++c.route;
      if (r > 180 && g > 170 && b > 150) ++c.building;
    }
  stbi_image_free(data);
  return c;
}

const char* kStart = "{\"at\": 0.5, \"invoke\": \"UIManager\", \"op\": \"EngnieStart\"}\n";

TEST(MapScreenshot, MiniMapShowsGroundRoadsAndTheRoute) {
  if (!std::getenv("LONGHAUL_BIN")) GTEST_SKIP() << "LONGHAUL_BIN not set";
  Counts c = Shoot("minimap-shot", kStart, 30, 30, 160, 160);  // inside the mini-map's frame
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
    Counts c = Shoot("fullmap-shot", open + zoom, 400, 200, 900, 600);
    ASSERT_GT(c.cells, 0);
    EXPECT_GT(c.building, c.cells / 20) << "no buildings" << (zoom.empty() ? " zoomed out" : " zoomed in");
    EXPECT_GT(c.road, c.cells / 100) << "no roads" << (zoom.empty() ? " zoomed out" : " zoomed in");
  }
}

}  // namespace
