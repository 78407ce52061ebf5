#include "gameplay/collision_damage.h"

#include <algorithm>
#include <cmath>

#include "core/game_play_info.h"
#include "core/gameplay_view.h"
#include "gameplay/game_manager.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/vehicle.h"
#include "settings/sound_manager.h"

namespace {
GamePlayInfo* hub() { return GamePlayInfo::instance.get(); }
SoundManager* sound() { return SoundManager::instance.get(); }
}  // namespace

void ImpactSpeedTracker::step(const eng::Rigidbody* rb) {
  before = now;
  now = rb ? glm::length(rb->velocity()) : 0.0f;
}

float ImpactSpeedTracker::impact(const eng::Rigidbody* rb) const {
  return std::max({rb ? glm::length(rb->velocity()) : 0.0f, now, before});
}

void CollisionDetection::on_physics_step() { speed_.step(object().get<eng::Rigidbody>()); }

float CollisionDetection::ImpactSpeed() const { return speed_.impact(object().get<eng::Rigidbody>()); }

void CollisionDetection::on_collision_enter(const eng::CollisionInfo& other) { Hit(other, ImpactSpeed()); }

void CollisionDetection::Hit(const eng::CollisionInfo& other, float impact_speed) {
  if (impact_speed <= 1.0f) return;
  if (other.layer == 16 || other.tag == "Semi Trailer") return;
  if ((other.layer == 15 || other.layer == 17) && !check) {
    check = true;
    start_routine(waitForNextCollision());
    if (GamePlayInfo* h = hub()) {
      h->damage_count = std::max(0.0f, h->damage_count - h->damage_ratio);  // empty is the least
      world().log().info("Truck damaged by " + other.name + ": health " + std::to_string(h->damage_count));
      if (auto* v = h->view.get()) v->DamageBarHandling(h->damage_count);
    }
  }
  if (auto* s = sound()) s->CollisionSound();
}

void TrailerCollisionDamage::on_physics_step() { speed_.step(object().get<eng::Rigidbody>()); }

void TrailerCollisionDamage::on_collision_enter(const eng::CollisionInfo& other) {
  GamePlayInfo* h = hub();
  if (!h || !h->is_trailer_attach || h->trailer.get() != &object()) return;  // not the player's rig
  if (other.layer != 15 && other.layer != 17) return;  // the rest knocks only (its own sound plays)
  eng::GameObject* truck = h->truck.get();
  if (auto* damage = truck ? truck->get<CollisionDetection>() : nullptr)
    damage->Hit(other, speed_.impact(object().get<eng::Rigidbody>()));
}

eng::Routine CollisionDetection::waitForNextCollision() {
  co_await eng::wait_seconds(cooldown_seconds);
  check = false;
}

void ItemDamageHandling::on_collision_enter(const eng::CollisionInfo& other) {
  if (check) return;
  if (other.layer != 9 && other.layer != 14 && other.layer != 16 && other.layer != 18) return;
  check = true;
  GamePlayInfo* h = hub();
  if (!h) return;
  h->item_damage_count += 1;
  world().log().info("Cargo lost: " + std::to_string(h->item_damage_count) + " of " +
                     std::to_string(h->item_damage_limit));
  // Equality makes the level fail once: with a limit of 3 the third piece fails it, and a fourth,
  // which makes 4, does not fail it again.
  if (h->item_damage_limit != h->item_damage_count) return;
  if (auto* v = h->view.get()) v->LevelFailStatus();
  if (auto* gm = h->game_manager.get()) gm->LevelFail();
}

float CargoLashing::WheelJump(const eng::GameObject& trailer) {
  if (wheels_.empty()) {
    std::vector<eng::Wheel*> found;
    trailer.get_all_in_children<eng::Wheel>(found);
    for (eng::Wheel* w : found) wheels_.push_back(w);
    compression_.assign(wheels_.size(), -1.0f);
  }
  float jump = 0.0f;
  for (std::size_t i = 0; i < wheels_.size(); ++i) {
    const eng::Wheel* w = wheels_[i].get();
    if (!w) continue;
    const float c = w->compression();
    if (compression_[i] >= 0.0f) jump = std::max(jump, std::abs(c - compression_[i]));
    compression_[i] = c;
  }
  return jump;
}

void CargoLashing::on_physics_step() {
  if (loose) return;
  eng::GameObject* holder = object().parent();
  auto* deck = holder ? holder->get_in_parent<eng::Rigidbody>() : nullptr;
  if (!deck) return;
  const float dt = world().fixed_delta_time();
  eng::Vec3 v = deck->velocity();
  eng::Vec3 a = (v - last_velocity_) / dt;
  last_velocity_ = v;
  eng::GameObject& t = deck->object();
  const float jump = WheelJump(t);
  if (++steps_ < 3) return;  // no speed to compare with yet (or the trailer was just placed)
  const float sideways = glm::dot(a, t.right()), along = glm::dot(a, t.forward());
  auto follow = [dt](float& value, float to, float seconds) { value += (to - value) * std::min(1.0f, dt / seconds); };
  follow(smoothed_, sideways, kSmoothing);
  follow(lagged_, smoothed_, kSwayLag);
  // A bump of the road or a seam is one step's spike; a crash lasts a few: filtered over
  // `kCrashWindow`, the spike stays under the hold and the crash keeps its speed change.
  follow(shock_[0], sideways, kCrashWindow);
  follow(shock_[1], along, kCrashWindow);
  const float turn = std::max(0.0f, std::abs(smoothed_) - turn_hold) * 0.4f;
  // While the filtered pull is past the hold, the raw pull counts: the crash's speed change.
  const bool crashing = std::max(std::abs(shock_[0]), std::abs(shock_[1])) > crash_hold;
  const float crash = crashing ? std::hypot(sideways, along) * 0.4f : 0.0f;
  const float kerb = std::max(0.0f, jump - kerb_step) * std::max(0.0f, glm::length(v) - kerb_speed) * kerb_gain;
  // How fast the sideways pull swings, low-passed: a slalom, not one bump.
  const float swing = std::abs(smoothed_ - lagged_) / kSwayLag;
  const float sway = crash > 0.0f ? 0.0f : std::max(0.0f, swing - sway_hold) * 0.5f;
  if (turn + sway + crash + kerb <= 0.0f) return;
  strain += (turn + sway + crash) * dt + kerb;
  // The load pulls against the deck's acceleration: outwards in a turn, onwards in a crash.
  if (crash > 0.0f) pull_ = glm::normalize(eng::Vec3(-sideways, 0.0f, -along) + eng::Vec3(0.0f, 1e-4f, 0.0f));
  else if (std::abs(smoothed_) > 0.5f) pull_ = {smoothed_ > 0.0f ? -1.0f : 1.0f, 0.0f, 0.0f};
  if (strain > strap_strength) Loosen();
}

void CargoLashing::Loosen() {
  if (loose) return;
  loose = true;
  eng::GameObject* holder = object().parent();
  auto* deck = holder ? holder->get_in_parent<eng::Rigidbody>() : nullptr;
  eng::Vec3 at = object().position();
  eng::Vec3 v = deck ? deck->point_velocity(at) : eng::Vec3(0.0f);
  // Freed, the load jumps the way it pulled and over the deck's side (in a crash it rides up on
  // what is in front of it and spills to a side), faster after a harder pull.
  eng::Vec3 fling(0.0f);
  if (deck) {
    eng::GameObject& t = deck->object();
    const float spill = object().sibling_index() % 2 == 0 ? 1.0f : -1.0f;
    const eng::Vec3 side = std::abs(pull_.x) > 0.3f ? t.right() * (pull_.x > 0.0f ? 1.0f : -1.0f)
                                                     : t.right() * spill + t.forward() * (pull_.z * 0.5f);
    const float pace = std::clamp(3.0f + strain - strap_strength, 3.0f, 5.0f);
    fling = glm::normalize(side) * pace + t.up() * 2.5f;
  }
  object().set_parent(nullptr, true);
  auto* rb = object().add<eng::Rigidbody>();
  rb->mass = piece_mass;
  rb->set_velocity(v + fling);
  // Unstrapped, it slides on the deck in the next turn or stop.
  if (auto* box = object().get<eng::BoxCollider>()) box->friction = loose_friction;
  world().log().info("Cargo broke loose: " + object().name() + " after " + std::to_string(strain) +
                     " m/s of strain, deck " + std::to_string(glm::length(v)) + " m/s");
}

void TruckCollision::on_collision_enter(const eng::CollisionInfo& other) {
  world().log().info("Collision with " + other.tag);
  if (auto* s = sound()) s->Collision();
}
