#pragma once
// The console's bot for playing missions unattended: each frame it turns the player's view at the
// head of the nearest live enemy, scopes in, and fires when the gun is ready, leading a moving target
// (each gun's bullet speed read off its bullets in flight).
// It unscopes while the gun reloads. For tanks and helicopters it takes the launcher when the player
// has one. It waits while the mission is paused or
// over, and lives on an object of its own that survives scene changes.
#include <map>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace rl {

class SceneObject;

class Autoplay : public Component {
 public:
  static constexpr const char* kObjectName = "Autoplay";
  static constexpr float kScopeSlider = 10;  // slider value the bot scopes in to

  static Autoplay* find(World& w);
  static Autoplay& create(World& w);

  void onUpdate() override;

  // The enemy aimed at last (null when none).
  SceneObject* target() const;

 private:
  Ref<SceneObject> target_;
  Vec3 lastTargetPos_{0};
  std::map<int, float> speeds_;  // bullet speed by gun index, once seen
  std::map<int, float> drops_;   // bullet gravity by gun index, once seen
  int firedWith_ = -1;           // the gun index of the last shot
};

}  // namespace rl
