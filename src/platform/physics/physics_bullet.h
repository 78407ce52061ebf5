#pragma once
// Bullet access for the engine's vehicle package (engine-internal: game code never includes it,
// and it needs Bullet's include path, which only the physics and vehicle targets have).
#include <btBulletDynamicsCommon.h>

#include "platform/physics/bullet_convert.h"
#include "platform/physics/physics.h"

namespace eng::physics_bullet {

btDiscreteDynamicsWorld* world_of(PhysicsSystem& physics);
// Null until the first step or query after the body was shown.
btRigidBody* body_of(const Rigidbody& rb);
// The collider a Bullet object/child belongs to (null for none).
Collider* collider_of(const btCollisionObject* obj, int child_index);
bool is_trigger_object(const btCollisionObject* obj);
// False when a ray between the two points (world space) surely misses the object: a large
// static mesh keeps a plan map of where it has triangles, and the ray's plan bounds touch none
// of it. True whenever that cannot be told, so it is safe to skip the ray test on false only.
bool ray_may_hit(const btCollisionObject* obj, Vec3 from, Vec3 to);

}  // namespace eng::physics_bullet
