// SPDX-License-Identifier: MIT
#pragma once
// The head zone: a bullet hit damages the StatusGame on the receiver's root object (the top of the
// enemy by default) by three times the bullet's damage and chooses dead body 2; then the kit's hit
// sound and decal, as for any hit.
#include "platform/kit/kit.h"

namespace rl {

class HitHead : public HitReceiver {
 public:
  void OnHit(const RayHit& hit, KitBullet& bullet) override;
};

}  // namespace rl
