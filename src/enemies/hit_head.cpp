// SPDX-License-Identifier: MIT
#include "enemies/hit_head.h"

#include <climits>

#include "enemies/status_game.h"
#include "platform/core/object.h"
#include "platform/physics/physics.h"

namespace rl {

namespace {

constexpr int kHeadFactor = 3;

}  // namespace

void HitHead::OnHit(const RayHit& hit, KitBullet& bullet) {
  if (SceneObject* r = root.get())
    if (StatusGame* s = r->getComponent<StatusGame>()) {
      // A scene may set any bullet damage; the triple must not overflow.
      const long long tripled = static_cast<long long>(bullet.damage) * kHeadFactor;
      const int damage =
          tripled > INT_MAX ? INT_MAX : (tripled < INT_MIN ? INT_MIN : static_cast<int>(tripled));
      s->noteHit(true, hit.point);
      s->ApplyDamage(damage, bullet.direction() * static_cast<float>(bullet.hitForce),
                     StatusGame::kHeadDeadBody);
    }
  playHitSound(hit.point);
  hitDecal(hit, bullet);
}

}  // namespace rl
