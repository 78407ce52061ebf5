// Transforms both ways: dynamic bodies write their pose to their objects after the step; objects
// moved by game code teleport their bodies; kinematic bodies and static colliders follow.
#include <cmath>

#include "platform/physics/physics_impl.h"

namespace eng::physics_detail {

namespace {
bool moved(Vec3 p, Quat q, Vec3 lp, Quat lq) {
  return glm::length(p - lp) > 1e-4f || std::abs(glm::dot(q, lq)) < 1.0f - 1e-7f;
}
}  // namespace

void Impl::write_back(BodyRec& b) {
  GameObject& o = b.comp->object();
  const btTransform& t = b.body->getWorldTransform();
  Quat r = gl(t.getRotation());
  Vec3 p = gl(t.getOrigin()) - r * b.com_scaled;
  o.set_rotation(r);
  o.set_position(p);
  b.last_pos = o.position();
  b.last_rot = o.rotation();
}

void Impl::sync_in() {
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

void Impl::sync_standalone() {
  for (auto& cp : colliders) {
    ColliderRec& c = *cp;
    if (!c.object || !c.comp) continue;
    GameObject& o = c.comp->object();
    // Most standalone colliders are scenery that never moves: an unchanged stamp skips the pose.
    const std::uint64_t stamp = o.pose_stamp();
    if (stamp == c.pose_stamp) continue;
    c.pose_stamp = stamp;
    Vec3 p = o.position();
    Quat q = o.rotation();
    if (moved(p, q, c.last_pos, c.last_rot)) {
      c.plan.clear();  // the map was of the old pose
      c.object->setWorldTransform(standalone_pose(*c.comp));
      dyn->updateSingleAabb(c.object.get());
      c.last_pos = p;
      c.last_rot = q;
    }
  }
}

void Impl::set_kinematic_substep(float f) {
  for (auto& bp : bodies) {
    BodyRec& b = *bp;
    if (!b.in_world || !b.kinematic) continue;
    btTransform t;
    t.setOrigin(b.kin_from.getOrigin().lerp(b.kin_to.getOrigin(), f));
    t.setRotation(b.kin_from.getRotation().slerp(b.kin_to.getRotation(), f));
    b.motion->setWorldTransform(t);
  }
}

}  // namespace eng::physics_detail
