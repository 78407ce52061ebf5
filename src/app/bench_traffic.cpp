// Traffic figures for --bench: the heaviest traffic with a city block's pedestrians in a
// headless gameplay frame, and the physics step with forty AI cars around the truck.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/bench_scene.h"
#include "app/bench_print.h"
#include "app/bench_run.h"
#include "core/data_storage.h"
#include "core/game_play_info.h"
#include "frontend/level_selection.h"
#include "platform/packages/traffic_spawner.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/templates.h"
#include "scenes/game_systems.h"
#include "scenes/scene_list.h"
#include "scenes/traffic_scene.h"
#include "traffic/junction_streamer.h"
#include "traffic/pedestrians.h"
#include "world/world_service.h"

namespace app {

namespace {

using Clock = std::chrono::steady_clock;

// The signalised junction nearest the middle of the first city block.
bool CityJunction(const world::RoadNetwork& net, glm::vec2& at) {
  for (const world::Block& b : net.blocks()) {
    if (b.district != "city") continue;
    glm::vec2 mid = (b.min + b.max) * 0.5f;
    float best = 1e9f;
    for (const world::Node& n : net.nodes())
      if (n.signalised && glm::distance(n.pos, mid) < best) best = glm::distance(n.pos, mid), at = n.pos;
    return best < 1e8f;
  }
  return false;
}

}  // namespace

void RunTrafficBench(const std::filesystem::path& dir) {
  {
    GameRun run(dir, "traffic");
    eng::World& world = run.world;
    auto& ws = world.service<world::WorldService>();
    if (DataStorage* store = DataStorage::instance.get()) store->TrafficRatio(9);  // quality 3: the most traffic
    LevelSelection::current_level = 0;
    world.load_scene_now(scenes::kGameplay);
    GamePlayInfo* hub = GamePlayInfo::instance.get();
    glm::vec2 at{0.0f};
    if (hub && hub->truck && ws.network() && CityJunction(*ws.network(), at)) {
      // The truck at a city junction, 40 m before it; the camera follows.
      if (auto* rb = hub->truck->get<eng::Rigidbody>()) rb->teleport({at.x, 0.6f, at.y - 40.0f}, eng::Quat(1, 0, 0, 0), false);
      if (hub->trailer)
        if (auto* rb = hub->trailer->get<eng::Rigidbody>()) rb->teleport({at.x, 0.6f, at.y - 58.0f}, eng::Quat(1, 0, 0, 0), false);
    }
    for (int i = 0; i < 360; ++i) world.frame(1.0f / 60.0f);  // cars spawn, dressing streams in
    const int frames = 600;
    auto t0 = Clock::now();
    for (int i = 0; i < frames; ++i) world.frame(1.0f / 60.0f);
    auto t1 = Clock::now();
    int cars = 0, walkers = 0;
    if (auto* spawner = world.find_component<eng::TrafficSpawner>()) cars = spawner->active_cars();
    std::vector<PedestrainsHandling*> people;
    for (eng::GameObject* r : world.roots()) r->get_all_in_children(people);
    walkers = static_cast<int>(people.size());
    BenchPrint("traffic_gameplay_frame_heaviest_city_block", std::chrono::duration<double, std::milli>(t1 - t0).count() / frames,
          "ms");
    BenchPrint("traffic_gameplay_frame_cars", cars, "cars");
    BenchPrint("traffic_gameplay_frame_pedestrians", walkers, "walkers");
  }
  {
    // Forty AI cars on eight lanes around a truck, each step with their drive and car stops.
    eng::World world;
    eng::PhysicsSystem physics(world);
    world.add_system(&physics);
    std::vector<eng::Rigidbody*> bodies;
    BuildPhysicsBenchScene(world, bodies);
    for (eng::Rigidbody* b : bodies) world.destroy(&b->object());
    auto lanes = std::make_shared<eng::TrafficLanes>();
    const float xs[] = {-22.0f, -17.5f, -13.0f, -8.5f, 8.5f, 13.0f, 17.5f, 22.0f};
    for (int k = 0; k < 8; ++k) {
      eng::TrafficLane l;
      float x = xs[k];
      l.points = k % 2 ? std::vector<eng::Vec3>{{x, 0, 400}, {x, 0, -1600}} : std::vector<eng::Vec3>{{x, 0, -1600}, {x, 0, 400}};
      l.speed = 12.0f;
      lanes->lanes.push_back(l);
    }
    lanes->finish();
    physics.set_layer_collision(17, 9, false);
    auto* spawner = world.create("Spawner")->add<eng::TrafficSpawner>();
    spawner->lanes = lanes;
    eng::ObjectTemplate car = scenes::TrafficCarTemplate();
    for (int i = 0; i < 40; ++i) {
      eng::GameObject* c = world.instantiate(car);
      auto* tc = c->get<eng::TrafficCar>();
      tc->Attach(spawner);
      const float z = -1020.0f + 14.0f * static_cast<float>(i / 8);  // around the truck at z -986
      tc->Place(i % 8, i % 2 ? 400.0f - z : z + 1600.0f);
    }
    for (int i = 0; i < 50; ++i) world.frame(0.02f);
    const int steps = 500;
    auto t0 = Clock::now();
    for (int i = 0; i < steps; ++i) world.frame(0.02f);
    auto t1 = Clock::now();
    world.remove_system(&physics);
    BenchPrint("physics_step_40_ai_cars_near_truck", std::chrono::duration<double, std::micro>(t1 - t0).count() / steps, "us");
  }
}

}  // namespace app
