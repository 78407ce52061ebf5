#pragma once
// Conversions between the engine's maths types and Bullet's (engine-internal).
#include <LinearMath/btQuaternion.h>
#include <LinearMath/btVector3.h>

#include "platform/scene/math.h"

namespace eng {
inline btVector3 bt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion bt(Quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Vec3 gl(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline Quat gl(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
}  // namespace eng
