// The gameplay world as the game builds it puts solid things on every layer
// the collision rules read, so each rule can fire in play: ground (9), props
// (14), buildings (15), barrier arms (16), AI cars (17) and raised islands (18).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/physics/physics.h"
#include "support/drive_fixture.h"

namespace {

class Layers : public DriveFixture {};

TEST_F(Layers, EveryLayerTheCollisionRulesReadHoldsSolidWorldObjects) {
  Load(3);
  std::map<int, std::vector<std::string>> solid;  // layer -> names of objects with a solid collider
  std::vector<eng::Collider*> colliders;
  for (eng::GameObject* root : world.roots()) root->get_all_in_children(colliders, true);
  for (eng::Collider* c : colliders)
    if (!c->is_trigger) solid[c->object().layer()].push_back(c->object().name());
  struct Want {
    int layer;
    const char* example;  // one object the layer must hold
  };
  for (Want want : {Want{9, "Surface"}, Want{14, "Mast"}, Want{15, "Buildings"}, Want{16, "Arm"},
                    Want{17, "TrafficCar"}, Want{18, "PumpIsland"}}) {
    SCOPED_TRACE(want.layer);
    const auto& names = solid[want.layer];
    EXPECT_NE(std::find(names.begin(), names.end(), want.example), names.end())
        << "no " << want.example << " among " << names.size() << " solid objects";
  }
  // Every fuel station's two islands are on the islands' layer, solid.
  eng::GameObject* stations = world.find("FuelStations");
  ASSERT_NE(stations, nullptr);
  ASSERT_GE(stations->child_count(), 5);
  for (eng::GameObject* st : stations->children()) {
    int islands = 0;
    for (eng::GameObject* part : st->children())
      if (part->name() == "PumpIsland") {
        ++islands;
        EXPECT_EQ(part->layer(), 18) << st->name();
        auto* box = part->get<eng::BoxCollider>();
        ASSERT_NE(box, nullptr) << st->name();
        EXPECT_FALSE(box->is_trigger);
      }
    EXPECT_EQ(islands, 2) << st->name();
  }
}

}  // namespace
