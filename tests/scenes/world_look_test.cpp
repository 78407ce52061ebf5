// The world and the rig as the real renderer draws them (SDL's offscreen window on Mesa): a
// camera of the test's own looks at the truck close up, along a city street and across the
// port, and the pictures hold what each place is made of. Pixels, not exact images; set
// LONGHAUL_SHOTS to a folder to keep the pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>
#include <cstdlib>
#include <memory>
#include <string>

#include "driving/lights_handling.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "support/gameplay_fixture.h"
#include "platform/packages/sky_weather.h"
#include "platform/render/precipitation.h"
#include "settings/weather_controller.h"
#include "world/world_service.h"
#include "support/look_shot.h"

namespace {

struct Shot : testing_support::CapturedFrame {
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
  // `top`: the player picked the top quality level, the one with the sky's day and night.
  void Open(int level, bool top = false) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (top) {
      world.prefs().set_int("ResetDefaultSettings", 1);
      world.prefs().set_int("QualitySettingIndex", 3);
    }
    Load(level);
    // Only the world: no interface over it, under a clear noon sky whatever the level's weather.
    if (ui) ui->object().set_active(false);
    Frames(2);  // the level's own weather is set as the run starts
    if (WeatherController* weather = hub->weather_maker.get()) weather->WeatherUpdate(WeatherType::Sunny);
    backend = std::make_unique<eng::SdlBackend>(world, eng::SdlBackendOptions{1280, 720, "look", true});
    if (!backend->ok()) GTEST_SKIP() << "no GL window here: " << backend->error();
    world.set_quality_level(top ? 3 : 2);
    eng::GameObject* o = world.create("ShotCamera");
    cam = o->add<eng::Camera>();
    cam->depth = 100.0f;  // over the game's own camera
    cam->far_clip = 2000.0f;
  }
  void TearDown() override { backend.reset(); }
  Shot Take(eng::Vec3 from, eng::Vec3 to, const std::string& name) {
    cam->object().set_position(from);
    cam->object().look_at(to);
    return testing_support::TakeClearShot<Shot>(world, *backend, name);
  }
  eng::GameObject* Truck() {
    for (int i = 0; i < 5; ++i)
      if (eng::GameObject* t = world.find("Truck" + std::to_string(i)); t && t->active_in_hierarchy()) return t;
    return nullptr;
  }
  // Puts the truck on the road at `p` facing `dir` and lets it settle there.
  eng::GameObject* PlaceTruck(glm::vec2 p, glm::vec2 dir) {
    eng::GameObject* truck = Truck();
    if (!truck) return nullptr;
    const eng::Quat turn = glm::angleAxis(std::atan2(dir.x, dir.y), eng::Vec3(0, 1, 0));
    if (auto* rb = truck->get<eng::Rigidbody>()) rb->teleport({p.x, 0.6f, p.y}, turn, false);
    Frames(40);
    return truck;
  }
  // The city street nearest level 6's drop: its middle and direction.
  std::pair<glm::vec2, glm::vec2> CityStreet() {
    const world::RoadNetwork* net = world.service<world::WorldService>().network();
    const world::Anchor* drop = net ? net->anchor("drop_parking_06") : nullptr;
    EXPECT_NE(drop, nullptr);
    if (!drop) return {{0, 0}, {0, 1}};
    return RoadNear({drop->position.x, drop->position.z}, {world::RoadKind::Street, world::RoadKind::Arterial});
  }
  // The nearest road of `kinds` to `near`: its middle and direction.
  std::pair<glm::vec2, glm::vec2> RoadNear(glm::vec2 near, std::initializer_list<world::RoadKind> kinds) {
    const world::RoadNetwork* net = world.service<world::WorldService>().network();
    const world::Segment* best = nullptr;
    float d = 1e9f;
    for (const auto& s : net->segments())
      if (std::find(kinds.begin(), kinds.end(), s.kind) != kinds.end() && s.points.size() >= 2)
        for (const auto& q : s.points)
          if (float e = glm::distance(q, near); e < d) d = e, best = &s;
    if (!best) return {near, {0, 1}};
    const glm::vec2 a = best->points.front(), b = best->points.back();
    return {(a + b) * 0.5f, glm::normalize(b - a)};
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
  // Every rim set shows on the wheel from outside, the dearest (gold) included: beside the front
  // wheel, most of the hub's picture changes when a set is fitted, and the gold reads as gold.
  eng::GameObject* wheels = truck->find_child("WheelColliders");
  ASSERT_NE(wheels, nullptr);
  eng::GameObject* wheel = wheels->child(0);  // the front left
  ASSERT_NE(wheel, nullptr);
  eng::GameObject* drawn = wheel->find_child("Model");  // where the wheel shows (the collider rides above it)
  ASSERT_NE(drawn, nullptr);
  const eng::Vec3 wheel_at = drawn->position();
  const eng::Vec3 out = glm::dot(wheel_at - truck->position(), truck->right()) < 0.0f ? -truck->right() : truck->right();
  const eng::Vec3 side = wheel_at + out * 2.4f + truck->forward() * 0.5f + eng::Vec3(0, 0.3f, 0);
  Shot bare = Take(side, wheel_at, "");
  auto gold = [](eng::Color c) { return c.r > 0.45f && c.g > 0.3f && c.b < 0.3f && c.r > c.b + 0.25f && c.g > c.b + 0.12f; };
  for (const char* set : {"Chrome Star", "Black Spoke", "Gold Rush"}) {
    std::vector<eng::GameObject*> rims;
    std::function<void(eng::GameObject*)> find = [&](eng::GameObject* o) {
      if (o->name() == std::string("Rim ") + set) rims.push_back(o);
      for (eng::GameObject* c : o->children()) find(c);
    };
    find(truck);
    ASSERT_EQ(rims.size(), 6u) << set << ": a rim on each of the truck's wheels";
    for (eng::GameObject* r : rims) r->set_active(true);
    std::string name = set;
    std::replace(name.begin(), name.end(), ' ', '_');
    Shot fitted = Take(side, wheel_at, std::string("rims_") + name);
    for (eng::GameObject* r : rims) r->set_active(false);
    int rim_changed = 0, rim_n = 0;
    for (int y = 310; y < 430; y += 3)  // the rim's part of the wheel, its middle
      for (int x = 580; x < 700; x += 3, ++rim_n) {
        const eng::Color a = fitted.at(x, y), b = bare.at(x, y);
        rim_changed += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 0.12f;
      }
    EXPECT_GT(rim_changed, rim_n / 5) << set << " does not show on the wheel";
    if (std::string(set) == "Gold Rush") {
      EXPECT_GT(fitted.share(0.44f, 0.4f, 0.56f, 0.62f, gold), 0.06f) << "the gold rims are not gold";
    }
  }
}

TEST_F(WorldLook, ACityStreetHasFacadesWithWindowsAndTheRigInIt) {
  Open(6);
  const world::RoadNetwork* net = world.service<world::WorldService>().network();
  ASSERT_NE(net, nullptr);
  const world::Anchor* drop = net->anchor("drop_parking_06");  // in the city
  ASSERT_NE(drop, nullptr);
  // Down the nearest city street from a lamp's height, the rig on it ahead.
  auto [mid, dir] = RoadNear({drop->position.x, drop->position.z}, {world::RoadKind::Street, world::RoadKind::Arterial});
  const glm::vec2 right{dir.y, -dir.x};
  // 20 m ahead of the eye: under a noon sun its shadow is short, the rig itself must show.
  eng::GameObject* truck = PlaceTruck(mid + dir * 6.0f + right * 2.0f, dir);
  ASSERT_NE(truck, nullptr);
  const eng::Vec3 eye{mid.x - dir.x * 14, 6.0f, mid.y - dir.y * 14}, ahead{mid.x + dir.x * 80, 6.0f, mid.y + dir.y * 80};
  Shot s = Take(eye, ahead, "city_street");
  // Façades on both sides: light walls and bluish glass above the street.
  EXPECT_GT(s.share(0.0f, 0.1f, 0.3f, 0.6f, Bluish) + s.share(0.7f, 0.1f, 1.0f, 0.6f, Bluish), 0.03f) << "no windows";
  EXPECT_GT(s.share(0.0f, 0.1f, 1.0f, 0.6f, [](eng::Color c) { return c.r > 0.45f && c.g > 0.42f && std::abs(c.r - c.b) < 0.2f; }),
            0.05f)
      << "no walls";
  // The road below: grey asphalt low in the frame.
  EXPECT_GT(s.share(0.3f, 0.85f, 0.7f, 1.0f, [](eng::Color c) { return std::abs(c.r - c.b) < 0.08f && c.r > 0.1f && c.r < 0.8f; }),
            0.4f);
  // And the rig stands out in the street ahead.
  truck->set_active(false);
  Shot empty = Take(eye, ahead, "city_street_empty");
  truck->set_active(true);
  int changed = 0, n = 0;
  for (int y = 250; y < 600; y += 4)
    for (int x = 400; x < 900; x += 4, ++n) {
      eng::Color a = s.at(x, y), b = empty.at(x, y);
      changed += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 0.1f;
    }
  EXPECT_GT(changed, n / 20) << "no rig on the street";
}

TEST_F(WorldLook, TheHighwayRunsBetweenGuardRailsAndTrees) {
  Open(6);
  const world::RoadNetwork* net = world.service<world::WorldService>().network();
  ASSERT_NE(net, nullptr);
  auto [mid, dir] = RoadNear(net->extents().centre, {world::RoadKind::Highway});
  const glm::vec2 right{dir.y, -dir.x};
  ASSERT_NE(PlaceTruck(mid + right * 5.0f, dir), nullptr);
  const glm::vec2 eye = mid - dir * 16.0f + right * 5.0f;
  Shot s = Take({eye.x, 5.5f, eye.y}, {mid.x + dir.x * 60 + right.x * 5, 2.0f, mid.y + dir.y * 60 + right.y * 5}, "highway");
  EXPECT_GT(s.share(0.2f, 0.6f, 0.8f, 1.0f, [](eng::Color c) { return std::abs(c.r - c.b) < 0.08f && c.r > 0.1f && c.r < 0.8f; }),
            0.3f)
      << "no carriageway";
  // Trees: foliage is darker than the grass around it.
  EXPECT_GT(s.share(0.0f, 0.2f, 1.0f, 0.7f, [](eng::Color c) { return c.g > c.r + 0.06f && c.g > c.b + 0.06f && c.g < 0.4f; }),
            0.002f)
      << "no trees";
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
  // By hue, not brightness: sunlit tops and shaded sides of one paint count alike.
  auto hue = [&](float r, float g, float b) {
    const float n = r + g + b;
    return s.share(0.0f, 0.2f, 1.0f, 1.0f, [=](eng::Color c) {
      const float m = c.r + c.g + c.b;
      return m > 0.3f && std::abs(c.r / m - r / n) < 0.06f && std::abs(c.g / m - g / n) < 0.06f &&
             std::abs(c.b / m - b / n) < 0.06f;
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

// The weather on the ground: rain darkens the road and, at night, mirrors the lamps in it; snow lies
// white on the ground. The falling drops are left out of the comparisons (they would brighten any
// picture), but the pictures kept show them.
TEST_F(WorldLook, RainWetsTheRoadAndSnowLiesOnTheGround) {
  Open(6, /*top=*/true);
  auto* sky = dynamic_cast<eng::SkyWeather*>(world.find_component_by_type("SkyWeather"));
  ASSERT_NE(sky, nullptr) << "the top quality level has no sky";
  const world::RoadNetwork* net = world.service<world::WorldService>().network();
  ASSERT_NE(net, nullptr);
  auto [mid, dir] = CityStreet();
  const glm::vec2 right{dir.y, -dir.x};
  ASSERT_NE(PlaceTruck(mid + dir * 10.0f + right * 2.0f, dir), nullptr);
  const eng::Vec3 eye{mid.x - dir.x * 12 - right.x * 1.5f, 3.2f, mid.y - dir.y * 12 - right.y * 1.5f};
  const eng::Vec3 at{mid.x + dir.x * 30, 0.0f, mid.y + dir.y * 30};
  auto* rain = dynamic_cast<eng::Precipitation*>(world.find_component_by_type("Precipitation"));
  ASSERT_NE(rain, nullptr);
  auto& look = eng::RenderSettings::get(world);
  // One weather at one hour, held: the sky stops applying its own each frame, and the weather's
  // pending switches (the level's and the clear noon's, seconds after they were asked for) are
  // dropped, or one would clear the sky between two pictures.
  if (auto* controller = world.find_component<WeatherController>()) controller->stop_all_routines();
  auto weather = [&](int preset, float hour, bool drops) {
    sky->set_enabled(true);
    sky->running = false;
    sky->SwitchPreset(preset);
    sky->SetHour(hour);
    sky->set_enabled(false);
    // Hidden, not thinned: each shot applies the sky once more, which sets the drops' intensity.
    rain->object().set_active(drops);
  };
  auto road = [](const Shot& s, auto test) { return s.share(0.25f, 0.6f, 0.75f, 1.0f, test); };
  auto lum = [](eng::Color c) { return (c.r + c.g + c.b) / 3.0f; };
  // By day: the wet road is darker than the dry one.
  weather(0, 12.0f, false);
  Shot dry = Take(eye, at, "");
  weather(4, 12.0f, false);
  ASSERT_GT(look.wetness, 0.5f) << "rain does not wet the ground";
  Shot wet = Take(eye, at, "");
  float dry_l = 0, wet_l = 0;
  int n = 0;
  for (int y = static_cast<int>(0.8f * dry.h); y < dry.h; y += 4)
    for (int x = static_cast<int>(0.35f * dry.w); x < static_cast<int>(0.65f * dry.w); x += 4, ++n) {
      dry_l += lum(dry.at(x, y));
      wet_l += lum(wet.at(x, y));
    }
  EXPECT_LT(wet_l, dry_l * 0.88f) << "the wet road is not darker";
  weather(4, 12.0f, true);
  Take(eye, at, "rain");
  // Snow: the ground, the pavements and the road's edges white where the clear day has grey and green.
  weather(0, 12.0f, false);
  Shot clear = Take(eye, at, "");
  weather(7, 12.0f, false);
  ASSERT_GT(look.snow_cover, 0.5f) << "snow does not lie";
  Shot snowy = Take(eye, at, "");
  auto mean = [&](const Shot& s) {
    float sum = 0.0f;
    int k = 0;
    for (int y = static_cast<int>(0.6f * s.h); y < s.h; y += 4)
      for (int x = 0; x < s.w; x += 4, ++k) sum += lum(s.at(x, y));
    return sum / static_cast<float>(k);
  };
  EXPECT_GT(mean(snowy), mean(clear) + 0.08f) << "no snow on the ground";
  weather(7, 12.0f, true);
  Take(eye, at, "snow");
  // At night, at a junction: its street light is mirrored in the wet road as a bright streak.
  const world::Node* junction = nullptr;
  for (const auto& node : net->nodes())
    if (node.signalised && (!junction || glm::distance(node.pos, mid) < glm::distance(junction->pos, mid))) junction = &node;
  ASSERT_NE(junction, nullptr);
  const glm::vec2 out = glm::normalize(mid - junction->pos);
  ASSERT_NE(PlaceTruck(junction->pos + out * 40.0f + glm::vec2(out.y, -out.x) * 2.0f, -out), nullptr);
  const eng::Vec3 night_eye{junction->pos.x + out.x * 32.0f, 2.2f, junction->pos.y + out.y * 32.0f};
  const eng::Vec3 night_at{junction->pos.x, 2.0f, junction->pos.y};
  auto glare = [&](eng::Color c) { return lum(c) > 0.35f; };
  weather(0, 23.0f, false);
  // The rig behind the eye switches its headlights on as night falls; their beam on the road ahead
  // would swamp the window (a wet road is darker under it, and mirrors it away from the eye), so
  // they go off again: the street light is what is mirrored here.
  Frames(2);
  auto* lights = hub->lights_handling.get();
  ASSERT_NE(lights, nullptr);
  while (lights->headlight_state != 0) lights->HeadLights();
  Shot dry_night = Take(night_eye, night_at, "");
  weather(4, 23.0f, false);
  Shot wet_night = Take(night_eye, night_at, "");
  EXPECT_GT(road(wet_night, glare), road(dry_night, glare) + 0.004f) << "no lamps mirrored in the wet road";
  weather(4, 23.0f, true);
  Take(night_eye, night_at, "rain_night");
  sky->set_enabled(true);
}

TEST_F(WorldLook, AtNightTheStreetLampsAndTheHeadlightsLightTheRoad) {
  Open(6, /*top=*/true);
  auto* sky = dynamic_cast<eng::SkyWeather*>(world.find_component_by_type("SkyWeather"));
  ASSERT_NE(sky, nullptr) << "the top quality level has no sky clock";
  auto [mid, dir] = CityStreet();  // lamps along it
  const glm::vec2 right{dir.y, -dir.x};
  eng::GameObject* truck = PlaceTruck(mid + right * 2.0f, dir);
  ASSERT_NE(truck, nullptr);
  sky->running = false;
  sky->SetHour(23.0f);
  sky->Apply();
  Frames(2);
  ASSERT_TRUE(sky->lamps_lit());
  // Switches every street lamp (their pools and heads) and every street light on or off.
  auto lamps = [&](bool on) {
    for (auto& m : sky->night_materials)
      if (m) m->emission = on ? sky->night_emission : eng::Color{0, 0, 0, 1};
    for (auto& l : sky->night_lights)
      if (eng::Light* light = l.get()) light->set_enabled(on);
  };
  struct Case {
    const char* what;
    eng::Vec3 eye, at;
    bool lamps_on, headlights_on;
  };
  // The street lamp nearest the rig, by the copies of the lamps' light pools.
  eng::Vec3 lamp{mid.x, 0.0f, mid.y};
  float nearest = 1e9f;
  for (eng::GameObject* r : world.roots())
    if (r->name() == "Scenery street_lamps")
      for (eng::GameObject* cell : r->children())
        if (auto* mr = cell->get<eng::MeshRenderer>(); mr && mr->instances && cell->name().rfind("Pools", 0) == 0)
          for (const eng::Mat4& m : mr->instances->matrices)
            if (float d = glm::distance(eng::Vec3(m[3]), eng::Vec3(mid.x, 0.0f, mid.y)); d < nearest) {
              nearest = d;
              lamp = eng::Vec3(m * eng::Vec4(0, 0, 2.5f, 1));  // the pool's middle, over the road
            }
  ASSERT_LT(nearest, 400.0f) << "no street lamps near the rig";
  const eng::Vec3 street_eye = lamp + eng::Vec3(-dir.x * 16, 7.0f, -dir.y * 16), street_at = lamp;
  const eng::Vec3 p = truck->position();
  const eng::Vec3 f = truck->forward();
  const eng::Vec3 behind = p - f * 9.0f + eng::Vec3(0, 7.0f, 0), ahead = p + f * 16.0f;
  // Each pair: the same view lit and dark; lit, the road shows pools of light.
  Case pairs[][2] = {
      {{"street, lamps on", street_eye, street_at, true, false}, {"street, lamps off", street_eye, street_at, false, false}},
      {{"headlights on", behind, ahead, false, true}, {"headlights off", behind, ahead, false, false}},
  };
  // At the top quality and at a 1 GB phone's, whose renderer lights each draw by two lamps at most.
  for (int quality : {3, 0})
  for (auto& pair : pairs) {
    world.set_quality_level(quality);
    float bright[2];
    for (int k = 0; k < 2; ++k) {
      const Case& c = pair[k];
      lamps(c.lamps_on);
      auto* lights = hub->lights_handling.get();
      ASSERT_NE(lights, nullptr);
      while ((lights->headlight_state != 0) != c.headlights_on) lights->HeadLights();
      std::string name = c.what;
      std::replace(name.begin(), name.end(), ' ', '_');
      std::replace(name.begin(), name.end(), ',', '_');
      Shot s = Take(c.eye, c.at, "night_q" + std::to_string(quality) + "_" + name);
      // Pools of light on the road below the horizon: pixels far brighter than the night around.
      bright[k] = s.share(0.1f, 0.4f, 0.9f, 1.0f, [](eng::Color q) { return q.r + q.g + q.b > 0.4f && q.b < q.r + 0.1f; });
    }
    EXPECT_GT(bright[0], bright[1] + 0.01f) << pair[0].what << " against " << pair[1].what << ", quality " << quality;
  }
}

}  // namespace

namespace {

// A night level starts at five in the afternoon with its clock running: when the sky's lamps come
// on at dusk the truck's dipped headlights come on by themselves and light the road ahead, and a
// player who switches them off again keeps them off.
TEST_F(WorldLook, OnANightLevelTheHeadlightsComeOnAtDusk) {
  Open(6, /*top=*/true);
  auto* sky = dynamic_cast<eng::SkyWeather*>(world.find_component_by_type("SkyWeather"));
  auto* weather = world.find_component<WeatherController>();
  ASSERT_NE(sky, nullptr);
  ASSERT_NE(weather, nullptr);
  auto [mid, dir] = RoadNear({-3600.0f, 800.0f}, {world::RoadKind::Street, world::RoadKind::Arterial});
  eng::GameObject* truck = PlaceTruck(mid + glm::vec2(dir.y, -dir.x) * 2.0f, dir);
  ASSERT_NE(truck, nullptr);
  weather->WeatherUpdate(WeatherType::Night);
  auto* lights = hub->lights_handling.get();
  Frames(2);
  ASSERT_FALSE(sky->lamps_lit()) << "the level starts before dusk";
  EXPECT_EQ(lights->headlight_state, 0);
  // A game second before the lamps come on, the clock running.
  float dusk = 17.0f;
  for (sky->SetHour(dusk); !sky->lamps_lit() && dusk < 21.0f; sky->SetHour(dusk)) dusk += 0.01f;
  sky->SetHour(dusk - 1.0f / 60.0f);
  ASSERT_FALSE(sky->lamps_lit());
  Frames(2);
  EXPECT_EQ(lights->headlight_state, 0);
  for (int frames = 0; frames < 60 * 5 && !sky->lamps_lit(); ++frames) world.frame();
  ASSERT_TRUE(sky->lamps_lit()) << "dusk at " << dusk;
  Frames(1);
  EXPECT_EQ(lights->headlight_state, 1) << "dipped headlights at dusk";
  EXPECT_TRUE(world.log().contains("Headlights on: it is getting dark"));
  // Darker still, and the pictures: the road ahead lit by the headlights, and not once switched off.
  sky->running = false;
  sky->SetHour(21.0f);
  sky->Apply();
  Frames(2);
  const eng::Vec3 p = truck->position(), f = truck->forward();
  const eng::Vec3 behind = p - f * 9.0f + eng::Vec3(0, 7.0f, 0), ahead = p + f * 16.0f;
  auto lit = [](const Shot& s) {
    return s.share(0.1f, 0.4f, 0.9f, 1.0f, [](eng::Color q) { return q.r + q.g + q.b > 0.4f && q.b < q.r + 0.1f; });
  };
  const float on = lit(Take(behind, ahead, "night_headlights_at_dusk"));
  lights->HeadLights();
  lights->HeadLights();  // full beam, then off: the player's choice
  Frames(2);
  EXPECT_EQ(lights->headlight_state, 0);
  const float off = lit(Take(behind, ahead, "night_headlights_switched_off"));
  EXPECT_GT(on, off + 0.01f) << "the headlights light the road";
  Frames(10);
  EXPECT_EQ(lights->headlight_state, 0) << "switched off, they stay off this evening";
}

}  // namespace
