#include "menus/level_swiper.h"

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui.h"
#include "state/keys.h"

namespace rl {

void Level_swiper::highlight(int, SceneObject& o, bool on) {
  if (SceneObject* h = o.child(1))
    if (Image* i = h->getComponent<Image>()) i->setEnabled(on);
}

bool Level_swiper::mayPress(int item, SceneObject&) const {
  const Prefs* p = world().module<Prefs>();
  return item <= (p ? p->getInt(keys::kCurrentLevel) : 0);
}

}  // namespace rl
