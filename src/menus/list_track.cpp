// SPDX-License-Identifier: MIT
#include "menus/list_track.h"

#include "platform/core/object.h"
#include "platform/ui/ui.h"

namespace rl {

void ListTrack::onCreate() {
  homeX_ = object().localPosition().x;
}

void ListTrack::onUpdate() {
  const ScrollBar* bar = scrollbar.get();
  const size_t n = object().childCount();
  if (!bar || n < 2) return;
  Vec3 p = object().localPosition();
  p.x = homeX_ - bar->value * static_cast<float>(n - 1) * spacing;
  object().setLocalPosition(p);
}

}  // namespace rl
