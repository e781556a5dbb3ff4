// SPDX-License-Identifier: MIT
#pragma once
// The game's advertising: the ad manager and its accessor.
#include "ads/ad_manager.h"
#include "platform/core/registry.h"

namespace rl {

struct Folder;
void registerAdComponents(Registry& r);
// The ad manager and the console's "ads".
const Folder& adsFolder();

}  // namespace rl
