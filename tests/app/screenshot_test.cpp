// The real window (SDL's offscreen driver on Mesa): a frame of the first
// career level shows the world, the truck and the interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <stb_image.h>

#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

struct Pixel {
  int r, g, b;
};

TEST(Screenshot, FirstLevelShowsRoadTruckAndInterface) {
  const char* bin = std::getenv("LONGHAUL_BIN");
  if (!bin) GTEST_SKIP() << "LONGHAUL_BIN not set";
  testing_support::TempFolder folder("screenshot");
  const fs::path& dir = folder.path();
  fs::path shot = dir / "s.png";
  // The player starts the engine; level 0 then opens its driving tutorial.
  {
    FILE* f = std::fopen((dir / "start.jsonl").string().c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("{\"at\": 0.5, \"invoke\": \"UIManager\", \"op\": \"EngnieStart\"}\n", f);
    std::fclose(f);
  }
  std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + std::string(bin) + " --data-dir " +
                    dir.string() + " --scene 8 --level 0 --frames 240 --screenshot " + shot.string() + " --script " + (dir / "start.jsonl").string() +
                    " > " + (dir / "out.txt").string() + " 2>&1";
  int status = std::system(cmd.c_str());
  ASSERT_EQ(status, 0) << testing_support::Tail(dir / "out.txt");
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(shot.string().c_str(), &w, &h, &n, 3);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
  auto at = [&](int x, int y) {
    const unsigned char* p = data + (static_cast<std::size_t>(y) * w + x) * 3;
    return Pixel{p[0], p[1], p[2]};
  };
  // Count kinds of pixel over the frame.
  int sky = 0, grass = 0, grey = 0, dark = 0, bright = 0;
  for (int y = 0; y < h; y += 4)
    for (int x = 0; x < w; x += 4) {
      Pixel p = at(x, y);
      int spread = std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b});
      if (p.b > p.r + 15 && p.b > 100 && y < h / 3) ++sky;
      if (p.g > p.r + 20 && p.g > p.b + 20) ++grass;
      if (spread < 18 && p.r > 70 && p.r < 200) ++grey;  // asphalt, kerbs, the truck's cab
      if (p.r < 45 && p.g < 45 && p.b < 60) ++dark;     // tyres, chassis, the engine-start card
      if (p.r > 180 && p.g > 160) ++bright;               // lane lines, text, the tutorial's words
    }
  stbi_image_free(data);
  const int cells = (w / 4) * (h / 4);
  EXPECT_GT(sky, cells / 50) << "no sky";
  EXPECT_GT(grey, cells / 20) << "no road";
  EXPECT_GT(dark, cells / 50) << "no truck or interface card";
  EXPECT_GT(bright, cells / 400) << "no markings or text";
  EXPECT_GT(grass + grey, cells / 10);
}

}  // namespace

namespace {

// The first press of View puts the camera in the cab: the dashboard fills the
// foot of the picture and the road shows through the windscreen above it.
TEST(Screenshot, CabViewShowsTheDashboardBelowTheWindscreen) {
  const char* bin = std::getenv("LONGHAUL_BIN");
  if (!bin) GTEST_SKIP() << "LONGHAUL_BIN not set";
  testing_support::TempFolder folder("screenshot-cab");
  const fs::path& dir = folder.path();
  fs::path shot = dir / "cab.png";
  {
    FILE* f = std::fopen((dir / "cab.jsonl").string().c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("{\"at\": 0.5, \"invoke\": \"UIManager\", \"op\": \"EngnieStart\"}\n"
               "{\"at\": 1.5, \"invoke\": \"CameraControl\", \"op\": \"IndexUpdate\"}\n", f);
    std::fclose(f);
  }
  std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + std::string(bin) + " --data-dir " +
                    dir.string() + " --scene 8 --level 1 --frames 200 --screenshot " + shot.string() + " --script " +
                    (dir / "cab.jsonl").string() + " > " + (dir / "out.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << testing_support::Tail(dir / "out.txt");
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(shot.string().c_str(), &w, &h, &n, 3);
  ASSERT_NE(data, nullptr);
  auto dark_share = [&](int x0, int x1, int y0, int y1) {
    int dark = 0, all = 0;
    for (int y = y0; y < y1; y += 3)
      for (int x = x0; x < x1; x += 3) {
        const unsigned char* p = data + (static_cast<std::size_t>(y) * w + x) * 3;
        dark += p[0] < 60 && p[1] < 60 && p[2] < 70;
        ++all;
      }
    return static_cast<float>(dark) / static_cast<float>(all);
  };
  const float dashboard = dark_share(300, 980, 540, 580);
  const float windscreen = dark_share(520, 820, 240, 380);
  stbi_image_free(data);
  EXPECT_GT(dashboard, 0.5f) << "no dashboard across the foot of the view";
  EXPECT_LT(windscreen, 0.3f) << "the windscreen does not show the road";
}

}  // namespace

namespace {

// A frame of the game in a window after `seconds`, its script's lines given; the pixels, or empty.
struct Frame {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  Pixel at(int x, int y) const {
    const unsigned char* p = rgb.data() + (static_cast<std::size_t>(y) * w + x) * 3;
    return Pixel{p[0], p[1], p[2]};
  }
};
Frame RunGame(const char* bin, const fs::path& dir, const std::string& args, const std::string& script, const std::string& name) {
  Frame f;
  const fs::path shot = dir / (name + ".png"), lines = dir / (name + ".jsonl");
  FILE* s = std::fopen(lines.string().c_str(), "w");
  if (!s) return f;
  std::fputs(script.c_str(), s);
  std::fclose(s);
  const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + std::string(bin) + " --data-dir " +
                          (dir / name).string() + " " + args + " --screenshot " + shot.string() + " --script " +
                          lines.string() + " > " + (dir / (name + ".txt")).string() + " 2>&1";
  if (std::system(cmd.c_str()) != 0) return f;
  int n = 0;
  unsigned char* data = stbi_load(shot.string().c_str(), &f.w, &f.h, &n, 3);
  if (!data) return f;
  f.rgb.assign(data, data + static_cast<std::size_t>(f.w) * f.h * 3);
  stbi_image_free(data);
  return f;
}

// The main menu stands over the world, live: the street and the rig beside the daily reward's card
// (a first start opens it) change as the camera moves, where the old backdrop was a flat sky; and
// the card pictures its days.
TEST(Screenshot, TheMainMenuStandsOverALiveStreetAndTheDaysArePictured) {
  const char* bin = std::getenv("LONGHAUL_BIN");
  if (!bin) GTEST_SKIP() << "LONGHAUL_BIN not set";
  testing_support::TempFolder folder("screenshot-menu");
  Frame daily = RunGame(bin, folder.path(), "--scene 1 --frames 60 --device-memory 4000", "", "early");
  Frame late = RunGame(bin, folder.path(), "--scene 1 --frames 200 --device-memory 4000", "", "late");
  ASSERT_FALSE(daily.rgb.empty()) << testing_support::Tail(folder.path() / "early.txt");
  ASSERT_FALSE(late.rgb.empty()) << testing_support::Tail(folder.path() / "late.txt");
  // The frame's strips left and right of the card, below the title.
  int changed = 0, varied = 0, n = 0;
  for (int y = 160; y < 700; y += 4)
    for (int x = 0; x < 1280; x += 4) {
      if (x > 92 && x < 1188) continue;
      ++n;
      const Pixel a = daily.at(x, y), b = late.at(x, y), c = daily.at(x, std::min(y + 24, 719));
      changed += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 9;  // under the card's dimming
      varied += std::abs(a.r - c.r) + std::abs(a.g - c.g) + std::abs(a.b - c.b) > 9;
    }
  EXPECT_GT(changed, n / 10) << "the scene behind the menu does not move";
  EXPECT_GT(varied, n / 8) << "the menu's backdrop is flat";
  // Day 1 and day 3 show cash (banknote green), day 2 a truck (its white paint) on their cards.
  auto share = [&](int x0, int y0, int x1, int y1, auto test) {
    int hit = 0, all = 0;
    for (int y = y0; y < y1; y += 2)
      for (int x = x0; x < x1; x += 2, ++all) hit += test(daily.at(x, y));
    return static_cast<float>(hit) / static_cast<float>(all);
  };
  auto green = [](Pixel p) { return p.g > p.r + 25 && p.g > p.b + 25 && p.g > 110; };
  auto white = [](Pixel p) { return p.r > 180 && p.g > 180 && p.b > 180; };
  EXPECT_GT(share(200, 230, 360, 330, green), 0.15f) << "day 1's cash is not pictured";
  EXPECT_GT(share(680, 230, 840, 330, green), 0.15f) << "day 3's cash is not pictured";
  EXPECT_GT(share(440, 230, 600, 330, white), 0.08f) << "day 2's truck is not pictured";
}

// A finger dragged over the top of the on-screen wheel, from its left side to the top, turns
// the wheel a quarter clockwise: its picture turns with it, the left spoke now points up and
// the right one down. The run ends with the finger still on the wheel.
TEST(Screenshot, TheOnScreenWheelPictureTurnsWithTheFinger) {
  const char* bin = std::getenv("LONGHAUL_BIN");
  if (!bin) GTEST_SKIP() << "LONGHAUL_BIN not set";
  testing_support::TempFolder folder("screenshot-wheel");
  const fs::path& dir = folder.path();
  fs::path shot = dir / "wheel.png";
  {
    FILE* f = std::fopen((dir / "wheel.jsonl").string().c_str(), "w");
    ASSERT_NE(f, nullptr);
    // The wheel's middle is at (169, 157); its rim is 110 px out. Halfway through the drag the
    // finger is at the top.
    std::fputs("{\"at\": 0.2, \"touch\": \"StartGameButton\"}\n"
               "{\"at\": 0.4, \"touch\": \"EngnieStartButton\"}\n"
               "{\"at\": 1.7, \"drag\": [[59, 157], [169, 267], [279, 157]], \"seconds\": 4}\n", f);
    std::fclose(f);
  }
  std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + std::string(bin) + " --data-dir " +
                    dir.string() + " --seed 1 --scene 8 --level 1 --seconds 3.7 --screenshot " + shot.string() + " --script " +
                    (dir / "wheel.jsonl").string() + " > " + (dir / "out.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << testing_support::Tail(dir / "out.txt");
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(shot.string().c_str(), &w, &h, &n, 3);
  ASSERT_NE(data, nullptr);
  // Whether the spoke's light grey covers most of a small square around a point (from the bottom left).
  auto spoke_at = [&](int x, int y_up) {
    int light = 0, all = 0;
    for (int y = h - y_up - 4; y <= h - y_up + 4; ++y)
      for (int x1 = x - 4; x1 <= x + 4; ++x1) {
        const unsigned char* p = data + (static_cast<std::size_t>(y) * w + x1) * 3;
        light += p[0] > 185 && p[1] > 190 && p[2] > 205;
        ++all;
      }
    return light * 2 > all;
  };
  const bool up = spoke_at(169, 157 + 78), down = spoke_at(169, 157 - 78);
  const bool left = spoke_at(169 - 78, 157), right = spoke_at(169 + 78, 157);
  stbi_image_free(data);
  EXPECT_TRUE(up) << "the left spoke turned up";
  EXPECT_TRUE(left) << "the lower spoke turned to the left";
  EXPECT_TRUE(down) << "the right spoke turned down";
  EXPECT_FALSE(right) << "no spoke is left where the right one was";
}

}  // namespace
