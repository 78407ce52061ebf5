#pragma once
// The physics module's own state (engine-internal, included by the physics sources only): the
// records that tie components to Bullet objects and the system's implementation, whose parts
// live in one source each: physics.cpp (set-up and buffered changes), shapes.cpp (shapes and the
// plan map), sync.cpp (object transforms <-> Bullet), events.cpp (trigger and collision events),
// queries.cpp (ray and sphere casts).
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/physics/bullet_convert.h"
#include "platform/physics/physics.h"

namespace eng::physics_detail {

// What a Bullet object's user index says it is; its user pointer is the matching record.
enum Kind : int { kNone = 0, kBody = 1, kStatic = 2, kTrigger = 3 };

struct BodyRec;

// Where a static mesh has triangles, in plan (x, z in world space): a bit per grid cell that any
// ordinary triangle's bounds touch (with a margin), and the plan bounds of the few triangles too
// large for the grid, tested one by one. Empty when there is no map (small, moving or no mesh).
struct PlanMap {
  std::vector<std::uint64_t> bits;
  float x0 = 0.0f, z0 = 0.0f, cell = 1.0f;
  int nx = 0, nz = 0;
  std::vector<Vec4> big;  // min x, min z, max x, max z
  bool empty() const { return nx == 0; }
  void clear() {
    bits.clear();
    big.clear();
    nx = nz = 0;
  }
  // False only when no triangle can lie under the ray's plan bounds.
  bool may_hit(Vec3 from, Vec3 to) const;
};

// Bullet reads mesh triangles through this; counting the reads tells how many triangles
// collision and ray tests looked at.
struct CountingMeshArray : btTriangleIndexVertexArray {
  std::uint64_t* counter = nullptr;
  using btTriangleIndexVertexArray::btTriangleIndexVertexArray;
  void getLockedReadOnlyVertexIndexBase(const unsigned char** vertexbase, int& numverts, PHY_ScalarType& type,
                                        int& stride, const unsigned char** indexbase, int& indexstride, int& numfaces,
                                        PHY_ScalarType& indicestype, int subpart) const override {
    if (counter) ++*counter;
    btTriangleIndexVertexArray::getLockedReadOnlyVertexIndexBase(vertexbase, numverts, type, stride, indexbase,
                                                                 indexstride, numfaces, indicestype, subpart);
  }
};

// Bullet's view of a static mesh, or of one part of it when its oversized triangles are kept
// apart (part 1) so that they do not stretch the tree of the ordinary ones (part 0). `indices` and
// `shape` are used by split meshes only; a whole mesh reads the collider's indices.
struct MeshPart {
  std::vector<int> indices;
  std::unique_ptr<CountingMeshArray> array;
  std::unique_ptr<btBvhTriangleMeshShape> shape;
};

struct ColliderRec {
  Collider* comp = nullptr;
  std::uint64_t serial = 0;
  bool dirty = false;
  // Shape data (the mesh arrays must outlive the shapes that point at them).
  std::vector<btVector3> mesh_vertices;
  std::vector<int> mesh_indices;
  MeshPart mesh_parts[2];
  std::unique_ptr<btCollisionShape> shape;
  // Standalone (static or trigger) placement.
  std::unique_ptr<btCollisionObject> object;
  Kind kind = kNone;
  Vec3 last_pos{0.0f};
  Quat last_rot{1, 0, 0, 0};
  std::uint64_t pose_stamp = 0;  // the object's pose stamp when last_pos / last_rot were taken
  PlanMap plan;
  // Compound placement.
  BodyRec* body = nullptr;
  int child_index = -1;
  // The rigid body above a standalone collider when it was placed (a trigger riding a vehicle),
  // kept so that the step asks no object for it.
  Ref<Rigidbody> parent_body;
  bool moves_with_body() const;
  // The rigid body it moves with now, if any.
  Rigidbody* rigidbody() const;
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
using PairMap = std::unordered_map<PairKey, PairState, PairHash>;

enum class EventType : int { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };

struct Event {
  EventType type = EventType::TriggerEnter;
  Ref<Collider> a, b;
  Vec3 point{0.0f}, normal{0.0f};
  float impulse = 0.0f;
  Vec3 rel_vel{0.0f};
};

// Broadphase pairs by layer masks, but never two static colliders: a world of many static
// meshes side by side would otherwise keep a pair for every two that touch. A trigger volume
// pairs with bodies, and with static colliders and other triggers only when one of the two rides
// a body: the overlaps that can make an event, which the step's pairs then hold (see
// gather_triggers).
struct PairFilter : btOverlapFilterCallback {
  static bool rides(const btCollisionObject* o) {
    return o->getUserIndex() == kTrigger && static_cast<const ColliderRec*>(o->getUserPointer())->parent_body;
  }
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) || !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
      return false;
    const auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
    const auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
    if (oa->getUserIndex() == kTrigger || ob->getUserIndex() == kTrigger)
      return oa->getUserIndex() == kBody || ob->getUserIndex() == kBody || rides(oa) || rides(ob);
    return !(oa->isStaticObject() && ob->isStaticObject());
  }
};

// Two parts of different bodies in one positive contact group do not touch. A body's part shape
// carries its collider's group in its user index; other shapes keep Bullet's -1.
inline bool parts_may_touch(const btCollisionShape* a, const btCollisionShape* b) {
  int ga = a->getUserIndex(), gb = b->getUserIndex();
  return ga <= 0 || ga != gb;
}

// The world's slot for its physics system: one per world, so two worlds never share physics.
struct PhysicsSlot : Service {
  explicit PhysicsSlot(World&) {}
  PhysicsSystem* system = nullptr;
  bool warned_missing = false;  // "no PhysicsSystem" is logged once per world
};

struct Impl {
  PhysicsSystem* self = nullptr;
  World* world = nullptr;
  PhysicsSettings settings;
  PairFilter pair_filter;  // before the Bullet parts: outlives them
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
  std::uint64_t triangles_tested = 0;

  PairMap trigger_pairs, contact_pairs;
  std::vector<Event> events;
  std::vector<Ref<PointJoint>> broken_joints;

  static Impl* of(const World& w);
  // The rigid body a collider moves with, as the physics world last placed it.
  static Rigidbody* body_of(const Collider& c) { return c.rec_ ? c.rec_->rigidbody() : c.attached_rigidbody(); }
  static Impl& of(const PhysicsSystem& s) { return *s.impl_; }
  static BodyRec* rec(const Rigidbody& rb) { return rb.rec_; }

  // ---- buffered changes (physics.cpp) ----
  void mark(BodyRec* b);
  void mark(ColliderRec* c);
  void mark(JointRec* j);
  void mark_subtree_colliders(GameObject& o);
  void detach_collider(ColliderRec* c);
  void place_collider(ColliderRec* c);
  void remove_body(BodyRec* b);
  void rebuild_body(BodyRec* b);
  void rebuild_joint(JointRec* j);
  void flush();

  // ---- shapes and the plan map (shapes.cpp) ----
  std::unique_ptr<btCollisionShape> make_shape(ColliderRec& r, bool dynamic_body);
  void build_plan_map(ColliderRec& c, const btTransform& pose);
  static btTransform standalone_pose(const Collider& c);

  // ---- transform sync (sync.cpp) ----
  void write_back(BodyRec& b);
  void sync_in();
  void sync_standalone();
  void set_kinematic_substep(float f);

  // ---- events (events.cpp) ----
  void gather_triggers(PairMap& now);
  void test_trigger(ColliderRec& trig, btCollisionObject* other, PairMap& now);
  void gather_contacts(PairMap& now);
  void gather_events();
  void dispatch_events();
  void check_joints();

  // ---- lookups and queries (queries.cpp) ----
  static ColliderRec* collider_rec(const btCollisionObject* obj, int child);
  // The collider a query hit (the child of a body's compound shape it names), or null when
  // there is none or its layer is outside the mask.
  ColliderRec* hit_collider(const btCollisionObject* obj, const btCollisionWorld::LocalShapeInfo* info,
                            std::uint32_t mask) const;
  bool query_accepts(const btCollisionObject* obj, std::uint32_t mask, bool triggers) const;
  RaycastHit make_hit(ColliderRec* c, const btVector3& point, const btVector3& normal, float dist) const;
};

}  // namespace eng::physics_detail
