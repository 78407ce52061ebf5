#pragma once
// Maths types of the engine layer (GLM underneath).
#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace eng {
using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

// Rotation from Euler angles in degrees (x pitch, y yaw, z roll), applied z, x, y.
Quat euler_degrees(Vec3 deg);
Vec3 to_euler_degrees(const Quat& q);
inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kRight{1, 0, 0};

// A repeatable value in 0..1 from an index and a channel (an integer hash, the same on every build).
inline float hash01(std::uint32_t i, std::uint32_t k) {
  std::uint32_t h = i * 747796405u + k * 2891336453u + 12345u;
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return static_cast<float>(h & 0xffffffu) / 16777216.0f;
}
}  // namespace eng
