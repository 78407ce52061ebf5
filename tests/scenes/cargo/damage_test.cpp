// Collisions on the real Bullet world: a truck (or its coupled trailer) driven into a wall or a
// car wears its health (shown on the HUD's damage bar), and the way the rig is driven costs
// cargo, from nothing for careful driving to the cargo's limit, which fails the level with its text.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "cargo/trailer_items.h"
#include "gameplay/collision_damage.h"
#include "settings/sound_manager.h"
#include "support/drive_fixture.h"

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
    rb->set_velocity({0.0f, 0.0f, c.speed});  // exactly the speed, whichever way the truck faces
    eng::CollisionInfo info;
    info.layer = c.layer;
    info.tag = c.tag;
    detection->on_collision_enter(info);
    EXPECT_FLOAT_EQ(hub->damage_count, c.damage ? 1.0f - hub->damage_ratio : 1.0f);
    EXPECT_EQ(Sounds("CollisionSound") - sounds, c.sound ? 1 : 0);
  }
}

// The coupled trailer's knocks on buildings and cars cost the truck's health as the truck's own
// do, on the same cooldown; an uncoupled trailer's, or a kerb's, cost nothing.
TEST_F(Damage, ACoupledTrailerSwungIntoACarCostsTheTrucksHealth) {
  Load(3);
  eng::GameObject* t = hub->trailer.get();
  auto* trailer = t->get<TrailerCollisionDamage>();
  ASSERT_NE(trailer, nullptr);
  auto* truck = Truck()->get<CollisionDetection>();
  auto* rb = t->get<eng::Rigidbody>();
  const float ratio = hub->damage_ratio;
  eng::CollisionInfo car;
  car.layer = 17;
  car.tag = "Traffic";
  rb->set_velocity({3.0f, 0.0f, 0.0f});
  trailer->on_collision_enter(car);
  EXPECT_FLOAT_EQ(hub->damage_count, 1.0f) << "an uncoupled trailer is not the truck's";

  Couple();
  ASSERT_TRUE(hub->is_trailer_attach);
  Seconds(1.0f);  // settled: the speed it hits with is the one set below
  struct Case {
    const char* name;
    int layer;
    float speed;
    bool damage;
  };
  for (const Case& c : {Case{"car", 17, 3.0f, true}, Case{"building", 15, 3.0f, true}, Case{"kerb", 14, 3.0f, false},
                        Case{"brushed", 17, 0.8f, false}}) {
    SCOPED_TRACE(c.name);
    hub->damage_count = 1.0f;
    truck->check = false;
    rb->set_velocity({c.speed, 0.0f, 0.0f});
    eng::CollisionInfo info;
    info.layer = c.layer;
    trailer->on_collision_enter(info);
    EXPECT_FLOAT_EQ(hub->damage_count, c.damage ? 1.0f - ratio : 1.0f);
  }
  // One cooldown for the rig: the truck's own hit right after costs nothing more.
  hub->damage_count = 1.0f;
  truck->check = false;
  rb->set_velocity({3.0f, 0.0f, 0.0f});
  trailer->on_collision_enter(car);
  Truck()->get<eng::Rigidbody>()->set_velocity(Truck()->forward() * 3.0f);
  truck->on_collision_enter(car);
  EXPECT_FLOAT_EQ(hub->damage_count, 1.0f - ratio);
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
  hub->damage_count = hub->damage_ratio * 0.5f;  // less than one hit left
  Block(17, 12.0f, "Traffic");
  DriveInto(Sounds("CollisionSound"));
  EXPECT_FLOAT_EQ(hub->damage_count, 0.0f) << "health never goes below empty";
  EXPECT_FLOAT_EQ(ui->damage_bar->fill_amount, 0.0f);
  EXPECT_TRUE(ui->IsDialogueShown(DialogueType::HealthRewardedVideo));
  EXPECT_EQ(Record().handbrake(), 1.0f);
  ui->ControlsHandling(GameplayCommand::HealthVideoCancel);
  EXPECT_TRUE(ui->IsDialogueShown(DialogueType::LevelFail));
}

// How much cargo a way of driving costs, on a flat road (the ground for lost cargo) clear of the
// world: careful driving nothing, a hard turn, a slalom or a kerb at speed a piece, a crash pieces
// in proportion to how hard it was; only repeated abuse fails the level, with the cargo's text.
class CargoLoss : public Damage {
 protected:
  void SetUp() override {
    Load(3);
    eng::GameObject* road = world.find("Road");
    road->set_layer(9);
    road->get<eng::MeshCollider>()->refresh();
    OnOpenRoad();
    trailer = Couple();
    ASSERT_TRUE(hub->is_trailer_attach);
    Seconds(1.0f);
    pieces = Pieces();
    ASSERT_EQ(pieces.size(), 4u);
    hub->damage_message = "The load went over the side.";
    input->inputType = SteeringOptions::Buttons;  // the record's steering is the test's own
    input->HandBrakeUp();
  }
  // Up to `v` m/s straight ahead, then held there.
  void Speed(float v) {
    vc->speed_limiter = v;
    Record().set_throttle(1.0f);
    for (int i = 0; i < 60 * 30 && vc->speed() < v - 0.5f; ++i) world.frame();
  }
  void Steer(float s, float seconds) {
    Record().set_steering(s);
    Seconds(seconds);
    Record().set_steering(0.0f);
  }
  // A solid obstacle across the way `ahead` metres in front of the truck.
  void Across(int layer, float ahead, eng::Vec3 size, float height) {
    eng::GameObject* o = world.create("Obstacle");
    o->set_layer(layer);
    o->set_position(Truck()->position() + Truck()->forward() * ahead + eng::Vec3(0, height - Truck()->position().y, 0));
    o->set_rotation(Truck()->rotation());
    o->add<eng::BoxCollider>(size);
  }
  void Kerb(float speed) {
    Speed(speed);
    Across(14, 25.0f, {8.0f, 0.2f, 0.4f}, 0.1f);
    Seconds(5.0f);
  }
  // Into a wall, then back off and away round a town corner: what came loose falls off there.
  void Crash(float speed) {
    Speed(speed);
    Across(15, 12.0f, {8.0f, 4.0f, 1.0f}, 2.0f);
    Seconds(5.0f);
    Record().set_throttle(-1.0f);
    Seconds(3.0f);
    vc->speed_limiter = 6.0f;
    Record().set_throttle(1.0f);
    Steer(1.0f, 6.0f);
    Seconds(2.0f);
  }
  int Lost() { return hub->item_damage_count; }
  bool Failed() { return ui->IsDialogueShown(DialogueType::LevelFail); }

  eng::GameObject* trailer = nullptr;
  std::vector<eng::GameObject*> pieces;
};

TEST_F(CargoLoss, CarefulDrivingLosesNothing) {
  // A brisk straight run with gentle steering, a junction turn at full lock at walking pace,
  // one at town pace, and a hard stop.
  Speed(12.0f);
  for (int i = 0; i < 12 * 60; ++i) {
    Record().set_steering(std::sin(static_cast<float>(i) / 60.0f) * 0.15f);
    world.frame();
  }
  vc->speed_limiter = 5.0f;
  Record().set_throttle(0.0f);
  Seconds(4.0f);
  Record().set_throttle(1.0f);
  Steer(1.0f, 5.0f);
  Speed(8.0f);
  Steer(-1.0f, 4.0f);
  Record().set_throttle(-1.0f);
  Seconds(4.0f);
  EXPECT_EQ(Lost(), 0);
  for (eng::GameObject* p : pieces) EXPECT_FALSE(p->get<CargoLashing>()->loose) << p->name();
}

TEST_F(CargoLoss, AHardTurnASlalomOrAKerbAtSpeedLosesAPiece) {
  struct Case {
    const char* name;
    std::function<void()> drive;
    int lost;
  };
  const std::vector<Case> cases = {
      {"full lock at 72 km/h", [this] { Speed(20.0f), Steer(1.0f, 4.0f), Seconds(3.0f); }, 1},
      {"slalom at 72 km/h",
       [this] {
         Speed(20.0f);
         for (int k = 0; k < 6; ++k) Steer(k % 2 ? -1.0f : 1.0f, 1.5f);
         Seconds(3.0f);
       },
       1},
      {"kerb at 50 km/h", [this] { Kerb(14.0f); }, 1},
      {"kerb at 30 km/h", [this] { Kerb(8.0f); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.drive();
    EXPECT_EQ(Lost(), c.lost);
    EXPECT_FALSE(Failed());
  }
}

TEST_F(CargoLoss, ACrashLosesPiecesByHowHardItWas) {
  Crash(4.0f);
  const int gentle = Lost();
  EXPECT_EQ(gentle, 1) << "a crash at 14 km/h";
  EXPECT_FALSE(Failed());
  SetUp();
  Crash(10.0f);
  EXPECT_GE(Lost(), gentle + 1) << "a crash at 36 km/h costs more than one at 14";
}

TEST_F(CargoLoss, OnlyRepeatedAbuseFailsTheLevelWithTheCargosText) {
  hub->item_damage_limit = 3;
  Speed(20.0f);
  Steer(1.0f, 4.0f);
  Seconds(3.0f);
  EXPECT_EQ(Lost(), 1);
  Steer(-1.0f, 4.0f);
  Seconds(3.0f);
  EXPECT_EQ(Lost(), 2);
  EXPECT_FALSE(Failed()) << "two hard turns fail the level";
  Steer(1.0f, 4.0f);
  Seconds(3.0f);
  EXPECT_EQ(Lost(), 3);
  EXPECT_TRUE(Failed());
  EXPECT_EQ(hub->item_damage_count, std::count_if(pieces.begin(), pieces.end(), [](auto* p) {
              return p->template get<ItemDamageHandling>()->check;
            }));
  eng::GameObject* reason = ui->level_fail_status.size() > 1 ? ui->level_fail_status[1].get() : nullptr;
  ASSERT_NE(reason, nullptr);
  EXPECT_TRUE(reason->active_self());
  EXPECT_EQ(reason->get_in_children<eng::ui::Text>(true)->text, "The load went over the side.");
}

}  // namespace
