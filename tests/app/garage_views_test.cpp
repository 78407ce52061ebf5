// The garage's views by a finger, in the real window: a close-up, the player's
// "Look around" tilted as far as it goes, and a card over the garage keep the
// truck in the picture (not the sky, the hall's roof or the truck's inside).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <stb_image.h>

#include "garage_game.h"

namespace {

// The share of a box (y down) whose pixels are the truck's: its red paint, or its tyres,
// chassis and glass, darker than anything else in the hall.
float TruckShare(const std::string& png, int x0, int y0, int x1, int y1) {
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 3);
  if (!px || w != 1280 || h != 720) {
    stbi_image_free(px);
    return -1.0f;
  }
  int hits = 0, all = 0;
  for (int y = y0; y < y1; y += 2)
    for (int x = x0; x < x1; x += 2, ++all) {
      const unsigned char* p = px + (static_cast<std::size_t>(y) * w + x) * 3;
      const bool red = p[0] > 60 && p[0] > 2 * p[1] && p[0] > 2 * p[2];
      const bool dark = p[0] < 50 && p[1] < 50 && p[2] < 60;
      hits += red || dark;
    }
  stbi_image_free(px);
  return static_cast<float>(hits) / static_cast<float>(all);
}

TEST(GarageViews, ACloseUpLookingRoundAndACardKeepTheTruckInThePicture) {
  if (!std::getenv("LONGHAUL_BIN")) GTEST_SKIP() << "LONGHAUL_BIN not set";
  // Red paint previewed on the Paint tab, so the truck's body reads apart from the hall.
  const std::string red = R"({"at": 0.3, "touch": "TabPaint"}
{"at": 0.6, "touch": "Paint1"}
)";
  struct Case {
    const char* what;
    std::string script;
    int x0, y0, x1, y1;  // where the truck stands, clear of the panels
    float at_least;
  };
  const std::vector<Case> cases = {
      {"the wheels' close-up", red + R"({"at": 0.9, "touch": "CloseUpWheels"})", 470, 0, 960, 380, 0.3f},
      {"a card over the paint's close-up", red + R"({"at": 0.9, "touch": "BuyOptionButton"})", 230, 240, 510, 460, 0.4f},
      // A thumb drawn down the screen tilts the camera up over the truck, as far as the hall's roof.
      {"looking round from above",
       R"({"at": 0.3, "touch": "LookAroundButton"}
{"at": 0.6, "drag": [[640, 600], [660, 400], [680, 100]], "seconds": 0.8})",
       400, 100, 960, 600, 0.05f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    garage_game::Game g("garage-views");
    g.Ready();
    g.Script({c.script});
    const std::string shot = (g.dir / "view.png").string();
    const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + g.bin + " --data-dir " + g.dir.str() +
                            " --scene 5 --frames 150 --screenshot " + shot + " --script " + (g.dir / "script.jsonl").string() +
                            " > " + (g.dir / "out.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << g.Out();
    const float share = TruckShare(shot, c.x0, c.y0, c.x1, c.y1);
    EXPECT_GE(share, c.at_least) << "the truck is not in the picture";
  }
}

}  // namespace
