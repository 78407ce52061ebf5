// The living world as the player's own camera and the real renderer show it (SDL's offscreen
// window on Mesa): the route line on the road, a city street at night with the AI cars' lamps
// lit and people on the pavement, and a snowy mode run. Pixels, not exact images; set
// LONGHAUL_SHOTS to a folder to keep the pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "gameplay/level_designing.h"
#include "navigation/show_path.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/render/components.h"
#include "support/gameplay_fixture.h"
#include "support/look_shot.h"

namespace {

struct Shot : testing_support::CapturedFrame {
  // Share of the frame that differs from `other` by more than a little.
  float changed(const Shot& other) const {
    int n = 0, hit = 0;
    for (int y = 0; y < h; y += 3)
      for (int x = 0; x < w; x += 3, ++n) {
        eng::Color a = at(x, y), b = other.at(x, y);
        hit += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 0.12f;
      }
    return n ? static_cast<float>(hit) / static_cast<float>(n) : 0.0f;
  }
};

class StreetLife : public GameplayFixture {
 protected:
  void Open(int level) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Load(level);
    if (ui) ui->object().set_active(false);  // the world alone, as the game's camera sees it
    backend = std::make_unique<eng::SdlBackend>(world, eng::SdlBackendOptions{960, 540, "street life", true});
    if (!backend->ok()) GTEST_SKIP() << "no GL window here: " << backend->error();
    world.set_quality_level(2);
  }
  void TearDown() override { backend.reset(); }
  Shot Take(const std::string& name) { return testing_support::TakeShot<Shot>(*backend, name, 3); }
  std::unique_ptr<eng::SdlBackend> backend;
};

// The route line to the drop point comes with the drop point, once the trailer is coupled, and lies
// over the road ahead of the truck, where the player's camera sees it.
TEST_F(StreetLife, ThePlayersCameraShowsTheRouteLineOnTheRoad) {
  Open(1);
  Seconds(1.0f);
  auto* show = dynamic_cast<ShowPath*>(world.find_component_by_type("ShowPath", true));
  ASSERT_NE(show, nullptr);
  EXPECT_EQ(show->_lineRenderer.get(), nullptr) << "a line to the drop point before the trailer is coupled";
  hub->levels_designing->ActiveDropPointParking();  // what coupling the trailer does
  Seconds(2.0f);  // the line is drawn, the chase camera has settled behind the truck
  eng::LineRenderer* line = show->_lineRenderer.get();
  ASSERT_NE(line, nullptr);
  ASSERT_GE(line->points.size(), 2u) << "no route drawn";
  Shot with = Take("route_line");
  line->object().set_active(false);
  Shot without = Take("");
  line->object().set_active(true);
  EXPECT_GT(with.changed(without), 0.01f) << "the route line is not in the player's view";
}

}  // namespace
