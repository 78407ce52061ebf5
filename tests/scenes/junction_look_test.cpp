// A signalised city junction as the real renderer draws it (SDL's offscreen window on Mesa): its
// lights, the AI cars at it and the rigs parked beside it by day, the same at night with the
// lamps and street lights lit, and in the rain. Pixels, not exact images; set LONGHAUL_SHOTS to a
// folder to keep the pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/backend/sdl/sdl_backend.h"
#include "platform/packages/sky_weather.h"
#include "platform/packages/traffic_spawner.h"
#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "support/gameplay_fixture.h"
#include "traffic/traffic_groups.h"
#include "traffic/vehicle_junction_setup.h"
#include "settings/weather_controller.h"
#include "world/world_service.h"
#include "support/look_shot.h"

namespace {

struct Shot : testing_support::CapturedFrame {
  template <class F>
  float share(F test) const { return CapturedFrame::share(test, 3); }
};

// Lit signal lamps: bright and strongly red, amber or green.
bool LitLamp(eng::Color c) {
  const float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
  return hi > 0.75f && hi - lo > 0.45f && (c.r == hi || c.g == hi);
}

class JunctionLook : public GameplayFixture {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Load(6);
    if (ui) ui->object().set_active(false);
    Frames(2);
    weather = world.find_component<WeatherController>();
    ASSERT_NE(weather, nullptr);
    weather->WeatherUpdate(WeatherType::Sunny);
    // A signalised city junction with a traffic group of its own and rigs parked by it.
    const world::RoadNetwork* net = world.service<world::WorldService>().network();
    ASSERT_NE(net, nullptr);
    int node = -1;
    for (std::size_t i = 0; i < net->nodes().size() && node < 0; ++i) {
      const world::Node& n = net->nodes()[i];
      if (n.signalised && world.find("TrafficPath " + n.id) && !traffic::ParkedRigPlaces(*net, static_cast<int>(i)).empty())
        node = static_cast<int>(i);
    }
    ASSERT_GE(node, 0) << "no signalised city junction with cars and parked rigs";
    centre = net->nodes()[static_cast<std::size_t>(node)].pos;
    place = traffic::ParkedRigPlaces(*net, node).front();
    // The rig waits before the junction on the road the parked rig stands by, in its lane; the
    // heaviest traffic drives round it.
    const glm::vec2 dir{std::sin(glm::radians(place.heading)), std::cos(glm::radians(place.heading))};
    const glm::vec2 right{dir.y, -dir.x};
    const glm::vec2 at = centre - dir * 30.0f + right * 2.0f;
    eng::GameObject* truck = hub->truck.get();
    ASSERT_NE(truck, nullptr);
    if (auto* rb = truck->get<eng::Rigidbody>())
      rb->teleport({at.x, 0.6f, at.y}, glm::angleAxis(std::atan2(dir.x, dir.y), eng::Vec3(0, 1, 0)), false);
    if (hub->trailer) hub->trailer->set_active(false);

    if (auto* spawner = world.find_component<eng::TrafficSpawner>()) spawner->amount = 9;
    Seconds(6.0f);  // the junction streams in, the heaviest traffic spawns round the camera
    // Some of the spawner's cars on the junction's own lanes, where the camera shows them.
    if (auto* spawner = world.find_component<eng::TrafficSpawner>()) {
      std::vector<eng::TrafficLanes::Sample> near;
      spawner->lanes->samples_near({centre.x, 0.0f, centre.y}, 40.0f, near);
      std::size_t used = 0;
      for (const auto& c : spawner->cars())
        if (c && used < near.size() && used < 6)
          if (auto* tc = c->get<eng::TrafficCar>()) {
            c->set_active(true);
            tc->Place(near[used].lane, near[used].s);
            used += 2;
          }
      Seconds(1.0f);
    }
    backend = std::make_unique<eng::SdlBackend>(world, eng::SdlBackendOptions{960, 540, "junction", true});
    if (!backend->ok()) GTEST_SKIP() << "no GL window here: " << backend->error();
    world.set_quality_level(2);
    eng::GameObject* o = world.create("ShotCamera");
    cam = o->add<eng::Camera>();
    cam->depth = 100.0f;
    cam->far_clip = 1500.0f;
    eye = eng::Vec3(centre.x - dir.x * 44.0f - right.x * 12.0f, 10.0f, centre.y - dir.y * 44.0f - right.y * 12.0f);
    target = eng::Vec3(centre.x, 1.5f, centre.y);
  }
  void TearDown() override { backend.reset(); }
  Shot Take(const std::string& name) {
    cam->object().set_position(eye);
    cam->object().look_at(target);
    return testing_support::TakeClearShot<Shot>(world, *backend, name);
  }
  // The AI cars in view: the spawner's and the junction groups'.
  std::vector<eng::GameObject*> Cars() {
    std::vector<eng::GameObject*> out;
    if (auto* spawner = world.find_component<eng::TrafficSpawner>()) {
      for (const auto& c : spawner->cars())
        if (c && c->active_in_hierarchy()) out.push_back(c.get());
      for (const auto& c : spawner->others)
        if (c && c->active_in_hierarchy()) out.push_back(c.get());
    }
    return out;
  }
  eng::GameObject* NearestDressing(const std::string& name) {
    eng::GameObject* best = nullptr;
    float d = 1e9f;
    const auto roots = world.roots();
    std::vector<eng::GameObject*> stack(roots.begin(), roots.end());
    while (!stack.empty()) {
      eng::GameObject* o = stack.back();
      stack.pop_back();
      if (!o->active_in_hierarchy()) continue;
      if (o->name() == name && o->child_count() > 0) {
        eng::Vec3 p = o->child(0)->position();
        if (float e = glm::distance(glm::vec2(p.x, p.z), centre); e < d) d = e, best = o;
      }
      for (eng::GameObject* c : o->children()) stack.push_back(c);
    }
    return d < 90.0f ? best : nullptr;
  }

  std::unique_ptr<eng::SdlBackend> backend;
  eng::Camera* cam = nullptr;
  WeatherController* weather = nullptr;
  glm::vec2 centre{0.0f};
  traffic::ParkedRigPlace place;
  eng::Vec3 eye{0.0f}, target{0.0f};
};

TEST_F(JunctionLook, ByDayItsLightsCarsAndParkedRigsShow) {
  Shot day = Take("junction_day");
  EXPECT_GT(day.share(LitLamp), 0.0002f) << "no lit signal lamp";
  // The AI cars at the junction make a difference to the picture.
  std::vector<eng::GameObject*> cars = Cars();
  ASSERT_GE(cars.size(), 3u) << "no traffic at the junction";
  for (eng::GameObject* c : cars) c->set_active(false);
  Shot no_cars = Take("junction_day_no_cars");
  for (eng::GameObject* c : cars) c->set_active(true);
  EXPECT_GT(day.changed(no_cars), 0.001f) << "no car in view";
  // So do the parked rigs beside it.
  eng::GameObject* rigs = NearestDressing("ParkedRigs");
  ASSERT_NE(rigs, nullptr) << "the junction's parked rigs were not made";
  EXPECT_GE(rigs->child_count(), 4);  // two places, and a truck and a trailer made for the first
  rigs->set_active(false);
  Shot no_rigs = Take("junction_day_no_rigs");
  rigs->set_active(true);
  EXPECT_GT(day.changed(no_rigs), 0.01f) << "no parked rig in view";
}

TEST_F(JunctionLook, AtNightTheSceneIsDarkButTheLampsAndStreetLightsAreLit) {
  Shot day = Take("junction_day_reference");
  weather->TimeOfDay(23.0f);
  weather->WeatherPreset(0);
  Seconds(1.0f);
  Shot night = Take("junction_night");
  EXPECT_LT(night.brightness(), day.brightness() * 0.6f) << "not night";
  // In the dark the lamps are the only bright, strongly coloured pixels: a few lamps
  // down the street make some 25 of the picture's half a million.
  EXPECT_GT(night.share(LitLamp), 0.00005f) << "no lit signal lamp at night: " << night.share(LitLamp);
  // The street lights pool warm light on the road: warm, lit pixels in the dark.
  EXPECT_GT(night.share([](eng::Color c) { return c.r > 0.3f && c.r > c.b + 0.1f; }), 0.01f) << "no street light";
}

TEST_F(JunctionLook, InTheRainTheAirFillsWithDrops) {
  Shot clear = Take("junction_clear");
  weather->WeatherPreset(4);
  Seconds(1.0f);
  Shot rain = Take("junction_rain");
  // Overcast and streaked: the picture is greyer and differs over much of the frame.
  EXPECT_GT(rain.changed(clear), 0.05f);
  auto saturated = [](eng::Color c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 0.25f; };
  EXPECT_LT(rain.share(saturated), clear.share(saturated));
}

}  // namespace
