// Ray casts, ray-cast-all and sphere casts, and the lookups from Bullet objects back to colliders.
#include <algorithm>
#include <cmath>

#include "platform/physics/physics_impl.h"

namespace eng {
namespace physics_detail {

// Turns a Bullet object back into its collider record. The user index tells which record type the
// user pointer holds, so the switch must come before any cast. Only a body looks at `child`; a
// static collider or trigger has one record, whatever the index.
ColliderRec* Impl::collider_rec(const btCollisionObject* obj, int child) {
  if (!obj) return nullptr;
  switch (obj->getUserIndex()) {
    case kBody: {
      auto* b = static_cast<BodyRec*>(obj->getUserPointer());
      // A body can be without colliders, and then there is no child to name.
      if (b->children.empty()) return nullptr;
      // An unknown or out-of-range index falls back to the first child: with three children, -1
      // and 3 both give child 0.
      if (child < 0 || child >= int(b->children.size())) child = 0;
      return b->children[std::size_t(child)];
    }
    case kStatic:
    case kTrigger:
      return static_cast<ColliderRec*>(obj->getUserPointer());
    default:
      return nullptr;
  }
}

ColliderRec* Impl::hit_collider(const btCollisionObject* obj, const btCollisionWorld::LocalShapeInfo* info,
                                std::uint32_t mask) const {
  // A body's compound shape names the child it hit; a static mesh's index is a triangle's.
  int child = info && obj->getUserIndex() == kBody ? info->m_triangleIndex : -1;
  // The layer is tested again here because query_accepts passes or rejects a body as a whole,
  // while its colliders may sit on objects of different layers. With a mask of 8 (layer 3), a hit
  // on a child on layer 5 gives 32 & 8 = 0 and is dropped.
  ColliderRec* c = collider_rec(obj, child);
  if (!c || !c->comp || !(layer_bit(c->layer()) & mask)) return nullptr;
  return c;
}

// The coarse test, made through needsCollision before Bullet tests the object's shape. A body
// passes when its query_bits share at least one bit with the mask; hit_collider then decides for
// the child that was hit. Objects of no known kind are rejected.
bool Impl::query_accepts(const btCollisionObject* obj, std::uint32_t mask, bool triggers) const {
  switch (obj->getUserIndex()) {
    case kBody:
      return (static_cast<BodyRec*>(obj->getUserPointer())->query_bits & mask) != 0;
    case kStatic:
    case kTrigger: {
      auto* c = static_cast<ColliderRec*>(obj->getUserPointer());
      if (obj->getUserIndex() == kTrigger && !triggers) return false;
      return c->comp && (layer_bit(c->layer()) & mask);
    }
    default:
      return false;
  }
}

// Point and normal are expected in world space and `dist` in metres. The rigidbody stays null when
// the collider has no body.
RaycastHit Impl::make_hit(ColliderRec* c, const btVector3& point, const btVector3& normal, float dist) const {
  RaycastHit h;
  if (c && c->comp) {
    h.collider = c->comp;
    h.object = ObjectRef(&c->comp->object());
    if (c->body && c->body->comp) h.rigidbody = c->body->comp;
  }
  h.point = gl(point);
  h.normal = gl(normal);
  h.distance = dist;
  return h;
}

namespace {

// The filter every query shares: layer mask and triggers.
struct QueryFilter {
  // Borrowed, not owned: a filter lives only as long as the query that made it.
  const Impl* impl;
  std::uint32_t mask;
  bool triggers;
  bool accepts(btBroadphaseProxy* p) const {
    return impl->query_accepts(static_cast<btCollisionObject*>(p->m_clientObject), mask, triggers);
  }
  ColliderRec* hit(const btCollisionObject* obj, const btCollisionWorld::LocalShapeInfo* info) const {
    return impl->hit_collider(obj, info, mask);
  }
};

// Keeps the nearest accepted hit. Bullet reports a hit only when it is nearer than the current
// closest fraction, so the last record stored belongs to the final result.
struct RayClosest : btCollisionWorld::ClosestRayResultCallback {
  QueryFilter filter;
  ColliderRec* hit_rec = nullptr;
  RayClosest(QueryFilter f, const btVector3& a, const btVector3& b) : ClosestRayResultCallback(a, b), filter(f) {}
  bool needsCollision(btBroadphaseProxy* p) const override { return filter.accepts(p); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
    ColliderRec* c = filter.hit(r.m_collisionObject, r.m_localShapeInfo);
    // Returning the unchanged fraction leaves the ray at its full remaining length, so a rejected
    // child does not hide what lies behind it.
    if (!c) return m_closestHitFraction;
    hit_rec = c;
    return ClosestRayResultCallback::addSingleResult(r, normal_in_world);
  }
};

// Collects hits along the whole ray. `hits` and `fractions` run in parallel, and
// m_closestHitFraction is never lowered, so Bullet goes on reporting farther objects.
struct RayAll : btCollisionWorld::RayResultCallback {
  QueryFilter filter;
  btVector3 from, to;
  std::vector<RaycastHit> hits;
  std::vector<float> fractions;
  RayAll(QueryFilter f, const btVector3& a, const btVector3& b) : filter(f), from(a), to(b) {}
  bool needsCollision(btBroadphaseProxy* p) const override { return filter.accepts(p); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
    ColliderRec* c = filter.hit(r.m_collisionObject, r.m_localShapeInfo);
    if (!c) return 1.0f;
    // Bullet may give the normal in the object's own space; the object's rotation then brings it
    // to world space.
    btVector3 n = normal_in_world ? r.m_hitNormalLocal
                                  : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    btVector3 p = from.lerp(to, r.m_hitFraction);
    RaycastHit h = filter.impl->make_hit(c, p, n.normalized(), r.m_hitFraction * (to - from).length());
    // One entry per collider: keep the nearest.
    for (std::size_t i = 0; i < hits.size(); ++i)
      if (hits[i].collider == Ref<Collider>(c->comp)) {
        // A mesh can report several triangles for one ray. Fractions 0.6 and then 0.4 on one
        // collider leave a single entry at 0.4; in the reverse order the 0.6 is dropped.
        if (r.m_hitFraction < fractions[i]) {
          fractions[i] = r.m_hitFraction;
          hits[i] = h;
        }
        return 1.0f;
      }
    fractions.push_back(r.m_hitFraction);
    hits.push_back(h);
    m_collisionObject = r.m_collisionObject;
    return 1.0f;
  }
};

// The swept-shape counterpart of RayClosest, with the same rule: a rejected hit must not shorten
// the sweep.
struct SweepClosest : btCollisionWorld::ClosestConvexResultCallback {
  QueryFilter filter;
  ColliderRec* hit_rec = nullptr;
  SweepClosest(QueryFilter f, const btVector3& a, const btVector3& b) : ClosestConvexResultCallback(a, b), filter(f) {}
  bool needsCollision(btBroadphaseProxy* p) const override { return filter.accepts(p); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override {
    ColliderRec* c = filter.hit(r.m_hitCollisionObject, r.m_localShapeInfo);
    if (!c) return m_closestHitFraction;
    hit_rec = c;
    return ClosestConvexResultCallback::addSingleResult(r, normal_in_world);
  }
};

// Keeps bad numbers out of Bullet. The length test protects the later normalize from a near-zero
// direction, and a NaN direction fails it too, since comparing NaN gives false.
bool valid_ray(Vec3 o, Vec3 d, float max_distance) {
  return std::isfinite(o.x) && std::isfinite(o.y) && std::isfinite(o.z) && std::isfinite(max_distance) &&
         max_distance > 0.0f && glm::length(d) > 1e-9f && std::isfinite(glm::length(d));
}

}  // namespace
}  // namespace physics_detail

using physics_detail::QueryFilter;

// An invalid ray returns false before anything is flushed. `hit` is written only on success, so
// after a miss it keeps its old contents.
bool PhysicsSystem::raycast(Vec3 origin, Vec3 direction, float max_distance, RaycastHit* hit, std::uint32_t layer_mask,
                            TriggerQuery triggers) {
  if (!physics_detail::valid_ray(origin, direction, max_distance)) return false;
  // Buffered changes go in first, so a collider shown or hidden just before the call already
  // counts.
  impl_->flush();
  btVector3 from = bt(origin), to = bt(origin + glm::normalize(direction) * max_distance);
  physics_detail::RayClosest cb(QueryFilter{impl_.get(), layer_mask, triggers == TriggerQuery::Collide}, from, to);
  impl_->dyn->rayTest(from, to, cb);
  if (!cb.hasHit() || !cb.hit_rec) return false;
  // The direction was normalized, so the fraction times max_distance is the distance in metres:
  // 0.25 of a 40 m ray is 10 m, even if the caller passed a direction of length 3.
  if (hit) *hit = impl_->make_hit(cb.hit_rec, cb.m_hitPointWorld, cb.m_hitNormalWorld, cb.m_closestHitFraction * max_distance);
  return true;
}

std::vector<RaycastHit> PhysicsSystem::raycast_all(Vec3 origin, Vec3 direction, float max_distance,
                                                   std::uint32_t layer_mask, TriggerQuery triggers) {
  if (!physics_detail::valid_ray(origin, direction, max_distance)) return {};
  impl_->flush();
  physics_detail::RayAll cb(QueryFilter{impl_.get(), layer_mask, triggers == TriggerQuery::Collide}, bt(origin),
                            bt(origin + glm::normalize(direction) * max_distance));
  impl_->dyn->rayTest(cb.from, cb.to, cb);
  // Sorts indices rather than hits, because the sort key lives in the parallel array: fractions
  // 0.7, 0.2, 0.5 give the order 1, 2, 0. Hits at equal fractions come in no fixed order.
  std::vector<std::size_t> order(cb.hits.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return cb.fractions[a] < cb.fractions[b]; });
  std::vector<RaycastHit> out;
  out.reserve(order.size());
  for (auto i : order) out.push_back(cb.hits[i]);
  return out;
}

bool PhysicsSystem::sphere_cast(Vec3 origin, float radius, Vec3 direction, float max_distance, RaycastHit* hit,
                                std::uint32_t layer_mask, TriggerQuery triggers) {
  // Writing the test as !(radius > 0) also rejects a NaN radius.
  if (!physics_detail::valid_ray(origin, direction, max_distance) || !(radius > 0.0f) || !std::isfinite(radius))
    return false;
  impl_->flush();
  btSphereShape sphere(radius);
  btVector3 from = bt(origin), to = bt(origin + glm::normalize(direction) * max_distance);
  physics_detail::SweepClosest cb(QueryFilter{impl_.get(), layer_mask, triggers == TriggerQuery::Collide}, from, to);
  // Both poses have the same rotation, so the sphere only slides from start to end.
  btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
  impl_->dyn->convexSweepTest(&sphere, a, b, cb);
  if (!cb.hasHit() || !cb.hit_rec) return false;
  // The distance is how far the sphere's centre travels, not how far away the contact point is: a
  // sphere of radius 1 sent straight at a wall 10 m away reports about 9, with the point on the
  // wall.
  if (hit) *hit = impl_->make_hit(cb.hit_rec, cb.m_hitPointWorld, cb.m_hitNormalWorld, cb.m_closestHitFraction * max_distance);
  return true;
}

}  // namespace eng
