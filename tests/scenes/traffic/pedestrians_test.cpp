// People in the city: as the gameplay scene places them, on the middle of the pavements and over
// the zebras; waiting at the kerb while a vehicle is near; solid, so an AI car stops short of one
// on the crossing and a truck that runs one down is hurt as by a car, the walker knocked down
// and up again a while later.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/packages/traffic_spawner.h"
#include "platform/physics/physics.h"
#include "scenes/traffic_scene.h"
#include "support/drive_fixture.h"
#include "support/gameplay_fixture.h"
#include "traffic/pedestrians.h"
#include "world/world_geometry.h"
#include "world/world_service.h"

namespace {

using glm::vec2;

// Distance from p to a polyline.
float ToLine(const std::vector<vec2>& pts, vec2 p) {
  float best = 1e9f;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    const vec2 a = pts[i], b = pts[i + 1];
    const float t = glm::clamp(glm::dot(p - a, b - a) / std::max(glm::dot(b - a, b - a), 1e-6f), 0.0f, 1.0f);
    best = std::min(best, glm::length(p - (a + (b - a) * t)));
  }
  return best;
}

class CityPeople : public GameplayFixture {};

// Every walker of the city, whether near the truck or not: its walk keeps off the carriageways
// and the junctions, but for the legs from kerb to kerb, which run over a zebra.
TEST_F(CityPeople, WalkOnThePavementsAndCrossOnlyAtZebras) {
  Load(6);
  const world::RoadNetwork* net = world.service<world::WorldService>().network();
  ASSERT_NE(net, nullptr);
  eng::GameObject* people = world.find("Pedestrians");
  ASSERT_NE(people, nullptr);
  std::vector<PedestrainsHandling*> walkers;
  people->get_all_in_children<PedestrainsHandling>(walkers, true);
  ASSERT_GT(walkers.size(), 1000u);
  // Roads and junctions (other than a lot's mouth, walked over as a pavement is) near each leg.
  auto near_leg = [](vec2 a, vec2 b, const std::vector<vec2>& pts, float pad) {
    vec2 lo = glm::min(a, b) - pad, hi = glm::max(a, b) + pad;
    for (vec2 p : pts)
      if (p.x > lo.x && p.y > lo.y && p.x < hi.x && p.y < hi.y) return true;
    return false;
  };
  std::vector<bool> lot_mouth(net->nodes().size(), false);
  for (const world::Segment& s : net->segments())
    if (s.kind == world::RoadKind::Driveway) lot_mouth[static_cast<std::size_t>(s.from)] = lot_mouth[static_cast<std::size_t>(s.to)] = true;
  std::set<std::pair<const eng::GameObject*, const eng::GameObject*>> done;
  int legs = 0, crossings = 0, wrong = 0;
  for (PedestrainsHandling* w : walkers) {
    const std::size_t n = w->targets.size();
    ASSERT_GE(n, 2u);
    for (std::size_t i = 0; i < n; ++i) {
      if (n == 2 && i == 1) break;  // a crosser's one leg, walked both ways
      const eng::GameObject* from = w->targets[i].get();
      const eng::GameObject* to = w->targets[(i + 1) % n].get();
      if (!done.insert({from, to}).second) continue;  // the ring its block's walkers share
      const bool kerb = std::find(w->kerbs.begin(), w->kerbs.end(), static_cast<int>(i)) != w->kerbs.end();
      const vec2 a{from->position().x, from->position().z}, b{to->position().x, to->position().z};
      ++legs;
      if (kerb) {
        // Over a zebra: straight across a town road, on its stripes' line.
        ++crossings;
        const vec2 mid = (a + b) * 0.5f;
        bool on_zebra = false;
        for (const world::Segment& s : net->segments()) {
          if (!world::has_zebra(s) || ToLine(s.points, mid) > 0.5f) continue;
          for (int node : {s.from, s.to}) {
            const float from_node = glm::distance(mid, net->nodes()[static_cast<std::size_t>(node)].pos);
            on_zebra = on_zebra || std::abs(from_node - world::zebra_distance(*net, node)) < world::kZebraDepth * 0.5f;
          }
        }
        EXPECT_TRUE(on_zebra) << "a crossing off the zebras at (" << mid.x << ", " << mid.y << ")";
        continue;
      }
      std::vector<const world::Segment*> roads;
      for (const world::Segment& s : net->segments())
        if (s.kind != world::RoadKind::Driveway && near_leg(a, b, s.points, 60.0f)) roads.push_back(&s);
      for (float t = 0.0f; t <= 1.0f; t += 0.5f / std::max(glm::distance(a, b), 0.5f)) {
        const vec2 p = a + (b - a) * t;
        for (const world::Segment* s : roads)
          if (ToLine(s->points, p) < s->profile.width() * 0.5f + 0.1f && wrong++ < 5)
            ADD_FAILURE() << "a walk on " << s->id << "'s carriageway at (" << p.x << ", " << p.y << ")";
        for (std::size_t k = 0; k < net->nodes().size(); ++k)
          if (!lot_mouth[k] && glm::distance(p, net->nodes()[k].pos) < net->junction_radius(static_cast<int>(k)) &&
              wrong++ < 5)
            ADD_FAILURE() << "a walk through a junction at (" << p.x << ", " << p.y << ")";
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(crossings, 100) << "nobody crosses the roads";
  EXPECT_GT(legs, crossings * 3);
}

// A straight road north at x = 0 with its lane at x = +2, and a walker who crosses it at z = 60.
struct Crossing : ::testing::Test {
  eng::World world;
  eng::PhysicsSystem physics{world};
  eng::TrafficSpawner* spawner = nullptr;
  PedestrainsHandling* walker = nullptr;
  eng::GameObject* body = nullptr;

  void SetUp() override {
    world.add_system(&physics);
    auto lanes = std::make_shared<eng::TrafficLanes>();
    eng::TrafficLane north;
    north.points = {{2, 0, 0}, {2, 0, 600}};
    north.speed = 10.0f;
    lanes->lanes.push_back(north);
    lanes->finish();
    spawner = world.create("Spawner")->add<eng::TrafficSpawner>();
    spawner->lanes = lanes;
    eng::GameObject* west = world.create("KerbWest");
    west->set_position({-6, 0, 60});
    eng::GameObject* east = world.create("KerbEast");
    east->set_position({6, 0, 60});
    body = world.create("Pedestrian");
    body->set_position({-6, 0, 60});
    body->set_tag("Pedestrian");
    body->set_layer(17);
    body->add<eng::Rigidbody>()->is_kinematic = true;
    body->add<eng::BoxCollider>(eng::Vec3(0.5f, 1.8f, 0.4f), eng::Vec3(0, 0.9f, 0));
    walker = body->add<PedestrainsHandling>();
    walker->targets = {west->ref(), east->ref()};
    walker->kerbs = {0, 1};
    walker->speed = 1.2f;
    walker->current_index = 0;  // it steps to its kerb first
    walker->traffic = spawner;
  }
  void TearDown() override { world.remove_system(&physics); }
  void RunFor(double s) {
    double end = world.time() + s;
    while (world.time() < end - 1e-6) world.frame();
  }
  eng::TrafficCar* Car(float s) {
    eng::GameObject* car = world.instantiate(scenes::TrafficCarTemplate());
    auto* tc = car->get<eng::TrafficCar>();
    tc->Attach(spawner);
    tc->Place(0, s);
    return tc;
  }
};

TEST_F(Crossing, TheWalkerWaitsForTheApproachingCarWhichStopsForItOnTheZebra) {
  // A car standing 15 m before the zebra: the walker waits at the kerb, however long.
  eng::TrafficCar* car = Car(45.0f);
  car->Stop();
  RunFor(12.0);
  EXPECT_TRUE(walker->waiting());
  EXPECT_NEAR(body->position().x, -6.0f, 0.5f) << "stepped out in front of the car";
  // The car goes: only once it is well past does the walker cross.
  car->Resume();
  float across = -6.0f, car_when_out = 0.0f;
  for (int i = 0; i < 60 * 30 && across < 4.5f; ++i) {
    world.frame();
    if (car_when_out == 0.0f && body->position().x > -5.5f) car_when_out = car->object().position().z;
    across = std::max(across, body->position().x);
  }
  EXPECT_GT(across, 4.5f) << "never crossed";
  EXPECT_GT(car_when_out, 60.0f + walker->clear_distance - 3.0f) << "stepped out with the car still near";

  // Back again: a car that comes up once the walker is out on the road stops short of it.
  for (int i = 0; i < 60 * 10 && !walker->waiting(); ++i) world.frame();
  for (int i = 0; i < 60 * 10 && walker->waiting(); ++i) world.frame();
  ASSERT_FALSE(walker->waiting());
  ASSERT_GT(body->position().x, 4.0f) << "not setting out from the east kerb";
  eng::TrafficCar* next = Car(25.0f);
  next->set_speed(8.0f);
  float nearest = 1e9f;
  for (int i = 0; i < 60 * 12 && body->position().x > -5.0f; ++i) {
    world.frame();
    const float x = body->position().x;
    if (x > 0.5f && x < 3.5f) nearest = std::min(nearest, 60.0f - next->object().position().z);
  }
  EXPECT_FALSE(walker->knocked_down()) << "the car ran into the walker";
  EXPECT_GT(nearest, 2.5f) << "drove up to the walker on its lane";
  RunFor(10.0);
  EXPECT_GT(next->object().position().z, 70.0f) << "never went on";
}

// A trailer swinging round the corner over the pavement where the walker waits: slowly, the
// walker steps back out of its way; fast, it has no time and is knocked down.
struct Sweep {
  float speed;
  bool hit;
};
void PrintTo(const Sweep& s, std::ostream* os) { *os << s.speed << " m/s"; }
class TrailerSweep : public Crossing, public ::testing::WithParamInterface<Sweep> {};

TEST_P(TrailerSweep, AWalkerStepsBackFromATrailerSweepingSlowlyOntoThePavementNotFromAFastOne) {
  const Sweep c = GetParam();
  RunFor(0.5);
  ASSERT_TRUE(walker->waiting());
  eng::GameObject* rig = world.create("Trailer");
  rig->set_tag("Semi Trailer");
  rig->set_position({-2.0f, 0.0f, 60.0f});
  rig->add<eng::BoxCollider>(eng::Vec3(2.5f, 3.0f, 12.0f), eng::Vec3(0, 1.5f, 0));
  auto* rb = rig->add<eng::Rigidbody>();
  rb->use_gravity = false;
  rb->mass = 8000.0f;
  spawner->obstacles.push_back(rig->ref());
  // Far enough that its side ends 2 m past where the walker stood.
  const int frames = static_cast<int>(60.0f * 5.75f / c.speed);
  for (int i = 0; i < frames && !walker->knocked_down(); ++i) {
    rb->set_velocity({-c.speed, 0.0f, 0.0f});
    world.frame();
  }
  EXPECT_EQ(walker->knocked_down(), c.hit);
  if (!c.hit) {
    EXPECT_LT(rig->position().x, -7.5f) << "the walker stood in the trailer's way";
    EXPECT_LT(body->position().x, rig->position().x - 1.25f - 0.2f) << "not clear of the trailer";
  }
}

INSTANTIATE_TEST_SUITE_P(Speeds, TrailerSweep, ::testing::Values(Sweep{1.5f, false}, Sweep{6.0f, true}),
                         [](const auto& i) { return std::string(i.param.hit ? "Fast" : "Slow"); });

// The truck driven into someone on the road: the truck is hurt as by a car, the walker lies
// down out of the way and is up and walking again a few seconds later.
class RunDown : public DriveFixture {};

TEST_F(RunDown, ATruckThatHitsAWalkerIsHurtAndTheWalkerGetsUpLater) {
  Load(3);
  OnOpenRoad();
  eng::GameObject* person = world.create("Pedestrian");
  person->set_position(Truck()->position() + eng::Vec3(0, -Truck()->position().y, 14.0f));
  person->set_tag("Pedestrian");
  person->set_layer(17);
  person->add<eng::Rigidbody>()->is_kinematic = true;
  person->add<eng::BoxCollider>(eng::Vec3(0.5f, 1.8f, 0.4f), eng::Vec3(0, 0.9f, 0));
  eng::GameObject* stay = world.create("Here");
  stay->set_position(person->position());
  auto* walk = person->add<PedestrainsHandling>();
  walk->targets = {stay->ref()};
  const float health = hub->damage_count;
  input->HandBrakeUp();
  vc->speed_limiter = 5.0f;
  Record().set_throttle(1.0f);
  for (int i = 0; i < 60 * 10 && !walk->knocked_down(); ++i) world.frame();
  Record().set_throttle(0.0f);
  ASSERT_TRUE(walk->knocked_down()) << "the truck never reached the walker";
  EXPECT_FLOAT_EQ(hub->damage_count, health - hub->damage_ratio);
  Seconds(walk->knocked_seconds + 1.0f);
  EXPECT_FALSE(walk->knocked_down()) << "still lying there";
  EXPECT_GT(person->up().y, 0.95f) << "not upright again";
}

}  // namespace
