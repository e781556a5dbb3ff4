// SPDX-License-Identifier: MIT
#pragma once
// A body or limb zone: a bullet hit damages the StatusGame on the zone's own object by the bullet's
// damage and chooses dead body 0 or 1 at random; then the kit's hit sound and decal, as for any hit.
// A zone on an object without its own StatusGame does no damage.
#include "platform/kit/kit.h"

namespace rl {

class HitBody : public HitReceiver {
 public:
  void OnHit(const RayHit& hit, KitBullet& bullet) override;
};

}  // namespace rl
