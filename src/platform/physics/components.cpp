// The physics components: rigid body, colliders and point joint. They only record what changed;
// the system applies it before the next step or query.
#include <algorithm>

#include "platform/physics/physics_bullet.h"
#include "platform/physics/physics_impl.h"

namespace eng {

using physics_detail::Impl;

// ---------------- components ----------------

namespace {
// Returns null when the world has no physics system, and the callers then do nothing further. Just
// the on_shown handlers pass complain as true, and the flag in the world's slot keeps the error
// from being logged again for other components.
Impl* system_for(Component& c, bool complain) {
  Impl* m = Impl::of(c.world());
  if (!m && complain) {
    auto& slot = c.world().service<physics_detail::PhysicsSlot>();
    if (!slot.warned_missing) {
      slot.warned_missing = true;
      c.world().log().error("Physics component on " + c.object().name() + " but the world has no PhysicsSystem");
    }
  }
  return m;
}
}  // namespace

void Rigidbody::on_shown() {
  Impl* m = system_for(*this, true);
  if (!m) return;
  // The record is made on the first showing and survives hiding, so a body shown again keeps its
  // serial.
  if (!rec_) {
    auto r = std::make_unique<physics_detail::BodyRec>();
    r->comp = this;
    r->serial = m->next_serial++;
    rec_ = r.get();
    m->bodies.push_back(std::move(r));
  }
  m->mark(rec_);
  // Colliders choose their body when they are placed, so a body that appears means the ones
  // underneath must be placed again.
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
  // With comp null, flush takes the Bullet body out and then erases the record. The component
  // drops its own pointer below because the record is freed at that point.
  rec_->comp = nullptr;
  m->mark(rec_);
  m->mark_subtree_colliders(object());
  rec_ = nullptr;
}

Vec3 Rigidbody::velocity() const {
  if (auto* b = physics_bullet::body_of(*this)) return gl(b->getLinearVelocity());
  // Until a flush has put the body in the world the buffered value is reported, so a get right
  // after a set agrees with it.
  return has_pending_velocity_ ? pending_velocity_ : Vec3(0.0f);
}
void Rigidbody::set_velocity(Vec3 v) {
  if (auto* b = physics_bullet::body_of(*this)) {
    b->setLinearVelocity(bt(v));
    b->activate(true);
  } else {
    pending_velocity_ = v;
    has_pending_velocity_ = true;
  }
}
Vec3 Rigidbody::angular_velocity() const {
  if (auto* b = physics_bullet::body_of(*this)) return gl(b->getAngularVelocity());
  return has_pending_velocity_ ? pending_angular_ : Vec3(0.0f);
}
void Rigidbody::set_angular_velocity(Vec3 w) {
  if (auto* b = physics_bullet::body_of(*this)) {
    b->setAngularVelocity(bt(w));
    b->activate(true);
  } else {
    pending_angular_ = w;
    // One flag serves both buffered velocities; rebuild_body applies the two together.
    has_pending_velocity_ = true;
  }
}
Vec3 Rigidbody::point_velocity(Vec3 p) const {
  // Bullet expects the offset from the centre of mass in world axes here. With a spin of 2 rad/s
  // about y and a point 3 along x, the spin adds (0, 0, -6) to the linear velocity.
  if (auto* b = physics_bullet::body_of(*this)) return gl(b->getVelocityInLocalPoint(bt(p) - b->getCenterOfMassPosition()));
  return velocity();
}
// Unlike a velocity, a force is not buffered: without a body in the world the call has no effect.
void Rigidbody::add_force(Vec3 f) {
  if (auto* b = physics_bullet::body_of(*this)) {
    b->applyCentralForce(bt(f));
    b->activate(true);
  }
}
void Rigidbody::add_impulse(Vec3 i) {
  if (auto* b = physics_bullet::body_of(*this)) {
    b->applyCentralImpulse(bt(i));
    b->activate(true);
  }
}
void Rigidbody::add_force_at(Vec3 f, Vec3 p) {
  if (auto* b = physics_bullet::body_of(*this)) {
    b->applyForce(bt(f), bt(p) - b->getCenterOfMassPosition());
    b->activate(true);
  }
}
void Rigidbody::set_kinematic(bool on) {
  if (is_kinematic == on) return;
  is_kinematic = on;
  // The mode decides the body's mass and flags, and also the colliders' shapes, since
  // place_collider tells make_shape whether the body is dynamic.
  if (Impl* m = system_for(*this, false); m && rec_) {
    m->mark(rec_);
    m->mark_subtree_colliders(object());
  }
}
void Rigidbody::set_mass(float kg) {
  mass = kg;
  // For a kinematic body the value is just stored until it turns dynamic. Otherwise mass and
  // inertia change in place, with a floor of 0.001 because Bullet reads zero mass as static.
  if (auto* b = physics_bullet::body_of(*this); b && !is_kinematic) {
    btVector3 inertia(0, 0, 0);
    float m = std::max(kg, 0.001f);
    b->getCollisionShape()->calculateLocalInertia(m, inertia);
    b->setMassProps(m, inertia);
    b->updateInertiaTensor();
    b->activate(true);
  }
}
void Rigidbody::wake_up() {
  if (auto* b = physics_bullet::body_of(*this)) b->activate(true);
}
bool Rigidbody::sleeping() const {
  auto* b = physics_bullet::body_of(*this);
  return b && !b->isActive();
}
void Rigidbody::teleport(Vec3 p, Quat q, bool keep_velocity) {
  object().set_position(p);
  object().set_rotation(q);
  if (auto* b = physics_bullet::body_of(*this)) {
    // Bullet places a body by its centre of mass, not by the object's origin. With p at (0, 5, 0),
    // no rotation and com_scaled at (0, -0.5, 0), the body goes to (0, 4.5, 0).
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
  // A hidden body counts as none and the search does not go on further up, so its colliders are
  // then placed as static ones.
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
// Refreshed by check_joints after each step.
float PointJoint::applied_force() const { return rec_ ? rec_->last_force : 0.0f; }

}  // namespace eng
