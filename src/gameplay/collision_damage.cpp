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
      h->damage_count -= h->damage_ratio;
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

void TruckCollision::on_collision_enter(const eng::CollisionInfo& other) {
  world().log().info("Collision with " + other.tag);
  if (auto* s = sound()) s->Collision();
}
