#include "platform/physics/physics.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "platform/physics/bullet_convert.h"

namespace eng {
namespace physics_detail {

enum Kind : int { kNone = 0, kBody = 1, kStatic = 2, kTrigger = 3 };

struct BodyRec;

struct ColliderRec {
  Collider* comp = nullptr;
  std::uint64_t serial = 0;
  bool dirty = false;
  // Shape data (the mesh arrays must outlive the shapes that point at them).
  std::vector<btVector3> mesh_vertices;
  std::vector<int> mesh_indices;
  std::unique_ptr<btTriangleIndexVertexArray> mesh_array;
  std::unique_ptr<btCollisionShape> shape;
  // Standalone (static or trigger) placement.
  std::unique_ptr<btCollisionObject> object;
  Kind kind = kNone;
  Vec3 last_pos{0.0f};
  Quat last_rot{1, 0, 0, 0};
  // Large static meshes: which cells of a plan grid (x, z in world space) any triangle's bounds
  // touch, with a margin; empty when there is no map (small, moving or not a mesh).
  std::vector<std::uint64_t> plan_bits;
  float plan_x0 = 0.0f, plan_z0 = 0.0f, plan_cell = 1.0f;
  int plan_nx = 0, plan_nz = 0;
  // Compound placement.
  BodyRec* body = nullptr;
  int child_index = -1;
  bool moves_with_body() const;
  int layer() const { return comp ? comp->object().layer() : 0; }
};

struct BodyRec {
  Rigidbody* comp = nullptr;
  std::uint64_t serial = 0;
  bool dirty = false;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btSphereShape> placeholder;
  std::unique_ptr<btDefaultMotionState> motion;
  std::unique_ptr<btRigidBody> body;
  std::vector<ColliderRec*> children;
  bool in_world = false;
  bool kinematic = false;
  std::uint32_t query_bits = 0;
  Vec3 com_scaled{0.0f};
  Vec3 last_pos{0.0f};
  Quat last_rot{1, 0, 0, 0};
  btTransform kin_from, kin_to;
};

bool ColliderRec::moves_with_body() const {
  if (body) return true;
  if (!comp) return false;
  Rigidbody* rb = comp->object().get_in_parent<Rigidbody>();
  return rb && rb->is_shown();
}

struct JointRec {
  PointJoint* comp = nullptr;
  bool dirty = false;
  std::unique_ptr<btPoint2PointConstraint> constraint;
  BodyRec* a = nullptr;
  BodyRec* b = nullptr;
  float last_force = 0.0f;
};

using PairKey = std::pair<std::uint64_t, std::uint64_t>;
struct PairHash {
  std::size_t operator()(const PairKey& k) const { return std::hash<std::uint64_t>()(k.first * 1000003u ^ k.second); }
};
struct PairState {
  Ref<Collider> a, b;  // a is always the lower serial
};

struct Impl {
  PhysicsSystem* self = nullptr;
  World* world = nullptr;
  PhysicsSettings settings;
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> dyn;

  std::vector<std::unique_ptr<BodyRec>> bodies;
  std::vector<std::unique_ptr<ColliderRec>> colliders;
  std::vector<std::unique_ptr<JointRec>> joints;
  std::vector<BodyRec*> dirty_bodies;
  std::vector<ColliderRec*> dirty_colliders;
  std::vector<JointRec*> dirty_joints;
  bool any_dirty = false;
  std::uint64_t next_serial = 1;
  std::uint32_t layer_masks[32];

  std::map<int, PhysicsSystem::StepHook> hooks;
  int next_hook = 1;
  float substep_dt = 0.01f;
  std::uint64_t steps = 0;

  std::unordered_map<PairKey, PairState, PairHash> trigger_pairs, contact_pairs;
  struct Event {
    int type;  // 0 enter, 1 stay, 2 exit, 3 collision enter
    Ref<Collider> a, b;
    Vec3 point{0.0f}, normal{0.0f};
    float impulse = 0.0f;
    Vec3 rel_vel{0.0f};
  };
  std::vector<Event> events;
  std::vector<Ref<PointJoint>> broken_joints;
  bool logged_missing = false;
  std::unordered_map<const ColliderRec*, bool> trigger_moves_scratch;

  static Impl* of(const World& w) {
    PhysicsSystem* s = PhysicsSystem::of(w);
    return s ? s->impl_.get() : nullptr;
  }

  // ---- registration ----
  void mark(BodyRec* b) {
    if (b && !b->dirty) {
      b->dirty = true;
      dirty_bodies.push_back(b);
    }
    any_dirty = true;
  }
  void mark(ColliderRec* c) {
    if (c && !c->dirty) {
      c->dirty = true;
      dirty_colliders.push_back(c);
    }
    any_dirty = true;
  }
  void mark(JointRec* j) {
    if (j && !j->dirty) {
      j->dirty = true;
      dirty_joints.push_back(j);
    }
    any_dirty = true;
  }
  void mark_subtree_colliders(GameObject& o) {
    std::vector<Collider*> cs;
    o.get_all_in_children<Collider>(cs, true);
    for (Collider* c : cs)
      if (c->rec_) mark(c->rec_);
  }

  // ---- shapes ----
  std::unique_ptr<btCollisionShape> make_shape(ColliderRec& r, bool dynamic_body) {
    Collider& c = *r.comp;
    Vec3 s = glm::abs(c.object().lossy_scale());
    switch (c.shape()) {
      case ColliderShape::Box: {
        auto& b = static_cast<BoxCollider&>(c);
        Vec3 half = glm::max(glm::abs(b.size) * s * 0.5f, Vec3(0.005f));
        return std::make_unique<btBoxShape>(bt(half));
      }
      case ColliderShape::Sphere: {
        auto& sp = static_cast<SphereCollider&>(c);
        float m = std::max({s.x, s.y, s.z});
        return std::make_unique<btSphereShape>(std::max(std::abs(sp.radius) * m, 0.005f));
      }
      case ColliderShape::Mesh: {
        auto& m = static_cast<MeshCollider&>(c);
        r.mesh_vertices.clear();
        r.mesh_indices.clear();
        for (Vec3 v : m.vertices) r.mesh_vertices.push_back(bt(v * s));
        std::size_t bad = 0;
        for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
          std::uint32_t a = m.indices[i], b = m.indices[i + 1], d = m.indices[i + 2];
          if (a >= m.vertices.size() || b >= m.vertices.size() || d >= m.vertices.size()) {
            ++bad;
            continue;
          }
          r.mesh_indices.insert(r.mesh_indices.end(), {int(a), int(b), int(d)});
        }
        if (bad)
          world->log().error("MeshCollider on " + c.object().name() + ": dropped " + std::to_string(bad) +
                             " triangles with out-of-range indices");
        if (dynamic_body || r.mesh_indices.empty()) {
          if (r.mesh_vertices.empty()) return std::make_unique<btSphereShape>(0.005f);
          auto hull = std::make_unique<btConvexHullShape>();
          for (auto& v : r.mesh_vertices) hull->addPoint(v, false);
          hull->recalcLocalAabb();
          return hull;
        }
        r.mesh_array = std::make_unique<btTriangleIndexVertexArray>(
            int(r.mesh_indices.size() / 3), r.mesh_indices.data(), int(3 * sizeof(int)), int(r.mesh_vertices.size()),
            reinterpret_cast<btScalar*>(r.mesh_vertices.data()), int(sizeof(btVector3)));
        return std::make_unique<btBvhTriangleMeshShape>(r.mesh_array.get(), true);
      }
    }
    return std::make_unique<btSphereShape>(0.005f);
  }

  btTransform standalone_pose(const Collider& c) const {
    const GameObject& o = c.object();
    return btTransform(bt(o.rotation()), bt(o.transform_point(c.center)));
  }

  // ---- flushing ----
  void detach_collider(ColliderRec* c) {
    if (c->body) {
      auto& ch = c->body->children;
      ch.erase(std::remove(ch.begin(), ch.end(), c), ch.end());
      mark(c->body);
      c->body = nullptr;
      c->child_index = -1;
    }
    if (c->object) {
      dyn->removeCollisionObject(c->object.get());
      c->object.reset();
    }
    c->kind = kNone;
    c->shape.reset();
    c->mesh_array.reset();
    c->plan_bits.clear();
    c->plan_nx = c->plan_nz = 0;
  }

  static constexpr std::size_t kPlanMapMinTriangles = 256;
  static constexpr float kPlanMargin = 0.5f;  // far beyond the ray test's edge tolerance

  void build_plan_map(ColliderRec& c, const btTransform& pose) {
    c.plan_bits.clear();
    c.plan_nx = c.plan_nz = 0;
    if (!c.mesh_array || c.mesh_indices.size() < 3 * kPlanMapMinTriangles) return;
    std::vector<btVector3> w(c.mesh_vertices.size());
    float x0 = SIMD_INFINITY, z0 = SIMD_INFINITY, x1 = -SIMD_INFINITY, z1 = -SIMD_INFINITY;
    for (std::size_t i = 0; i < w.size(); ++i) {
      w[i] = pose * c.mesh_vertices[i];
      x0 = std::min(x0, float(w[i].x()));
      x1 = std::max(x1, float(w[i].x()));
      z0 = std::min(z0, float(w[i].z()));
      z1 = std::max(z1, float(w[i].z()));
    }
    if (!(std::isfinite(x0) && std::isfinite(x1) && std::isfinite(z0) && std::isfinite(z1))) return;
    x0 -= 2 * kPlanMargin;
    z0 -= 2 * kPlanMargin;
    x1 += 2 * kPlanMargin;
    z1 += 2 * kPlanMargin;
    const float cell = std::max({4.0f, (x1 - x0) / 2048.0f, (z1 - z0) / 2048.0f});
    c.plan_x0 = x0;
    c.plan_z0 = z0;
    c.plan_cell = cell;
    c.plan_nx = std::max(1, int(std::ceil((x1 - x0) / cell)));
    c.plan_nz = std::max(1, int(std::ceil((z1 - z0) / cell)));
    c.plan_bits.assign((std::size_t(c.plan_nx) * std::size_t(c.plan_nz) + 63) / 64, 0);
    for (std::size_t i = 0; i + 2 < c.mesh_indices.size(); i += 3) {
      const btVector3& a = w[std::size_t(c.mesh_indices[i])];
      const btVector3& b = w[std::size_t(c.mesh_indices[i + 1])];
      const btVector3& d = w[std::size_t(c.mesh_indices[i + 2])];
      const float lx = std::min({float(a.x()), float(b.x()), float(d.x())}) - kPlanMargin;
      const float hx = std::max({float(a.x()), float(b.x()), float(d.x())}) + kPlanMargin;
      const float lz = std::min({float(a.z()), float(b.z()), float(d.z())}) - kPlanMargin;
      const float hz = std::max({float(a.z()), float(b.z()), float(d.z())}) + kPlanMargin;
      const int cx0 = plan_index(lx, c.plan_x0, c.plan_cell, c.plan_nx), cx1 = plan_index(hx, c.plan_x0, c.plan_cell, c.plan_nx);
      const int cz0 = plan_index(lz, c.plan_z0, c.plan_cell, c.plan_nz), cz1 = plan_index(hz, c.plan_z0, c.plan_cell, c.plan_nz);
      for (int z = cz0; z <= cz1; ++z)
        for (int x = cx0; x <= cx1; ++x) {
          const std::size_t bit = std::size_t(z) * std::size_t(c.plan_nx) + std::size_t(x);
          c.plan_bits[bit / 64] |= std::uint64_t(1) << (bit % 64);
        }
    }
  }

  static int plan_index(float v, float origin, float cell, int n) {
    return std::clamp(int(std::floor((v - origin) / cell)), 0, n - 1);
  }

  static bool plan_may_hit(const ColliderRec& c, Vec3 from, Vec3 to) {
    if (c.plan_bits.empty()) return true;
    const float lx = std::min(from.x, to.x), hx = std::max(from.x, to.x);
    const float lz = std::min(from.z, to.z), hz = std::max(from.z, to.z);
    if (!(std::isfinite(lx) && std::isfinite(hx) && std::isfinite(lz) && std::isfinite(hz))) return true;
    // Outside the map: no triangle there (the map covers the whole mesh with a margin).
    const float x1 = c.plan_x0 + float(c.plan_nx) * c.plan_cell, z1 = c.plan_z0 + float(c.plan_nz) * c.plan_cell;
    if (hx < c.plan_x0 || lx > x1 || hz < c.plan_z0 || lz > z1) return false;
    const int cx0 = plan_index(lx, c.plan_x0, c.plan_cell, c.plan_nx), cx1 = plan_index(hx, c.plan_x0, c.plan_cell, c.plan_nx);
    const int cz0 = plan_index(lz, c.plan_z0, c.plan_cell, c.plan_nz), cz1 = plan_index(hz, c.plan_z0, c.plan_cell, c.plan_nz);
    if (std::int64_t(cx1 - cx0 + 1) * std::int64_t(cz1 - cz0 + 1) > 64) return true;  // a long ray: not worth it
    for (int z = cz0; z <= cz1; ++z)
      for (int x = cx0; x <= cx1; ++x) {
        const std::size_t bit = std::size_t(z) * std::size_t(c.plan_nx) + std::size_t(x);
        if (c.plan_bits[bit / 64] & (std::uint64_t(1) << (bit % 64))) return true;
      }
    return false;
  }

  void place_collider(ColliderRec* c) {
    detach_collider(c);
    if (!c->comp || !c->comp->is_shown()) return;
    Collider& comp = *c->comp;
    Rigidbody* rb = comp.is_trigger ? nullptr : comp.attached_rigidbody();
    if (rb && rb->rec_) {
      c->shape = make_shape(*c, !rb->is_kinematic);
      c->body = rb->rec_;
      c->body->children.push_back(c);
      c->kind = kBody;
      mark(c->body);
      return;
    }
    c->shape = make_shape(*c, false);
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(c->shape.get());
    obj->setWorldTransform(standalone_pose(comp));
    obj->setFriction(comp.friction);
    obj->setRestitution(comp.restitution);
    obj->setUserPointer(c);
    int layer = comp.object().layer();
    c->last_pos = comp.object().position();
    c->last_rot = comp.object().rotation();
    if (comp.is_trigger) {
      c->kind = kTrigger;
      obj->setUserIndex(kTrigger);
      obj->setCollisionFlags(obj->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE |
                             btCollisionObject::CF_STATIC_OBJECT);
      // Mask 0: the broadphase makes no pairs for triggers; the overlap test
      // after the step finds them.
      dyn->addCollisionObject(obj.get(), int(layer_bit(layer)), 0);
    } else {
      c->kind = kStatic;
      build_plan_map(*c, obj->getWorldTransform());
      obj->setUserIndex(kStatic);
      obj->setCollisionFlags(obj->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
      dyn->addCollisionObject(obj.get(), int(layer_bit(layer)), int(layer_masks[layer]));
    }
    c->object = std::move(obj);
  }

  void remove_body(BodyRec* b) {
    for (auto& j : joints)
      if (j->a == b || j->b == b) {
        if (j->constraint) dyn->removeConstraint(j->constraint.get());
        j->constraint.reset();
        j->a = j->b = nullptr;
        mark(j.get());
      }
    for (ColliderRec* c : b->children) {
      c->body = nullptr;
      c->child_index = -1;
      c->kind = kNone;
      mark(c);
    }
    b->children.clear();
    if (b->body && b->in_world) dyn->removeRigidBody(b->body.get());
    b->in_world = false;
    b->body.reset();
    b->motion.reset();
    b->compound.reset();
  }

  void rebuild_body(BodyRec* b) {
    Rigidbody& rb = *b->comp;
    GameObject& o = rb.object();
    Vec3 scale = o.lossy_scale();
    b->com_scaled = rb.center_of_mass * scale;
    Quat rot = o.rotation();
    Vec3 origin = o.transform_point(rb.center_of_mass);
    btTransform pose(bt(rot), bt(origin));
    btVector3 lin(0, 0, 0), ang(0, 0, 0);
    if (b->body && b->in_world) {
      lin = b->body->getLinearVelocity();
      ang = b->body->getAngularVelocity();
      pose = b->body->getWorldTransform();
      dyn->removeRigidBody(b->body.get());
      b->in_world = false;
    }
    auto compound = std::make_unique<btCompoundShape>(true, int(b->children.size()));
    Quat inv = glm::inverse(rot);
    float friction = 0.0f, restitution = 0.0f;
    b->query_bits = 0;
    int idx = 0;
    for (ColliderRec* c : b->children) {
      const Collider& cc = *c->comp;
      Vec3 p = inv * (cc.object().transform_point(cc.center) - origin);
      Quat q = inv * cc.object().rotation();
      compound->addChildShape(btTransform(bt(q), bt(p)), c->shape.get());
      c->child_index = idx++;
      friction += cc.friction;
      restitution += cc.restitution;
      b->query_bits |= layer_bit(cc.object().layer());
    }
    if (!b->children.empty()) {
      friction /= float(b->children.size());
      restitution /= float(b->children.size());
    } else {
      friction = 0.5f;
    }
    btCollisionShape* shape = compound.get();
    if (b->children.empty()) {
      if (!b->placeholder) b->placeholder = std::make_unique<btSphereShape>(0.05f);
      shape = b->placeholder.get();
      b->query_bits = 0;
    }
    b->kinematic = rb.is_kinematic;
    float mass = b->kinematic ? 0.0f : std::max(rb.mass, 0.001f);
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    if (!b->body) {
      b->motion = std::make_unique<btDefaultMotionState>(pose);
      btRigidBody::btRigidBodyConstructionInfo ci(mass, b->motion.get(), shape, inertia);
      b->body = std::make_unique<btRigidBody>(ci);
      b->body->setUserPointer(b);
      b->body->setUserIndex(kBody);
    } else {
      b->body->setCollisionShape(shape);
      b->body->setMassProps(mass, inertia);
      b->body->setWorldTransform(pose);
      b->motion->setWorldTransform(pose);
    }
    b->compound = std::move(compound);
    btRigidBody* body = b->body.get();
    body->setDamping(std::clamp(rb.drag, 0.0f, 1.0f), std::clamp(rb.angular_drag, 0.0f, 1.0f));
    body->setFriction(friction);
    body->setRestitution(restitution);
    int flags = body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b->kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body->setCollisionFlags(flags);
    body->updateInertiaTensor();
    int layer = o.layer();
    dyn->addRigidBody(body, int(layer_bit(layer)), int(layer_masks[layer]));
    // addRigidBody applies world gravity; a body without gravity opts out after.
    if (!rb.use_gravity) {
      body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
      body->setGravity(btVector3(0, 0, 0));
    } else {
      body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      body->setGravity(dyn->getGravity());
    }
    if (b->kinematic || rb.never_sleep) body->setActivationState(DISABLE_DEACTIVATION);
    else body->forceActivationState(ACTIVE_TAG);
    if (!b->kinematic) {
      body->setLinearVelocity(lin);
      body->setAngularVelocity(ang);
    }
    if (rb.has_pending_velocity_) {
      body->setLinearVelocity(bt(rb.pending_velocity_));
      body->setAngularVelocity(bt(rb.pending_angular_));
      rb.has_pending_velocity_ = false;
    }
    b->kin_from = b->kin_to = pose;
    b->in_world = true;
    write_back(*b);
    for (auto& j : joints)
      if (!j->constraint) mark(j.get());
  }

  void rebuild_joint(JointRec* j) {
    if (j->constraint) {
      dyn->removeConstraint(j->constraint.get());
      j->constraint.reset();
    }
    j->a = j->b = nullptr;
    if (!j->comp || !j->comp->is_shown() || j->comp->broken_) return;
    PointJoint& pj = *j->comp;
    Rigidbody* own = pj.object().get_in_parent<Rigidbody>();
    if (!own || !own->rec_ || !own->rec_->in_world) return;
    BodyRec* a = own->rec_;
    Vec3 world_anchor = pj.object().transform_point(pj.anchor);
    const btTransform& ta = a->body->getWorldTransform();
    btVector3 pa = ta.invXform(bt(world_anchor));
    Rigidbody* other = pj.connected_body.get();
    if (other && other == own) return;
    if (other) {
      if (!other->rec_ || !other->rec_->in_world) return;
      BodyRec* b = other->rec_;
      btVector3 pb = b->body->getWorldTransform().invXform(bt(world_anchor));
      j->constraint = std::make_unique<btPoint2PointConstraint>(*a->body, *b->body, pa, pb);
      j->b = b;
    } else {
      j->constraint = std::make_unique<btPoint2PointConstraint>(*a->body, pa);
    }
    j->a = a;
    j->constraint->enableFeedback(true);
    float limit = pj.break_force * substep_dt;
    j->constraint->setBreakingImpulseThreshold(std::isfinite(limit) ? limit : SIMD_INFINITY);
    dyn->addConstraint(j->constraint.get(), !pj.enable_collision);
    a->body->activate(true);
  }

  void flush() {
    if (!any_dirty) return;
    any_dirty = false;
    // Objects moved by game code first: joints anchor on the new poses.
    sync_in();
    for (std::size_t i = 0; i < dirty_bodies.size(); ++i) {
      BodyRec* b = dirty_bodies[i];
      if (!b->comp || !b->comp->is_shown()) remove_body(b);
    }
    for (std::size_t i = 0; i < dirty_colliders.size(); ++i) place_collider(dirty_colliders[i]);
    for (std::size_t i = 0; i < dirty_bodies.size(); ++i) {
      BodyRec* b = dirty_bodies[i];
      if (b->comp && b->comp->is_shown()) rebuild_body(b);
    }
    for (std::size_t i = 0; i < dirty_joints.size(); ++i) rebuild_joint(dirty_joints[i]);
    for (auto* b : dirty_bodies) b->dirty = false;
    for (auto* c : dirty_colliders) c->dirty = false;
    for (auto* j : dirty_joints) j->dirty = false;
    dirty_bodies.clear();
    dirty_colliders.clear();
    dirty_joints.clear();
    std::erase_if(colliders, [](auto& c) { return !c->comp && !c->object && !c->body; });
    std::erase_if(bodies, [](auto& b) { return !b->comp && !b->body; });
    std::erase_if(joints, [](auto& j) { return !j->comp && !j->constraint; });
    any_dirty = false;
  }

  // ---- transform sync ----
  void write_back(BodyRec& b) {
    GameObject& o = b.comp->object();
    const btTransform& t = b.body->getWorldTransform();
    Quat r = gl(t.getRotation());
    Vec3 p = gl(t.getOrigin()) - r * b.com_scaled;
    o.set_rotation(r);
    o.set_position(p);
    b.last_pos = o.position();
    b.last_rot = o.rotation();
  }

  static bool moved(Vec3 p, Quat q, Vec3 lp, Quat lq) {
    return glm::length(p - lp) > 1e-4f || std::abs(glm::dot(q, lq)) < 1.0f - 1e-7f;
  }

  void sync_in() {
    for (auto& bp : bodies) {
      BodyRec& b = *bp;
      if (!b.in_world || !b.comp) continue;
      GameObject& o = b.comp->object();
      Vec3 p = o.position();
      Quat q = o.rotation();
      btTransform target(bt(q), bt(p + q * b.com_scaled));
      if (b.kinematic) {
        b.kin_from = b.body->getWorldTransform();
        b.kin_to = target;
        b.last_pos = p;
        b.last_rot = q;
      } else if (moved(p, q, b.last_pos, b.last_rot)) {
        b.body->setWorldTransform(target);
        b.motion->setWorldTransform(target);
        b.body->setInterpolationWorldTransform(target);
        b.body->activate(true);
        b.last_pos = p;
        b.last_rot = q;
      }
    }
    sync_standalone();
  }

  void sync_standalone() {
    for (auto& cp : colliders) {
      ColliderRec& c = *cp;
      if (!c.object || !c.comp) continue;
      GameObject& o = c.comp->object();
      Vec3 p = o.position();
      Quat q = o.rotation();
      if (moved(p, q, c.last_pos, c.last_rot)) {
        c.plan_bits.clear();  // the map was of the old pose
        c.plan_nx = c.plan_nz = 0;
        c.object->setWorldTransform(standalone_pose(*c.comp));
        dyn->updateSingleAabb(c.object.get());
        c.last_pos = p;
        c.last_rot = q;
      }
    }
  }

  void set_kinematic_substep(float f) {
    for (auto& bp : bodies) {
      BodyRec& b = *bp;
      if (!b.in_world || !b.kinematic) continue;
      btTransform t;
      t.setOrigin(b.kin_from.getOrigin().lerp(b.kin_to.getOrigin(), f));
      t.setRotation(b.kin_from.getRotation().slerp(b.kin_to.getRotation(), f));
      b.motion->setWorldTransform(t);
    }
  }

  // ---- lookups ----
  ColliderRec* collider_rec(const btCollisionObject* obj, int child) const {
    if (!obj) return nullptr;
    switch (obj->getUserIndex()) {
      case kBody: {
        auto* b = static_cast<BodyRec*>(obj->getUserPointer());
        if (b->children.empty()) return nullptr;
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

  bool query_accepts(const btCollisionObject* obj, std::uint32_t mask, bool triggers) const {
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

  RaycastHit make_hit(ColliderRec* c, const btVector3& point, const btVector3& normal, float dist) const {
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

  // ---- events ----
  static PairKey key(const ColliderRec* a, const ColliderRec* b) {
    return a->serial < b->serial ? PairKey{a->serial, b->serial} : PairKey{b->serial, a->serial};
  }

  const BodyRec* owner(const ColliderRec* c) const {
    if (c->body) return c->body;
    return nullptr;
  }

  void gather_triggers(std::unordered_map<PairKey, PairState, PairHash>& now) {
    struct Cb : btCollisionWorld::ContactResultCallback {
      Impl* impl;
      ColliderRec* trig;
      bool trig_moves = false;
      Rigidbody* trig_body = nullptr;  // the rigid body the trigger rides in, if any
      const std::unordered_map<const ColliderRec*, bool>* trigger_moves = nullptr;
      std::unordered_map<PairKey, PairState, PairHash>* out;
      // Pairs that addSingleResult would drop anyway are left out before the narrowphase runs:
      // two colliders that both stand still, and a trigger against its own vehicle's body.
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (obj == trig->object.get()) return false;
        int k = obj->getUserIndex();
        if (k != kBody && k != kStatic && k != kTrigger) return false;
        if ((impl->layer_masks[trig->layer()] & std::uint32_t(proxy->m_collisionFilterGroup)) == 0) return false;
        if (k == kStatic && !trig_moves) return false;
        if (k == kTrigger && !trig_moves) {
          auto it = trigger_moves->find(static_cast<const ColliderRec*>(obj->getUserPointer()));
          if (it != trigger_moves->end() && !it->second) return false;
        }
        if (k == kBody && trig_body) {
          const auto* b = static_cast<const BodyRec*>(obj->getUserPointer());
          bool all_own = true;
          for (const ColliderRec* ch : b->children)
            if (ch->comp && ch->comp->object().get_in_parent<Rigidbody>() != trig_body) {
              all_own = false;
              break;
            }
          if (all_own) return false;
        }
        return true;
      }
      btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                               const btCollisionObjectWrapper* w1, int, int i1) override {
        if (cp.getDistance() > 0.0f) return 0;
        const btCollisionObject* o0 = w0->getCollisionObject();
        bool first_is_trig = o0 == trig->object.get();
        const btCollisionObject* other = first_is_trig ? w1->getCollisionObject() : o0;
        int idx = first_is_trig ? i1 : i0;
        ColliderRec* oc = impl->collider_rec(other, idx);
        if (!oc || !oc->comp || oc == trig) return 0;
        bool other_moves = oc->body != nullptr || (oc->kind == kTrigger && oc->moves_with_body());
        if (!trig_moves && !other_moves) return 0;
        // A vehicle's own trigger inside its own body is no event.
        if (trig->comp && oc->comp) {
          Rigidbody* r1 = trig_body;
          Rigidbody* r2 = oc->comp->object().get_in_parent<Rigidbody>();
          if (r1 && r1 == r2) return 0;
        }
        PairKey k = key(trig, oc);
        if (!out->count(k)) {
          PairState s;
          s.a = trig->serial < oc->serial ? trig->comp : oc->comp;
          s.b = trig->serial < oc->serial ? oc->comp : trig->comp;
          (*out)[k] = s;
        }
        return 0;
      }
    };
    // Whether each trigger rides in a shown rigid body, once per step.
    std::unordered_map<const ColliderRec*, bool>& moves = trigger_moves_scratch;
    moves.clear();
    for (auto& cp : colliders)
      if (cp->kind == kTrigger && cp->object) moves[cp.get()] = cp->moves_with_body();
    for (auto& cp : colliders) {
      ColliderRec* c = cp.get();
      if (c->kind != kTrigger || !c->object || !c->comp) continue;
      Cb cb;
      cb.impl = this;
      cb.trig = c;
      cb.trig_moves = moves[c];
      cb.trig_body = c->comp->object().get_in_parent<Rigidbody>();
      cb.trigger_moves = &moves;
      cb.out = &now;
      dyn->contactTest(c->object.get(), cb);
    }
  }

  void gather_contacts(std::unordered_map<PairKey, PairState, PairHash>& now) {
    int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
      btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
      int np = m->getNumContacts();
      if (np == 0) continue;
      const btCollisionObject* o0 = m->getBody0();
      const btCollisionObject* o1 = m->getBody1();
      if (o0->getUserIndex() == kTrigger || o1->getUserIndex() == kTrigger) continue;
      int best = -1;
      float depth = 0.02f;
      float impulse = 0.0f;
      for (int p = 0; p < np; ++p) {
        const btManifoldPoint& pt = m->getContactPoint(p);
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
      if (now.count(k)) continue;
      bool flip = c0->serial > c1->serial;
      PairState s;
      s.a = flip ? c1->comp : c0->comp;
      s.b = flip ? c0->comp : c1->comp;
      now[k] = s;
      if (!contact_pairs.count(k)) {
        Event e;
        e.type = 3;
        e.a = s.a;
        e.b = s.b;
        e.point = gl(pt.getPositionWorldOnB());
        // Normal pointing from b towards a.
        btVector3 nrm = pt.m_normalWorldOnB;
        e.normal = flip ? -gl(nrm) : gl(nrm);
        e.impulse = impulse;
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

  void gather_events() {
    std::unordered_map<PairKey, PairState, PairHash> now_trig, now_contact;
    gather_triggers(now_trig);
    for (auto& [k, s] : now_trig) {
      Event e;
      e.type = trigger_pairs.count(k) ? 1 : 0;
      e.a = s.a;
      e.b = s.b;
      events.push_back(e);
    }
    for (auto& [k, s] : trigger_pairs)
      if (!now_trig.count(k)) {
        Event e;
        e.type = 2;
        e.a = s.a;
        e.b = s.b;
        events.push_back(e);
      }
    trigger_pairs = std::move(now_trig);
    gather_contacts(now_contact);
    contact_pairs = std::move(now_contact);
  }

  static CollisionInfo info_about(Collider& c) {
    CollisionInfo info;
    info.object = ObjectRef(&c.object());
    info.collider = Ref<Component>(&c);
    if (Rigidbody* rb = c.attached_rigidbody()) info.rigidbody = Ref<Component>(rb);
    info.name = c.object().name();
    info.tag = c.object().tag();
    info.layer = c.object().layer();
    return info;
  }

  static void deliver(GameObject& o, int type, const CollisionInfo& info) {
    std::vector<Ref<Component>> comps;
    for (auto& c : o.components()) comps.emplace_back(c.get());
    for (auto& r : comps) {
      Component* c = r.get();
      if (!c || !c->is_shown()) continue;
      switch (type) {
        case 0: c->on_trigger_enter(info); break;
        case 1: c->on_trigger_stay(info); break;
        case 2: c->on_trigger_exit(info); break;
        default: c->on_collision_enter(info); break;
      }
    }
  }

  // Both the collider's object and its body's object hear the event.
  static void deliver_to_side(Collider& self_side, int type, const CollisionInfo& about_other) {
    GameObject* first = &self_side.object();
    deliver(*first, type, about_other);
    if (Rigidbody* rb = self_side.attached_rigidbody(); rb && &rb->object() != first)
      deliver(rb->object(), type, about_other);
  }

  void dispatch_events() {
    auto evs = std::move(events);
    events.clear();
    for (auto& e : evs) {
      Collider* a = e.a.get();
      Collider* b = e.b.get();
      if (!a || !b) continue;
      CollisionInfo about_b = info_about(*b);
      CollisionInfo about_a = info_about(*a);
      if (e.type == 3) {
        about_b.point = about_a.point = e.point;
        // Each side's normal points from the other collider towards itself.
        about_b.normal = e.normal;
        about_a.normal = -e.normal;
        about_b.impulse = about_a.impulse = e.impulse;
        about_b.relative_velocity = e.rel_vel;
        about_a.relative_velocity = -e.rel_vel;
      }
      deliver_to_side(*a, e.type, about_b);
      if ((b = e.b.get()) && (a = e.a.get())) deliver_to_side(*b, e.type, about_a);
    }
    auto broken = std::move(broken_joints);
    broken_joints.clear();
    for (auto& r : broken)
      if (PointJoint* j = r.get()) {
        j->on_break.emit(*j);
        if ((j = r.get())) world->destroy(j);
      }
  }

  void check_joints() {
    for (auto& j : joints) {
      if (!j->constraint || !j->comp) continue;
      j->last_force = std::abs(j->constraint->getAppliedImpulse()) / substep_dt;
      if (!j->constraint->isEnabled()) {
        dyn->removeConstraint(j->constraint.get());
        j->constraint.reset();
        j->a = j->b = nullptr;
        j->comp->broken_ = true;
        broken_joints.emplace_back(j->comp);
      }
    }
  }
};

namespace {
std::vector<std::pair<const World*, PhysicsSystem*>>& registry() {
  static std::vector<std::pair<const World*, PhysicsSystem*>> r;
  return r;
}

void pre_tick(btDynamicsWorld* w, btScalar dt) {
  auto* impl = static_cast<Impl*>(w->getWorldUserInfo());
  for (auto& [id, hook] : std::map<int, PhysicsSystem::StepHook>(impl->hooks)) hook(float(dt));
}
}  // namespace


}  // namespace physics_detail

using physics_detail::Impl;

// ---------------- PhysicsSystem ----------------

PhysicsSystem::PhysicsSystem(World& world, PhysicsSettings settings) : world_(world), impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.self = this;
  m.world = &world;
  m.settings = settings;
  m.settings.substeps = std::clamp(settings.substeps, 1, 16);
  m.substep_dt = World::kFixedDelta / float(m.settings.substeps);
  m.config = std::make_unique<btDefaultCollisionConfiguration>();
  m.dispatcher = std::make_unique<btCollisionDispatcher>(m.config.get());
  m.broadphase = std::make_unique<btDbvtBroadphase>();
  m.solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  m.dyn = std::make_unique<btDiscreteDynamicsWorld>(m.dispatcher.get(), m.broadphase.get(), m.solver.get(),
                                                     m.config.get());
  m.dyn->setGravity(bt(settings.gravity));
  m.dyn->getSolverInfo().m_numIterations = std::max(1, settings.solver_iterations);
  m.dyn->setForceUpdateAllAabbs(false);
  m.dyn->setInternalTickCallback(physics_detail::pre_tick, &m, true);
  for (auto& mask : m.layer_masks) mask = kAllLayers;
  auto& reg = physics_detail::registry();
  for (auto& e : reg)
    if (e.first == &world) world.log().error("PhysicsSystem: a second system for one world replaces the first");
  std::erase_if(reg, [&](auto& e) { return e.first == &world; });
  reg.emplace_back(&world, this);
  world.add_system(this);
  // Components shown before the system existed register now.
  for (GameObject* root : world.roots()) {
    std::vector<Component*> cs;
    root->get_all_in_children<Component>(cs, false);
    for (Component* c : cs)
      if (c->is_shown() && (dynamic_cast<Rigidbody*>(c) || dynamic_cast<Collider*>(c) || dynamic_cast<PointJoint*>(c)))
        c->on_shown();
  }
}

PhysicsSystem::~PhysicsSystem() {
  world_.remove_system(this);
  std::erase_if(physics_detail::registry(), [&](auto& e) { return e.second == this; });
  Impl& m = *impl_;
  for (auto& j : m.joints) {
    if (j->constraint) m.dyn->removeConstraint(j->constraint.get());
    if (j->comp) j->comp->rec_ = nullptr;
  }
  for (auto& c : m.colliders) {
    if (c->object) m.dyn->removeCollisionObject(c->object.get());
    if (c->comp) c->comp->rec_ = nullptr;
  }
  for (auto& b : m.bodies) {
    if (b->body && b->in_world) m.dyn->removeRigidBody(b->body.get());
    if (b->comp) b->comp->rec_ = nullptr;
  }
  m.joints.clear();
  m.colliders.clear();
  m.bodies.clear();
  m.dyn.reset();
}

PhysicsSystem* PhysicsSystem::of(const World& world) {
  for (auto& e : physics_detail::registry())
    if (e.first == &world) return e.second;
  return nullptr;
}

Vec3 PhysicsSystem::gravity() const { return gl(impl_->dyn->getGravity()); }
void PhysicsSystem::set_gravity(Vec3 g) {
  impl_->dyn->setGravity(bt(g));
  for (auto& b : impl_->bodies)
    if (b->body && b->comp && b->comp->use_gravity) {
      b->body->setGravity(bt(g));
      b->body->activate(true);
    }
}

void PhysicsSystem::set_layer_collision(int a, int b, bool collide) {
  a &= 31;
  b &= 31;
  auto& m = *impl_;
  if (collide) {
    m.layer_masks[a] |= layer_bit(b);
    m.layer_masks[b] |= layer_bit(a);
  } else {
    m.layer_masks[a] &= ~layer_bit(b);
    m.layer_masks[b] &= ~layer_bit(a);
  }
  for (auto& c : m.colliders) m.mark(c.get());
  for (auto& bd : m.bodies) m.mark(bd.get());
}

bool PhysicsSystem::layers_collide(int a, int b) const { return (impl_->layer_masks[a & 31] & layer_bit(b)) != 0; }

void PhysicsSystem::flush() {
  impl_->flush();
}

PhysicsStats PhysicsSystem::stats() const {
  PhysicsStats s;
  for (auto& b : impl_->bodies) s.bodies += b->in_world ? 1 : 0;
  for (auto& c : impl_->colliders) {
    if (c->kind == physics_detail::kStatic) ++s.static_colliders;
    if (c->kind == physics_detail::kTrigger) ++s.triggers;
  }
  for (auto& j : impl_->joints) s.joints += j->constraint ? 1 : 0;
  s.steps = impl_->steps;
  return s;
}

btDiscreteDynamicsWorld* PhysicsSystem::bullet_world() { return impl_->dyn.get(); }

int PhysicsSystem::add_step_hook(StepHook hook) {
  int id = impl_->next_hook++;
  impl_->hooks[id] = std::move(hook);
  return id;
}
void PhysicsSystem::remove_step_hook(int id) { impl_->hooks.erase(id); }

Collider* PhysicsSystem::collider_of(const btCollisionObject* obj, int child_index) const {
  auto* c = impl_->collider_rec(obj, child_index);
  return c ? c->comp : nullptr;
}

bool PhysicsSystem::is_trigger_object(const btCollisionObject* obj) const {
  return obj && obj->getUserIndex() == physics_detail::kTrigger;
}

bool PhysicsSystem::ray_may_hit(const btCollisionObject* obj, Vec3 from, Vec3 to) const {
  if (!obj || obj->getUserIndex() != physics_detail::kStatic) return true;
  return physics_detail::Impl::plan_may_hit(*static_cast<const physics_detail::ColliderRec*>(obj->getUserPointer()), from, to);
}

void PhysicsSystem::physics_step(World&, float dt) {
  Impl& m = *impl_;
  m.flush();
  m.sync_in();
  int n = m.settings.substeps;
  float h = dt / float(n);
  m.substep_dt = h;
  for (int i = 0; i < n; ++i) {
    m.set_kinematic_substep(float(i + 1) / float(n));
    m.dyn->stepSimulation(h, 0);
  }
  ++m.steps;
  for (auto& b : m.bodies)
    if (b->in_world && !b->kinematic && b->comp && b->body->isActive()) m.write_back(*b);
  m.check_joints();
}

void PhysicsSystem::physics_events(World&) {
  Impl& m = *impl_;
  // Changes made by every-step hooks land before the events are judged.
  m.flush();
  m.sync_standalone();
  m.dyn->updateAabbs();
  m.gather_events();
  m.dispatch_events();
}

// ---------------- queries ----------------

namespace {
struct RayClosest : btCollisionWorld::ClosestRayResultCallback {
  const Impl* impl;
  std::uint32_t mask;
  bool triggers;
  physics_detail::ColliderRec* hit_rec = nullptr;
  RayClosest(const Impl* i, const btVector3& a, const btVector3& b, std::uint32_t m, bool t)
      : ClosestRayResultCallback(a, b), impl(i), mask(m), triggers(t) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    return impl->query_accepts(static_cast<btCollisionObject*>(p->m_clientObject), mask, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    if (r.m_collisionObject->getUserIndex() != physics_detail::kBody) child = -1;
    auto* c = impl->collider_rec(r.m_collisionObject, child);
    if (!c || !c->comp || !(layer_bit(c->layer()) & mask)) return m_closestHitFraction;
    hit_rec = c;
    return ClosestRayResultCallback::addSingleResult(r, normal_in_world);
  }
};

struct RayAll : btCollisionWorld::RayResultCallback {
  const Impl* impl;
  std::uint32_t mask;
  bool triggers;
  btVector3 from, to;
  std::vector<RaycastHit> hits;
  std::vector<float> fractions;
  bool needsCollision(btBroadphaseProxy* p) const override {
    return impl->query_accepts(static_cast<btCollisionObject*>(p->m_clientObject), mask, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    if (r.m_collisionObject->getUserIndex() != physics_detail::kBody) child = -1;
    auto* c = impl->collider_rec(r.m_collisionObject, child);
    if (!c || !c->comp || !(layer_bit(c->layer()) & mask)) return 1.0f;
    btVector3 n = normal_in_world ? r.m_hitNormalLocal
                                  : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    btVector3 p = from.lerp(to, r.m_hitFraction);
    // One entry per collider: keep the nearest.
    for (std::size_t i = 0; i < hits.size(); ++i)
      if (hits[i].collider == Ref<Collider>(c->comp)) {
        if (r.m_hitFraction < fractions[i]) {
          fractions[i] = r.m_hitFraction;
          hits[i] = impl->make_hit(c, p, n.normalized(), r.m_hitFraction * (to - from).length());
        }
        return 1.0f;
      }
    fractions.push_back(r.m_hitFraction);
    hits.push_back(impl->make_hit(c, p, n.normalized(), r.m_hitFraction * (to - from).length()));
    m_collisionObject = r.m_collisionObject;
    return 1.0f;
  }
};

struct SweepClosest : btCollisionWorld::ClosestConvexResultCallback {
  const Impl* impl;
  std::uint32_t mask;
  bool triggers;
  physics_detail::ColliderRec* hit_rec = nullptr;
  SweepClosest(const Impl* i, const btVector3& a, const btVector3& b, std::uint32_t m, bool t)
      : ClosestConvexResultCallback(a, b), impl(i), mask(m), triggers(t) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    return impl->query_accepts(static_cast<btCollisionObject*>(p->m_clientObject), mask, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override {
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    if (r.m_hitCollisionObject->getUserIndex() != physics_detail::kBody) child = -1;
    auto* c = impl->collider_rec(r.m_hitCollisionObject, child);
    if (!c || !c->comp || !(layer_bit(c->layer()) & mask)) return m_closestHitFraction;
    hit_rec = c;
    return ClosestConvexResultCallback::addSingleResult(r, normal_in_world);
  }
};

bool valid_ray(Vec3 o, Vec3 d, float max_distance) {
  return std::isfinite(o.x) && std::isfinite(o.y) && std::isfinite(o.z) && std::isfinite(max_distance) &&
         max_distance > 0.0f && glm::length(d) > 1e-9f && std::isfinite(glm::length(d));
}
}  // namespace

bool PhysicsSystem::raycast(Vec3 origin, Vec3 direction, float max_distance, RaycastHit* hit, std::uint32_t layer_mask,
                            TriggerQuery triggers) {
  if (!valid_ray(origin, direction, max_distance)) return false;
  impl_->flush();
  btVector3 from = bt(origin), to = bt(origin + glm::normalize(direction) * max_distance);
  RayClosest cb(impl_.get(), from, to, layer_mask, triggers == TriggerQuery::Collide);
  impl_->dyn->rayTest(from, to, cb);
  if (!cb.hasHit() || !cb.hit_rec) return false;
  if (hit) *hit = impl_->make_hit(cb.hit_rec, cb.m_hitPointWorld, cb.m_hitNormalWorld, cb.m_closestHitFraction * max_distance);
  return true;
}

std::vector<RaycastHit> PhysicsSystem::raycast_all(Vec3 origin, Vec3 direction, float max_distance,
                                                   std::uint32_t layer_mask, TriggerQuery triggers) {
  if (!valid_ray(origin, direction, max_distance)) return {};
  impl_->flush();
  RayAll cb;
  cb.impl = impl_.get();
  cb.mask = layer_mask;
  cb.triggers = triggers == TriggerQuery::Collide;
  cb.from = bt(origin);
  cb.to = bt(origin + glm::normalize(direction) * max_distance);
  impl_->dyn->rayTest(cb.from, cb.to, cb);
  std::vector<std::size_t> order(cb.hits.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return cb.fractions[a] < cb.fractions[b]; });
  std::vector<RaycastHit> out;
  for (auto i : order) out.push_back(cb.hits[i]);
  return out;
}

bool PhysicsSystem::sphere_cast(Vec3 origin, float radius, Vec3 direction, float max_distance, RaycastHit* hit,
                                std::uint32_t layer_mask, TriggerQuery triggers) {
  if (!valid_ray(origin, direction, max_distance) || !(radius > 0.0f) || !std::isfinite(radius)) return false;
  impl_->flush();
  btSphereShape sphere(radius);
  btVector3 from = bt(origin), to = bt(origin + glm::normalize(direction) * max_distance);
  SweepClosest cb(impl_.get(), from, to, layer_mask, triggers == TriggerQuery::Collide);
  btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
  impl_->dyn->convexSweepTest(&sphere, a, b, cb);
  if (!cb.hasHit() || !cb.hit_rec) return false;
  if (hit) *hit = impl_->make_hit(cb.hit_rec, cb.m_hitPointWorld, cb.m_hitNormalWorld, cb.m_closestHitFraction * max_distance);
  return true;
}

// ---------------- components ----------------

namespace {
Impl* system_for(Component& c, bool complain) {
  Impl* m = Impl::of(c.world());
  if (!m && complain) {
    static const World* warned = nullptr;
    if (warned != &c.world()) {
      warned = &c.world();
      c.world().log().error("Physics component on " + c.object().name() + " but the world has no PhysicsSystem");
    }
  }
  return m;
}
}  // namespace

void Rigidbody::on_shown() {
  Impl* m = system_for(*this, true);
  if (!m) return;
  if (!rec_) {
    auto r = std::make_unique<physics_detail::BodyRec>();
    r->comp = this;
    r->serial = m->next_serial++;
    rec_ = r.get();
    m->bodies.push_back(std::move(r));
  }
  m->mark(rec_);
  m->mark_subtree_colliders(object());
}

void Rigidbody::on_hidden() {
  Impl* m = system_for(*this, false);
  if (!m || !rec_) return;
  m->mark(rec_);
  m->mark_subtree_colliders(object());
}

void Rigidbody::on_destroyed() {
  Impl* m = system_for(*this, false);
  if (!m || !rec_) return;
  rec_->comp = nullptr;
  m->mark(rec_);
  m->mark_subtree_colliders(object());
  rec_ = nullptr;
}

btRigidBody* Rigidbody::bullet_body() const { return rec_ && rec_->in_world ? rec_->body.get() : nullptr; }

Vec3 Rigidbody::velocity() const {
  if (auto* b = bullet_body()) return gl(b->getLinearVelocity());
  return has_pending_velocity_ ? pending_velocity_ : Vec3(0.0f);
}
void Rigidbody::set_velocity(Vec3 v) {
  if (auto* b = bullet_body()) {
    b->setLinearVelocity(bt(v));
    b->activate(true);
  } else {
    pending_velocity_ = v;
    has_pending_velocity_ = true;
  }
}
Vec3 Rigidbody::angular_velocity() const {
  if (auto* b = bullet_body()) return gl(b->getAngularVelocity());
  return has_pending_velocity_ ? pending_angular_ : Vec3(0.0f);
}
void Rigidbody::set_angular_velocity(Vec3 w) {
  if (auto* b = bullet_body()) {
    b->setAngularVelocity(bt(w));
    b->activate(true);
  } else {
    pending_angular_ = w;
    has_pending_velocity_ = true;
  }
}
Vec3 Rigidbody::point_velocity(Vec3 p) const {
  if (auto* b = bullet_body()) return gl(b->getVelocityInLocalPoint(bt(p) - b->getCenterOfMassPosition()));
  return velocity();
}
void Rigidbody::add_force(Vec3 f) {
  if (auto* b = bullet_body()) {
    b->applyCentralForce(bt(f));
    b->activate(true);
  }
}
void Rigidbody::add_impulse(Vec3 i) {
  if (auto* b = bullet_body()) {
    b->applyCentralImpulse(bt(i));
    b->activate(true);
  }
}
void Rigidbody::add_force_at(Vec3 f, Vec3 p) {
  if (auto* b = bullet_body()) {
    b->applyForce(bt(f), bt(p) - b->getCenterOfMassPosition());
    b->activate(true);
  }
}
void Rigidbody::set_kinematic(bool on) {
  if (is_kinematic == on) return;
  is_kinematic = on;
  if (Impl* m = system_for(*this, false); m && rec_) {
    m->mark(rec_);
    m->mark_subtree_colliders(object());
  }
}
void Rigidbody::set_mass(float kg) {
  mass = kg;
  if (auto* b = bullet_body(); b && !is_kinematic) {
    btVector3 inertia(0, 0, 0);
    float m = std::max(kg, 0.001f);
    b->getCollisionShape()->calculateLocalInertia(m, inertia);
    b->setMassProps(m, inertia);
    b->updateInertiaTensor();
    b->activate(true);
  }
}
void Rigidbody::wake_up() {
  if (auto* b = bullet_body()) b->activate(true);
}
bool Rigidbody::sleeping() const {
  auto* b = bullet_body();
  return b && !b->isActive();
}
void Rigidbody::teleport(Vec3 p, Quat q, bool keep_velocity) {
  object().set_position(p);
  object().set_rotation(q);
  if (auto* b = bullet_body()) {
    btTransform t(bt(q), bt(p + q * rec_->com_scaled));
    b->setWorldTransform(t);
    b->setInterpolationWorldTransform(t);
    rec_->motion->setWorldTransform(t);
    rec_->kin_from = rec_->kin_to = t;
    if (!keep_velocity) {
      b->setLinearVelocity(btVector3(0, 0, 0));
      b->setAngularVelocity(btVector3(0, 0, 0));
    }
    b->activate(true);
    rec_->last_pos = object().position();
    rec_->last_rot = object().rotation();
  }
}

Rigidbody* Collider::attached_rigidbody() const {
  Rigidbody* rb = object().get_in_parent<Rigidbody>();
  return rb && rb->is_shown() ? rb : nullptr;
}

void Collider::on_shown() {
  Impl* m = system_for(*this, true);
  if (!m) return;
  if (!rec_) {
    auto r = std::make_unique<physics_detail::ColliderRec>();
    r->comp = this;
    r->serial = m->next_serial++;
    rec_ = r.get();
    m->colliders.push_back(std::move(r));
  }
  m->mark(rec_);
}
void Collider::on_hidden() {
  if (Impl* m = system_for(*this, false); m && rec_) m->mark(rec_);
}
void Collider::on_destroyed() {
  Impl* m = system_for(*this, false);
  if (!m || !rec_) return;
  rec_->comp = nullptr;
  m->mark(rec_);
  rec_ = nullptr;
}
void Collider::refresh() {
  if (Impl* m = system_for(*this, false); m && rec_) m->mark(rec_);
}

void PointJoint::on_shown() {
  Impl* m = system_for(*this, true);
  if (!m) return;
  if (!rec_) {
    auto r = std::make_unique<physics_detail::JointRec>();
    r->comp = this;
    rec_ = r.get();
    m->joints.push_back(std::move(r));
  }
  m->mark(rec_);
}
void PointJoint::on_hidden() {
  if (Impl* m = system_for(*this, false); m && rec_) m->mark(rec_);
}
void PointJoint::on_destroyed() {
  Impl* m = system_for(*this, false);
  if (!m || !rec_) return;
  rec_->comp = nullptr;
  m->mark(rec_);
  rec_ = nullptr;
}
void PointJoint::refresh() {
  if (Impl* m = system_for(*this, false); m && rec_) m->mark(rec_);
}
float PointJoint::applied_force() const { return rec_ ? rec_->last_force : 0.0f; }

}  // namespace eng
