#pragma once
// What collisions cost: the truck's health (the HUD's damage bar), and cargo
// knocked off the trailer, which fails the level at the cargo's limit.
//
// Layers (the world content assigns them): 9 the ground, 14 kerbs and street
// furniture, 15 buildings and solid scenery, 16 soft props the truck brushes,
// 17 traffic, 18 water and off-road ground. Hard hits on 15 and 17 hurt the
// truck; cargo that strikes 9, 14, 16 or 18 is lost.
#include "platform/scene/world.h"

// On the truck: a collision faster than 1 with a building or a car costs
// `damage_ratio` of health, then the next five seconds cost nothing more.
class CollisionDetection : public eng::Component {
  ENG_COMPONENT(CollisionDetection)
 public:
  bool check = false;  // the cooldown runs
  float cooldown_seconds = 5.0f;

  // The body's speed over the last two steps: the event comes after the step
  // that already stopped the truck, so the speed it hit with is the one before.
  void on_physics_step() override;
  void on_collision_enter(const eng::CollisionInfo& other) override;
  float ImpactSpeed() const;

 private:
  eng::Routine waitForNextCollision();
  float speed_before_ = 0.0f, speed_now_ = 0.0f;
};

// On each cargo piece: the first time it strikes the ground (or the like) it
// counts as lost; the count reaching the cargo's limit fails the level once.
class ItemDamageHandling : public eng::Component {
  ENG_COMPONENT(ItemDamageHandling)
 public:
  bool check = false;  // this piece has been counted

  void on_collision_enter(const eng::CollisionInfo& other) override;
};

// A cargo piece strapped to its trailer: part of the trailer's own body until
// the trailer's sideways acceleration (smoothed over half a second, so a
// kerb's knock does not count) passes `break_acceleration`, in a turn beyond
// what the stability aid allows, or a crash stops it three times as hard; then it breaks loose as a body of its own, keeping its
// pose and the deck's speed, and friction alone holds it on the deck.
class CargoLashing : public eng::Component {
  ENG_COMPONENT(CargoLashing)
 public:
  float break_acceleration = 7.0f;  // m/s^2
  float piece_mass = 200.0f;        // kg, once loose
  bool loose = false;

  void on_physics_step() override;
  void Loosen();

 private:
  eng::Vec3 last_velocity_{0.0f};
  float smoothed_ = 0.0f, smoothed_along_ = 0.0f;
  int steps_ = 0;
  static constexpr float kSmoothing = 0.5f;   // seconds
  static constexpr float kCrashFactor = 3.0f;  // along the deck: braking never comes near
};

// The knock of a collision: logs what was hit and plays the sound.
class TruckCollision : public eng::Component {
  ENG_COMPONENT(TruckCollision)
 public:
  void on_collision_enter(const eng::CollisionInfo& other) override;
};
