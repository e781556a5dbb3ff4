// SPDX-License-Identifier: MIT
#include "ads/initialize_ad.h"

#include "ads/ad_manager.h"
#include "platform/core/world.h"
#include "platform/prefs/prefs.h"
#include "state/keys.h"

namespace rl {

void InitializeAd::onStart() {
  Prefs* p = world().module<Prefs>();
  if (p && !p->hasKey(keys::kRemoveAds)) p->setInt(keys::kRemoveAds, 0);
  if (p && p->getInt(keys::kRemoveAds) == 1) return;
  AdManager::Instance(world());
}

}  // namespace rl
