// SPDX-License-Identifier: MIT
#include "platform/core/random.h"

#include <cmath>
#include <numbers>

namespace rl {

int Random::range(int min, int max) {
  if (max <= min) return min;
  return std::uniform_int_distribution<int>(min, max - 1)(gen_);
}

float Random::range(float min, float max) {
  if (max <= min) return min;
  return min + (max - min) * value();
}

float Random::value() {
  // 24 random bits keep the result strictly below 1 in single precision.
  return static_cast<float>(gen_() >> 40) / static_cast<float>(1u << 24);
}

Quat Random::rotation() {
  // Shoemake's method: uniform over the unit quaternions.
  const double u1 = value(), u2 = value(), u3 = value();
  const double a = std::sqrt(1 - u1), b = std::sqrt(u1);
  const double t1 = 2 * std::numbers::pi * u2, t2 = 2 * std::numbers::pi * u3;
  return glm::normalize(Quat(static_cast<float>(b * std::cos(t2)), static_cast<float>(a * std::sin(t1)),
                             static_cast<float>(a * std::cos(t1)), static_cast<float>(b * std::sin(t2))));
}

}  // namespace rl
