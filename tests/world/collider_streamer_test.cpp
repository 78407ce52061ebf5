// The collider streamer keeps the static chunks near rigid bodies in the physics world only.
#include <gtest/gtest.h>

#include "platform/physics/physics.h"
#include "platform/scene/world.h"
#include "world/collider_streamer.h"

using namespace eng;

namespace {

// A 6 x 6 grid of 512 m cells, each a hidden object with a two-triangle ground, like the world's.
struct StreamedGround {
  World world;
  PhysicsSystem physics{world};
  world::ColliderStreamer* streamer = nullptr;

  StreamedGround() {
    GameObject* root = world.create("Colliders");
    streamer = root->add<world::ColliderStreamer>();
    for (int z = 0; z < 6; ++z)
      for (int x = 0; x < 6; ++x) {
        GameObject* c = world.create("Chunk", root);
        c->set_active(false);
        auto* m = c->add<MeshCollider>();
        const float x0 = 512.0f * float(x), z0 = 512.0f * float(z);
        m->vertices = {{x0, 0, z0}, {x0, 0, z0 + 512}, {x0 + 512, 0, z0 + 512}, {x0 + 512, 0, z0}};
        m->indices = {0, 1, 2, 0, 2, 3};
        streamer->chunks.push_back({{x0, z0}, {x0 + 512, z0 + 512}, c->ref(), {}, {}});
      }
  }
  GameObject* ball(Vec3 at) {
    GameObject* b = world.create("Ball");
    b->set_position(at);
    b->add<SphereCollider>(0.5f);
    b->add<Rigidbody>()->never_sleep = true;
    return b;
  }
  void run(float seconds) {
    for (int i = 0, n = int(seconds * 60.0f + 0.5f); i < n; ++i) world.frame(1.0f / 60.0f);
  }
};

TEST(ColliderStreamer, KeepsTheChunksAroundEachBodyAndFollowsItsMoves) {
  StreamedGround g;
  GameObject* a = g.ball({100, 1, 100});
  GameObject* b = g.ball({2900, 1, 2900});
  g.run(1);
  // Each ball's own cell (within 300 m of nothing else): two chunks in all.
  EXPECT_EQ(g.streamer->shown_chunks(), 2);
  g.physics.flush();
  EXPECT_EQ(g.physics.stats().static_meshes, 2);
  EXPECT_NEAR(a->position().y, 0.5f, 0.05f);
  EXPECT_NEAR(b->position().y, 0.5f, 0.05f);
  // Next to a corner of four cells: all four; the far cells it left go.
  a->get<Rigidbody>()->teleport({1530, 1, 1530}, Quat(1, 0, 0, 0), false);
  g.run(1);
  EXPECT_EQ(g.streamer->shown_chunks(), 5);
  EXPECT_NEAR(a->position().y, 0.5f, 0.05f);
  g.world.destroy(b);
  g.run(0.5f);
  EXPECT_EQ(g.streamer->shown_chunks(), 4);
}

TEST(ColliderStreamer, ShowsEveryChunkWhenThereIsNoBodyYet) {
  StreamedGround g;
  g.run(0.5f);
  EXPECT_EQ(g.streamer->shown_chunks(), 36);
  GameObject* late = g.ball({2000, 1, 200});
  g.run(1);
  EXPECT_NEAR(late->position().y, 0.5f, 0.05f);
  EXPECT_EQ(g.streamer->shown_chunks(), 4);  // all within the release radius of 450 m stay
}

}  // namespace
