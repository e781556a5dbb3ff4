#pragma once
// The mission list's carousel (see snap_list.h): the middle item may be pressed when its index is at
// most "CurrentLevel"; its highlight is the image on the item's second child.
#include "menus/snap_list.h"

namespace rl {

class Level_swiper : public SnapList {
 protected:
  void highlight(int item, SceneObject& o, bool on) override;
  bool mayPress(int item, SceneObject& o) const override;
};

}  // namespace rl
