// Collisions on the real Bullet world: a truck driven into a wall wears its
// health (shown on the HUD's damage bar), and a hard turn throws loose cargo
// off the trailer until the cargo's limit fails the level with its text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cargo/trailer_items.h"
#include "gameplay/collision_damage.h"
#include "settings/sound_manager.h"
#include "vehicle/drive_fixture.h"

namespace {

class Damage : public DriveFixture {
 protected:
  int Sounds(const char* what) {
    const auto& r = SoundManager::instance->requests;
    return static_cast<int>(std::count(r.begin(), r.end(), what));
  }
  // A solid block on `layer`, `ahead` metres in front of the truck.
  eng::GameObject* Block(int layer, float ahead, const char* tag = "Untagged") {
    eng::GameObject* o = world.create("Block");
    o->set_layer(layer);
    o->set_tag(tag);
    o->set_position(Truck()->position() + Truck()->forward() * ahead + eng::Vec3(0, 2.0f, 0) -
                    eng::Vec3(0, Truck()->position().y, 0));
    o->set_rotation(Truck()->rotation());
    o->add<eng::BoxCollider>(eng::Vec3(8.0f, 4.0f, 1.0f));
    return o;
  }
  // Drives at the block until the first contact (or ten seconds).
  void DriveInto(int hits_before) {
    input->HandBrakeUp();
    Record().set_throttle(0.5f);
    for (int i = 0; i < 600 && Sounds("CollisionSound") == hits_before; ++i) world.frame();
    Record().set_throttle(0.0f);
  }
  std::vector<eng::GameObject*> Pieces() {
    std::vector<eng::GameObject*> out;
    for (auto& e : hub->trailer->get<TrailerItems>()->trailer_items)
      if (e.item && e.item->active_self())
        for (eng::GameObject* p : e.item->children()) out.push_back(p);
    return out;
  }
  eng::GameObject* Couple() {
    eng::GameObject* t = hub->trailer.get();
    eng::Vec3 fifth = Truck()->find_child("CouplingPoint")->position();
    t->set_position(t->position() + fifth - Truck()->forward() * 0.3f - t->find_child("CouplingPoint")->position());
    for (int i = 0; i < 10 && !hub->is_trailer_attach; ++i) world.frame();
    return t;
  }
};

// What a hit costs by what was hit and how fast the truck went.
TEST_F(Damage, AHitCostsHealthOnlyFastAndOnBuildingsOrTraffic) {
  struct Case {
    const char* name;
    int layer;
    const char* tag;
    float speed;
    bool damage, sound;
  };
  const std::vector<Case> cases = {
      {"building", 15, "Untagged", 1.5f, true, true},   {"traffic", 17, "Traffic", 1.5f, true, true},
      {"kerb", 14, "Untagged", 1.5f, false, true},      {"soft prop", 16, "Untagged", 5.0f, false, false},
      {"own trailer", 15, "Semi Trailer", 5.0f, false, false}, {"at exactly 1", 15, "Untagged", 1.0f, false, false},
  };
  Load(3);
  auto* detection = Truck()->get<CollisionDetection>();
  ASSERT_NE(detection, nullptr);
  auto* rb = Truck()->get<eng::Rigidbody>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hub->damage_count = 1.0f;
    detection->check = false;
    int sounds = Sounds("CollisionSound");
    rb->set_velocity(Truck()->forward() * c.speed);
    eng::CollisionInfo info;
    info.layer = c.layer;
    info.tag = c.tag;
    detection->on_collision_enter(info);
    EXPECT_FLOAT_EQ(hub->damage_count, c.damage ? 1.0f - hub->damage_ratio : 1.0f);
    EXPECT_EQ(Sounds("CollisionSound") - sounds, c.sound ? 1 : 0);
  }
}

TEST_F(Damage, AWallCostsOneRatioPerFiveSecondsAndTheBarShowsIt) {
  Load(3);
  const float ratio = hub->damage_ratio;
  ASSERT_GT(ratio, 0.0f);
  Block(15, 12.0f);
  DriveInto(Sounds("CollisionSound"));
  EXPECT_FLOAT_EQ(hub->damage_count, 1.0f - ratio);
  EXPECT_FLOAT_EQ(ui->damage_bar->fill_amount, 1.0f - ratio);
  // Backing off and hitting it again within the cooldown makes only the sound.
  double first = world.time();
  Record().set_throttle(-0.5f);
  Seconds(1.0f);
  DriveInto(Sounds("CollisionSound"));
  ASSERT_LT(world.time() - first, 5.0);
  EXPECT_FLOAT_EQ(hub->damage_count, 1.0f - ratio);
  Record().set_throttle(-0.5f);
  Seconds(1.5f);
  while (world.time() - first < 5.5) world.frame();
  DriveInto(Sounds("CollisionSound"));
  EXPECT_FLOAT_EQ(hub->damage_count, 1.0f - 2.0f * ratio);
  EXPECT_FALSE(ui->IsDialogueShown(DialogueType::HealthRewardedVideo));
}

TEST_F(Damage, AWreckedTruckStopsAndOffersTheHealthVideo) {
  Load(3);
  hub->damage_count = hub->damage_ratio;  // one hit from empty
  Block(17, 12.0f, "Traffic");
  DriveInto(Sounds("CollisionSound"));
  EXPECT_LE(hub->damage_count, 0.0f);
  EXPECT_TRUE(ui->IsDialogueShown(DialogueType::HealthRewardedVideo));
  EXPECT_EQ(Record().handbrake(), 1.0f);
  ui->ControlsHandling("HealthVideoCancel");
  EXPECT_TRUE(ui->IsDialogueShown(DialogueType::LevelFail));
}

// Loose pieces ride on the deck through the set-up, ordinary driving and turns the
// stability aid holds, fly off in a turn taken harder (the aid off), and each counts once.
TEST_F(Damage, AHardTurnThrowsCargoOffAndTheLimitFailsTheLevelWithItsText) {
  Load(3);
  eng::GameObject* t = Couple();
  ASSERT_TRUE(hub->is_trailer_attach);
  std::vector<eng::GameObject*> pieces = Pieces();
  ASSERT_GE(pieces.size(), 3u);
  auto on_deck = [&](eng::GameObject* p) {
    eng::Vec3 local = t->inverse_transform_point(p->position());
    return local.y > 1.3f && std::abs(local.x) < 1.3f && std::abs(local.z) < 6.0f;
  };
  Seconds(2.0f);
  for (auto* p : pieces) EXPECT_TRUE(on_deck(p)) << p->name();
  // The road counts as ground for lost cargo.
  eng::GameObject* road = world.find("Road");
  road->set_layer(9);
  road->get<eng::MeshCollider>()->refresh();

  // A brisk straight run with gentle steering keeps everything aboard.
  input->inputType = SteeringOptions::Buttons;  // the record's steering is the test's own
  input->HandBrakeUp();
  vc->speed_limiter = 16.0f;
  Record().set_throttle(1.0f);
  for (int i = 0; i < 12 * 60; ++i) {
    Record().set_steering(std::sin(static_cast<float>(i) / 60.0f) * 0.15f);
    world.frame();
  }
  EXPECT_EQ(hub->item_damage_count, 0);
  for (auto* p : pieces) EXPECT_TRUE(on_deck(p)) << p->name();

  // Full lock at speed with the stability aid holding the turn under half a g: still aboard.
  Record().set_steering(-1.0f);
  Seconds(4.0f);
  EXPECT_EQ(hub->item_damage_count, 0);
  Record().set_steering(0.0f);
  Seconds(3.0f);
  for (auto* p : pieces) ASSERT_TRUE(on_deck(p)) << p->name();

  hub->item_damage_limit = 2;
  hub->damage_message = "The load went over the side.";
  vc->max_lateral_acceleration = 0.0f;
  Record().set_steering(1.0f);
  Seconds(6.0f);
  int off = static_cast<int>(std::count_if(pieces.begin(), pieces.end(), [&](auto* p) { return !on_deck(p); }));
  ASSERT_GE(off, 2);
  EXPECT_EQ(hub->item_damage_count, std::count_if(pieces.begin(), pieces.end(), [](auto* p) {
              return p->template get<ItemDamageHandling>()->check;
            }));
  EXPECT_TRUE(ui->IsDialogueShown(DialogueType::LevelFail));
  eng::GameObject* reason = ui->level_fail_status.size() > 1 ? ui->level_fail_status[1].get() : nullptr;
  ASSERT_NE(reason, nullptr);
  EXPECT_TRUE(reason->active_self());
  EXPECT_EQ(reason->get_in_children<eng::ui::Text>(true)->text, "The load went over the side.");
}

}  // namespace
