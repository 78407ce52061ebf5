// The physics system: set-up, the changes buffered between steps and applied before the next
// step or query, and the step itself. Shapes, sync, events and queries have sources of their own.
#include "platform/physics/physics.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_bullet.h"
#include "platform/physics/physics_impl.h"

namespace eng {
namespace physics_detail {

// Null when the world has no physics system, so callers must check before use.
Impl* Impl::of(const World& w) {
  PhysicsSystem* s = PhysicsSystem::of(w);
  return s ? s->impl_.get() : nullptr;
}

// True for a part of a body's compound, and for a standalone collider or trigger whose parent body
// is shown. The event code needs one side of a pair to move, so this decides whether a trigger can
// meet static colliders at all.
bool ColliderRec::moves_with_body() const {
  if (body) return true;
  const Rigidbody* rb = parent_body.get();
  return comp && rb && rb->is_shown();
}

// A part of a compound answers with its body, a trigger or standalone collider with the body it
// rides in. A hidden body counts as none.
Rigidbody* ColliderRec::rigidbody() const {
  Rigidbody* rb = body ? body->comp : parent_body.get();
  return rb && rb->is_shown() ? rb : nullptr;
}

// The dirty flag keeps a record in its list once, however often it changes before the next flush.
// The flag is cleared only at the end of flush, so a mark made during the flush does not list it
// twice either.
void Impl::mark(BodyRec* b) {
  if (b && !b->dirty) {
    b->dirty = true;
    dirty_bodies.push_back(b);
  }
  any_dirty = true;
}
void Impl::mark(ColliderRec* c) {
  if (c && !c->dirty) {
    c->dirty = true;
    dirty_colliders.push_back(c);
  }
  any_dirty = true;
}
void Impl::mark(JointRec* j) {
  if (j && !j->dirty) {
    j->dirty = true;
    dirty_joints.push_back(j);
  }
  any_dirty = true;
}
void Impl::mark_subtree_colliders(GameObject& o) {
  std::vector<Collider*> cs;
  o.get_all_in_children<Collider>(cs, true);
  for (Collider* c : cs)
    if (c->rec_) mark(c->rec_);
}

// Undoes place_collider and leaves an empty record that can be placed again. A body that loses a
// part is marked, because its compound still lists the shape until rebuild_body makes a new one.
// The collision object leaves the world before its shape is freed, as it points to that shape.
void Impl::detach_collider(ColliderRec* c) {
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
  c->parent_body = {};
  for (auto& p : c->mesh_parts) p = MeshPart{};
  c->plan = PlanMap{};
  // Bullet's copy of a mesh goes with its shape: a hidden collider holds none.
  c->mesh_vertices = {};
  c->mesh_indices = {};
}


// Starts from nothing each time, so it serves new, changed, hidden and destroyed colliders alike;
// the last two end after the detach. A solid collider with a registered body becomes a part of
// that body's compound and has no collision object of its own. All others, and every trigger, get
// a standalone one.
void Impl::place_collider(ColliderRec* c) {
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
  // Remembers the body a trigger rides in, so that moves_with_body can tell and the event code can
  // leave out a trigger touching its own body.
  c->parent_body = Ref<Rigidbody>(comp.object().get_in_parent<Rigidbody>());
  auto obj = std::make_unique<btCollisionObject>();
  obj->setCollisionShape(c->shape.get());
  obj->setWorldTransform(standalone_pose(comp));
  obj->setFriction(comp.friction);
  obj->setRestitution(comp.restitution);
  // The user index tells what the user pointer leads to: a ColliderRec for kStatic and kTrigger, a
  // BodyRec for kBody. The event code casts by it, so the two must always be set to match.
  obj->setUserPointer(c);
  int layer = comp.object().layer();
  c->last_pos = comp.object().position();
  c->last_rot = comp.object().rotation();
  c->pose_stamp = comp.object().pose_stamp();
  if (comp.is_trigger) {
    c->kind = kTrigger;
    obj->setUserIndex(kTrigger);
    obj->setCollisionFlags(obj->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE |
                           btCollisionObject::CF_STATIC_OBJECT);
    // Asleep as a static collider: the step does not refresh its bounds (sync_standalone does
    // when its object moves). The broadphase keeps its pairs; the step's narrowphase skips them
    // and gather_triggers tests them once after the step.
    obj->setActivationState(ISLAND_SLEEPING);
    dyn->addCollisionObject(obj.get(), int(layer_bit(layer)), int(layer_masks[layer]));
  } else {
    c->kind = kStatic;
    // Only static colliders get a plan map; ray_may_hit asks it before a ray is tested against
    // them.
    build_plan_map(*c, obj->getWorldTransform());
    obj->setUserIndex(kStatic);
    obj->setCollisionFlags(obj->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
    // Asleep, as Bullet keeps its own static bodies: the step does not refresh its bounds
    // (sync_standalone does when its object moves).
    obj->setActivationState(ISLAND_SLEEPING);
    dyn->addCollisionObject(obj.get(), int(layer_bit(layer)), int(layer_masks[layer]));
  }
  c->object = std::move(obj);
}

// Takes a hidden or destroyed body out of Bullet. Its constraints go first, since they hold
// references to the body. Its colliders and joints are marked, so the later passes of the same
// flush place the colliders anew, on their own or on another body, and try the joints again.
void Impl::remove_body(BodyRec* b) {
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
  // The body goes before the motion state and the compound it points to.
  b->body.reset();
  b->motion.reset();
  b->compound.reset();
}

// Makes the compound anew from the body's children and puts the body back with its current
// settings. It runs after place_collider, which fills the children and their shapes. The
// btRigidBody itself is kept from one rebuild to the next, so existing constraints stay attached.
void Impl::rebuild_body(BodyRec* b) {
  Rigidbody& rb = *b->comp;
  GameObject& o = rb.object();
  Vec3 scale = o.lossy_scale();
  b->com_scaled = rb.center_of_mass * scale;
  Quat rot = o.rotation();
  Vec3 origin = o.transform_point(rb.center_of_mass);
  btTransform pose(bt(rot), bt(origin));
  btVector3 lin(0, 0, 0), ang(0, 0, 0);
  // A body already in the world keeps its velocities and Bullet's pose. It must leave the world
  // while mass, shape and flags change, because Bullet sorts it by them when it is added.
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
    // Bullet takes a body's origin as its centre of mass, so parts are placed relative to that.
    // With the centre of mass at (0, -0.5, 0) and a collider centred at (0, 1, 0) on the same
    // unrotated, unscaled object, the part sits at (0, 1.5, 0).
    Vec3 p = inv * (cc.object().transform_point(cc.center) - origin);
    Quat q = inv * cc.object().rotation();
    c->shape->setUserIndex(cc.contact_group);
    compound->addChildShape(btTransform(bt(q), bt(p)), c->shape.get());
    // Counts in step with addChildShape, since Bullet names the part that was hit by its index in
    // the compound and the event code looks up the collider by that number.
    c->child_index = idx++;
    friction += cc.friction;
    restitution += cc.restitution;
    b->query_bits |= layer_bit(cc.object().layer());
  }
  // A body has one friction and one restitution, the mean of its parts: 0.4 and 0.8 give 0.6.
  // Without parts, friction is 0.5 and restitution 0.
  if (!b->children.empty()) {
    friction /= float(b->children.size());
    restitution /= float(b->children.size());
  } else {
    friction = 0.5f;
  }
  btCollisionShape* shape = compound.get();
  // Bullet needs a shape for inertia and bounds, so a body without colliders gets a 5 cm sphere,
  // made once and kept for later rebuilds.
  if (b->children.empty()) {
    if (!b->placeholder) b->placeholder = std::make_unique<btSphereShape>(0.05f);
    shape = b->placeholder.get();
    b->query_bits = 0;
  }
  b->kinematic = rb.is_kinematic;
  // Bullet takes mass 0 as immovable, which a kinematic body must be. A dynamic body gets at least
  // 0.001, so a mass of zero or less cannot freeze it.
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
    // Bullet reads a kinematic body's pose from its motion state, so a stale one would pull the
    // body back.
    b->motion->setWorldTransform(pose);
  }
  // The previous compound is freed here, after the body has been given its new shape.
  b->compound = std::move(compound);
  btRigidBody* body = b->body.get();
  body->setDamping(std::clamp(rb.drag, 0.0f, 1.0f), std::clamp(rb.angular_drag, 0.0f, 1.0f));
  body->setFriction(friction);
  body->setRestitution(restitution);
  // Mass 0 makes Bullet set the static flag by itself. Both flags are cleared first, so a
  // kinematic body is not also static and one turned dynamic loses its old flag.
  int flags = body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (b->kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  body->setCollisionFlags(flags);
  body->updateInertiaTensor();
  int layer = o.layer();
  // The whole body is filtered by the layer of its own object, whatever layers its colliders are
  // on; those are gathered in query_bits.
  dyn->addRigidBody(body, int(layer_bit(layer)), int(layer_masks[layer]));
  // addRigidBody applies world gravity; a body without gravity opts out after.
  if (!rb.use_gravity) {
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(btVector3(0, 0, 0));
  } else {
    body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(dyn->getGravity());
  }
  // Bullet must not put a kinematic body to sleep, or it would stop following its object.
  if (b->kinematic || rb.never_sleep) body->setActivationState(DISABLE_DEACTIVATION);
  else body->forceActivationState(ACTIVE_TAG);
  if (!b->kinematic) {
    body->setLinearVelocity(lin);
    body->setAngularVelocity(ang);
  }
  // A velocity waiting on the component wins over the one carried across the rebuild, and is used
  // once.
  if (rb.has_pending_velocity_) {
    body->setLinearVelocity(bt(rb.pending_velocity_));
    body->setAngularVelocity(bt(rb.pending_angular_));
    rb.has_pending_velocity_ = false;
  }
  // Start and goal of the kinematic move are both the present pose, so no move from before the
  // rebuild is left over.
  b->kin_from = b->kin_to = pose;
  b->in_world = true;
  write_back(*b);
  // A joint without a constraint may have been waiting for this body to enter the world, so each
  // is tried again. Broken ones drop out in rebuild_joint.
  for (auto& j : joints)
    if (!j->constraint) mark(j.get());
}

// Drops the old constraint and makes a new one when the joint is shown, unbroken and its bodies
// are in the world. Otherwise it stays without one until marked again, which rebuild_body does
// when a body arrives.
void Impl::rebuild_joint(JointRec* j) {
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
  // The one world anchor is expressed in each body's frame, so the joint starts without a pull.
  // With unrotated bodies at x = 0 and x = 5 and the anchor at x = 2, the pivots are 2 and -3.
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
    // Without a connected body the anchor is pinned to a fixed point in the world.
    j->constraint = std::make_unique<btPoint2PointConstraint>(*a->body, pa);
  }
  j->a = a;
  j->constraint->enableFeedback(true);
  // Bullet compares impulses, so the force is multiplied by the substep: 6000 N at 0.01 s gives 60
  // N s. check_joints divides by the same time to get the force back. An infinite force makes a
  // joint that does not break.
  float limit = pj.break_force * substep_dt;
  j->constraint->setBreakingImpulseThreshold(std::isfinite(limit) ? limit : SIMD_INFINITY);
  // Bullet's second argument asks whether to disable collisions between the two bodies, hence the
  // negation.
  dyn->addConstraint(j->constraint.get(), !pj.enable_collision);
  a->body->activate(true);
}

// Applies the buffered changes in an order where each pass feeds only later ones: removed bodies
// mark colliders and joints, placed colliders mark bodies, and rebuilt bodies mark joints.
// Swapping passes would build compounds from old shapes or tie joints to bodies not yet in the
// world.
void Impl::flush() {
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
  // A record goes only when both its component and its Bullet object are gone. The dirty lists are
  // emptied before this, as they hold plain pointers to the records.
  std::erase_if(colliders, [](auto& c) { return !c->comp && !c->object && !c->body; });
  std::erase_if(bodies, [](auto& b) { return !b->comp && !b->body; });
  std::erase_if(joints, [](auto& j) { return !j->comp && !j->constraint; });
  // The passes above call mark, which sets the flag again.
  any_dirty = false;
}

namespace {
// Bullet calls this at the start of each substep, with the substep's length. It walks a copy of
// the hooks, so a hook may add or remove hooks; one removed here still runs in this substep.
void pre_tick(btDynamicsWorld* w, btScalar dt) {
  auto* impl = static_cast<Impl*>(w->getWorldUserInfo());
  for (auto& [id, hook] : std::map<int, PhysicsSystem::StepHook>(impl->hooks)) hook(float(dt));
}

// The step's narrowphase leaves trigger pairs alone: gather_triggers tests them after the step.
void near_callback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  if (static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject)->getUserIndex() == kTrigger ||
      static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject)->getUserIndex() == kTrigger)
    return;
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}
}  // namespace

}  // namespace physics_detail

using physics_detail::Impl;
using physics_detail::near_callback;
using physics_detail::pre_tick;

// ---------------- PhysicsSystem ----------------

PhysicsSystem::PhysicsSystem(World& world, PhysicsSettings settings) : world_(world), impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.self = this;
  m.world = &world;
  m.settings = settings;
  // At least 1, since the step time is divided by it, and at most 16: 0 becomes 1 and 40 becomes
  // 16.
  m.settings.substeps = std::clamp(settings.substeps, 1, 16);
  m.substep_dt = World::kFixedDelta / float(m.settings.substeps);
  // Pools sized for a few hundred touching pairs, not Bullet's 4096 (3.6 MB held from the start);
  // beyond them Bullet allocates as it needs.
  btDefaultCollisionConstructionInfo pools;
  pools.m_defaultMaxPersistentManifoldPoolSize = 512;
  pools.m_defaultMaxCollisionAlgorithmPoolSize = 512;
  m.config = std::make_unique<btDefaultCollisionConfiguration>(pools);
  m.dispatcher = std::make_unique<btCollisionDispatcher>(m.config.get());
  m.dispatcher->setNearCallback(near_callback);
  m.broadphase = std::make_unique<btDbvtBroadphase>();
  m.solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  // The dynamics world keeps plain pointers to the four objects passed in, so they must outlive
  // it; the destructor resets it first.
  m.dyn = std::make_unique<btDiscreteDynamicsWorld>(m.dispatcher.get(), m.broadphase.get(), m.solver.get(),
                                                     m.config.get());
  m.dyn->setGravity(bt(settings.gravity));
  m.dyn->getSolverInfo().m_numIterations = std::max(1, settings.solver_iterations);
  // Bullet then refreshes the bounds of active objects only, so sleeping static colliders and
  // triggers cost the step nothing here.
  m.dyn->setForceUpdateAllAabbs(false);
  // The last argument makes it run before each substep rather than after; &m comes back as the
  // world's user info.
  m.dyn->setInternalTickCallback(pre_tick, &m, true);
  m.dyn->getPairCache()->setOverlapFilterCallback(&m.pair_filter);
  // Bullet asks these for every pair of body parts it is about to test.
  gCompoundCompoundChildShapePairCallback = &physics_detail::parts_may_touch;
  // Both callbacks are globals of Bullet, shared by every physics world in the process.
  gCompoundChildShapePairCallback = &physics_detail::parts_may_touch;
  for (auto& mask : m.layer_masks) mask = kAllLayers;
  auto& slot = world.service<physics_detail::PhysicsSlot>();
  if (slot.system) world.log().error("PhysicsSystem: a second system for one world replaces the first");
  slot.system = this;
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

// Constraints leave first because they refer to bodies. Components can outlive the system, so
// their rec_ pointers are cleared before the records go.
PhysicsSystem::~PhysicsSystem() {
  world_.remove_system(this);
  // Clears the slot only if it still names this system; a second one may have taken it over.
  if (auto* slot = world_.find_service<physics_detail::PhysicsSlot>(); slot && slot->system == this)
    slot->system = nullptr;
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
  auto* slot = world.find_service<physics_detail::PhysicsSlot>();
  return slot ? slot->system : nullptr;
}

Vec3 PhysicsSystem::gravity() const { return gl(impl_->dyn->getGravity()); }
void PhysicsSystem::set_gravity(Vec3 g) {
  impl_->dyn->setGravity(bt(g));
  // Bullet's own call passes the new gravity on to awake bodies only, so sleeping ones are set and
  // woken here. Bodies without gravity are left as they are.
  for (auto& b : impl_->bodies)
    if (b->body && b->comp && b->comp->use_gravity) {
      b->body->setGravity(bt(g));
      b->body->activate(true);
    }
}

// Layer numbers wrap at 32, so 32 means layer 0, and the masks of both layers change together.
// Bullet copies the mask when an object is added, so every collider and body is marked to be added
// again at the next flush.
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

// Replaces what is in `out`. Shown bodies still waiting for a flush are included, with the
// positions of their objects.
void PhysicsSystem::body_positions(std::vector<Vec3>& out, std::uint32_t layer_mask) const {
  out.clear();
  for (auto& b : impl_->bodies)
    if (b->comp && (b->in_world || b->comp->is_shown()) && (layer_mask & layer_bit(b->comp->object().layer())))
      out.push_back(b->comp->object().position());
}

PhysicsStats PhysicsSystem::stats() const {
  PhysicsStats s;
  for (auto& b : impl_->bodies) s.bodies += b->in_world ? 1 : 0;
  auto tree_bytes = [](const btCollisionShape* shape) -> std::uint64_t {
    // Bullet's accessors are not const; they are only read here.
    auto* mesh = dynamic_cast<btBvhTriangleMeshShape*>(const_cast<btCollisionShape*>(shape));
    btOptimizedBvh* bvh = mesh ? mesh->getOptimizedBvh() : nullptr;
    if (!bvh) return 0;
    // Counts capacity rather than size, as that is the memory held.
    return std::uint64_t(bvh->getQuantizedNodeArray().capacity() + bvh->getLeafNodeArray().capacity()) *
               sizeof(btQuantizedBvhNode) +
           std::uint64_t(bvh->getSubtreeInfoArray().capacity()) * sizeof(btBvhSubtreeInfo) + sizeof(btOptimizedBvh);
  };
  for (auto& c : impl_->colliders) {
    if (c->kind == physics_detail::kStatic && c->comp && c->comp->shape() == ColliderShape::Mesh) {
      const auto& mc = static_cast<const MeshCollider&>(*c->comp);
      ++s.static_meshes;
      s.static_mesh_triangles += c->mesh_indices.size() / 3;
      // Adds up the component's own vertices and indices, Bullet's copy, the plan map and the
      // search trees, so a mesh held twice counts twice.
      std::uint64_t bytes = mc.vertices.capacity() * sizeof(Vec3) + mc.indices.capacity() * sizeof(std::uint32_t) +
                            c->mesh_vertices.capacity() * sizeof(btVector3) + c->mesh_indices.capacity() * sizeof(int) +
                            c->plan.bits.capacity() * sizeof(std::uint64_t) + tree_bytes(c->shape.get());
      for (const auto& p : c->mesh_parts) bytes += p.indices.capacity() * sizeof(int) + tree_bytes(p.shape.get());
      s.static_mesh_bytes += bytes;
    }
    if (c->kind == physics_detail::kStatic) ++s.static_colliders;
    if (c->kind == physics_detail::kTrigger) ++s.triggers;
  }
  for (auto& j : impl_->joints) s.joints += j->constraint ? 1 : 0;
  s.steps = impl_->steps;
  s.triangles_tested = impl_->triangles_tested;
  return s;
}

// Hooks run in the order they were added, since ids only grow and the map is walked by id. Each
// runs once per substep, not once per step.
int PhysicsSystem::add_step_hook(StepHook hook) {
  int id = impl_->next_hook++;
  impl_->hooks[id] = std::move(hook);
  return id;
}
void PhysicsSystem::remove_step_hook(int id) { impl_->hooks.erase(id); }

// Brings Bullet up to date with the objects, advances it in equal substeps, then writes the
// results back. Broken joints are only noted here; physics_events reports them.
void PhysicsSystem::physics_step(World&, float dt) {
  Impl& m = *impl_;
  m.flush();
  // flush returns early when nothing is marked, so objects that merely moved are picked up here.
  m.sync_in();
  int n = m.settings.substeps;
  float h = dt / float(n);
  m.substep_dt = h;
  for (int i = 0; i < n; ++i) {
    // The share of the step's kinematic move reached by the end of this substep: with 4 substeps
    // 0.25, 0.5, 0.75 and 1.
    m.set_kinematic_substep(float(i + 1) / float(n));
    // With 0 as the limit Bullet takes h as exactly one step and carries no remainder over. It
    // clears applied forces at the end of each call, so a force meant for the whole step has to be
    // applied by a hook in every substep.
    m.dyn->stepSimulation(h, 0);
  }
  ++m.steps;
  // Sleeping bodies have not moved, and kinematic ones follow their objects rather than lead them.
  for (auto& b : m.bodies)
    if (b->in_world && !b->kinematic && b->comp && b->body->isActive()) m.write_back(*b);
  // Reads the impulses of the last substep and finds the constraints Bullet disabled for passing
  // their limit.
  m.check_joints();
}

void PhysicsSystem::physics_events(World&) {
  Impl& m = *impl_;
  // Changes made by every-step hooks land before the events are judged.
  m.flush();
  m.sync_standalone();
  // Trigger overlaps are read from the broadphase's pairs, so bounds must be current before
  // gathering. Delivery comes last, when handlers may change the world; their changes wait for a
  // later flush.
  m.dyn->updateAabbs();
  m.gather_events();
  m.dispatch_events();
}

// ---------------- Bullet access (vehicle package) ----------------

namespace physics_bullet {

btDiscreteDynamicsWorld* world_of(PhysicsSystem& physics) { return Impl::of(physics).dyn.get(); }

// Null until the first flush has built the body, and again once it is removed. The pointer
// survives rebuilds but not remove_body, so ask again rather than keep it.
btRigidBody* body_of(const Rigidbody& rb) {
  physics_detail::BodyRec* r = Impl::rec(rb);
  return r && r->in_world ? r->body.get() : nullptr;
}

// `child_index` picks the part when the object is a body's compound. Null when the collider's
// component is gone.
Collider* collider_of(const btCollisionObject* obj, int child_index) {
  physics_detail::ColliderRec* c = Impl::collider_rec(obj, child_index);
  return c ? c->comp : nullptr;
}

bool is_trigger_object(const btCollisionObject* obj) { return obj && obj->getUserIndex() == physics_detail::kTrigger; }

// False means the ray can skip this object. Whatever is not a static collider answers true, as it
// has no plan map to rule it out.
bool ray_may_hit(const btCollisionObject* obj, Vec3 from, Vec3 to) {
  if (!obj || obj->getUserIndex() != physics_detail::kStatic) return true;
  return static_cast<const physics_detail::ColliderRec*>(obj->getUserPointer())->plan.may_hit(from, to);
}

}  // namespace physics_bullet

}  // namespace eng
