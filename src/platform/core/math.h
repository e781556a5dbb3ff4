// SPDX-License-Identifier: MIT
#pragma once
// Math types and helpers. Coordinates are right-handed: +Y up, an object looks along its -Z axis,
// +X is its right. Euler angles are degrees, applied roll (Z), then pitch (X), then yaw (Y).
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace rl {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

Quat quatFromEuler(Vec3 degrees);
Vec3 eulerFromQuat(const Quat& q);  // each angle in [0, 360)
// Rotation whose forward (-Z) points along dir, with up as close to `up` as possible.
Quat lookRotation(Vec3 dir, Vec3 up = Vec3(0, 1, 0));
// Normalised linear interpolation of quaternions along the shorter arc, t clamped to [0, 1].
Quat nlerp(const Quat& a, const Quat& b, float t);

// glm::normalize of a quaternion, the same steps written inline (glm's is called out of line), so the
// values are the same to the bit.
inline Quat normalizeQuat(const Quat& q) {
  const float len = std::sqrt((q.w * q.w + q.x * q.x) + (q.y * q.y + q.z * q.z));
  if (len <= 0) return Quat(1, 0, 0, 0);
  const float inv = 1 / len;
  return Quat(q.w * inv, q.x * inv, q.y * inv, q.z * inv);
}

inline constexpr Vec3 kForward{0, 0, -1};
inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kRight{1, 0, 0};

}  // namespace rl
