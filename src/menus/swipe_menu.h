// SPDX-License-Identifier: MIT
#pragma once
// A menu carousel (see snap_list.h): the middle item may be pressed when its ButtonScriptCheck is not
// locked; its highlight is the fill image that is the first child of imagechanger's child of the same
// index (fill 1 on, 0 off). A missing image is skipped; an item without a ButtonScriptCheck is not
// locked.
#include "menus/snap_list.h"

namespace rl {

class SwipeMenu : public SnapList {
 public:
  Ref<SceneObject> imagechanger;

 protected:
  void highlight(int item, SceneObject& o, bool on) override;
  bool mayPress(int item, SceneObject& o) const override;
};

}  // namespace rl
