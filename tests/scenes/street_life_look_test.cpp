// The living world as the real renderer shows it (SDL's offscreen window on Mesa): the route line
// on the road in the player's own camera, a city street at night with the AI cars' lamps lit and
// people on the pavement, and a snowy mode run. Pixels, not exact images; set
// LONGHAUL_SHOTS to a folder to keep the pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "gameplay/free_mode_handling.h"
#include "gameplay/level_designing.h"
#include "navigation/show_path.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/packages/sky_weather.h"
#include "platform/packages/traffic_spawner.h"
#include "platform/render/components.h"
#include "settings/weather_controller.h"
#include "support/gameplay_fixture.h"
#include "support/look_shot.h"
#include "traffic/pedestrians.h"
#include "traffic/traffic_lamps.h"
#include "world/world_service.h"

namespace {

using Shot = testing_support::CapturedFrame;

class StreetLife : public GameplayFixture {
 protected:
  void Open(int level, bool window = true) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Load(level);
    if (ui) ui->object().set_active(false);  // the world alone, as the game's camera sees it
    if (window) Window();
  }
  // The window comes late where the world first runs a while: drawing every frame is slow here.
  void Window() {
    backend = std::make_unique<eng::SdlBackend>(world, eng::SdlBackendOptions{960, 540, "street life", true});
    if (!backend->ok()) GTEST_SKIP() << "no GL window here: " << backend->error();
    world.set_quality_level(2);
  }
  void TearDown() override { backend.reset(); }
  Shot Take(const std::string& name) { return testing_support::TakeShot<Shot>(*backend, name, 3); }
  // A camera of the test's own, over the game's.
  void LookFrom(eng::Vec3 eye, eng::Vec3 at) {
    if (!shot_camera) {
      shot_camera = world.create("ShotCamera")->add<eng::Camera>();
      shot_camera->depth = 100.0f;
      shot_camera->far_clip = 1500.0f;
    }
    shot_camera->object().set_position(eye);
    shot_camera->object().look_at(at);
  }
  std::unique_ptr<eng::SdlBackend> backend;
  eng::Camera* shot_camera = nullptr;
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

// A city street at night: the AI cars' head and tail lamps lit, people walking the pavements.
TEST_F(StreetLife, AtNightTheCarsLampsAreLitAndPeopleWalkThePavements) {
  Open(6, false);
  WeatherController* weather = hub->weather_maker.get();
  ASSERT_NE(weather, nullptr);
  const world::RoadNetwork* net = world.service<world::WorldService>().network();
  ASSERT_NE(net, nullptr);
  // A city junction with a zebra, the truck waiting 30 m before it, heavy traffic round it.
  int node = -1;
  for (std::size_t i = 0; i < net->nodes().size() && node < 0; ++i)
    if (net->nodes()[i].signalised && world.find("TrafficPath " + net->nodes()[i].id)) node = static_cast<int>(i);
  ASSERT_GE(node, 0);
  const glm::vec2 centre = net->nodes()[static_cast<std::size_t>(node)].pos;
  const world::Approach in = net->approaches(node).front();
  const glm::vec2 dir = world::heading_direction(in.heading), right{dir.y, -dir.x};
  const glm::vec2 at = centre - dir * 40.0f + right * 2.0f;
  hub->truck->get<eng::Rigidbody>()->teleport({at.x, 0.6f, at.y}, glm::angleAxis(glm::radians(in.heading), eng::Vec3(0, 1, 0)),
                                               false);
  if (hub->trailer) hub->trailer->set_active(false);
  auto* spawner = world.find_component<eng::TrafficSpawner>();
  ASSERT_NE(spawner, nullptr);
  spawner->amount = 9;
  weather->TimeOfDay(22.5f);
  weather->WeatherPreset(0);
  Seconds(8.0f);  // the blocks and the junction stream in, the traffic fills the streets
  // The camera on the pavement short of the junction, looking across it; cars on the lanes round
  // it, some coming towards the camera (head lamps) and some going away (tail lamps).
  const eng::Vec3 eye(centre.x - dir.x * 22.0f - right.x * 9.0f, 3.5f, centre.y - dir.y * 22.0f - right.y * 9.0f);
  const eng::Vec3 look(centre.x + dir.x * 8.0f, 1.0f, centre.y + dir.y * 8.0f);
  const glm::vec2 ahead = glm::normalize(glm::vec2(look.x - eye.x, look.z - eye.z));
  std::vector<eng::TrafficLanes::Sample> near, seen;
  spawner->lanes->samples_near({centre.x, 0.0f, centre.y}, 70.0f, near);
  for (const auto& q : near) {
    const glm::vec2 to(q.position.x - eye.x, q.position.z - eye.z);
    const float d = glm::length(to);
    if (d > 15.0f && d < 70.0f && glm::dot(to / d, ahead) > 0.8f) seen.push_back(q);
  }
  std::size_t placed = 0;
  for (const auto& c : spawner->cars()) {
    if (!c || placed >= seen.size() || placed >= 8) continue;
    auto* tc = c->get<eng::TrafficCar>();
    if (!tc) continue;
    c->set_active(true);
    tc->Place(seen[placed].lane, seen[placed].s);
    tc->Stop();  // standing for the picture
    ++placed;
  }
  ASSERT_GE(placed, 4u) << "no lanes in view";
  Window();
  if (IsSkipped()) return;
  Seconds(1.0f);
  LookFrom(eye, look);
  Shot night = Take("night_city");
  EXPECT_LT(night.brightness(), 0.25f) << "not night";

  // The lamps: the same street with every car's lamp glass dark.
  std::vector<TrafficCarLamps*> lamps;
  for (const auto& c : spawner->cars())
    if (c && c->active_in_hierarchy())
      if (auto* l = c->get<TrafficCarLamps>()) lamps.push_back(l);
  ASSERT_GE(lamps.size(), 4u);
  for (TrafficCarLamps* l : lamps) {
    EXPECT_TRUE(l->head && l->head->emission.r > 0.5f) << "a head lamp dark at night";
    l->set_enabled(false);
    for (const eng::MaterialPtr& m : {l->head, l->tail, l->brake, l->left, l->right})
      if (m) m->emission = {0, 0, 0, 1};
    for (const eng::MaterialPtr& m : {l->head_flare, l->tail_flare, l->brake_flare, l->left_flare, l->right_flare})
      if (m) m->color = {0, 0, 0, 1};
  }
  Shot dark = Take("night_city_lamps_off");
  for (TrafficCarLamps* l : lamps) l->set_enabled(true);
  EXPECT_GT(night.changed(dark), 0.0015f) << "no lit car lamp in view";
  auto glow = [](eng::Color c) { return c.r > 0.6f && c.r > c.b + 0.25f; };  // warm lamps and red tails
  EXPECT_GT(night.share(glow), dark.share(glow)) << "the lit lamps do not glow";

  // The people: the walkers of the pavement nearest the camera, and the street without them.
  PedestrainsHandling* closest = nullptr;
  {
    std::vector<PedestrainsHandling*> all;
    if (eng::GameObject* people = world.find("Pedestrians")) people->get_all_in_children<PedestrainsHandling>(all);
    float d = 1e9f;
    for (PedestrainsHandling* p : all)
      if (float e = glm::distance(p->object().position(), eye); e < d && p->kerbs.empty()) d = e, closest = p;
  }
  ASSERT_NE(closest, nullptr) << "nobody about";
  LookFrom(closest->object().position() + eng::Vec3(0.0f, 2.2f, 0.0f) - closest->object().forward() * 9.0f +
               closest->object().right() * 3.0f,
           closest->object().position() + eng::Vec3(0.0f, 1.0f, 0.0f));
  night = Take("night_city_pavement");
  std::vector<PedestrainsHandling*> walkers;
  if (eng::GameObject* people = world.find("Pedestrians")) people->get_all_in_children<PedestrainsHandling>(walkers);
  ASSERT_GE(walkers.size(), 10u) << "nobody about";
  for (PedestrainsHandling* p : walkers) p->object().set_active(false);
  Shot empty = Take("");
  for (PedestrainsHandling* p : walkers) p->object().set_active(true);
  EXPECT_GT(night.changed(empty), 0.003f) << "no walker in view";
}

// A mode run drawn snowy: by the time its preset comes (91 s in) snow falls round the truck and
// whitens the world, as the player's camera shows it.
TEST_F(StreetLife, ASnowyModeRunShowsSnowFalling) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  FreeModeHandling* run = nullptr;
  for (std::uint64_t seed = 1; seed < 40; ++seed) {
    world.random().seed(seed);
    Load(18);
    run = hub->free_mode.get();
    ASSERT_NE(run, nullptr);
    if (run->weather == WeatherType::Snow) break;
  }
  ASSERT_EQ(run->weather, WeatherType::Snow) << "no seed drew a snowy run";
  if (ui) ui->object().set_active(false);
  Seconds(1.0f + WeatherController::Row(WeatherType::Snow)->delay + 1.0f);
  eng::SkyWeather* sky = hub->weather_maker->sky.get();
  ASSERT_NE(sky, nullptr);
  ASSERT_EQ(sky->presets[static_cast<std::size_t>(sky->active_preset())].precipitation, eng::PrecipitationKind::Snow);
  Window();
  if (IsSkipped()) return;
  Shot snow = Take("snowy_mode_run");
  hub->weather_maker->WeatherPreset(0);
  Seconds(0.5f);
  Shot clear = Take("");
  EXPECT_GT(snow.changed(clear), 0.05f) << "the snow does not show";
  auto white = [](eng::Color c) { return c.r > 0.7f && c.g > 0.7f && c.b > 0.7f && std::abs(c.r - c.b) < 0.12f; };
  EXPECT_GT(snow.share(white), clear.share(white)) << "no whiter under the snow";
}

}  // namespace
