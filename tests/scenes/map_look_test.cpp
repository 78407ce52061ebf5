// The maps as the real renderer draws them (SDL's offscreen window on Mesa): the
// full-screen map shows the sea off the port zoomed out and zoomed in over the
// truck, and the HUD's mini-map the roads and the route. Set LONGHAUL_SHOTS to a
// folder to keep the pictures (half size).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "navigation/full_screen_map_handling.h"
#include "navigation/map_geometry.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/render/renderer.h"
#include "support/gameplay_fixture.h"
#include "world/sea.h"
#include "world/world_service.h"
#include "support/captured_frame.h"

namespace {

struct Shot : testing_support::CapturedFrame {
  // Share of the pixels in the box (pixels, clamped to the frame) that pass `test`.
  template <class F>
  float share(int x0, int y0, int x1, int y1, F test) const {
    int n = 0, hit = 0;
    for (int y = std::max(0, y0); y < std::min(h, y1); y += 2)
      for (int x = std::max(0, x0); x < std::min(w, x1); x += 2, ++n) hit += test(at(x, y)) ? 1 : 0;
    return n ? static_cast<float>(hit) / static_cast<float>(n) : 0.0f;
  }
};

bool Near(eng::Color a, eng::Color b, float tol) {
  return std::abs(a.r - b.r) < tol && std::abs(a.g - b.g) < tol && std::abs(a.b - b.b) < tol;
}
bool Water(eng::Color c) { return Near(c, maps::MapLook{}.water, 0.08f); }
bool Road(eng::Color c) { return Near(c, maps::MapLook{}.road, 0.08f); }
bool Route(eng::Color c) { return c.b > 0.7f && c.r < 0.35f && c.g > 0.4f; }

class MapLook : public GameplayFixture {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Load(1);
    backend = std::make_unique<eng::SdlBackend>(world, eng::SdlBackendOptions{1280, 720, "maps", true});
    if (!backend->ok()) GTEST_SKIP() << "no GL window here: " << backend->error();
    ui->EngnieStart();
    Seconds(6.0f);  // the HUD comes up after the engine's start, its first prompts gone
    map = hub->full_screen_map.get();
    ASSERT_NE(map, nullptr);
    sea = world::FindSea(*world.service<world::WorldService>().network());
    ASSERT_TRUE(sea.has_value());
  }
  void TearDown() override { backend.reset(); }
  Shot Take(const std::string& name) {
    for (int i = 0; i < 3; ++i) backend->step();
    Shot s;
    s.px = backend->capture(s.w, s.h);
    if (const char* dir = std::getenv("LONGHAUL_SHOTS")) {
      // Half size: every other pixel of every other row.
      const int w = s.w / 2, h = s.h / 2;
      std::vector<std::uint8_t> half(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          for (int k = 0; k < 4; ++k) {
            int sum = 0;
            for (int dy = 0; dy < 2; ++dy)
              for (int dx = 0; dx < 2; ++dx)
                sum += s.px[((static_cast<std::size_t>(2 * y + dy) * static_cast<std::size_t>(s.w)) +
                             static_cast<std::size_t>(2 * x + dx)) * 4 + static_cast<std::size_t>(k)];
            half[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4 +
                 static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(sum / 4);
          }
      eng::write_png(std::string(dir) + "/" + name + ".png", w, h, half);
    }
    return s;
  }
  // Where a world x lands on the screen of the open map.
  int ScreenX(float x) const {
    const eng::Camera& cam = *map->map_camera.get();
    const float per_metre = 720.0f / (2.0f * cam.orthographic_size);
    return 640 + static_cast<int>((x - cam.object().position().x) * per_metre);
  }
  std::unique_ptr<eng::SdlBackend> backend;
  FullScreenMapHandling* map = nullptr;
  std::optional<world::Sea> sea;
};

TEST_F(MapLook, TheFullScreenMapShowsTheSeaZoomedOutAndOverTheTruck) {
  // It opens zoomed in over the truck: the quay's sea at the side, the streets and the route to the trailer.
  map->MapOpenClose(true);
  const eng::Vec3 truck = hub->truck->position();
  EXPECT_NEAR(ScreenX(truck.x), 640, 2) << "it opens with the truck in the middle";
  map->x_position->set_value(truck.x - 60.0f);  // a little west of its yard: the quay's sea at the side
  map->z_position->set_value(truck.z);
  Shot in = Take("map_zoomed_in");
  int shore = ScreenX(sea->shore());
  ASSERT_GT(shore, 40) << "the sea is off the zoomed-in map";
  EXPECT_GT(in.share(0, 100, shore - 8, 620, Water), 0.9f) << "no sea zoomed in";
  EXPECT_GT(in.share(shore + 20, 0, 1280, 720, Road), 0.03f) << "no roads zoomed in";
  const int tx = ScreenX(truck.x);
  // The trailer stands across the truck's own yard: a short route (some 26 px at 3 m a pixel), most of
  // it under the truck's arrow and the trailer's dot; what shows between them is about 16 px.
  EXPECT_GT(in.share(tx - 120, 240, tx + 120, 480, Route), 0.0002f) << "no route by the truck";

  // Zoomed right out, the whole world.
  map->camer_size_slider->set_value(44.0f);
  Shot out = Take("map_zoomed_out");
  shore = ScreenX(sea->shore());
  ASSERT_GT(shore, 40) << "the sea is off the zoomed-out map";
  EXPECT_GT(out.share(0, 100, shore - 8, 620, Water), 0.9f) << "no sea west of the quay";
  EXPECT_LT(out.share(shore + 40, 100, 1100, 620, Water), 0.02f) << "sea over the land";
  EXPECT_GT(out.share(shore + 40, 100, 1100, 620, Road), 0.02f) << "no roads zoomed out";
}

TEST_F(MapLook, TheHudsMiniMapShowsRoadsAndTheRoute) {
  Shot hud = Take("hud_minimap");
  // The mini-map's frame at the top left.
  EXPECT_GT(hud.share(28, 28, 162, 162, Road), 0.02f) << "no roads on the mini-map";
  EXPECT_GT(hud.share(28, 28, 162, 162, Route), 0.003f) << "no route on the mini-map";
}

}  // namespace
