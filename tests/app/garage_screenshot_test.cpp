// The real window (SDL's offscreen driver on Mesa): the garage shows a
// locked truck on the turntable with its name, its price and the buy button.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <stb_image.h>

#include "support/temp_folder.h"

namespace {

// A region, x1 and y1 excluded, and the least percentage of its sampled pixels that must satisfy
// match.
struct Box {
  const char* what;
  int x0, y0, x1, y1;
  int min_percent;
  bool (*match)(int r, int g, int b);
};

bool White(int r, int g, int b) { return r > 215 && g > 215 && b > 215; }
bool CashOrange(int r, int g, int b) { return r > 200 && g > 110 && g < 190 && b < 90; }
// A bluish grey: blue must exceed red, but by less than 60, so (150, 160, 180) passes and a strong
// blue does not.
bool Turntable(int r, int g, int b) { return r > 120 && b > r && b - r < 60 && g > 120; }
bool TruckDark(int r, int g, int b) { return r < 50 && g < 50 && b < 60; }

TEST(GarageScreenshot, ShowsTheTruckOnTheTurntableWithNamePriceAndButtons) {
  const char* bin = std::getenv("LONGHAUL_BIN");
  if (!bin) GTEST_SKIP() << "LONGHAUL_BIN not set";
  testing_support::TempFolder dir("garage-shot");
  {
    std::ofstream s(dir / "browse.jsonl");
    // Nothing seeds this folder's store, so the step to the next truck lands on one not yet
    // bought. The script has no quit; --frames bounds the run.
    s << "{\"at\": 0.3, \"invoke\": \"VehicleSelection\", \"op\": \"IndexChange\", \"arg\": \"1\"}\n";
  }
  const std::string shot = (dir / "g.png").string();
  std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + std::string(bin) + " --data-dir " + dir.str() +
                    " --scene 5 --frames 60 --screenshot " + shot + " --script " + (dir / "browse.jsonl").string() + " > " +
                    (dir / "out.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << testing_support::Tail(dir / "out.txt");
  int w = 0, h = 0, n = 0;
  // The last argument forces three channels whatever the PNG holds, which the stride of 3 below
  // relies on.
  unsigned char* data = stbi_load(shot.c_str(), &w, &h, &n, 3);
  ASSERT_NE(data, nullptr);
  // The boxes are fixed pixel positions, so another frame size would misplace them or read outside
  // the image.
  ASSERT_EQ(w, 1280);
  ASSERT_EQ(h, 720);
  // Regions in the 1280 x 720 frame, y down from the top.
  const Box boxes[] = {
      {"the truck's name", 440, 30, 840, 90, 8, White},
      {"its price", 530, 100, 750, 140, 4, CashOrange},
      {"the buy button", 970, 610, 1240, 690, 50, CashOrange},
      {"the turntable", 300, 470, 980, 560, 25, Turntable},
      {"the truck's tyres and chassis", 460, 300, 880, 480, 8, TruckDark},
  };
  for (const Box& b : boxes) {
    int hits = 0, all = 0;
    // Every second pixel both ways is enough: the 400 x 60 name box gives 200 x 30 = 6000 samples.
    for (int y = b.y0; y < b.y1; y += 2)
      for (int x = b.x0; x < b.x1; x += 2) {
        const unsigned char* p = data + (static_cast<std::size_t>(y) * w + x) * 3;
        hits += b.match(p[0], p[1], p[2]) ? 1 : 0;
        ++all;
      }
    // Multiplying out avoids integer division: 8 percent of 6000 samples needs hits * 100 >=
    // 48000, so 480 hits pass and 479 fail.
    EXPECT_GE(hits * 100, b.min_percent * all) << b.what << ": " << hits << " of " << all;
  }
  stbi_image_free(data);
}

}  // namespace
