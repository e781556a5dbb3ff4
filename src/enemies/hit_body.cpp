// SPDX-License-Identifier: MIT
#include "enemies/hit_body.h"

#include "enemies/status_game.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"

namespace rl {

void HitBody::OnHit(const RayHit& hit, KitBullet& bullet) {
  if (StatusGame* s = object().getComponent<StatusGame>()) {
    s->noteHit(false, hit.point);
    s->ApplyDamage(bullet.damage, bullet.direction() * static_cast<float>(bullet.hitForce),
                   world().random().range(0, 2));
  }
  // Damage first: a fatal hit has swapped the enemy for its dead body before the sound and decal.
  playHitSound(hit.point);
  hitDecal(hit, bullet);
}

}  // namespace rl
