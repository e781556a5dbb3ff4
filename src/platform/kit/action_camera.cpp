// SPDX-License-Identifier: MIT
#include <algorithm>
#include <climits>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/kit/kit.h"

namespace rl {

namespace {

struct LiveCameras {
  std::vector<ActionCamera*> cameras;
};

}  // namespace

const std::vector<ActionCamera*>& ActionCamera::live(World& w) {
  return w.state<LiveCameras>().cameras;
}

ActionCamera::~ActionCamera() {
  leave();
}

void ActionCamera::leave() {
  if (!listed_) return;
  listed_ = false;
  auto& v = world().state<LiveCameras>().cameras;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void ActionCamera::onLive() {
  leave();
  world().state<LiveCameras>().cameras.push_back(this);
  listed_ = true;
}

FirstPersonController* ActionCamera::player() {
  if (!player_) player_ = world().findComponent<FirstPersonController>();
  return player_.get();
}

KitBullet* ActionCamera::bullet() const {
  return following_ ? static_cast<KitBullet*>(bullet_.get()) : nullptr;
}

void ActionCamera::onCreate() {
  camera_ = object().getComponent<Camera>();
  if (Camera* c = camera_.get()) c->setEnabled(false);
}

void ActionCamera::follow(KitBullet& bullet) {
  if (following_ || presets.empty()) return;
  Camera* view = camera_.get();
  if (!view) return;
  const int n = static_cast<int>(presets.size());
  const int i = presetIndex >= 0 && presetIndex < n ? presetIndex : world().random().range(0, n);
  offset_ = presets[i];
  bullet_ = static_cast<Component*>(&bullet);
  following_ = true;
  holdUntil_ = 0;
  targetRoot.reset();
  lookAtTarget.reset();
  // The main view is the lowest enabled world camera: go below the player's.
  int lowest = INT_MAX;
  if (const auto* cams = world().module<CameraModule>())
    for (const Camera* c : cams->live())
      if (c != view && !c->overlay) lowest = std::min(lowest, c->depth);
  if (lowest != INT_MAX) view->depth = lowest - 1;
  view->setEnabled(true);
  savedScale_ = world().timeScale();
  world().setTimeScale(slowMotion);
  place();
}

void ActionCamera::bulletHit(Vec3 point, SceneObject* hitRoot) {
  if (!following_ || holdUntil_ > 0) return;
  hitPoint_ = point;
  // Between physics steps the view runs ahead along the flight; a hit found at the next step may lie
  // behind it. Watch from the preset's place at the hit, not from beyond the target.
  if (const KitBullet* b = bullet()) {
    const Vec3 eye = point + b->object().rotation() * offset_;
    object().setPosition(eye);
    if (glm::distance(point, eye) > 1e-4f) object().setForward(point - eye);
  }
  targetRoot = hitRoot;
  lookAtTarget = hitRoot;
  if (hitRoot)
    if (auto* r = hitRoot->getComponentInChildren<Ragdoll>(true); r && r->lookAt) lookAtTarget = r->lookAt;
  // Counted in real seconds of play: the slow motion goes on while the camera watches, and a held game
  // (an ad over it) keeps the replay where it was.
  holdUntil_ = world().playRealTime() + holdTime;
  if (holdUntil_ <= 0) holdUntil_ = 1e-9;
}

void ActionCamera::place() {
  const KitBullet* b = bullet();
  if (!b) return;
  const Vec3 at = b->flightPosition();
  const SceneObject& bo = b->object();
  // The preset is in the bullet's own frame: x right, y up, z behind it.
  const Vec3 eye = at + bo.rotation() * offset_;
  object().setPosition(eye);
  if (glm::distance(at, eye) > 1e-4f) object().setForward(at - eye);
}

void ActionCamera::finish() {
  following_ = false;
  holdUntil_ = 0;
  bullet_.reset();
  if (Camera* c = camera_.get()) c->setEnabled(false);
  world().setTimeScale(savedScale_);
}

void ActionCamera::onNotLive() {
  leave();
  // Switched off or removed mid-replay: never leave the game in slow motion.
  if (following_) finish();
}

void ActionCamera::onUpdate() {
  if (!following_) return;
  if (holdUntil_ > 0) {
    const SceneObject* target = lookAtTarget ? lookAtTarget.get() : targetRoot.get();
    const Vec3 at = target ? target->position() : hitPoint_;
    if (glm::distance(at, object().position()) > 1e-4f) object().setForward(at - object().position());
    if (world().playRealTime() >= holdUntil_) {
      finish();
      return;
    }
  } else {
    const KitBullet* b = bullet();
    // Gone without reaching anything worth watching: straight back to the player.
    if (!b || b->stopped()) {
      finish();
      return;
    }
    place();
  }
  // Whoever else sets the time scale each frame, the replay stays slow while it lasts.
  world().setTimeScale(slowMotion);
}

}  // namespace rl
