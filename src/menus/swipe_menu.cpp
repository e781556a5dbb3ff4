// SPDX-License-Identifier: MIT
#include "menus/swipe_menu.h"

#include "platform/core/object.h"
#include "platform/ui/ui.h"
#include "weapons/button_script_check.h"

namespace rl {

void SwipeMenu::highlight(int item, SceneObject&, bool on) {
  SceneObject* panel = imagechanger.get();
  SceneObject* slot = panel ? panel->child(static_cast<size_t>(item)) : nullptr;
  SceneObject* fill = slot ? slot->child(0) : nullptr;
  if (Image* i = fill ? fill->getComponent<Image>() : nullptr) i->setFillAmount(on ? 1.0f : 0.0f);
}

bool SwipeMenu::mayPress(int, SceneObject& o) const {
  const ButtonScriptCheck* check = o.getComponent<ButtonScriptCheck>();
  return !check || !check->locked;
}

}  // namespace rl
