// AI cars on a lane: a car held up by the standing truck waits and passes it, one at a junction
// turns off rather than into it, the group share of cars shown, and the lanes built from a road
// network keeping to the right of their roads.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "platform/packages/traffic_spawner.h"
#include "platform/physics/physics.h"
#include "scenes/traffic_scene.h"
#include "traffic/lane_graph.h"
#include "traffic/traffic_groups.h"
#include "traffic/traffic_lamps.h"
#include "core/game_play_info.h"
#include "platform/packages/sky_weather.h"
#include "settings/weather_controller.h"

namespace {

// Counts the AI cars that touched its body.
struct Contacts : eng::Component {
  ENG_COMPONENT(Contacts)
  int cars = 0;
  void on_collision_enter(const eng::CollisionInfo& other) override { cars += other.tag == "Traffic" ? 1 : 0; }
};

// A straight two-way road: lane 0 north at x = 0, lane 1 south at x = -4, each passing in the
// other. The truck stands in lane 0, 80 m ahead of where the cars start.
struct OneLane : ::testing::Test {
  eng::World world;
  eng::PhysicsSystem physics{world};
  eng::TrafficSpawner* spawner = nullptr;
  eng::GameObject* truck = nullptr;
  Contacts* hits = nullptr;

  void SetUp() override {
    world.add_system(&physics);
    auto lanes = std::make_shared<eng::TrafficLanes>();
    eng::TrafficLane north, south;
    north.points = {{0, 0, 0}, {0, 0, 1200}};
    south.points = {{-4, 0, 1200}, {-4, 0, 0}};
    for (eng::TrafficLane* l : {&north, &south}) {
      l->speed = 12.0f;
      l->pass_offset = 4.0f;
      lanes->lanes.push_back(*l);
    }
    lanes->finish();
    spawner = world.create("Spawner")->add<eng::TrafficSpawner>();
    spawner->lanes = lanes;
    truck = world.create("Truck");
    truck->set_position({0, 0, 90});
    truck->set_tag("Player");
    auto* rb = truck->add<eng::Rigidbody>();
    rb->is_kinematic = true;
    auto* body = world.create("Body", truck);
    body->set_tag("PlayerBody");
    body->add<eng::BoxCollider>(eng::Vec3(2.5f, 3.0f, 7.0f), eng::Vec3(0, 1.5f, 0));
    hits = truck->add<Contacts>();
    spawner->obstacles.push_back(truck->ref());
  }
  void TearDown() override { world.remove_system(&physics); }
  void RunFor(double s) {
    double end = world.time() + s;
    while (world.time() < end - 1e-6) world.frame();
  }
  eng::TrafficCar* Car(int lane, float s) {
    eng::GameObject* car = world.instantiate(scenes::TrafficCarTemplate());
    auto* tc = car->get<eng::TrafficCar>();
    tc->Attach(spawner);
    tc->Place(lane, s);
    return tc;
  }
};

// A queue behind the standing truck keeps its distance and never shoves it; the first car waits,
// does not pull out while a car comes the other way, then passes and pulls back in beyond the truck.
TEST_F(OneLane, ACarHeldUpByTheStandingTruckWaitsThenPassesItWhenTheOtherLaneIsClear) {
  eng::TrafficCar* first = Car(0, 40.0f);
  eng::TrafficCar* second = Car(0, 22.0f);
  eng::TrafficCar* third = Car(0, 4.0f);
  eng::TrafficCar* oncoming = Car(1, 1200.0f - 330.0f);  // reaches the truck some 25 s in
  Contacts* oncoming_hits = oncoming->object().add<Contacts>();
  auto* stop = first->object().find_child("FrontVolume")->get<TrafficStop>();
  ASSERT_NE(stop, nullptr);
  bool pulled_out_into_it = false;
  float passed_at = -1.0f;
  for (int frame = 0; frame < 60 * 70; ++frame) {
    world.frame();
    const eng::Vec3 p = first->object().position(), q = oncoming->object().position();
    // Out in the other lane while the oncoming car is near ahead, or meets it there.
    if (p.x < -1.5f && q.z > p.z - 5.0f && q.z - p.z < 60.0f) pulled_out_into_it = true;
    if (passed_at < 0.0f && p.z > 100.0f) passed_at = static_cast<float>(world.time());
    if (frame == 60 * 9) {
      // Stopped short of the truck, the queue spaced out behind it.
      EXPECT_LT(p.z, 90.0f - 3.5f - 2.2f) << "ran into the truck";
      EXPECT_GT(p.z, 70.0f) << "stopped short of it";
      EXPECT_TRUE(stop->check);
      EXPECT_LT(first->speed(), 0.3f);
      EXPECT_GT(p.z - second->object().position().z, 4.4f + 1.0f);
      EXPECT_GT(second->object().position().z - third->object().position().z, 4.4f + 1.0f);
    }
  }
  EXPECT_FALSE(pulled_out_into_it) << "pulled out in front of the oncoming car";
  EXPECT_GT(passed_at, 20.0f) << "did not wait for the oncoming car";
  EXPECT_LT(passed_at, 45.0f) << "never got past the truck";
  EXPECT_GT(first->object().position().z, 110.0f);
  EXPECT_NEAR(first->object().position().x, 0.0f, 0.5f) << "not back in its lane";
  EXPECT_FALSE(first->lost());
  // The rest follow it round in turn; nobody touched the truck or the oncoming car.
  EXPECT_GT(second->object().position().z, 100.0f);
  EXPECT_EQ(hits->cars, 0) << "a car touched the standing truck";
  EXPECT_EQ(oncoming_hits->cars, 0);
  // Its wheels turned as it drove, its body did not.
  eng::GameObject* body = first->object().find("Body/Model");
  ASSERT_NE(body, nullptr);
  EXPECT_GT(std::abs(body->local_rotation().w), 0.9999f) << "the car's body turned over";
}

// Where the other lane is no lane to pass in (a road of one lane, or the pass would run into a
// junction), the car waits behind the truck and never touches it.
TEST_F(OneLane, WithNoLaneToPassInACarWaitsBehindTheTruck) {
  spawner->lanes->lanes[0].pass_offset = 0.0f;
  eng::TrafficCar* car = Car(0, 40.0f);
  RunFor(40.0);
  EXPECT_LT(car->object().position().z, 90.0f - 3.5f - 2.2f);
  EXPECT_NEAR(car->object().position().x, 0.0f, 0.3f);
  EXPECT_EQ(hits->cars, 0);
}

TEST_F(OneLane, TheSpawnerKeepsItsAmountOfCarsAwayFromTheTruck) {
  spawner->car_template = scenes::TrafficCarTemplate();
  spawner->spawn_min = 30.0f;
  spawner->spawn_max = 900.0f;
  spawner->despawn_radius = spawner->despawn_hidden = 1000.0f;
  spawner->spacing = 12.0f;
  for (int amount : {0, 1, 3}) {
    spawner->amount = amount;
    RunFor(3.0);
    EXPECT_EQ(spawner->active_cars(), amount * spawner->cars_per_amount) << "amount " << amount;
    for (const auto& c : spawner->cars())
      if (c && c->active_self()) {
        EXPECT_GT(glm::length(c->position() - truck->position()), 5.0f);
      }
  }
}

TEST(TrafficGroup, ShowsItsShareOfCarsAnewOnEachEntry) {
  eng::World world;
  auto* count = world.create("Count")->add<TrafficCountHandling>();
  auto* group = world.create("Traffic");
  for (int i = 0; i < 12; ++i) world.create("Car", group);
  for (auto [percent, shown] : {std::pair{0.5f, 6}, {0.3f, 3}, {0.0f, 0}, {1.0f, 12}}) {
    count->traffic_percent = percent;
    count->TrafficUpdate(group);
    int n = 0;
    for (auto* c : group->children()) n += c->active_self() ? 1 : 0;
    EXPECT_EQ(n, shown) << percent;
  }
}

const char* kCross = R"({
    "version": 1, "name": "cross", "units": "m",
    "extents": {"min": [-300, -300], "max": [300, 300], "centre": [0, 0]},
    "profiles": {"street": {"lanes": 2, "lane_width": 4.0, "median": 0, "sidewalk": 2.0, "kerb_height": 0.15}},
    "nodes": [{"id": "c", "pos": [0, 0], "kind": "junction", "signalised": true, "turn_zone": true},
              {"id": "n", "pos": [0, 250], "kind": "end"}, {"id": "s", "pos": [0, -250], "kind": "end"},
              {"id": "e", "pos": [250, 0], "kind": "end"}, {"id": "w", "pos": [-250, 0], "kind": "end"}],
    "segments": [{"id": "cn", "from": "c", "to": "n", "kind": "street"}, {"id": "cs", "from": "c", "to": "s", "kind": "street"},
                 {"id": "ce", "from": "c", "to": "e", "kind": "street"}, {"id": "cw", "from": "c", "to": "w", "kind": "street"}],
    "lots": [], "blocks": [], "buildings": [], "anchors": []})";

// Cars coming up to a junction whose road north has the truck standing in it turn off east or
// west rather than queue behind it.
TEST(TrafficAtAJunction, CarsTurnOffRatherThanIntoTheRoadTheTruckStandsIn) {
  auto net = world::RoadNetwork::parse(kCross);
  ASSERT_TRUE(net);
  traffic::LaneGraph g = traffic::BuildLaneGraph(*net);
  const auto& lanes = g.lanes->lanes;
  // The lane leaving the junction north and the one arriving from the south (both at x = 2).
  int north_out = -1, south_in = -1;
  for (std::size_t i = 0; i < lanes.size(); ++i) {
    const eng::TrafficLane& l = lanes[i];
    if (l.length() < 60.0f) continue;
    const eng::Vec3 a = l.points.front(), b = l.points.back();
    if (a.z > 0.0f && b.z > a.z) north_out = static_cast<int>(i);
    if (b.z < 0.0f && b.z > a.z) south_in = static_cast<int>(i);
  }
  ASSERT_GE(north_out, 0);
  ASSERT_GE(south_in, 0);
  eng::World world;
  eng::PhysicsSystem physics{world};
  world.add_system(&physics);
  auto* spawner = world.create("Spawner")->add<eng::TrafficSpawner>();
  spawner->lanes = g.lanes;
  eng::GameObject* truck = world.create("Truck");
  truck->set_position({2, 0, 30});
  truck->add<eng::Rigidbody>()->is_kinematic = true;
  truck->add<eng::BoxCollider>(eng::Vec3(2.5f, 3.0f, 7.0f), eng::Vec3(0, 1.5f, 0));
  spawner->obstacles.push_back(truck->ref());
  std::vector<eng::TrafficCar*> cars;
  for (int i = 0; i < 8; ++i) {
    eng::GameObject* car = world.instantiate(scenes::TrafficCarTemplate());
    auto* tc = car->get<eng::TrafficCar>();
    tc->Attach(spawner);
    tc->Place(south_in, 30.0f * static_cast<float>(i));
    cars.push_back(tc);
  }
  std::vector<bool> through(cars.size(), false), went_north(cars.size(), false);
  for (int frame = 0; frame < 60 * 50; ++frame) {
    world.frame();
    for (std::size_t i = 0; i < cars.size(); ++i) {
      through[i] = through[i] || cars[i]->lane != south_in;
      went_north[i] = went_north[i] || cars[i]->lane == north_out;
    }
  }
  int turned = 0;
  for (std::size_t i = 0; i < cars.size(); ++i) {
    EXPECT_FALSE(went_north[i]) << "car " << i << " drove into the road the truck stands in";
    turned += through[i] ? 1 : 0;
  }
  EXPECT_GE(turned, 6) << "the cars did not get through the junction";
  world.remove_system(&physics);
}

// On the real world: wherever an AI lane runs over a divided road (a ramp joining the ring
// highway), it keeps to the carriageway of its own direction, never the oncoming one.
TEST(LaneGraph, NoLaneRunsAgainstTheCarriagewayItIsOn) {
  auto net = world::RoadNetwork::load(world::RoadNetwork::default_file());
  ASSERT_TRUE(net);
  traffic::LaneGraph g = traffic::BuildLaneGraph(*net);
  std::vector<const world::Segment*> divided;
  for (const world::Segment& s : net->segments())
    if (s.profile.median > 0.0f) divided.push_back(&s);
  ASSERT_FALSE(divided.empty());
  int wrong = 0;
  for (std::size_t li = 0; li < g.lanes->lanes.size(); ++li) {
    const eng::TrafficLane& l = g.lanes->lanes[li];
    if (l.length() < 60.0f) continue;  // connectors turn across carriageways inside junctions
    for (std::size_t k = 0; k + 1 < l.points.size(); ++k) {
      const glm::vec2 a{l.points[k].x, l.points[k].z}, b{l.points[k + 1].x, l.points[k + 1].z};
      const float len = glm::length(b - a);
      for (float t = 0.0f; t < len; t += 5.0f) {
        const glm::vec2 p = a + (b - a) * (t / len), dir = (b - a) / len;
        for (const world::Segment* s : divided) {
          for (std::size_t i = 0; i + 1 < s->points.size(); ++i) {
            const glm::vec2 c = s->points[i], e = s->points[i + 1];
            const glm::vec2 sd = glm::normalize(e - c);
            const float along = glm::dot(p - c, sd);
            if (along < 0.0f || along > glm::length(e - c)) continue;
            const float lateral = glm::dot(p - c, glm::vec2(sd.y, -sd.x));  // + on the right of the segment's way
            if (std::abs(lateral) < s->profile.median * 0.5f || std::abs(lateral) > s->profile.width() * 0.5f) continue;
            if (std::abs(glm::dot(dir, sd)) < 0.7f) continue;  // crossing it, not running along it
            const bool with = glm::dot(dir, sd) > 0.0f;
            if (with != (lateral > 0.0f) && wrong++ < 5)
              ADD_FAILURE() << "lane " << li << " runs against " << s->id << " at (" << p.x << ", " << p.y << ")";
          }
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

// An AI car's lamps as its model's lamp glass shows them: head and tail lamps lit at night and in
// fog, the brake lamps while it stops, and the indicator of the way it turns blinking before and
// through the turn (never the other one).
TEST(TrafficLamps, LitAtNightAndInFogBrakeLampsWhenStoppingIndicatorsBeforeATurn) {
  auto net = world::RoadNetwork::parse(kCross);
  ASSERT_TRUE(net);
  traffic::LaneGraph g = traffic::BuildLaneGraph(*net);
  int south_in = -1;
  for (std::size_t i = 0; i < g.lanes->lanes.size(); ++i) {
    const eng::TrafficLane& l = g.lanes->lanes[i];
    if (l.length() > 60.0f && l.points.back().z < 0.0f && l.points.back().z > l.points.front().z) south_in = static_cast<int>(i);
  }
  ASSERT_GE(south_in, 0);
  eng::World world;
  eng::PhysicsSystem physics{world};
  world.add_system(&physics);
  auto* hub = world.create("GamePlay")->add<GamePlayInfo>();
  auto* sky = world.create("Sky")->add<eng::SkyWeather>();
  hub->weather_maker = world.create("WeatherMaker")->add<WeatherController>();
  hub->weather_maker->sky = sky;
  sky->hour = 12.0f;
  auto* spawner = world.create("Spawner")->add<eng::TrafficSpawner>();
  spawner->lanes = g.lanes;
  eng::GameObject* car = world.instantiate(scenes::TrafficCarTemplate());
  auto* tc = car->get<eng::TrafficCar>();
  tc->Attach(spawner);
  world.frame();
  auto* lamps = car->get<TrafficCarLamps>();
  ASSERT_NE(lamps, nullptr);
  ASSERT_TRUE(lamps->head && lamps->tail && lamps->brake && lamps->left && lamps->right) << "the model's lamp glass";
  auto lit = [](const eng::MaterialPtr& m) { return m->emission.r + m->emission.g + m->emission.b > 0.1f; };

  // Standing on its lane by day: the brake lamps only.
  tc->Place(south_in, 20.0f);
  tc->Stop();
  for (int i = 0; i < 10; ++i) world.frame();
  EXPECT_FALSE(lit(lamps->head));
  EXPECT_FALSE(lit(lamps->tail));
  EXPECT_TRUE(lit(lamps->brake)) << "standing held, the brakes are on";
  // At night, and by day in fog, the head and tail lamps too.
  sky->SetHour(23.0f);
  world.frame();
  EXPECT_TRUE(lit(lamps->head));
  EXPECT_TRUE(lit(lamps->tail));
  // Their glows, seen from afar, with them (additive: black draws nothing).
  auto glows = [](const eng::MaterialPtr& m) { return m && m->color.r + m->color.g + m->color.b > 0.1f; };
  EXPECT_TRUE(glows(lamps->head_flare));
  EXPECT_TRUE(glows(lamps->tail_flare));
  EXPECT_FALSE(glows(lamps->left_flare));
  sky->SetHour(12.0f);
  world.frame();
  EXPECT_FALSE(lit(lamps->head));
  EXPECT_FALSE(glows(lamps->head_flare));
  sky->dense_fog = true;
  world.frame();
  EXPECT_TRUE(lit(lamps->head));
  sky->dense_fog = false;

  // Off to the junction, again and again (it picks its way at random): the indicator of the way it
  // turns blinks before the junction and through it; going straight on, none.
  std::set<int> seen;
  for (int run = 0; run < 16 && seen.size() < 3; ++run) {
    tc->Place(south_in, 20.0f);
    int on[2] = {0, 0}, off = 0, turned = 0, before = 0;
    for (int frame = 0; frame < 60 * 30 && !turned; ++frame) {
      world.frame();
      if (tc->lane != south_in) {
        const float t = spawner->lanes->turn(tc->lane);
        turned = t > 30.0f ? 1 : t < -30.0f ? -1 : 2;
      }
      const bool l = lit(lamps->left), r = lit(lamps->right);
      if (tc->lane == south_in && (l || r)) ++before;
      on[0] += l ? 1 : 0;
      on[1] += r ? 1 : 0;
      off += !l && !r ? 1 : 0;
    }
    ASSERT_NE(turned, 0) << "the car never reached the junction";
    SCOPED_TRACE(turned);
    seen.insert(turned);
    if (turned == 2) {
      EXPECT_EQ(on[0] + on[1], 0) << "an indicator for going straight on";
      continue;
    }
    EXPECT_GT(on[turned > 0 ? 1 : 0], 0) << "no indicator for the turn";
    EXPECT_EQ(on[turned > 0 ? 0 : 1], 0) << "the other indicator";
    EXPECT_GT(off, 0) << "lit without blinking";
    EXPECT_GT(before, 0) << "the indicator came on only in the junction";
  }
  EXPECT_EQ(seen.size(), 3u) << "not every way was taken";
  world.remove_system(&physics);
}

TEST(LaneGraph, LanesRunOnTheRightOfTheirRoadsAndSignalledApproachesCarryGates) {
  auto net = world::RoadNetwork::parse(kCross);
  ASSERT_TRUE(net);
  traffic::LaneGraph g = traffic::BuildLaneGraph(*net);
  int road_lanes = 0, gated = 0;
  for (const eng::TrafficLane& l : g.lanes->lanes) {
    ASSERT_GE(l.points.size(), 2u);
    if (l.length() < 60.0f) continue;  // connectors through the junction
    ++road_lanes;
    // The road's centre line through (0,0): the lane lies 2 m to the right of its direction.
    eng::Vec3 a = l.points.front(), b = l.points.back();
    glm::vec2 d = glm::normalize(glm::vec2(b.x - a.x, b.z - a.z));
    glm::vec2 right(d.y, -d.x);
    glm::vec2 mid((a.x + b.x) * 0.5f, (a.z + b.z) * 0.5f);
    EXPECT_NEAR(glm::dot(mid, right), 2.0f, 0.05f);
    const bool into_centre = glm::length(glm::vec2(b.x, b.z)) < glm::length(glm::vec2(a.x, a.z));
    EXPECT_EQ(l.gate >= 0, into_centre);
    gated += l.gate >= 0 ? 1 : 0;
    EXPECT_FALSE(l.next.empty()) << "a lane that leads nowhere";
  }
  EXPECT_EQ(road_lanes, 8);
  EXPECT_EQ(gated, 4);
  ASSERT_EQ(g.approach_gates[0].size(), 4u);
}

}  // namespace
