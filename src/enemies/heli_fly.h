#pragma once
// A helicopter that climbs straight up at 5 units a second to flyingHeight (world height), then turns
// on the horizontal plane towards the object tagged "Player" and flies forward at it for ever. With
// AutoDestroy it never climbs and is removed 50 seconds after its first frame. Without a "Player" it
// climbs but neither turns nor advances.
#include "platform/core/component.h"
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

 private:
  Ref<SceneObject> target;
  SceneObject* myTransform = nullptr;  // its own object, which outlives the component
  bool removalAsked_ = false;
};

}  // namespace rl
