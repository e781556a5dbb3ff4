// SPDX-License-Identifier: MIT
#include "platform/core/math.h"

#include <cmath>
#include <glm/gtx/euler_angles.hpp>

namespace rl {

Quat quatFromEuler(Vec3 d) {
  const Vec3 r = glm::radians(d);
  return glm::angleAxis(r.y, Vec3(0, 1, 0)) * glm::angleAxis(r.x, Vec3(1, 0, 0)) *
         glm::angleAxis(r.z, Vec3(0, 0, 1));
}

static float wrap360(float deg) {
  float w = std::fmod(deg, 360.0f);
  if (w < 0) w += 360.0f;
  if (w >= 360.0f - 1e-4f) w = 0;
  return w;
}

Vec3 eulerFromQuat(const Quat& q) {
  float yaw = 0, pitch = 0, roll = 0;
  glm::extractEulerAngleYXZ(glm::mat4_cast(glm::normalize(q)), yaw, pitch, roll);
  return {wrap360(glm::degrees(pitch)), wrap360(glm::degrees(yaw)), wrap360(glm::degrees(roll))};
}

Quat lookRotation(Vec3 dir, Vec3 up) {
  if (glm::dot(dir, dir) < 1e-12f) return Quat(1, 0, 0, 0);
  dir = glm::normalize(dir);
  if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = std::abs(dir.y) > 0.9f ? kForward : kUp;
  const Vec3 right = glm::normalize(glm::cross(dir, up));
  const Vec3 realUp = glm::cross(right, dir);
  glm::mat3 m;
  m[0] = right;
  m[1] = realUp;
  m[2] = -dir;
  return glm::normalize(glm::quat_cast(m));
}

Quat nlerp(const Quat& a, const Quat& b, float t) {
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  Quat bb = glm::dot(a, b) < 0 ? -b : b;
  return glm::normalize(
      Quat(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t));
}

}  // namespace rl
