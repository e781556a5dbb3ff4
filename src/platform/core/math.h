#pragma once
// Math types and helpers. Coordinates are right-handed: +Y up, an object looks along its -Z axis,
// +X is its right. Euler angles are degrees, applied roll (Z), then pitch (X), then yaw (Y).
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

inline constexpr Vec3 kForward{0, 0, -1};
inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kRight{1, 0, 0};

}  // namespace rl
