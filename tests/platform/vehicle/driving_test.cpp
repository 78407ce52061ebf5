// The tractor and trailer templates driven on the real Bullet world.
#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <vector>

#include "rig.h"

using namespace rig;

namespace {

TEST(VehicleTemplates, CarryTheNamesTagsAndPartsGameCodeLooksFor) {
  Rig r;
  r.add_truck({0, 0, 0});
  r.add_trailer({0, 0, -20});
  EXPECT_EQ(r.truck->tag(), "Player");
  ASSERT_NE(r.truck->find_child("Body"), nullptr);
  EXPECT_EQ(r.truck->find_child("Body")->tag(), "PlayerBody");
  GameObject* trig = r.truck->find_child("Trigger");
  ASSERT_NE(trig, nullptr);
  EXPECT_TRUE(trig->get<Collider>()->is_trigger);
  ASSERT_NE(r.truck->find_child("WheelColliders"), nullptr);
  EXPECT_EQ(r.vc->wheels().size(), 6u);
  EXPECT_EQ(r.trailer->tag(), "Semi Trailer");
  GameObject* pointers = r.trailer->find_child("AttachmentPointers");
  ASSERT_NE(pointers, nullptr);
  ASSERT_GE(pointers->child_count(), 3);
  EXPECT_EQ(pointers->child(2)->name(), "MapIcon");
  EXPECT_TRUE(r.trailer->get<TrailerHandler>()->is_trailer);
  EXPECT_FALSE(r.truck->get<TrailerHandler>()->is_trailer);
  EXPECT_EQ(r.trailer->get<TrailerHandler>()->trailer_stand.get(), r.trailer->find_child("LandingLegs"));
}

TEST(VehicleTemplates, BadParametersFallBackWithAnError) {
  Rig r;
  TruckParams p;
  p.mass = -5;
  p.wheels.clear();
  r.add_truck({0, 0, 0}, 0, p);
  r.run(1);
  EXPECT_TRUE(r.world.log().contains("bad mass or wheels"));
  EXPECT_EQ(r.vc->wheels().size(), 6u);
  EXPECT_NEAR(r.truck->position().y, 0.0f, 0.05f);
}

// A standing truck with the hand brake on stays put, flat or on a slope.
TEST(Driving, HandBrakeHoldsTheTruckWithoutCreep) {
  for (float slope : {0.0f, 6.0f}) {
    Rig r(slope);
    r.add_truck({0, 0.05f, 0});
    r.vc->input().set_handbrake(1);
    r.run(2);
    Vec3 start = r.truck->position();
    r.run(20);
    EXPECT_LT(glm::distance(r.truck->position(), start), 0.01f) << "slope " << slope;
    EXPECT_LT(r.vc->speed(), 0.01f);
    EXPECT_NEAR(r.truck->position().y - start.y, 0.0f, 0.01f);
  }
}

// The loaded truck sits on its wheels at the design ride height, level.
TEST(Driving, TruckHoldsTheRoadAtRideHeight) {
  Rig r;
  r.add_truck({0, 0.05f, 0});
  r.run(3);
  EXPECT_NEAR(r.truck->position().y, 0.0f, 0.05f);
  for (Wheel* w : r.vc->wheels()) EXPECT_TRUE(w->grounded());
  EXPECT_LT(std::abs(r.truck->euler().x - (r.truck->euler().x > 180 ? 360.0f : 0.0f)), 1.0f);
}

// Wheels find a large static mesh wherever it stands, also after it was moved under them
// (wheel rays skip big meshes with no triangle below, from a map that must follow the mesh).
TEST(Driving, WheelsFindALargeDeckMovedUnderThem) {
  Rig r;
  GameObject* deck = r.world.create("Deck");
  deck->set_position({500.0f, 0.3f, 0.0f});
  auto* mesh = deck->add<MeshCollider>();
  const int n = 20;  // 800 triangles of 1 m, a 20 m square
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) mesh->vertices.push_back({float(i) - 10.0f, 0.0f, float(j) - 10.0f});
  auto at = [&](int i, int j) { return std::uint32_t(i * (n + 1) + j); };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      mesh->indices.insert(mesh->indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1)});
      mesh->indices.insert(mesh->indices.end(), {at(i, j), at(i + 1, j + 1), at(i + 1, j)});
    }
  r.add_truck({0, 0.05f, 0});
  r.run(2);
  EXPECT_NEAR(r.truck->position().y, 0.0f, 0.05f);  // on the road: the deck is far away
  deck->set_position({0.0f, 0.3f, 0.0f});
  r.run(3);
  EXPECT_NEAR(r.truck->position().y, 0.3f, 0.06f);  // lifted onto the deck
  for (Wheel* w : r.vc->wheels()) EXPECT_TRUE(w->grounded());
}

// A fine deck of 2 m tiles (20,000 triangles), raised 0.3 m above the road, optionally with one
// building a thousand kilometres wide in the same mesh.
GameObject* make_deck_with_building(World& world, bool huge_building) {
  GameObject* deck = world.create("Deck");
  deck->set_position({0.0f, 0.3f, 0.0f});
  auto* mesh = deck->add<MeshCollider>();
  const int n = 100;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) mesh->vertices.push_back({2.0f * float(i) - 100.0f, 0.0f, 2.0f * float(j) - 100.0f});
  auto at = [&](int i, int j) { return std::uint32_t(i * (n + 1) + j); };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      mesh->indices.insert(mesh->indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1)});
      mesh->indices.insert(mesh->indices.end(), {at(i, j), at(i + 1, j + 1), at(i + 1, j)});
    }
  if (huge_building) {
    const float h = 5.0e5f;
    const auto base = std::uint32_t(mesh->vertices.size());
    for (int k = 0; k < 8; ++k)
      mesh->vertices.push_back({(k & 1) ? h : -h, (k & 4) ? 40.0f : -0.5f, (k & 2) ? h : -h});
    static const std::uint32_t kFaces[] = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                           2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    for (std::uint32_t f : kFaces) mesh->indices.push_back(base + f);
  }
  return deck;
}

// One oversized building in a mesh does not make the wheels' rays (and the truck's contact
// tests) read more of the mesh's triangles than they do without it.
TEST(Driving, AHugeBuildingInTheMeshKeepsWheelRaysLocal) {
  std::uint64_t read[2] = {0, 0};
  for (bool huge : {false, true}) {
    Rig r;
    make_deck_with_building(r.world, huge);
    r.add_truck({0, 0.35f, 0});
    r.run(2);
    ASSERT_NEAR(r.truck->position().y, 0.3f, 0.06f) << "huge " << huge;
    for (Wheel* w : r.vc->wheels()) EXPECT_TRUE(w->grounded());
    const std::uint64_t before = r.physics.stats().triangles_tested;
    r.run(1);
    read[huge] = r.physics.stats().triangles_tested - before;
  }
  EXPECT_GT(read[0], 0u);
  EXPECT_LT(read[1], read[0] * 2 + 600) << "without " << read[0] << ", with " << read[1];
}

struct LimitCase {
  bool trailer;
  float limit;
};

class SpeedLimiter : public ::testing::TestWithParam<LimitCase> {};

// Full throttle on a flat road: the limiter holds the chosen speed; lifting
// it to the engine cap lets the truck reach the cap.
TEST_P(SpeedLimiter, HoldsTheLimitWithinFivePercentAndTheCapOnceLifted) {
  LimitCase c = GetParam();
  Rig r;
  r.add_truck({0, 0.05f, -2500}, 0);
  if (c.trailer) {
    r.add_trailer({0, 0.05f, -2500 - 1.9f - 5.0f});
    r.run(1);
    r.vc->input().trailer_request = false;
    r.vc->input().set_throttle(-0.2f);
    for (int i = 0; i < 100 && !r.truck->get<TrailerHandler>()->attached(); ++i) r.run(0.1f);
    ASSERT_TRUE(r.truck->get<TrailerHandler>()->attached());
  }
  r.vc->speed_limiter = c.limit;
  r.vc->input().set_throttle(1);
  r.run(25);
  float lo = 1e9f, hi = 0;
  for (int i = 0; i < 10 * 60; ++i) {
    r.world.frame();
    lo = std::min(lo, r.vc->speed());
    hi = std::max(hi, r.vc->speed());
  }
  EXPECT_GT(lo, c.limit * 0.95f);
  EXPECT_LT(hi, c.limit * 1.05f);

  const float cap = 26.72f;  // the standard engine's cap
  r.vc->speed_limiter = cap;
  r.run(40);
  EXPECT_GT(r.vc->speed(), cap * 0.95f);
  EXPECT_LT(r.vc->speed(), cap * 1.05f);
}

INSTANTIATE_TEST_SUITE_P(Driving, SpeedLimiter,
                         ::testing::Values(LimitCase{false, 13.36f}, LimitCase{true, 13.36f}, LimitCase{true, 20.0f}));

// A limit of 0 allows no forward drive: a standing truck stays, a moving one
// eases down to a stand; only infinity means no limit.
TEST(Driving, ALimitOfZeroHoldsTheTruckAndStopsAMovingOne) {
  Rig r;
  r.add_truck({0, 0.05f, -2500});
  EXPECT_TRUE(std::isinf(r.vc->speed_limiter));  // no limit until someone sets one
  r.vc->speed_limiter = 0.0f;
  r.vc->input().set_throttle(1);
  r.run(10);
  EXPECT_LT(r.vc->speed(), 0.3f);
  r.vc->speed_limiter = 15.0f;
  r.run(20);
  EXPECT_GT(r.vc->speed(), 14.0f);
  r.vc->speed_limiter = 0.0f;
  r.run(40);
  EXPECT_LT(r.vc->speed(), 0.3f);
}

// The top kit's cap is within reach of the truck running solo.
TEST(Driving, TopEngineCapIsReachable) {
  Rig r;
  r.add_truck({0, 0.05f, -2500});
  r.vc->speed_limiter = 40.1f;
  r.vc->input().set_throttle(1);
  r.run(60);
  EXPECT_GT(r.vc->speed(), 40.1f * 0.95f);
  EXPECT_LT(r.vc->speed(), 40.1f * 1.05f);
}

TEST(Driving, BrakesThenReversesWithTheReverseGear) {
  Rig r;
  r.add_truck({0, 0.05f, 0});
  r.vc->speed_limiter = 20;
  r.vc->input().set_throttle(1);
  r.run(15);
  EXPECT_EQ(r.vc->gear(), 1);
  float z0 = r.truck->position().z;
  r.vc->input().set_throttle(-1);
  float stop_z = z0;
  bool braking_seen = false;
  std::vector<bool> lights;
  auto on_lights = r.vc->on_brake_lights.connect([&](bool lit) { lights.push_back(lit); });
  for (int i = 0; i < 600 && r.vc->forward_velocity() > 0.0f; ++i) {
    r.world.frame();
    braking_seen |= r.vc->braking();
    stop_z = r.truck->position().z;
  }
  EXPECT_TRUE(braking_seen);
  EXPECT_LT(stop_z - z0, 45.0f);  // 20 m/s down to 0
  ASSERT_GT(lights.size(), 5u);
  EXPECT_TRUE(lights[5]);
  r.run(6);
  EXPECT_EQ(r.vc->gear(), -1);
  EXPECT_NEAR(r.vc->forward_velocity(), -r.vc->max_reverse_speed, 0.5f);
  EXPECT_FALSE(lights.back());  // reversing is no braking
}

TEST(Driving, SteersTowardsThePositiveSideWithASpeedDependentAngle) {
  Rig r;
  r.add_truck({0, 0.05f, 0});
  r.vc->speed_limiter = 5;
  r.vc->input().set_throttle(1);
  r.vc->input().set_steering(1);
  r.run(5);
  EXPECT_GT(r.truck->position().x, 2.0f);
  EXPECT_NEAR(r.vc->wheels()[0]->steer_angle(), r.vc->steer_angle_limit(), 0.5f);
  EXPECT_LT(r.vc->steer_angle_limit(), r.vc->low_speed_steer_angle);
  EXPECT_EQ(r.vc->wheels()[2]->steer_angle(), 0.0f);  // rear axles do not steer
}

// Slalom at the top speed with the trailer: nothing flies off, the coupling
// holds, the wheels stay on the road.
TEST(Driving, TrailerFollowsAtSpeedWithoutJitterOrExplosion) {
  Rig r;
  r.add_truck({0, 0.05f, -2500});
  r.add_trailer({0, 0.05f, -2500 - 1.9f - 5.0f});
  r.run(1);
  r.vc->input().set_throttle(-0.2f);
  for (int i = 0; i < 100 && !r.truck->get<TrailerHandler>()->attached(); ++i) r.run(0.1f);
  ASSERT_TRUE(r.truck->get<TrailerHandler>()->attached());
  r.vc->speed_limiter = 40.1f;
  r.vc->max_engine_power = 700;
  r.vc->input().set_throttle(1);
  r.run(30);
  float top = r.vc->speed();
  EXPECT_GT(top, 30.0f);
  float worst_gap = 0, worst_roll = 0, worst_vertical = 0;
  for (int i = 0; i < 20 * 60; ++i) {
    r.vc->input().set_steering(std::sin(float(i) / 60.0f * 1.5f) * 0.6f);
    if (i == 12 * 60) r.vc->input().set_throttle(-1);  // full stop from speed while weaving
    r.world.frame();
    ASSERT_TRUE(finite(r.truck->position()) && finite(r.trailer->position()));
    worst_gap = std::max(worst_gap, glm::distance(r.fifth_wheel(), r.kingpin()));
    float roll = std::abs(glm::dot(r.trailer->up(), Vec3(0, 1, 0)));
    worst_roll = std::max(worst_roll, 1.0f - roll);
    worst_vertical = std::max(worst_vertical, std::abs(r.trailer->get<Rigidbody>()->velocity().y));
  }
  EXPECT_LT(worst_gap, 0.05f);
  EXPECT_LT(worst_roll, 0.02f);       // under about 11 degrees of lean
  EXPECT_LT(worst_vertical, 0.5f);    // no bouncing
  EXPECT_TRUE(r.truck->get<TrailerHandler>()->attached());
}

}  // namespace
