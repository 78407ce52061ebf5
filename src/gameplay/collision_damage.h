#pragma once
// What collisions cost: the truck's health (the HUD's damage bar), and cargo
// knocked off the trailer, which fails the level at the cargo's limit.
//
// Layers (the world content assigns them): 9 the ground, 14 kerbs and street
// furniture, 15 buildings and solid scenery, 16 soft props the truck brushes,
// 17 traffic, 18 water and off-road ground. Hard hits on 15 and 17 hurt the
// truck; cargo that strikes 9, 14, 16 or 18 is lost.
#include <vector>

#include "platform/scene/world.h"

namespace eng {
class Rigidbody;
class Wheel;
}

// A body's speed over the last two steps: a collision event comes after the
// step that already stopped the body, so the speed it hit with is the one before.
struct ImpactSpeedTracker {
  void step(const eng::Rigidbody* rb);
  float impact(const eng::Rigidbody* rb) const;
  float before = 0.0f, now = 0.0f;
};

// On the truck: a collision faster than 1 with a building or a car costs
// `damage_ratio` of health, then the next five seconds cost nothing more.
class CollisionDetection : public eng::Component {
  ENG_COMPONENT(CollisionDetection)
 public:
  bool check = false;  // the cooldown runs
  float cooldown_seconds = 5.0f;

  void on_physics_step() override;
  void on_collision_enter(const eng::CollisionInfo& other) override;
  float ImpactSpeed() const;
  // A knock of the rig at `impact_speed`: the truck's own, or its coupled trailer's.
  void Hit(const eng::CollisionInfo& other, float impact_speed);

 private:
  eng::Routine waitForNextCollision();
  ImpactSpeedTracker speed_;
};

// On a trailer: while it is coupled to the player's truck, its hard knocks on
// buildings and cars (one it swings into at a junction, the car waiting behind
// it) cost the truck's health as the truck's own do, on the truck's cooldown.
class TrailerCollisionDamage : public eng::Component {
  ENG_COMPONENT(TrailerCollisionDamage)
 public:
  void on_physics_step() override;
  void on_collision_enter(const eng::CollisionInfo& other) override;

 private:
  ImpactSpeedTracker speed_;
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
// its straps give, then a body of its own thrown the way the load pulled (off
// the deck, where the ground counts it as lost). The straps tire with abuse,
// in metres per second of speed the load pulled against them beyond what they
// hold, and give once that passes the piece's own `strap_strength`:
//   a turn:  sideways pull (smoothed over half a second) beyond `turn_hold`,
//            at 0.4 weight: a second or two at the stability aid's limit;
//   a sway:  that pull swinging side to side faster than `sway_hold` (a slalom);
//   a kerb:  a trailer wheel's suspension jumping by more than `kerb_step` of
//            its travel in one step, the more the faster the rig goes;
//   a crash: while the pull (filtered, so a bump or a seam stays under) is
//            beyond `crash_hold`, the whole pull at 0.4 weight: about 0.4 of
//            the crash's speed change, so a harder crash gives more straps.
// Pieces differ in strength, so abuse loosens the weakest first and only
// repeated abuse the rest. Strain never recovers during a run.
class CargoLashing : public eng::Component {
  ENG_COMPONENT(CargoLashing)
 public:
  float strap_strength = 1.0f;  // m/s of pull beyond the holds before this piece gives
  float turn_hold = 3.5f;       // m/s^2 sideways, held for ever (careful driving stays under)
  float sway_hold = 4.0f;       // m/s^3: how fast the sideways pull may swing
  float kerb_step = 0.3f;       // of a wheel's travel in one step
  float kerb_speed = 8.0f;      // m/s: slower, a kerb does not tire the straps
  float kerb_gain = 0.15f;      // m/s of strain per m/s of speed beyond that and travel beyond the step
  float crash_hold = 16.0f;     // m/s^2, filtered over a few steps (the hardest braking stays under)
  float piece_mass = 200.0f;    // kg, once loose
  float loose_friction = 0.25f; // once loose: a load that has shifted slides off in the next turn
  bool loose = false;
  float strain = 0.0f;          // m/s taken so far

  void on_physics_step() override;
  void Loosen();

 private:
  // The largest jump of a trailer wheel's suspension since the last step.
  float WheelJump(const eng::GameObject& trailer);
  eng::Vec3 last_velocity_{0.0f};
  eng::Vec3 pull_{1.0f, 0.0f, 0.0f};  // the way the load last pulled hardest, in the deck's frame
  float smoothed_ = 0.0f, lagged_ = 0.0f;
  float shock_[2] = {0.0f, 0.0f};  // sideways, along
  int steps_ = 0;
  std::vector<eng::Ref<eng::Wheel>> wheels_;
  std::vector<float> compression_;
  static constexpr float kSmoothing = 0.5f;     // seconds
  static constexpr float kSwayLag = 0.25f;      // seconds
  static constexpr float kCrashWindow = 0.06f;  // seconds
};

// The knock of a collision: logs what was hit and plays the sound.
class TruckCollision : public eng::Component {
  ENG_COMPONENT(TruckCollision)
 public:
  void on_collision_enter(const eng::CollisionInfo& other) override;
};
