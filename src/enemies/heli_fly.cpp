// SPDX-License-Identifier: MIT
#include "enemies/heli_fly.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "platform/core/object.h"
#include "platform/core/world.h"

namespace rl {

namespace {

constexpr double kAutoDestroyDelay = 50;

}  // namespace

void HeliFly::onCreate() {
  myTransform = &object();
  startPosition_ = myTransform->position();
  startRotation_ = myTransform->rotation();
}

void HeliFly::backToStart() {
  if (!myTransform) return;
  myTransform->setPosition(startPosition_);
  myTransform->setRotation(startRotation_);
}

void HeliFly::onStart() {
  target = world().findWithTag("Player");
}

void HeliFly::onUpdate() {
  const float dt = static_cast<float>(world().deltaTime());
  // Asked once: the first request decides when it goes, so asking every frame would change nothing.
  if (AutoDestroy && !removalAsked_) {
    removalAsked_ = true;
    world().remove(myTransform, kAutoDestroyDelay);
  }
  const Vec3 at = myTransform->position();
  if (at.y < flyingHeight && !AutoDestroy) {
    myTransform->setPosition(at + kUp * (kClimbRate * dt));
    return;
  }
  SceneObject* t = target.get();
  if (!t) return;
  const Vec3 to = t->position();
  const Vec3 flat(to.x - at.x, 0, to.z - at.z);
  if (glm::dot(flat, flat) > 1e-12f) {
    const float f = std::clamp(rotationSpeed * dt, 0.0f, 1.0f);
    myTransform->setRotation(glm::slerp(myTransform->rotation(), lookRotation(glm::normalize(flat)), f));
  }
  myTransform->setPosition(myTransform->position() + myTransform->forward() * (moveSpeed * dt));
}

}  // namespace rl
