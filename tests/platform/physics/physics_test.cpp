// Rigid bodies, colliders, triggers, layers, queries and joints on the real
// Bullet world, driven by headless frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/physics/physics.h"
#include "platform/scene/world.h"

using namespace eng;

namespace {

// Drives small scenes through a real physics world and checks poses, events, query hits and log
// lines. The fixture supplies a ground slab and helpers for boxes and triggers; a test builds its
// scene, calls run() to advance frames, then reads the results. Recorder turns the callbacks its
// object receives into text entries that tests count, and keeps the full details beside them. The
// tests at the end build worlds of their own or look at what gets logged.
struct Recorder : Component {
  ENG_COMPONENT(Recorder)
  std::vector<std::string> log;
  std::vector<CollisionInfo> infos;
  void on_trigger_enter(const CollisionInfo& i) override { add("enter", i); }
  void on_trigger_stay(const CollisionInfo& i) override { add("stay", i); }
  void on_trigger_exit(const CollisionInfo& i) override { add("exit", i); }
  void on_collision_enter(const CollisionInfo& i) override { add("hit", i); }
  // Both vectors grow together, so infos[n] holds the details of log[n]. An entry reads like
  // "enter:Body", with the name of the other side.
  void add(const char* what, const CollisionInfo& i) {
    log.push_back(std::string(what) + ":" + i.name);
    infos.push_back(i);
  }
  int count(const std::string& entry) const { return int(std::count(log.begin(), log.end(), entry)); }
};

class Physics : public ::testing::Test {
 protected:
  World world;
  // Holds on to world, so it must be declared after it and go before it.
  PhysicsSystem physics{world};

  void SetUp() override {
    GameObject* g = world.create("Ground");
    // Centre at -0.5 with a height of 1 puts the surface at y = 0. Resting heights in the tests
    // follow from that: a 1 m box settles at 0.5. Without a Rigidbody the slab is static.
    g->set_position({0, -0.5f, 0});
    g->add<BoxCollider>(Vec3(200, 1, 200));
  }
  GameObject* box(const std::string& name, Vec3 pos, float mass = 10.0f, Vec3 size = Vec3(1)) {
    GameObject* o = world.create(name);
    o->set_position(pos);
    o->add<BoxCollider>(size);
    o->add<Rigidbody>()->mass = mass;
    return o;
  }
  GameObject* trigger(const std::string& name, Vec3 pos, Vec3 size) {
    GameObject* o = world.create(name);
    o->set_position(pos);
    // The last argument makes the collider a trigger. There is no Rigidbody, so the zone stays
    // where it is put.
    o->add<BoxCollider>(size, Vec3(0), true);
    return o;
  }
  void run(float seconds) {
    // Adding 0.5 rounds to the nearest frame count instead of cutting down, so a product such as
    // 5.9999 still gives 6 frames.
    for (int i = 0, n = int(seconds * 60.0f + 0.5f); i < n; ++i) world.frame(1.0f / 60.0f);
  }
};

TEST_F(Physics, DynamicBodyFallsAndRestsOnGroundWritingItsPoseBack) {
  GameObject* b = box("Crate", {0, 5, 0});
  run(3);
  EXPECT_NEAR(b->position().y, 0.5f, 0.03f);
  EXPECT_LT(glm::length(b->get<Rigidbody>()->velocity()), 0.05f);
}

TEST_F(Physics, MovingTheObjectTeleportsTheBodyAndKinematicBodiesFollowAndPush) {
  GameObject* b = box("Crate", {0, 0.5f, 0});
  run(0.5f);
  b->set_position({20, 0.5f, 0});
  run(0.5f);
  EXPECT_NEAR(b->position().x, 20.0f, 0.01f);

  // Its front face starts at 16.5 and the crate's near face is at 19.5, so the first 3 m are free
  // travel. The last metre pushes: the pusher ends with its front at 20.5, which the crate's
  // centre has to be beyond.
  GameObject* pusher = box("Pusher", {16, 0.5f, 0}, 1.0f, Vec3(1, 1, 3));
  pusher->get<Rigidbody>()->is_kinematic = true;
  for (int i = 0; i < 120; ++i) {  // 2 m/s towards the crate for two seconds
    pusher->set_position(pusher->position() + Vec3(2.0f / 60.0f, 0, 0));
    world.frame();
  }
  EXPECT_NEAR(pusher->position().x, 20.0f, 0.01f);
  EXPECT_GT(b->position().x, 20.5f);  // shoved ahead of it
}

TEST_F(Physics, TriggerReportsEnterStayEveryStepAndExitWithTheOtherCollider) {
  GameObject* zone = trigger("Zone", {0, 1, 0}, Vec3(4, 2, 4));
  auto* zrec = zone->add<Recorder>();
  GameObject* car = world.create("Car");
  car->set_position({-6, 0.6f, 0});
  car->set_tag("Player");
  auto* rb = car->add<Rigidbody>();
  rb->mass = 100;
  // Without gravity the car stays at y = 0.6 and its collider spans 0.35 to 0.85, clear of the
  // ground, so friction does not slow the 3 m/s.
  rb->use_gravity = false;
  GameObject* body = world.create("Body", car);
  body->set_tag("PlayerBody");
  body->set_layer(9);
  body->add<BoxCollider>(Vec3(1, 0.5f, 1));
  auto* crec = car->add<Recorder>();  // the rigid body's object hears its child's events
  rb->set_velocity({3, 0, 0});
  run(4);  // -6 .. +6: in and out of the zone

  // Asserted rather than expected, because infos.front() below needs at least one entry. The 5 m
  // inside are the zone's 4 m plus the collider's own 1 m: overlap lasts from x = -2.5 to 2.5.
  ASSERT_EQ(zrec->count("enter:Body"), 1);
  EXPECT_EQ(zrec->count("exit:Body"), 1);
  // About 5 m inside at 3 m/s: 5/3 s of 50 steps/s.
  EXPECT_NEAR(zrec->count("stay:Body"), 83, 6);
  // Name, tag, layer and object come from the child that carries the collider, while rigidbody is
  // the one on its parent.
  const CollisionInfo& i = zrec->infos.front();
  EXPECT_EQ(i.tag, "PlayerBody");
  EXPECT_EQ(i.layer, 9);
  EXPECT_EQ(i.object.get(), body);
  EXPECT_EQ(i.rigidbody.get(), rb);
  EXPECT_EQ(i.collider.get(), body->get<BoxCollider>());
  EXPECT_EQ(crec->count("enter:Zone"), 1);
  EXPECT_EQ(crec->count("exit:Zone"), 1);
  // The zone has no Rigidbody, so the car's side of the event carries none.
  EXPECT_TRUE(crec->infos.front().rigidbody == nullptr);
}

TEST_F(Physics, TriggersIgnoreStaticCollidersAndOwnBodyButSeeOtherTriggersOnBodies) {
  GameObject* zone = trigger("Zone", {0, 1, 0}, Vec3(4, 2, 4));
  auto* zrec = zone->add<Recorder>();
  GameObject* wall = world.create("Wall");  // static, inside the zone
  wall->set_position({0, 0.6f, 0});
  wall->add<BoxCollider>(Vec3(1));
  // Starts at z = 10, well away from the zone, so the first second shows only which overlaps stay
  // silent: zone with wall, zone with ground, and the truck's trigger with the truck's own box.
  GameObject* truck = box("Truck", {0, 3, 10}, 1000, Vec3(2, 1, 4));
  truck->get<Rigidbody>()->use_gravity = false;
  GameObject* trig = world.create("Trigger", truck);
  trig->set_tag("Player");
  trig->add<BoxCollider>(Vec3(3, 2, 5), Vec3(0), true);
  auto* trec = trig->add<Recorder>();
  run(1);
  EXPECT_TRUE(zrec->log.empty());
  EXPECT_TRUE(trec->log.empty()) << trec->log.front();  // its own body is no event
  // Now the truck's trigger spans y 0.5 to 2.5 and overlaps both wall and zone. It does report the
  // static wall, unlike the zone, because it rides on a body. The zone gets two entries, one for
  // each collider of the truck.
  truck->set_position({0, 1.5f, 0});
  run(0.2f);
  EXPECT_EQ(zrec->count("enter:Trigger"), 1);
  EXPECT_EQ(zrec->count("enter:Truck"), 1);
  EXPECT_EQ(trec->count("enter:Zone"), 1);
  EXPECT_EQ(trec->count("enter:Wall"), 1);
}

// A trigger moved by game code onto a body that has gone to sleep, and a body coming to rest in a
// trigger: both are told for as long as they overlap, and once apart the exit comes.
TEST_F(Physics, TriggersMovedOntoSleepingBodiesAndBodiesAsleepInsideThemStayTold) {
  GameObject* crate = box("Crate", {10, 0.5f, 0});
  GameObject* resting = box("Resting", {-10, 2.0f, 0});
  GameObject* zone = trigger("Zone", {0, 1, 0}, Vec3(3, 2, 3));
  auto* zrec = zone->add<Recorder>();
  GameObject* still = trigger("Still", {-10, 1, 0}, Vec3(3, 2, 3));
  auto* srec = still->add<Recorder>();
  run(4);  // both bodies settle and sleep
  ASSERT_TRUE(crate->get<Rigidbody>()->sleeping());
  ASSERT_TRUE(resting->get<Rigidbody>()->sleeping());
  EXPECT_EQ(srec->count("enter:Resting"), 1);
  const int stays = srec->count("stay:Resting");
  EXPECT_GT(stays, 150);  // every step while it lies there
  zone->set_position({10, 1, 0});
  run(0.2f);
  EXPECT_EQ(zrec->count("enter:Crate"), 1);
  EXPECT_GE(zrec->count("stay:Crate"), 8);
  zone->set_position({30, 1, 0});
  run(0.2f);
  EXPECT_EQ(zrec->count("exit:Crate"), 1);
  EXPECT_GT(srec->count("stay:Resting"), stays);
}

// Volumes and bodies' parts of boxes and spheres, turned, just meeting or just apart: a trigger
// is told exactly when the shapes overlap.
TEST_F(Physics, TriggersMeetTurnedBoxesAndSpheresOnlyWhereTheyOverlap) {
  struct Case {
    const char* what;
    bool sphere_volume, sphere_part;
    float volume_yaw, part_yaw;
    float gap;  // along x between the volume's surface and the part's, metres; < 0 overlapping
    bool told;
  } cases[] = {
      {"boxes face to face, apart", false, false, 0, 0, 0.05f, false},
      {"boxes face to face, overlapping", false, false, 0, 0, -0.05f, true},
      {"a box turned 45 degrees, its edge short of the face", false, false, 0, 45, 0.05f, false},
      {"a box turned 45 degrees, its edge into the face", false, false, 0, 45, -0.05f, true},
      {"both turned, edges crossing", false, false, 45, 45, -0.05f, true},
      {"both turned, edges apart", false, false, 45, 45, 0.05f, false},
      {"a sphere volume and a box's edge", true, false, 0, 45, -0.05f, true},
      {"a sphere volume short of a box", true, false, 0, 0, 0.05f, false},
      {"a box volume's edge and a sphere part", false, true, 45, 0, -0.05f, true},
      {"a box volume's edge short of a sphere part", false, true, 45, 0, 0.05f, false},
      {"two spheres apart", true, true, 0, 0, 0.05f, false},
      {"two spheres overlapping", true, true, 0, 0, -0.05f, true},
  };
  // The reach of a unit box (half 0.5) or sphere (radius 0.5) along x, turned by `yaw` about y
  // (0 or 45 degrees: a face or an edge on the x axis).
  auto reach = [](bool sphere, float yaw) {
    if (sphere) return 0.5f;
    const float r = glm::radians(std::fmod(yaw, 90.0f));
    return 0.5f * (std::cos(r) + std::sin(r));
  };
  for (const Case& c : cases) {
    GameObject* zone = world.create("Zone");
    zone->set_position({0, 3, 0});
    zone->set_euler({0, c.volume_yaw, 0});
    if (c.sphere_volume) zone->add<SphereCollider>(0.5f, Vec3(0), true);
    else zone->add<BoxCollider>(Vec3(1), Vec3(0), true);
    auto* rec = zone->add<Recorder>();
    GameObject* body = world.create("Part");
    body->set_position({reach(c.sphere_volume, c.volume_yaw) + reach(c.sphere_part, c.part_yaw) + c.gap, 3, 0});
    body->set_euler({0, c.part_yaw, 0});
    if (c.sphere_part) body->add<SphereCollider>(0.5f);
    else body->add<BoxCollider>(Vec3(1));
    auto* rb = body->add<Rigidbody>();
    rb->use_gravity = false;
    rb->never_sleep = true;
    run(0.1f);
    EXPECT_EQ(rec->count("enter:Part"), c.told ? 1 : 0) << c.what;
    world.destroy(zone);
    world.destroy(body);
    run(0.05f);
  }
  // Two diamonds side by side on a diagonal: their bounds overlap, they do not.
  GameObject* zone = world.create("Zone");
  zone->set_position({0, 3, 0});
  zone->set_euler({0, 45, 0});
  zone->add<BoxCollider>(Vec3(1), Vec3(0), true);
  auto* rec = zone->add<Recorder>();
  GameObject* body = box("Part", {1.0f, 3, 1.0f});
  body->set_euler({0, 45, 0});
  body->get<Rigidbody>()->use_gravity = false;
  run(0.1f);
  EXPECT_EQ(rec->count("enter:Part"), 0) << "bounds overlap, the boxes do not";
  body->set_position({0.6f, 3, 0.6f});
  run(0.1f);
  EXPECT_EQ(rec->count("enter:Part"), 1) << "closer, they do";
}

TEST_F(Physics, CollisionEnterOnceWhileTouchingWithBothSidesTold) {
  GameObject* a = box("A", {0, 3, 0});
  auto* ra = a->add<Recorder>();
  run(2);
  EXPECT_EQ(ra->count("hit:Ground"), 1);
  GameObject* b = box("B", {0, 3, 0}, 5.0f);
  auto* rb = b->add<Recorder>();
  run(2);
  EXPECT_EQ(ra->count("hit:B"), 1);
  EXPECT_EQ(rb->count("hit:A"), 1);
  // Still 1 after two more seconds of contact: resting on the ground does not repeat the event,
  // nor does the landing of B.
  EXPECT_EQ(ra->count("hit:Ground"), 1);
  const CollisionInfo& i = rb->infos.back();
  EXPECT_EQ(i.rigidbody.get(), a->get<Rigidbody>());
  EXPECT_GT(i.normal.y, 0.9f);  // from A up towards B
  // The normal points towards the object that receives the event, so the two sides see opposite
  // signs.
  EXPECT_LT(ra->infos.back().normal.y, -0.9f);
}

TEST_F(Physics, LayerPairsTurnedOffPassThrough) {
  // The pair has no order: it is set as (0, 3) and read back below as (3, 0). The ground is on
  // layer 0.
  physics.set_layer_collision(0, 3, false);
  GameObject* ghost = box("Ghost", {0, 2, 0});
  ghost->set_layer(3);
  GameObject* solid = box("Solid", {3, 2, 0});
  solid->set_layer(4);
  run(1);
  // Below -1 the centre has passed the slab's underside, so the box went through and is not merely
  // sunk in.
  EXPECT_LT(ghost->position().y, -1.0f);
  EXPECT_NEAR(solid->position().y, 0.5f, 0.05f);
  EXPECT_FALSE(physics.layers_collide(3, 0));
  EXPECT_TRUE(physics.layers_collide(3, 4));
}

// A box dropped on a two-part body: it rests on the part of another group and
// falls through the part of its own group (which still stands on the ground).
TEST_F(Physics, PartsInOneContactGroupPassThroughEachOtherOnly) {
  struct Case {
    int dropped_group, lower_group;
    bool rests;
  };
  // Parts pass through each other only when their groups are equal and not 0. Two parts in group 0
  // still collide, as the first case shows, so 0 means no group.
  for (Case c : {Case{0, 0, true}, Case{1, 0, true}, Case{1, 2, true}, Case{1, 1, false}}) {
    SCOPED_TRACE(std::to_string(c.dropped_group) + " on " + std::to_string(c.lower_group));
    GameObject* base = world.create("Base");
    base->set_position({0, 0.5f, 0});
    base->add<Rigidbody>()->mass = 100.0f;
    base->add<BoxCollider>(Vec3(4, 1, 4))->contact_group = c.lower_group;
    GameObject* top = box("Top", {0, 2.0f, 0});
    top->get<BoxCollider>()->contact_group = c.dropped_group;
    run(2);
    // The base's top is at y = 1, so a box held by it rests at 1.5 and one that passes through
    // ends at 0.5, inside the base.
    EXPECT_NEAR(base->position().y, 0.5f, 0.05f);  // the ground holds either group
    if (c.rests)
      EXPECT_NEAR(top->position().y, 1.5f, 0.05f);
    else
      EXPECT_NEAR(top->position().y, 0.5f, 0.05f);  // down through the base, onto the ground
    world.destroy(base);
    world.destroy(top);
    // Lets the removal take effect before the next case builds its bodies in the same place.
    run(0.1f);
  }
}

TEST_F(Physics, RayAndSphereCastsHonourLayerMasksAndTriggers) {
  GameObject* near_box = world.create("Near");
  near_box->set_position({0, 1, 5});
  near_box->set_layer(19);
  near_box->add<BoxCollider>(Vec3(1));
  GameObject* far_box = world.create("Far");
  far_box->set_position({0, 1, 10});
  far_box->set_layer(2);
  far_box->add<BoxCollider>(Vec3(1));
  trigger("Zone", {0, 1, 2}, Vec3(1));

  // Distances run from z = 0 to the near face: the box centred at z = 5 is 1 m deep, so it is hit
  // at 4.5. No frame runs before the casts, so they have to see colliders that were only just
  // created.
  struct Case {
    std::uint32_t mask;
    TriggerQuery triggers;
    const char* expect;
    float distance;
  } cases[] = {
      {kAllLayers, TriggerQuery::Ignore, "Near", 4.5f},
      {kAllLayers, TriggerQuery::Collide, "Zone", 1.5f},
      {~layer_bit(19), TriggerQuery::Ignore, "Far", 9.5f},
      {layer_bit(19), TriggerQuery::Collide, "Near", 4.5f},  // the trigger is on layer 0
      {layer_bit(7), TriggerQuery::Collide, nullptr, 0},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    bool got = physics.raycast({0, 1, 0}, {0, 0, 1}, 50, &hit, c.mask, c.triggers);
    ASSERT_EQ(got, c.expect != nullptr) << c.mask;
    // Leaves before expect, which is null in this case, is compared with a name.
    if (!got) continue;
    EXPECT_EQ(hit.object->name(), c.expect);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    RaycastHit sweep;
    // Starts 1 m further back and stops when the sphere's surface touches, a radius early: for
    // Near that is 4.5 + 1 - 0.25 = 5.25.
    ASSERT_TRUE(physics.sphere_cast({0, 1, -1}, 0.25f, {0, 0, 1}, 50, &sweep, c.mask, c.triggers));
    EXPECT_EQ(sweep.object->name(), c.expect);
    EXPECT_NEAR(sweep.distance, c.distance + 1.0f - 0.25f, 1e-2f);
  }
  // Hits come back nearest first. The ray runs level at y = 1, so the ground is not among them.
  auto all = physics.raycast_all({0, 1, 0}, {0, 0, 1}, 50, kAllLayers, TriggerQuery::Collide);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].object->name(), "Zone");
  EXPECT_EQ(all[2].object->name(), "Far");
  EXPECT_FALSE(physics.raycast({0, 1, 0}, {0, 0, 0}, 50));  // no direction: no hit, no crash
}

TEST_F(Physics, RayHitsTheChildColliderOfABodyWithItsOwnLayer) {
  GameObject* car = box("Car", {0, 0.5f, 8});
  GameObject* roof = world.create("Roof", car);
  // Puts the roof at y 1 to 2, directly above the car's own box at 0 to 1. A ray at 1.5 can meet
  // only the roof and one at 0.5 only the car.
  roof->set_local_position({0, 1, 0});
  roof->set_layer(12);
  roof->add<BoxCollider>(Vec3(1));
  run(0.5f);
  RaycastHit hit;
  ASSERT_TRUE(physics.raycast({0, 1.5f, 0}, {0, 0, 1}, 50, &hit));
  EXPECT_EQ(hit.object.get(), roof);
  EXPECT_EQ(hit.rigidbody.get(), car->get<Rigidbody>());
  // The mask is tested against the collider's own layer, not the body's: with layer 12 left out
  // the ray passes over the car, though the car itself is on another layer.
  EXPECT_FALSE(physics.raycast({0, 1.5f, 0}, {0, 0, 1}, 50, &hit, ~layer_bit(12)));
  ASSERT_TRUE(physics.raycast({0, 0.5f, 0}, {0, 0, 1}, 50, &hit, ~layer_bit(12)));
  EXPECT_EQ(hit.object.get(), car);
}

TEST_F(Physics, PointJointHoldsThePivotAndBreaksAboveItsForce) {
  GameObject* anchor = box("Anchor", {0, 6, 0}, 1.0f, Vec3(0.2f));
  anchor->get<Rigidbody>()->is_kinematic = true;
  // A 3 m rod hinged at its end on the anchor's centre.
  GameObject* rod = box("Rod", {1.5f, 6, 0}, 10.0f, Vec3(3, 0.2f, 0.2f));
  auto* joint = rod->add<PointJoint>();
  joint->connected_body = anchor->get<Rigidbody>();
  // In the rod's own space: its centre is at x = 1.5, so the pivot lands on the anchor's centre at
  // (0, 6, 0). The centre then swings on a 1.5 m circle, whose lowest point is 6 - 1.5 = 4.5.
  joint->anchor = {-1.5f, 0, 0};
  float lowest = 6.0f;
  for (int i = 0; i < 60; ++i) {
    world.frame();
    lowest = std::min(lowest, rod->position().y);
    ASSERT_NEAR(glm::length(rod->position() - anchor->position()), 1.5f, 0.01f);
  }
  EXPECT_NEAR(lowest, 4.5f, 0.05f);  // swung through the bottom

  bool broke = false;
  joint->break_force = 20.0f;  // far below the swinging load
  auto on_break = joint->on_break.connect([&](PointJoint&) { broke = true; });
  // Makes the live joint take up the changed break_force.
  joint->refresh();
  run(1);
  EXPECT_TRUE(broke);
  // Breaking removes the component, so the joint pointer is not to be used from here on; the rod
  // is asked again instead.
  EXPECT_EQ(rod->get<PointJoint>(), nullptr);
  EXPECT_GT(glm::length(rod->position() - anchor->position()), 2.0f);
}

// Changes asked for inside hooks are applied after the step; destroying in
// an event is safe.
struct Spawner : Component {
  ENG_COMPONENT(Spawner)
  int stage = 0;
  void on_physics_step() override {
    // Spawns on the first step only; later steps just count up.
    if (stage++ == 0) {
      GameObject* o = world().create("Spawned");
      o->set_position({0, 0.5f, 0});
      o->add<BoxCollider>(Vec3(1));
      o->add<Rigidbody>();
    }
  }
  void on_collision_enter(const CollisionInfo& info) override {
    // Destroys the other object while its own collision is still being reported.
    if (info.name == "Spawned") world().destroy(info.object.get());
  }
};

TEST_F(Physics, ChangesDuringTheStepApplyAfterItAndDestroyInEventsIsSafe) {
  GameObject* s = box("Spawner", {0, 4, 0});
  s->add<Spawner>();
  world.frame();
  // A second frame is needed: one frame of 1/60 s is shorter than a 1/50 s physics step, so the
  // first may pass without a step and without calling the hook.
  world.frame();
  EXPECT_NE(world.find("Spawned"), nullptr);
  run(2);
  EXPECT_EQ(world.find("Spawned"), nullptr);  // hit from above, destroyed by the hook
  EXPECT_NEAR(s->position().y, 0.5f, 0.05f);   // and then landed on the ground
}

TEST_F(Physics, MeshColliderIsGroundAndBadIndicesAreDroppedWithAnError) {
  GameObject* m = world.create("Ramp");
  m->set_position({50, 0, 0});
  auto* mesh = m->add<MeshCollider>();
  mesh->vertices = {{-5, 1, -5}, {5, 1, -5}, {5, 1, 5}, {-5, 1, 5}};
  // Two triangles facing up make the square; the third names vertex 9 of 4 and has to be dropped
  // without losing the others.
  mesh->indices = {0, 2, 1, 0, 3, 2, 0, 9, 1};
  GameObject* b = box("OnMesh", {50, 3, 0});
  run(2);
  // The mesh lies at y = 1 above the ground slab, so 1.5 means the box rests on the mesh; 0.5
  // would mean it fell through.
  EXPECT_NEAR(b->position().y, 1.5f, 0.05f);
  EXPECT_TRUE(world.log().contains("out-of-range"));
}

TEST_F(Physics, HidingAColliderRemovesItFromItsBody) {
  GameObject* b = box("Table", {0, 2, 0}, 10.0f, Vec3(0.2f));
  GameObject* legs = world.create("Legs", b);
  // The legs reach 0.75 + 0.65 = 1.4 below the table's centre, which is the height it rests at.
  // Once they are hidden, its own half height of 0.1 is left.
  legs->set_local_position({0, -0.75f, 0});
  legs->add<BoxCollider>(Vec3(1, 1.3f, 1));
  run(2);
  EXPECT_NEAR(b->position().y, 1.4f, 0.05f);
  // The body has come to rest by now, so losing the collider must also set it falling again.
  legs->set_active(false);
  run(2);
  EXPECT_NEAR(b->position().y, 0.1f, 0.05f);
}

}  // namespace

namespace {

// Each world holds its own system: a world made later in the same place starts with none of the
// earlier one's physics, and tells its own missing system once.
TEST(PhysicsWorlds, ALaterWorldInTheSamePlaceSharesNoPhysicsState) {
  // Reusing the address exposes physics state that is looked up by a world's address and outlives
  // that world.
  std::optional<World> w;  // the same storage for both worlds
  for (int round = 0; round < 2; ++round) {
    w.emplace();
    World& world = *w;
    EXPECT_EQ(PhysicsSystem::of(world), nullptr);
    // Two colliders are added with no system present, yet one complaint in total is expected
    // below.
    for (int i = 0; i < 2; ++i) world.create("Loose" + std::to_string(i))->add<BoxCollider>();
    int complaints = 0;
    for (const auto& line : world.log().captured())
      if (line.text.find("has no PhysicsSystem") != std::string::npos) ++complaints;
    EXPECT_EQ(complaints, 1) << "round " << round;
    {
      PhysicsSystem physics(world);
      EXPECT_EQ(PhysicsSystem::of(world), &physics);
      // Applies the waiting registrations without a step, so the counts can be read at once.
      physics.flush();
      EXPECT_EQ(physics.stats().static_colliders, 2);  // shown before the system: registered by it
      GameObject* ball = world.create("Ball");
      ball->set_position({0, 5, 0});
      ball->add<SphereCollider>(0.5f);
      ball->add<Rigidbody>();
      for (int i = 0; i < 3; ++i) world.frame(1.0f / 60.0f);
      // Counts the ball alone; the two colliders without a Rigidbody are in static_colliders.
      EXPECT_EQ(physics.stats().bodies, 1);
      EXPECT_LT(ball->position().y, 5.0f);
    }
    // The system ended with the block above while the world lives on, so the world must have let
    // go of it.
    EXPECT_EQ(PhysicsSystem::of(world), nullptr);
    w.reset();
  }
}

}  // namespace

namespace {

// A kilometres-wide box gives wrong ray hits in Bullet: such a box is reported, a 200 m one is not.
TEST_F(Physics, AKilometresWideBoxIsReported) {
  world.create("Field")->add<BoxCollider>(Vec3(5000, 1, 5000));
  // The width is checked when the collider is registered, so no frame is needed.
  physics.flush();
  EXPECT_TRUE(world.log().contains("BoxCollider on Field is over a kilometre wide"));
  // The 200 m slab from SetUp shows that ordinary large boxes are not reported.
  EXPECT_FALSE(world.log().contains("BoxCollider on Ground"));
}

}  // namespace
