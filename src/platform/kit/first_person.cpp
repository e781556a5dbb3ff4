// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cmath>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/kit/kit.h"
#include "platform/physics/physics.h"

namespace rl {

namespace {

// Steadying the breath leaves this much of the sway.
constexpr float kSteadyFactor = 0.15f;
// How fast the sway follows its target (per second); turning the sway on or off never jumps the view.
constexpr float kSwayFollow = 6;

float wrap180(float deg) {
  float w = std::fmod(deg + 180.0f, 360.0f);
  if (w < 0) w += 360.0f;
  return w - 180.0f;
}

float yawOf(Vec3 v) {
  return glm::degrees(std::atan2(-v.x, -v.z));
}

float pitchOf(Vec3 v) {
  return glm::degrees(std::asin(std::clamp(v.y, -1.0f, 1.0f)));
}

template <class T>
T* findBelow(const SceneObject& o, bool overlay) {
  for (SceneObject* ch : o.children()) {
    if (T* c = ch->getComponent<T>(); c && c->overlay == overlay) return c;
    if (T* c = findBelow<T>(*ch, overlay)) return c;
  }
  return nullptr;
}

}  // namespace

void FirstPersonController::onCreate() {
  if (!cameraObject)
    if (Camera* c = findBelow<Camera>(object(), false)) cameraObject = &c->object();
  if (!gunCamera) gunCamera = findBelow<Camera>(object(), true);
  if (SceneObject* cam = cameraObject.get()) cameraRest_ = cam->localRotation();
  yaw_ = wrap180(eulerFromQuat(object().localRotation()).y);
}

void FirstPersonController::hideGun(bool hide) {
  gunHidden_ = hide;
  if (Camera* c = gunCamera.get()) c->setEnabled(!hide);
}

Vec3 FirstPersonController::velocity() const {
  if (auto* body = object().getComponent<CharacterBody>()) return body->velocity();
  return Vec3(0);
}

// Turns at once, whichever of the controls and the controller runs first in the frame: no frame of lag.
void FirstPersonController::look(Vec2 pixels) {
  // Mouse or drag: right turns right (yaw goes down), up looks up.
  const Vec2 d = pixels * lookSpeed;
  const float yawStep = -d.x * sensitivityX;
  const float pitch = std::clamp(pitch_ - d.y * sensitivityY, pitchMin, pitchMax);
  pending_ += Vec2(pitch - pitch_, yawStep);  // the turn since the last frame, for lookChange
  pitch_ = pitch;
  yaw_ = wrap180(yaw_ + yawStep);
  applyView();
}

void FirstPersonController::applyView() {
  const Quat yawRot = glm::angleAxis(glm::radians(yaw_), kUp);
  const Vec3 view{pitch_ + kickAngle + cameraOffset.x + sway_.x, cameraOffset.y + sway_.y, cameraOffset.z};
  if (SceneObject* cam = cameraObject.get()) {
    object().setLocalRotation(yawRot);
    cam->setLocalRotation(cameraRest_ * quatFromEuler(view));
  } else {
    object().setLocalRotation(yawRot * quatFromEuler(view));
  }
}

void FirstPersonController::onUpdate() {
  const float dt = static_cast<float>(world().deltaTime());
  const InputModule* in = world().module<InputModule>();
  steady_ = in && in->actionHeld(Action::Steady);

  lookChange_ = pending_;
  pending_ = Vec2(0);

  moveDir_ = Vec3(0);
  if (moveSpeed > 0 && in) {
    moveDir_.x = (in->keyHeld(Key::D) ? 1.0f : 0.0f) - (in->keyHeld(Key::A) ? 1.0f : 0.0f);
    moveDir_.z = (in->keyHeld(Key::S) ? 1.0f : 0.0f) - (in->keyHeld(Key::W) ? 1.0f : 0.0f);
    if (glm::dot(moveDir_, moveDir_) > 1) moveDir_ = glm::normalize(moveDir_);
    const Vec3 v = glm::angleAxis(glm::radians(yaw_), kUp) * moveDir_ * moveSpeed;
    if (auto* body = object().getComponent<CharacterBody>())
      body->setDesiredVelocity(v);
    else
      object().setLocalPosition(object().localPosition() + v * dt);
  }

  // The sway: a few slow sines of unrelated frequencies, which never visibly repeat.
  Vec2 target{0};
  if (swayEnabled) {
    swayTime_ += dt * swaySpeed;
    const float t = swayTime_ * 6.2831853f;
    const float amp = swayAmount * (steady_ ? kSteadyFactor : 1.0f);
    target = amp * Vec2(0.6f * std::sin(t * 0.9f + 0.5f) + 0.4f * std::sin(t * 2.1f + 1.7f),
                        0.6f * std::sin(t * 0.7f + 2.1f) + 0.4f * std::sin(t * 1.9f));
  }
  sway_ += (target - sway_) * (1 - std::exp(-kSwayFollow * dt));

  // The kick and offset the gun wrote are seen in full once (the kick within its share of the view),
  // then ease back.
  if (const Camera* cam = cameraObject ? cameraObject->getComponent<Camera>() : nullptr;
      cam && kickViewShare > 0)
    kickAngle = std::clamp(kickAngle, -kickViewShare * cam->fieldOfView, kickViewShare * cam->fieldOfView);
  applyView();
  const float keep = std::exp(-kickRecovery * dt);
  kickAngle *= keep;
  cameraOffset *= keep;
  // A thousandth of a degree is nothing to see: settle exactly.
  if (std::abs(kickAngle) < 1e-3f) kickAngle = 0;
  if (glm::dot(cameraOffset, cameraOffset) < 1e-6f) cameraOffset = Vec3(0);
}

void FirstPersonController::aimAt(Vec3 worldPoint) {
  kickAngle = 0;
  cameraOffset = Vec3(0);
  SceneObject* view = cameraObject ? cameraObject.get() : &object();
  const SceneObject* parent = object().parent();
  // Solve in the parent's frame and correct by what the view actually shows: exact whatever the
  // camera's rest rotation, its offset from the body's axis or the current sway.
  for (int i = 0; i < 12; ++i) {
    applyView();
    const Vec3 want = worldPoint - view->position();
    if (glm::dot(want, want) < 1e-12f) return;
    const Quat toParent = parent ? glm::inverse(parent->rotation()) : Quat(1, 0, 0, 0);
    const Vec3 w = toParent * glm::normalize(want), h = toParent * view->forward();
    const float dy = wrap180(yawOf(w) - yawOf(h)), dp = pitchOf(w) - pitchOf(h);
    yaw_ = wrap180(yaw_ + dy);
    pitch_ = std::clamp(pitch_ + dp, pitchMin, pitchMax);
    if (std::abs(dy) < 1e-5f && std::abs(dp) < 1e-5f) break;
  }
  applyView();
}

}  // namespace rl
