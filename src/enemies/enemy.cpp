// SPDX-License-Identifier: MIT
#include "enemies/enemy.h"

#include <glm/geometric.hpp>

#include "platform/anim/anim.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace rl {

namespace {

constexpr float kRunFade = 0.3f;
constexpr float kTurnRate = 5;
constexpr int kFieldMin = -200, kFieldEnd = 200;  // draws -200..199
constexpr int kThinkMin = 100, kThinkEnd = 500;   // draws 100..499

}  // namespace

void Enemy::run() {
  if (SceneObject* m = Myself.get())
    if (ClipPlayer* p = m->getComponent<ClipPlayer>()) p->crossFade("Run", kRunFade);
}

void Enemy::onStart() {
  run();
}

void Enemy::onUpdate() {
  run();
  Random& rnd = world().random();
  if (timethink <= 0) {
    const int x = rnd.range(kFieldMin, kFieldEnd);
    const int z = rnd.range(kFieldMin, kFieldEnd);
    targetPosition = Vec3(static_cast<float>(x), 0, static_cast<float>(z));
    timethink = rnd.range(kThinkMin, kThinkEnd);
  } else {
    --timethink;
  }
  SceneObject& o = object();
  const Vec3 here = o.position();
  targetPosition.y = here.y;

  const float dt = static_cast<float>(world().deltaTime());
  const Vec3 to = targetPosition - here;
  const float dist = glm::length(to);
  if (dist > 1e-6f) o.setRotation(nlerp(o.rotation(), lookRotation(to / dist), dt * kTurnRate));
  const float step = dt * Speed;
  o.setPosition(dist <= step || dist <= 1e-6f ? targetPosition : here + to * (step / dist));
}

}  // namespace rl
