// SPDX-License-Identifier: MIT
#pragma once
// Walks its object to a target over the navigation mesh: every frame the object's own NavAgent is
// sent to where the target is now. Without a target or an agent it does nothing.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace rl {

class NavAgent;

class DestinationController : public Component {
 public:
  Ref<SceneObject> target;  // the destination object

  void onCreate() override;
  void onUpdate() override;

  NavAgent* agent() const;

 private:
  Ref<NavAgent> navAgent;
  Vec3 last_{0};
  bool sent_ = false;
};

}  // namespace rl
