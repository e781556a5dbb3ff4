// SPDX-License-Identifier: MIT
#include "mission/rewarded_revival.h"

#include "ads/ad_manager.h"
#include "mission/game_controller.h"
#include "platform/core/object.h"
#include "platform/ui/ui.h"

namespace rl {

void RewardedRevival::onUpdate() {
  SceneObject* o = button.get();
  if (!o || !o->active()) return;
  Button* b = o->getComponent<Button>();
  if (!b) return;
  const bool ready = !watching_ && AdManager::Instance(world()).rewardedReady();
  b->interactable = ready;
  // The label follows the state, whatever the scene data started it with.
  const std::string& text = ready ? readyText : waitingText;
  if (Label* l = b->label(); l && l->text != text) l->setText(text);
}

void RewardedRevival::Watch() {
  if (watching_) return;
  watching_ = true;
  Ref<RewardedRevival> self(this);
  Ref<GameController> controller = GameController::Instance(world());
  AdManager::Instance(world()).showRewardedVideo([self, controller](bool earned) {
    if (RewardedRevival* r = self.get()) r->watching_ = false;
    if (GameController* c = controller.get(); c && earned) c->reward();
  });
}

}  // namespace rl
