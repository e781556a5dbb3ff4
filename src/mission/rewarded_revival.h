// SPDX-License-Identifier: MIT
#pragma once
// The revival offered in the failure window: its button plays a rewarded video, and the mission is
// revived (GameController.reward) only when the video was watched to its end. The button can be
// pressed only while some network has a video ready; its label says which way it is.
#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/translatable.h"

namespace rl {

class RewardedRevival : public Component {
 public:
  Ref<SceneObject> button;  // the revive button
  std::string readyText = translatable("Watch video: +200 s");
  std::string waitingText = "No video ready";

  void onUpdate() override;
  void Watch();

  bool watching() const { return watching_; }

 private:
  bool watching_ = false;
};

}  // namespace rl
