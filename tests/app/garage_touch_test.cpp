// The garage and the truck-rent screen by a finger, through the real
// executable: what the screen shows and what the purchase charges agree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <stb_image.h>

#include "garage_game.h"

namespace {

// Horns previewed on the first truck, then, the Parts tab still open, the next
// truck's lights: the basket is the truck's own, so only the lights are
// charged and only they are bought.
TEST(GarageByTouch, ThePartsBasketBelongsToTheTruckItWasFilledOn) {
  garage_game::Game g;
  if (!g.Ready()) GTEST_SKIP() << "LONGHAUL_BIN not set";
  // The second truck is owned; its lights cost 1450, its horns 1000 (the first truck's horns 800).
  g.Seed({{"TotalEarning", 20000}, {"Vehicle1", 1}});
  g.Script({R"({"at": 0.5, "touch": "TabParts"})", R"({"at": 1.0, "touch": "Accessory0"})",
            R"({"at": 1.5, "touch": "NextTruckButton"})", R"({"at": 2.5, "touch": "Accessory1"})", R"({"at": 3.0, "touch": "BuyOptionButton"})",
            R"({"at": 3.5, "quit": true})"});
  ASSERT_EQ(g.Run("--scene 5 --seconds 4"), 0) << g.Out();
  auto p = g.Prefs();
  EXPECT_EQ(p["TotalEarning"], 20000 - 1450) << "the basket charged for another truck's horns";
  EXPECT_EQ(p["Vehicle1Accessories1"], 1);
  EXPECT_EQ(p["Vehicle1Accessories0"], 0) << "horns the player never chose for this truck";
  EXPECT_EQ(p["Vehicle0Accessories0"], 0);
}

// The share of pixels that differ between two pictures in a box (y down).
float Differs(const std::string& a, const std::string& b, int x0, int y0, int x1, int y1) {
  int wa = 0, ha = 0, wb = 0, hb = 0, n = 0;
  unsigned char* pa = stbi_load(a.c_str(), &wa, &ha, &n, 3);
  unsigned char* pb = stbi_load(b.c_str(), &wb, &hb, &n, 3);
  float share = -1.0f;
  if (pa && pb && wa == wb && ha == hb) {
    int diff = 0, all = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x, ++all) {
        const unsigned char* p = pa + (static_cast<std::size_t>(y) * wa + x) * 3;
        const unsigned char* q = pb + (static_cast<std::size_t>(y) * wb + x) * 3;
        diff += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 30;
      }
    share = static_cast<float>(diff) / static_cast<float>(all);
  }
  stbi_image_free(pa);
  stbi_image_free(pb);
  return share;
}

// Free cash from the store on the truck-rent screen shows on its cash plate at
// once: the plate, drawn, reads what a plate of the stored sum reads.
TEST(GarageByTouch, TheRentScreensCashPlateShowsTheStoresFreeCash) {
  const char* bin = std::getenv("LONGHAUL_BIN");
  if (!bin) GTEST_SKIP() << "LONGHAUL_BIN not set";
  auto shot = [&](int cash, const std::string& script, const std::string& png) {
    garage_game::Game g;
    g.Ready();
    g.Seed({{"TotalEarning", cash}});
    g.Script({script});
    const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + g.bin + " --data-dir " + g.dir.str() +
                            " --scene 6 --seconds 1.6 --screenshot " + png + " --script " +
                            (g.dir / "script.jsonl").string() + " --trace " + (g.dir / "trace.jsonl").string() + " > " +
                            (g.dir / "out.txt").string() + " 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << g.Out();
    return g.Prefs()["TotalEarning"];
  };
  testing_support::TempFolder shots("rent-plate");
  const std::string paid = (shots / "paid.png").string(), stored = (shots / "stored.png").string();
  // Store, its free-cash video (a window's stand-in ends after its five seconds; here at once), close.
  const long long cash = shot(500,
                              "{\"at\": 0.1, \"ads\": {\"video_seconds\": 0}}\n"
                              "{\"at\": 0.3, \"touch\": \"StoreButton\"}\n"
                              "{\"at\": 0.7, \"touch\": \"StoreVideoButton\"}\n"
                              "{\"at\": 1.2, \"touch\": \"StoreCloseButton\"}",
                              paid);
  EXPECT_EQ(cash, 1500);
  shot(1500, "{\"at\": 1.5, \"quit\": false}", stored);
  // The plate: top right, 220 x 64, 24 from the edges.
  const float d = Differs(paid, stored, 1280 - 24 - 220, 24, 1280 - 24, 24 + 64);
  EXPECT_GE(d, 0.0f) << "no pictures";
  EXPECT_LT(d, 0.01f) << "the plate does not read $ 1500 after the free cash";
}

}  // namespace
