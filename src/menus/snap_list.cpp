// SPDX-License-Identifier: MIT
#include "menus/snap_list.h"

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"

namespace rl {

void fillSnapPositions(int n, std::vector<float>& out) {
  out.clear();
  if (n < 2) return;
  const float step = 1.0f / static_cast<float>(n - 1);
  for (int i = 0; i < n; ++i) out.push_back(static_cast<float>(i) * step);
}

std::vector<float> snapPositions(int n) {
  std::vector<float> out;
  fillSnapPositions(n, out);
  return out;
}

float snapHalfWidth(int n) {
  return n < 2 ? 0.0f : 1.0f / static_cast<float>(n - 1) / 2.0f;
}

int middleItem(int n, float scroll) {
  if (n < 2) return -1;
  const float step = 1.0f / static_cast<float>(n - 1), half = step / 2.0f;
  for (int i = 0; i < n; ++i) {
    const float p = static_cast<float>(i) * step;
    if (p - half < scroll && scroll < p + half) return i;
  }
  return -1;
}

namespace {

void scaleToward(SceneObject& o, float target) {
  const Vec3 s = o.localScale();
  o.setLocalScale({easeTenth(s.x, target), easeTenth(s.y, target), 0});
}

}  // namespace

void SnapList::onUpdate() {
  const SceneObject& content = object();
  const int n = static_cast<int>(content.childCount());
  fillSnapPositions(n, pos);  // rebuilt every frame, in the same storage

  ScrollBar* bar = nullptr;
  if (SceneObject* b = scrollBarObject.get()) bar = b->getComponent<ScrollBar>();
  if (!bar && !warned_) {
    warned_ = true;
    world().log().warning("snap-scroll list " + content.path() + ": no scroll bar");
  }
  const InputModule* in = world().module<InputModule>();
  const bool held = in && in->pointerHeld();
  if (n < 2 || glide_ >= n || (held && bar)) glide_ = -1;
  if (held && bar) scroll_pos = bar->value;
  const bool glide = glide_ >= 0 && bar;
  if (glide) {
    scroll_pos = easeTenth(scroll_pos, pos[static_cast<size_t>(glide_)]);
    if (middleItem(n, scroll_pos) == glide_) {
      scroll_pos = pos[static_cast<size_t>(glide_)];
      glide_ = -1;
    }
    bar->setValue(scroll_pos);
  }
  const int m = middleItem(n, scroll_pos);
  // Released: the bar eases toward the item nearest where the drag ended.
  if (!held && !glide && bar && m >= 0) bar->setValue(easeTenth(bar->value, pos[static_cast<size_t>(m)]));

  middle_ = m;
  if (m < 0) return;
  for (int i = 0; i < n; ++i) {
    SceneObject* item = content.child(static_cast<size_t>(i));
    if (!item) continue;
    Button* button = item->getComponent<Button>();
    if (i == m) {
      scaleToward(*item, 1.0f);
      highlight(i, *item, true);
      if (button && mayPress(i, *item)) button->interactable = true;
    } else {
      scaleToward(*item, 0.8f);
      highlight(i, *item, false);
      if (button) button->interactable = false;
    }
  }
}

}  // namespace rl
