#include "gameplay/collision_damage.h"

#include <algorithm>

#include "core/game_play_info.h"
#include "core/gameplay_view.h"
#include "gameplay/game_manager.h"
#include "platform/physics/physics.h"
#include "settings/sound_manager.h"

namespace {
GamePlayInfo* hub() { return GamePlayInfo::instance.get(); }
SoundManager* sound() { return SoundManager::instance.get(); }
}  // namespace

void CollisionDetection::on_physics_step() {
  auto* rb = object().get<eng::Rigidbody>();
  speed_before_ = speed_now_;
  speed_now_ = rb ? glm::length(rb->velocity()) : 0.0f;
}

float CollisionDetection::ImpactSpeed() const {
  auto* rb = object().get<eng::Rigidbody>();
  float now = rb ? glm::length(rb->velocity()) : 0.0f;
  return std::max({now, speed_now_, speed_before_});
}

void CollisionDetection::on_collision_enter(const eng::CollisionInfo& other) {
  if (ImpactSpeed() <= 1.0f) return;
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
  if (h->item_damage_limit != h->item_damage_count) return;
  if (auto* v = h->view.get()) v->LevelFailStatus();
  if (auto* gm = h->game_manager.get()) gm->LevelFail();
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
  if (++steps_ < 3) return;  // no speed to compare with yet (or the trailer was just placed)
  // Sideways is what throws a load off; along the deck only a crash's stop does.
  eng::GameObject& t = deck->object();
  float sideways = std::abs(glm::dot(a, t.right()));
  float along = std::abs(glm::dot(a, t.forward()));
  float k = std::min(1.0f, dt / kSmoothing);
  smoothed_ += (sideways - smoothed_) * k;
  smoothed_along_ += (along - smoothed_along_) * k;
  if (smoothed_ > break_acceleration || smoothed_along_ > kCrashFactor * break_acceleration) Loosen();
}

void CargoLashing::Loosen() {
  if (loose) return;
  loose = true;
  eng::GameObject* holder = object().parent();
  auto* deck = holder ? holder->get_in_parent<eng::Rigidbody>() : nullptr;
  eng::Vec3 at = object().position();
  eng::Vec3 v = deck ? deck->point_velocity(at) : eng::Vec3(0.0f);
  object().set_parent(nullptr, true);
  auto* rb = object().add<eng::Rigidbody>();
  rb->mass = piece_mass;
  rb->set_velocity(v);
  world().log().info("Cargo broke loose: " + object().name() + " at " + std::to_string(smoothed_) + " m/s2 sideways, " +
                     std::to_string(smoothed_along_) + " along, deck " + std::to_string(glm::length(v)) + " m/s");
}

void TruckCollision::on_collision_enter(const eng::CollisionInfo& other) {
  world().log().info("Collision with " + other.tag);
  if (auto* s = sound()) s->Collision();
}
