/*
 * Copies collider geometry into chunks near the bodies and frees it again far from them. The first
 * run decides the starting set; after that each physics step compares the bodies' cells with the
 * last signature and calls update_now only on a difference. update_now measures the distance from
 * each chunk to its nearest body and leaves the actual change to show.
 */
#include "world/collider_streamer.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics.h"

namespace world {

namespace {
// Gives 0 inside the rectangle. For one from (0, 0) to (100, 100), the point (103, 104) is 3 and 4
// outside, so 5 away.
float distance_to_rect(glm::vec2 p, glm::vec2 lo, glm::vec2 hi) {
  const float dx = std::max({lo.x - p.x, 0.0f, p.x - hi.x});
  // The y of a plan vector holds the world's z.
  const float dz = std::max({lo.y - p.y, 0.0f, p.y - hi.y});
  return std::sqrt(dx * dx + dz * dz);
}
}  // namespace

void ColliderStreamer::show(Chunk& c, bool on) {
  eng::GameObject* o = c.object.get();
  if (!o) return;
  const std::size_t n = std::min(c.parts.size(), c.sources.size());
  if (on) {
    for (std::size_t i = 0; i < n; ++i) {
      eng::GameObject* p = c.parts[i].get();
      auto* mc = p ? p->get<eng::MeshCollider>() : nullptr;
      if (!mc || !c.sources[i]) continue;
      mc->vertices.assign(c.sources[i]->positions.begin(), c.sources[i]->positions.end());
      mc->indices = c.sources[i]->indices;
    }
    o->set_active(true);
    return;
  }
  o->set_active(false);
  for (std::size_t i = 0; i < n; ++i) {
    eng::GameObject* p = c.parts[i].get();
    if (auto* mc = p ? p->get<eng::MeshCollider>() : nullptr) {
      // Swapping with an empty vector gives the memory back, while clear() would keep the
      // capacity.
      std::vector<eng::Vec3>().swap(mc->vertices);
      std::vector<std::uint32_t>().swap(mc->indices);
    }
  }
}

void ColliderStreamer::on_first_run() {
  update_now();
  // update_now has just refilled bodies_, so empty here means that it returned without showing
  // anything.
  if (!bodies_.empty()) return;
  for (Chunk& c : chunks)
    if (eng::GameObject* o = c.object.get(); o && !o->active_self()) show(c, true);
}

void ColliderStreamer::on_physics_step() {
  eng::PhysicsSystem* physics = eng::PhysicsSystem::of(world());
  if (!physics) return;
  physics->body_positions(bodies_, body_layers);
  scratch_.clear();
  for (const eng::Vec3& p : bodies_) {
    // floor keeps the cells on both sides of zero apart: with 32 m cells, x = -1 is cell -1 and x
    // = 1 is cell 0, where a plain cast would make both 0.
    scratch_.push_back(static_cast<std::int64_t>(std::floor(p.x / cell)));
    scratch_.push_back(static_cast<std::int64_t>(std::floor(p.z / cell)));
  }
  // Two numbers are stored for each body, so a body added or removed changes the length and counts
  // as a difference too.
  if (scratch_ == signature_) return;
  signature_.swap(scratch_);
  update_now();
}

void ColliderStreamer::update_now() {
  bodies_.clear();
  if (eng::PhysicsSystem* physics = eng::PhysicsSystem::of(world())) physics->body_positions(bodies_, body_layers);
  if (bodies_.empty()) return;
  for (Chunk& c : chunks) {
    eng::GameObject* o = c.object.get();
    if (!o) continue;
    float nearest = INFINITY;
    for (const eng::Vec3& p : bodies_) nearest = std::min(nearest, distance_to_rect({p.x, p.z}, c.min, c.max));
    // Between the two radii a chunk keeps its state: at 400 m with the default 300 and 450, a
    // shown one stays and a hidden one stays hidden. This stops a body near one limit from causing
    // repeated copying.
    if (!o->active_self() && nearest <= keep_radius) show(c, true);
    else if (o->active_self() && nearest > release_radius) show(c, false);
  }
}

int ColliderStreamer::shown_chunks() const {
  int n = 0;
  for (const Chunk& c : chunks)
    if (const eng::GameObject* o = c.object.get(); o && o->active_self()) ++n;
  return n;
}

}  // namespace world
