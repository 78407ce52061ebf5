// Trigger enter / stay / exit and collision enter: gathered after the step from Bullet's
// overlaps and manifolds, then delivered to both sides' components, because nothing may be
// added or removed while Bullet steps. Broken joints are reported the same way.
#include <algorithm>
#include <cmath>

#include "platform/physics/physics_impl.h"

namespace eng::physics_detail {

namespace {

// Puts the lower serial first, so a pair gets the same key whichever side reports it: serials 7
// and 3 give {3, 7} both ways.
PairKey key(const ColliderRec* a, const ColliderRec* b) {
  return a->serial < b->serial ? PairKey{a->serial, b->serial} : PairKey{b->serial, a->serial};
}

// One trigger's overlaps with one other object in a contact test.
struct TriggerCallback : btCollisionWorld::ContactResultCallback {
  Impl* impl = nullptr;
  ColliderRec* trig = nullptr;
  bool trig_moves = false;
  Rigidbody* trig_body = nullptr;  // the rigid body the trigger rides in, if any
  PairMap* out = nullptr;

  // Pairs that addSingleResult would drop anyway are left out before the narrowphase runs:
  // two colliders that both stand still, and a trigger against its own vehicle's body.
  bool wanted(const btCollisionObject* obj) const {
    if (obj == trig->object.get()) return false;
    int k = obj->getUserIndex();
    if (k != kBody && k != kStatic && k != kTrigger) return false;
    const btBroadphaseProxy* proxy = obj->getBroadphaseHandle();
    if (!proxy || (impl->layer_masks[trig->layer()] & std::uint32_t(proxy->m_collisionFilterGroup)) == 0) return false;
    if (k == kStatic && !trig_moves) return false;
    if (k == kTrigger && !trig_moves && !static_cast<const ColliderRec*>(obj->getUserPointer())->moves_with_body())
      return false;
    if (k == kBody && trig_body && static_cast<const BodyRec*>(obj->getUserPointer())->comp == trig_body) return false;
    return true;
  }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    if (cp.getDistance() > 0.0f) return 0;
    const btCollisionObject* o0 = w0->getCollisionObject();
    bool first_is_trig = o0 == trig->object.get();
    const btCollisionObject* other = first_is_trig ? w1->getCollisionObject() : o0;
    record(impl->collider_rec(other, first_is_trig ? i1 : i0));
    return 0;
  }

  // The trigger overlaps `oc`.
  void record(ColliderRec* oc) {
    if (!oc || !oc->comp || oc == trig) return;
    bool other_moves = oc->body != nullptr || (oc->kind == kTrigger && oc->moves_with_body());
    if (!trig_moves && !other_moves) return;
    // A vehicle's own trigger inside its own body is no event.
    if (trig_body && trig_body == (oc->body ? oc->body->comp : oc->parent_body.get())) return;
    PairKey k = key(trig, oc);
    if (!out->count(k)) {
      PairState s;
      s.a = trig->serial < oc->serial ? trig->comp : oc->comp;
      s.b = trig->serial < oc->serial ? oc->comp : trig->comp;
      (*out)[k] = s;
    }
  }
};

// A box or a sphere placed in the world, for the exact overlap tests below.
struct Solid {
  bool box = true;
  btTransform pose;
  btVector3 half{0, 0, 0};  // box
  btScalar radius = 0;      // sphere
};

bool solid_of(const btCollisionShape* shape, const btTransform& pose, Solid& out) {
  if (!shape) return false;
  out.pose = pose;
  if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
    out.box = true;
    out.half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
    return true;
  }
  if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    out.box = false;
    out.radius = static_cast<const btSphereShape*>(shape)->getRadius();
    return true;
  }
  return false;
}

// Whether two oriented boxes overlap (touching counts): no separating axis among their faces'
// normals and the cross products of their edges.
bool boxes_overlap(const Solid& a, const Solid& b) {
  const btMatrix3x3& A = a.pose.getBasis();
  const btMatrix3x3 R = A.transposeTimes(b.pose.getBasis());
  const btVector3 t = (b.pose.getOrigin() - a.pose.getOrigin()) * A;  // in a's frame
  btScalar abs_r[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) abs_r[i][j] = std::abs(R[i][j]) + btScalar(1e-6);
  const btVector3& ha = a.half;
  const btVector3& hb = b.half;
  for (int i = 0; i < 3; ++i)
    if (std::abs(t[i]) > ha[i] + hb[0] * abs_r[i][0] + hb[1] * abs_r[i][1] + hb[2] * abs_r[i][2]) return false;
  for (int j = 0; j < 3; ++j)
    if (std::abs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) >
        ha[0] * abs_r[0][j] + ha[1] * abs_r[1][j] + ha[2] * abs_r[2][j] + hb[j])
      return false;
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const btScalar ra = ha[i1] * abs_r[i2][j] + ha[i2] * abs_r[i1][j];
      const btScalar rb = hb[j1] * abs_r[i][j2] + hb[j2] * abs_r[i][j1];
      if (std::abs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) > ra + rb) return false;
    }
  }
  return true;
}

bool solids_overlap(const Solid& a, const Solid& b) {
  if (a.box && b.box) return boxes_overlap(a, b);
  if (!a.box && !b.box) return a.pose.getOrigin().distance2(b.pose.getOrigin()) <= (a.radius + b.radius) * (a.radius + b.radius);
  const Solid& box = a.box ? a : b;
  const Solid& ball = a.box ? b : a;
  // The box's point nearest the sphere's centre.
  const btVector3 c = box.pose.invXform(ball.pose.getOrigin());
  const btVector3 q(std::clamp(c.x(), -box.half.x(), box.half.x()), std::clamp(c.y(), -box.half.y(), box.half.y()),
                    std::clamp(c.z(), -box.half.z(), box.half.z()));
  return (c - q).length2() <= ball.radius * ball.radius;
}

CollisionInfo info_about(Collider& c) {
  CollisionInfo info;
  info.object = ObjectRef(&c.object());
  info.collider = Ref<Component>(&c);
  if (Rigidbody* rb = Impl::body_of(c)) info.rigidbody = Ref<Component>(rb);
  info.name = c.object().name();
  info.tag = c.object().tag();
  info.layer = c.object().layer();
  return info;
}

void deliver(GameObject& o, EventType type, const CollisionInfo& info) {
  // A handler may add or remove components, which would upset a loop over the live list. The
  // references are gathered first and looked up again just before each call.
  std::vector<Ref<Component>> comps;
  for (auto& c : o.components()) comps.emplace_back(c.get());
  for (auto& r : comps) {
    Component* c = r.get();
    if (!c || !c->is_shown()) continue;
    switch (type) {
      case EventType::TriggerEnter: c->on_trigger_enter(info); break;
      case EventType::TriggerStay: c->on_trigger_stay(info); break;
      case EventType::TriggerExit: c->on_trigger_exit(info); break;
      case EventType::CollisionEnter: c->on_collision_enter(info); break;
    }
  }
}

// Both the collider's object and its body's object hear the event.
void deliver_to_side(Collider& self_side, EventType type, const CollisionInfo& about_other) {
  GameObject* first = &self_side.object();
  deliver(*first, type, about_other);
  if (Rigidbody* rb = Impl::body_of(self_side); rb && &rb->object() != first)
    deliver(rb->object(), type, about_other);
}

}  // namespace

// Every overlap a trigger can have is a broadphase pair (see PairFilter), kept up to date as
// bounds move; only those pairs go through the narrowphase, once a step.
void Impl::gather_triggers(PairMap& now) {
  btOverlappingPairCache* cache = broadphase->getOverlappingPairCache();
  const int n = cache->getNumOverlappingPairs();
  btBroadphasePair* pairs = n > 0 ? cache->getOverlappingPairArrayPtr() : nullptr;
  for (int i = 0; i < n; ++i) {
    auto* o0 = static_cast<btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
    if (o0->getUserIndex() == kTrigger) test_trigger(*static_cast<ColliderRec*>(o0->getUserPointer()), o1, now);
    else if (o1->getUserIndex() == kTrigger) test_trigger(*static_cast<ColliderRec*>(o1->getUserPointer()), o0, now);
  }
}

void Impl::test_trigger(ColliderRec& trig, btCollisionObject* other, PairMap& now) {
  if (!trig.object || !trig.comp) return;
  TriggerCallback cb;
  cb.impl = this;
  cb.trig = &trig;
  cb.trig_moves = trig.moves_with_body();
  cb.trig_body = trig.parent_body.get();
  cb.out = &now;
  if (!cb.wanted(other)) return;
  // Boxes and spheres (most volumes and bodies' parts) are tested here exactly; Bullet's contact
  // test, which finds the contact points too, serves the other shapes.
  Solid volume;
  if (solid_of(trig.shape.get(), trig.object->getWorldTransform(), volume)) {
    const btCollisionShape* shape = other->getCollisionShape();
    Solid part;
    if (other->getUserIndex() == kBody && shape->isCompound()) {
      const auto* compound = static_cast<const btCompoundShape*>(shape);
      bool all = true;
      for (int i = 0; i < compound->getNumChildShapes() && all; ++i)
        all = solid_of(compound->getChildShape(i), other->getWorldTransform() * compound->getChildTransform(i), part);
      if (all) {
        for (int i = 0; i < compound->getNumChildShapes(); ++i) {
          solid_of(compound->getChildShape(i), other->getWorldTransform() * compound->getChildTransform(i), part);
          if (solids_overlap(volume, part)) cb.record(collider_rec(other, i));
        }
        return;
      }
    } else if (other->getUserIndex() != kBody && solid_of(shape, other->getWorldTransform(), part)) {
      if (solids_overlap(volume, part)) cb.record(collider_rec(other, 0));
      return;
    }
  }
  // Awake for the test: Bullet's box-box test makes no contacts between two objects asleep, and a
  // trigger sleeps between tests (so the step leaves its bounds alone) as a body may at rest.
  trig.object->forceActivationState(ACTIVE_TAG);
  dyn->contactPairTest(trig.object.get(), other, cb);
  trig.object->forceActivationState(ISLAND_SLEEPING);
}

void Impl::gather_contacts(PairMap& now) {
  int n = dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    int np = m->getNumContacts();
    if (np == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    if (o0->getUserIndex() == kTrigger || o1->getUserIndex() == kTrigger) continue;
    int best = -1;
    // Points up to 0.02 apart still count as touching, and the deepest one stands for the
    // manifold. Distances of 0.03, 0.01 and -0.004 pick the third point; if none is below 0.02 the
    // manifold is ignored.
    float depth = 0.02f;
    float impulse = 0.0f;
    for (int p = 0; p < np; ++p) {
      const btManifoldPoint& pt = m->getContactPoint(p);
      // Summed over the whole manifold, including points too far apart to be picked as best.
      impulse += pt.getAppliedImpulse();
      if (pt.getDistance() < depth) {
        depth = pt.getDistance();
        best = p;
      }
    }
    if (best < 0) continue;
    const btManifoldPoint& pt = m->getContactPoint(best);
    ColliderRec* c0 = collider_rec(o0, pt.m_index0);
    ColliderRec* c1 = collider_rec(o1, pt.m_index1);
    if (!c0 || !c1 || !c0->comp || !c1->comp || c0 == c1) continue;
    PairKey k = key(c0, c1);
    // Two colliders can share several manifolds; the first accepted one supplies the event's data.
    if (now.count(k)) continue;
    bool flip = c0->serial > c1->serial;
    PairState s;
    s.a = flip ? c1->comp : c0->comp;
    s.b = flip ? c0->comp : c1->comp;
    now[k] = s;
    // contact_pairs still holds the previous step's pairs, so a lasting contact raises no second
    // event.
    if (!contact_pairs.count(k)) {
      Event e;
      e.type = EventType::CollisionEnter;
      e.a = s.a;
      e.b = s.b;
      e.point = gl(pt.getPositionWorldOnB());
      // Normal pointing from b towards a.
      btVector3 nrm = pt.m_normalWorldOnB;
      // Bullet's normal points from body 1 to body 0. If body 0 has serial 9 and body 1 has serial
      // 4, then a is body 1 and the normal is negated.
      e.normal = flip ? -gl(nrm) : gl(nrm);
      e.impulse = impulse;
      // Velocity of the contact point itself, spin included. A static collider is a plain
      // collision object, so the upcast gives null and its velocity is zero.
      auto vel = [&](const btCollisionObject* o) {
        const btRigidBody* rb = btRigidBody::upcast(o);
        return rb ? rb->getVelocityInLocalPoint(pt.getPositionWorldOnB() - rb->getCenterOfMassPosition())
                  : btVector3(0, 0, 0);
      };
      btVector3 rel = vel(o0) - vel(o1);
      e.rel_vel = flip ? -gl(rel) : gl(rel);
      events.push_back(e);
    }
  }
}

void Impl::gather_events() {
  PairMap now_trig, now_contact;
  gather_triggers(now_trig);
  for (auto& [k, s] : now_trig) {
    Event e;
    // Compared with the previous step's pairs: present in both is a stay, new is an enter, and the
    // loop below turns those that have gone into exits.
    e.type = trigger_pairs.count(k) ? EventType::TriggerStay : EventType::TriggerEnter;
    e.a = s.a;
    e.b = s.b;
    events.push_back(e);
  }
  for (auto& [k, s] : trigger_pairs)
    if (!now_trig.count(k)) {
      Event e;
      e.type = EventType::TriggerExit;
      e.a = s.a;
      e.b = s.b;
      events.push_back(e);
    }
  trigger_pairs = std::move(now_trig);
  gather_contacts(now_contact);
  // Replaced after the gathering, which needs the old set to tell new contacts from lasting ones.
  contact_pairs = std::move(now_contact);
}

void Impl::dispatch_events() {
  // The queue is taken over before any handler runs, so nothing a handler causes can change the
  // list being walked.
  auto evs = std::move(events);
  events.clear();
  for (auto& e : evs) {
    Collider* a = e.a.get();
    Collider* b = e.b.get();
    // An event is dropped once either collider is gone, an exit included.
    if (!a || !b) continue;
    CollisionInfo about_b = info_about(*b);
    CollisionInfo about_a = info_about(*a);
    if (e.type == EventType::CollisionEnter) {
      about_b.point = about_a.point = e.point;
      // Each side's normal points from the other collider towards itself.
      about_b.normal = e.normal;
      about_a.normal = -e.normal;
      about_b.impulse = about_a.impulse = e.impulse;
      // rel_vel is a's velocity minus b's, so each side receives its own velocity relative to the
      // other. If a moves at 5 along x into a resting b, a is told 5 and b is told -5.
      about_b.relative_velocity = e.rel_vel;
      about_a.relative_velocity = -e.rel_vel;
    }
    deliver_to_side(*a, e.type, about_b);
    // Handlers on the first side may have destroyed either collider, so both references are read
    // again.
    if ((b = e.b.get()) && (a = e.a.get())) deliver_to_side(*b, e.type, about_a);
  }
  auto broken = std::move(broken_joints);
  broken_joints.clear();
  for (auto& r : broken)
    if (PointJoint* j = r.get()) {
      j->on_break.emit(*j);
      // An on_break listener may already have destroyed the joint.
      if ((j = r.get())) world->destroy(j);
    }
}

void Impl::check_joints() {
  for (auto& j : joints) {
    if (!j->constraint || !j->comp) continue;
    // The solver reports an impulse, and force is impulse over time: 2 over a substep of 0.005 s
    // is 400.
    j->last_force = std::abs(j->constraint->getAppliedImpulse()) / substep_dt;
    // Bullet disables a constraint whose impulse passes the breaking threshold, which is how a
    // break shows up here. The broken_ flag then keeps rebuild_joint from making it again before
    // dispatch_events destroys the component.
    if (!j->constraint->isEnabled()) {
      dyn->removeConstraint(j->constraint.get());
      j->constraint.reset();
      j->a = j->b = nullptr;
      j->comp->broken_ = true;
      broken_joints.emplace_back(j->comp);
    }
  }
}

}  // namespace eng::physics_detail
