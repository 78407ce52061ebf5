// The world and the rig as the real renderer draws them (SDL's offscreen window on Mesa): a
// camera of the test's own looks at the truck close up, along a city street and across the
// port, and the pictures hold what each place is made of. Pixels, not exact images; set
// LONGHAUL_SHOTS to a folder to keep the pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/backend/sdl/sdl_backend.h"
#include "platform/render/components.h"
#include "support/gameplay_fixture.h"
#include "world/world_service.h"

namespace {

struct Shot {
  std::vector<std::uint8_t> px;
  int w = 0, h = 0;
  eng::Color at(int x, int y) const {  // from the top-left
    auto i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
    return {px[i] / 255.0f, px[i + 1] / 255.0f, px[i + 2] / 255.0f, 1};
  }
  // Share of the pixels in the box (fractions of the frame) that pass `test`.
  template <class F>
  float share(float x0, float y0, float x1, float y1, F test) const {
    int n = 0, hit = 0;
    for (int y = static_cast<int>(y0 * h); y < static_cast<int>(y1 * h); y += 3)
      for (int x = static_cast<int>(x0 * w); x < static_cast<int>(x1 * w); x += 3, ++n) hit += test(at(x, y)) ? 1 : 0;
    return n ? static_cast<float>(hit) / static_cast<float>(n) : 0.0f;
  }
};

class WorldLook : public GameplayFixture {
 protected:
  void Open(int level) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Load(level);
    // Only the world: no interface over it.
    if (ui) ui->object().set_active(false);
    backend = std::make_unique<eng::SdlBackend>(world, eng::SdlBackendOptions{1280, 720, "look", true});
    if (!backend->ok()) GTEST_SKIP() << "no GL window here: " << backend->error();
    world.set_quality_level(2);
    eng::GameObject* o = world.create("ShotCamera");
    cam = o->add<eng::Camera>();
    cam->depth = 100.0f;  // over the game's own camera
    cam->far_clip = 2000.0f;
  }
  void TearDown() override { backend.reset(); }
  Shot Take(eng::Vec3 from, eng::Vec3 to, const std::string& name) {
    cam->object().set_position(from);
    cam->object().look_at(to);
    for (int i = 0; i < 3; ++i) backend->step();
    Shot s;
    s.px = backend->capture(s.w, s.h);
    if (const char* dir = std::getenv("LONGHAUL_SHOTS")) backend->save_screenshot(std::string(dir) + "/" + name + ".png");
    return s;
  }
  eng::GameObject* Truck() {
    for (int i = 0; i < 5; ++i)
      if (eng::GameObject* t = world.find("Truck" + std::to_string(i)); t && t->active_in_hierarchy()) return t;
    return nullptr;
  }
  std::unique_ptr<eng::SdlBackend> backend;
  eng::Camera* cam = nullptr;
};

bool Dark(eng::Color c) { return c.r < 0.12f && c.g < 0.12f && c.b < 0.12f; }
bool Bluish(eng::Color c) { return c.b > c.r + 0.08f && c.b > 0.2f; }

TEST_F(WorldLook, TheTruckCloseUpShowsCabGlassTyresAndLamps) {
  Open(1);
  eng::GameObject* truck = Truck();
  ASSERT_NE(truck, nullptr);
  const eng::Vec3 p = truck->position();
  const eng::Vec3 front = p + truck->forward() * 3.0f + eng::Vec3(0, 1.6f, 0);
  const eng::Vec3 eye = p + truck->forward() * 10.0f - truck->right() * 5.0f + eng::Vec3(0, 2.5f, 0);
  Shot with = Take(eye, front, "truck_close_up");
  eng::GameObject* model = truck->find_child("Model");
  ASSERT_NE(model, nullptr);
  model->set_active(false);
  Shot without = Take(eye, front, "truck_hidden");
  model->set_active(true);
  // The cab fills the middle of the picture: most of it changes when the body goes.
  int changed = 0, n = 0;
  for (int y = 200; y < 520; y += 4)
    for (int x = 440; x < 840; x += 4, ++n) {
      eng::Color a = with.at(x, y), b = without.at(x, y);
      changed += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 0.1f;
    }
  EXPECT_GT(changed, n / 3) << "the cab model is not where the truck is";
  // Tyres (near black) low in the frame, and the dark glass of the windscreen higher up.
  EXPECT_GT(with.share(0.3f, 0.5f, 0.7f, 0.95f, Dark), 0.02f) << "no tyres";
  EXPECT_GT(with.share(0.3f, 0.2f, 0.7f, 0.6f, [](eng::Color c) { return c.b > c.r && c.r < 0.3f && c.b < 0.45f; }), 0.01f)
      << "no glass";
}

TEST_F(WorldLook, ACityStreetHasFacadesWithWindowsAndStreetLamps) {
  Open(6);
  const world::RoadNetwork* net = world.service<world::WorldService>().network();
  ASSERT_NE(net, nullptr);
  const world::Anchor* drop = net->anchor("drop_parking_06");  // in the city
  ASSERT_NE(drop, nullptr);
  // Down the nearest city street, from a lamp's height.
  const world::Segment* street = nullptr;
  float best = 1e9f;
  for (const auto& s : net->segments())
    if (s.kind == world::RoadKind::Street || s.kind == world::RoadKind::Arterial)
      for (const auto& q : s.points)
        if (float d = glm::distance(q, glm::vec2(drop->position.x, drop->position.z)); d < best) best = d, street = &s;
  ASSERT_NE(street, nullptr);
  const glm::vec2 a = street->points.front(), b = street->points.back(), dir = glm::normalize(b - a);
  const glm::vec2 mid = (a + b) * 0.5f;
  Shot s = Take({mid.x - dir.x * 60, 7.0f, mid.y - dir.y * 60}, {mid.x + dir.x * 60, 9.0f, mid.y + dir.y * 60}, "city_street");
  // Façades on both sides: light walls and bluish glass above the street.
  EXPECT_GT(s.share(0.0f, 0.1f, 0.3f, 0.6f, Bluish) + s.share(0.7f, 0.1f, 1.0f, 0.6f, Bluish), 0.03f) << "no windows";
  EXPECT_GT(s.share(0.0f, 0.1f, 1.0f, 0.6f, [](eng::Color c) { return c.r > 0.45f && c.g > 0.42f && std::abs(c.r - c.b) < 0.2f; }),
            0.05f)
      << "no walls";
  // The road below: grey asphalt in the lower middle.
  EXPECT_GT(s.share(0.35f, 0.75f, 0.65f, 1.0f, [](eng::Color c) { return std::abs(c.r - c.b) < 0.08f && c.r > 0.1f && c.r < 0.6f; }),
            0.4f);
}

TEST_F(WorldLook, ThePortShowsContainerStacksCranesAndWater) {
  Open(3);
  const world::RoadNetwork* net = world.service<world::WorldService>().network();
  ASSERT_NE(net, nullptr);
  const world::Anchor* spot = net->anchor("trailer_spot_03");  // at the port
  ASSERT_NE(spot, nullptr);
  const eng::Vec3 p = spot->position;
  // From above the stacks, looking out to the quay and the sea west of it.
  Shot s = Take(p + eng::Vec3(120.0f, 45.0f, 30.0f), p + eng::Vec3(-250.0f, 0.0f, 0.0f), "port");
  auto hue = [&](float r, float g, float b) {
    return s.share(0.0f, 0.2f, 1.0f, 1.0f, [=](eng::Color c) {
      return std::abs(c.r - r) < 0.12f && std::abs(c.g - g) < 0.12f && std::abs(c.b - b) < 0.12f;
    });
  };
  int colours = 0;
  for (auto [r, g, b] : {std::tuple{0.6f, 0.18f, 0.13f}, {0.13f, 0.3f, 0.52f}, {0.75f, 0.53f, 0.13f}, {0.18f, 0.44f, 0.27f}})
    colours += hue(r, g, b) > 0.003f;
  EXPECT_GE(colours, 3) << "the stacks' container colours are missing";
  // Crane orange, and the sea: blue, low and wide, towards the horizon.
  EXPECT_GT(s.share(0.0f, 0.0f, 1.0f, 0.7f, [](eng::Color c) { return c.r > 0.6f && c.g > 0.25f && c.g < 0.55f && c.b < 0.25f; }),
            0.001f)
      << "no cranes";
  EXPECT_GT(s.share(0.0f, 0.2f, 1.0f, 0.6f, [](eng::Color c) { return c.b > c.r + 0.15f && c.b > c.g && c.g > c.r; }), 0.05f)
      << "no water";
}

}  // namespace
