// SPDX-License-Identifier: MIT
#pragma once
// A helicopter that climbs straight up at 5 units a second to flyingHeight (world height), then turns
// on the horizontal plane towards the object tagged "Player" and flies forward at it for ever. With
// AutoDestroy it never climbs and is removed 50 seconds after its first frame. Without a "Player" it
// climbs but neither turns nor advances.
//
// It keeps the place where it was created: a helicopter that got through is sent back there by a
// revival (backToStart), to climb and come again.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace rl {

class HeliFly : public Component {
 public:
  static constexpr float kClimbRate = 5;  // units a second

  float moveSpeed = 3;
  float rotationSpeed = 3;  // interpolation factor per second
  float flyingHeight = 100;
  bool AutoDestroy = false;

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;

  SceneObject* targetObject() const { return target.get(); }
  // Back to the position and rotation it had when it was created.
  void backToStart();

 private:
  Ref<SceneObject> target;
  SceneObject* myTransform = nullptr;  // its own object, which outlives the component
  bool removalAsked_ = false;
  Vec3 startPosition_{0};
  Quat startRotation_{1, 0, 0, 0};
};

}  // namespace rl
