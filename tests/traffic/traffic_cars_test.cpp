// AI cars on a lane: a car held up by the standing truck, the group share of cars shown, and
// the lanes built from a road network keeping to the right of their roads.
#include <gtest/gtest.h>

#include <memory>

#include "platform/packages/traffic_spawner.h"
#include "platform/physics/physics.h"
#include "scenes/traffic_scene.h"
#include "traffic/lane_graph.h"
#include "traffic/traffic_groups.h"

namespace {

// One straight lane of 1200 m towards positive z, with a tagged truck standing in it. The physics
// system is a member declared after the world, so it is destroyed first.
struct OneLane : ::testing::Test {
  eng::World world;
  eng::PhysicsSystem physics{world};
  eng::TrafficSpawner* spawner = nullptr;
  eng::GameObject* truck = nullptr;

  void SetUp() override {
    world.add_system(&physics);
    auto lanes = std::make_shared<eng::TrafficLanes>();
    eng::TrafficLane lane;
    lane.points = {{0, 0, 0}, {0, 0, 1200}};
    lane.speed = 12.0f;
    lanes->lanes.push_back(lane);
    lanes->finish();
    spawner = world.create("Spawner")->add<eng::TrafficSpawner>();
    spawner->lanes = lanes;
    // The truck standing in the lane, 80 m ahead of the car.
    truck = world.create("Truck");
    truck->set_position({0, 0, 90});
    truck->set_tag("Player");
    auto* rb = truck->add<eng::Rigidbody>();
    // Kinematic, so neither gravity nor a car running into it moves the truck from its place.
    rb->is_kinematic = true;
    auto* body = world.create("Body", truck);
    body->set_tag("PlayerBody");
    // The box is 7 m long and centred on the truck, so it fills z 86.5 to 93.5 and reaches from
    // the ground to 3 m.
    body->add<eng::BoxCollider>(eng::Vec3(2.5f, 3.0f, 7.0f), eng::Vec3(0, 1.5f, 0));
    spawner->obstacles.push_back(truck->ref());
  }
  // Taken out of the world before the members are destroyed, so the world is not left holding a
  // system that is gone.
  void TearDown() override { world.remove_system(&physics); }
  void RunFor(double s) {
    double end = world.time() + s;
    while (world.time() < end - 1e-6) world.frame();
  }
};

TEST_F(OneLane, ACarWaitsBehindTheStandingTruckThenGoesRoundIt) {
  eng::GameObject* car = world.instantiate(scenes::TrafficCarTemplate());
  auto* tc = car->get<eng::TrafficCar>();
  tc->Attach(spawner);
  // Lane 0, 10 m from its start, which leaves 80 m to the truck's centre. At the lane's 12 m/s
  // that takes about 7 s, so the 12 s run below includes time spent waiting.
  tc->Place(0, 10.0f);
  auto* stop = car->find_child("FrontVolume")->get<TrafficStop>();
  ASSERT_NE(stop, nullptr);
  RunFor(12.0);  // there, and held by the truck
  const float waited_at = car->position().z;
  // The limit is the rear face of the truck's box, 90 - 3.5 = 86.5. The position is the car's own
  // origin.
  EXPECT_LT(waited_at, 90.0f - 3.5f) << "ran into the truck";
  EXPECT_GT(waited_at, 70.0f) << "stopped short of it";
  EXPECT_TRUE(stop->check);
  EXPECT_LT(tc->speed(), 0.3f);
  // Still held a little later; then, 10 s after it stopped, it goes round and on.
  RunFor(2.0);
  EXPECT_NEAR(car->position().z, waited_at, 0.5f);
  // Long enough for the rest of the 10 s wait and the way round. Passing z 100 puts the car beyond
  // the truck's front at 93.5.
  RunFor(25.0);
  EXPECT_GT(car->position().z, 100.0f) << "never got past the truck";
  EXPECT_FALSE(tc->lost());
}

TEST_F(OneLane, TheSpawnerKeepsItsAmountOfCarsAwayFromTheTruck) {
  spawner->car_template = scenes::TrafficCarTemplate();
  spawner->spawn_min = 30.0f;
  spawner->spawn_max = 900.0f;
  // Despawning starts beyond the farthest spawn distance of 900 m. A car driving at 12 m/s for the
  // last two 3 s runs covers 72 m, so the exact count below is not upset by cars dropping out.
  spawner->despawn_radius = spawner->despawn_hidden = 1000.0f;
  spawner->spacing = 12.0f;
  // The same spawner is raised from 0 to 1 to 3, so each step must add to the cars already there.
  for (int amount : {0, 1, 3}) {
    spawner->amount = amount;
    RunFor(3.0);
    EXPECT_EQ(spawner->active_cars(), amount * spawner->cars_per_amount) << "amount " << amount;
    // Entries may be empty or switched off, so only active cars are measured against the truck.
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
  // A share that is not whole is rounded down: 0.3 of 12 is 3.6 and shows 3. The full share comes
  // right after zero, which proves that hidden cars are brought back.
  for (auto [percent, shown] : {std::pair{0.5f, 6}, {0.3f, 3}, {0.0f, 0}, {1.0f, 12}}) {
    count->traffic_percent = percent;
    count->TrafficUpdate(group);
    int n = 0;
    for (auto* c : group->children()) n += c->active_self() ? 1 : 0;
    EXPECT_EQ(n, shown) << percent;
  }
}

TEST(LaneGraph, LanesRunOnTheRightOfTheirRoadsAndSignalledApproachesCarryGates) {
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
  auto net = world::RoadNetwork::parse(kCross);
  ASSERT_TRUE(net);
  traffic::LaneGraph g = traffic::BuildLaneGraph(*net);
  int road_lanes = 0, gated = 0;
  for (const eng::TrafficLane& l : g.lanes->lanes) {
    ASSERT_GE(l.points.size(), 2u);
    // Each arm is 250 m long, so a 60 m limit tells road lanes from connectors.
    if (l.length() < 60.0f) continue;  // connectors through the junction
    ++road_lanes;
    // The road's centre line through (0,0): the lane lies 2 m to the right of its direction.
    eng::Vec3 a = l.points.front(), b = l.points.back();
    glm::vec2 d = glm::normalize(glm::vec2(b.x - a.x, b.z - a.z));
    // Map y is world z. The right-hand side is the direction turned a quarter clockwise: heading
    // north, (0, 1) gives (1, 0). With 4 m lanes and no median, a lane's middle lies 2 m from the
    // centre line.
    glm::vec2 right(d.y, -d.x);
    glm::vec2 mid((a.x + b.x) * 0.5f, (a.z + b.z) * 0.5f);
    EXPECT_NEAR(glm::dot(mid, right), 2.0f, 0.05f);
    // A lane that ends nearer the origin than it starts is an approach. Those alone carry a gate;
    // a negative gate means none.
    const bool into_centre = glm::length(glm::vec2(b.x, b.z)) < glm::length(glm::vec2(a.x, a.z));
    EXPECT_EQ(l.gate >= 0, into_centre);
    gated += l.gate >= 0 ? 1 : 0;
    EXPECT_FALSE(l.next.empty()) << "a lane that leads nowhere";
  }
  // Four arms with one lane each way give eight, and the four inbound ones are gated.
  EXPECT_EQ(road_lanes, 8);
  EXPECT_EQ(gated, 4);
  ASSERT_EQ(g.approach_gates[0].size(), 4u);
}

}  // namespace
