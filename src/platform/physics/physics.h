#pragma once
// Rigid-body physics on Bullet: bodies, colliders, trigger volumes, layers,
// events, ray and sphere casts, and a point joint.
//
// Contracts:
// - One PhysicsSystem per world. It plugs into the frame as a System: each
//   fixed 0.02 s step first applies the changes requested since the last
//   step, then steps Bullet, then writes dynamic bodies back to their
//   objects. Trigger and collision events are gathered in the step and
//   delivered afterwards (physics_events), through the component hooks of
//   both objects involved (and of the rigid body's object when the collider
//   sits on a child of it).
// - Adding, removing, showing or hiding bodies, colliders and joints never
//   touches Bullet directly: the change is buffered and applied before the
//   next step or query, so nothing changes while Bullet steps.
// - Transforms sync both ways: dynamic bodies write their pose to their
//   object after each step; moving a dynamic body's object from game code
//   teleports the body (velocity kept); kinematic bodies and static colliders
//   follow their objects.
// - A collider belongs to the nearest Rigidbody on its object or above it;
//   a collider without one is static. Trigger colliders never push anything;
//   they report enter / stay (every step) / exit for colliders that overlap
//   them, when at least one side moves with a rigid body.
// - Collision enter fills CollisionInfo's point, normal (pointing from the
//   other collider towards the one told), impulse and relative velocity
//   (this side's velocity minus the other's at the contact).
// - Contact groups (Collider::contact_group) drop the contacts of two bodies'
//   colliders that share a nonzero group, and only those.
// - Layers are the objects' layers 0..31; two layers collide unless
//   set_layer_collision turned the pair off. Queries take a mask of layer
//   bits and ignore trigger volumes unless asked.
// - A world holds its system in a slot of its own (PhysicsSystem::of), so
//   two worlds never share physics state.
// - This header names no Bullet type; the engine's vehicle package reaches
//   Bullet through physics_bullet.h.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "platform/scene/signal.h"
#include "platform/scene/world.h"

namespace eng {

class PhysicsSystem;
class Rigidbody;
class Collider;
namespace physics_detail {
struct Impl;
struct BodyRec;
struct ColliderRec;
struct JointRec;
}  // namespace physics_detail

inline constexpr std::uint32_t kAllLayers = 0xffffffffu;
constexpr std::uint32_t layer_bit(int layer) { return 1u << (layer & 31); }

enum class TriggerQuery { Ignore, Collide };

class Rigidbody : public Component {
  ENG_COMPONENT(Rigidbody)
 public:
  float mass = 1.0f;              // kg; at least 0.001
  bool is_kinematic = false;      // moved by its object, pushes others
  bool use_gravity = true;
  float drag = 0.0f;              // linear damping, 0..1 per second
  float angular_drag = 0.05f;
  Vec3 center_of_mass{0.0f};      // in the object's local space
  bool never_sleep = false;

  // Velocities in world space (m/s, rad/s). Writes before the body exists
  // are kept and applied when it is built.
  Vec3 velocity() const;
  void set_velocity(Vec3 v);
  Vec3 angular_velocity() const;
  void set_angular_velocity(Vec3 w);
  // Velocity of the body at a world point.
  Vec3 point_velocity(Vec3 world_point) const;
  void add_force(Vec3 force);                       // N, for the next step
  void add_impulse(Vec3 impulse);                   // N s, at once
  void add_force_at(Vec3 force, Vec3 world_point);
  void set_kinematic(bool on);
  void set_mass(float kg);
  void wake_up();
  bool sleeping() const;
  // Moves body and object together, keeping or clearing the velocity.
  void teleport(Vec3 position, Quat rotation, bool keep_velocity = true);

  void on_shown() override;
  void on_hidden() override;
  void on_destroyed() override;

 private:
  friend class PhysicsSystem;
  friend struct physics_detail::Impl;
  physics_detail::BodyRec* rec_ = nullptr;
  Vec3 pending_velocity_{0.0f};
  Vec3 pending_angular_{0.0f};
  bool has_pending_velocity_ = false;
};

enum class ColliderShape { Box, Sphere, Mesh };

class Collider : public Component {
 public:
  bool is_trigger = false;
  Vec3 center{0.0f};       // offset in the object's local space
  float friction = 0.7f;
  float restitution = 0.0f;
  // Colliders of two different rigid bodies in the same nonzero contact group
  // never touch each other (the parts that overlap at a coupling); each still
  // touches everything else. Applied when its body is (re)built.
  int contact_group = 0;

  ColliderShape shape() const { return shape_; }
  // The body it moves with, or null for a static collider.
  Rigidbody* attached_rigidbody() const;
  // Rebuilds the collider after its fields changed while shown.
  void refresh();

  void on_shown() override;
  void on_hidden() override;
  void on_destroyed() override;

 protected:
  explicit Collider(ColliderShape s) : shape_(s) {}

 private:
  friend class PhysicsSystem;
  friend struct physics_detail::Impl;
  ColliderShape shape_;
  physics_detail::ColliderRec* rec_ = nullptr;
};

class BoxCollider : public Collider {
  ENG_COMPONENT(BoxCollider)
 public:
  BoxCollider() : Collider(ColliderShape::Box) {}
  explicit BoxCollider(Vec3 sz, Vec3 c = Vec3(0.0f), bool trigger = false) : Collider(ColliderShape::Box) {
    size = sz;
    center = c;
    is_trigger = trigger;
  }
  Vec3 size{1.0f};  // full extents before the object's scale
};

class SphereCollider : public Collider {
  ENG_COMPONENT(SphereCollider)
 public:
  SphereCollider() : Collider(ColliderShape::Sphere) {}
  explicit SphereCollider(float r, Vec3 c = Vec3(0.0f), bool trigger = false) : Collider(ColliderShape::Sphere) {
    radius = r;
    center = c;
    is_trigger = trigger;
  }
  float radius = 0.5f;  // scaled by the largest scale axis
};

// Triangle mesh. Static or kinematic: a mesh on a dynamic body collides as
// the convex hull of its vertices. Triangles index `vertices` (three per
// triangle); out-of-range indices drop the triangle with a logged error.
class MeshCollider : public Collider {
  ENG_COMPONENT(MeshCollider)
 public:
  MeshCollider() : Collider(ColliderShape::Mesh) {}
  std::vector<Vec3> vertices;
  std::vector<std::uint32_t> indices;
};

// Pins a point of this object's rigid body to another body (or to the world
// when `connected_body` is null) and lets it pivot freely around it. A joint
// that meets more than `break_force` newtons breaks: `on_break` runs after
// the step and the component is destroyed at the end of the frame.
class PointJoint : public Component {
  ENG_COMPONENT(PointJoint)
 public:
  Ref<Rigidbody> connected_body;
  Vec3 anchor{0.0f};  // on this object, local space
  float break_force = std::numeric_limits<float>::infinity();
  bool enable_collision = false;  // between the two bodies
  Signal<PointJoint&> on_break;

  bool broken() const { return broken_; }
  // Rebuilds the joint after its fields changed while shown.
  void refresh();
  // Force carried at the last step, newtons.
  float applied_force() const;

  void on_shown() override;
  void on_hidden() override;
  void on_destroyed() override;

 private:
  friend class PhysicsSystem;
  friend struct physics_detail::Impl;
  physics_detail::JointRec* rec_ = nullptr;
  bool broken_ = false;
};

struct RaycastHit {
  ObjectRef object;           // the collider's object
  Ref<Collider> collider;
  Ref<Rigidbody> rigidbody;   // null for static colliders
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  float distance = 0.0f;
};

struct PhysicsSettings {
  Vec3 gravity{0.0f, -9.81f, 0.0f};
  int substeps = 2;            // Bullet steps per 0.02 s world step
  int solver_iterations = 20;  // the truck-trailer mass ratio wants more than Bullet's 10
};

struct PhysicsStats {
  int bodies = 0;
  int static_colliders = 0;
  int triggers = 0;
  int joints = 0;
  std::uint64_t steps = 0;
  // Mesh triangles read by collision and ray tests since the system was made (a cost probe).
  std::uint64_t triangles_tested = 0;
  // Static mesh colliders in the world, their triangles, and the bytes they hold: the
  // components' arrays, Bullet's copies and its trees.
  int static_meshes = 0;
  std::uint64_t static_mesh_triangles = 0;
  std::uint64_t static_mesh_bytes = 0;
};

class PhysicsSystem : public System {
 public:
  explicit PhysicsSystem(World& world, PhysicsSettings settings = {});
  ~PhysicsSystem() override;
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  // The system of a world, or null.
  static PhysicsSystem* of(const World& world);

  World& world() const { return world_; }
  Vec3 gravity() const;
  void set_gravity(Vec3 g);
  void set_layer_collision(int a, int b, bool collide);
  bool layers_collide(int a, int b) const;

  // Queries. `direction` need not be unit length; hits on colliders whose
  // object layer is outside `layer_mask` are skipped, as are triggers unless
  // `triggers` is Collide. The first hit is written to `hit` when given.
  bool raycast(Vec3 origin, Vec3 direction, float max_distance, RaycastHit* hit = nullptr,
               std::uint32_t layer_mask = kAllLayers, TriggerQuery triggers = TriggerQuery::Ignore);
  // Every hit along the ray, nearest first.
  std::vector<RaycastHit> raycast_all(Vec3 origin, Vec3 direction, float max_distance,
                                      std::uint32_t layer_mask = kAllLayers,
                                      TriggerQuery triggers = TriggerQuery::Ignore);
  // A sphere swept along the ray. Colliders the sphere already overlaps at
  // its start are not reported.
  bool sphere_cast(Vec3 origin, float radius, Vec3 direction, float max_distance, RaycastHit* hit = nullptr,
                   std::uint32_t layer_mask = kAllLayers, TriggerQuery triggers = TriggerQuery::Ignore);

  // Applies buffered changes now (never inside a step).
  void flush();
  PhysicsStats stats() const;
  // World positions of the shown rigid bodies (dynamic and kinematic, awake or asleep, also
  // those shown since the last step) whose object's layer is in `layer_mask`, written into `out`.
  void body_positions(std::vector<Vec3>& out, std::uint32_t layer_mask = kAllLayers) const;

  // Engine-side (vehicle package): work run inside every Bullet step, before
  // the bodies are integrated. Bullet access itself is in physics_bullet.h.
  using StepHook = std::function<void(float dt)>;
  int add_step_hook(StepHook hook);
  void remove_step_hook(int id);

  // System hooks.
  void physics_step(World&, float dt) override;
  void physics_events(World&) override;

 private:
  friend class Rigidbody;
  friend class Collider;
  friend class PointJoint;
  friend struct physics_detail::Impl;
  World& world_;
  std::unique_ptr<physics_detail::Impl> impl_;
};

}  // namespace eng
