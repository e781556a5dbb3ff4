// SPDX-License-Identifier: MIT
#include "platform/core/object.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/registry.h"
#include "platform/core/world.h"

namespace rl {

namespace {

// glm's formulas written out with the same operations in the same order, so the values are the same
// to the bit: glm's operators were called out of line here and were a large share of an animated
// figure's frame.

// p * q for quaternions.
inline Quat product(const Quat& p, const Quat& q) {
  return Quat(p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z, p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y,
              p.w * q.y + p.y * q.w + p.z * q.x - p.x * q.z, p.w * q.z + p.z * q.w + p.x * q.y - p.y * q.x);
}

// Translation x rotation x scale: glm::mat3_cast's rotation, its columns scaled.
inline glm::mat4 trs(Vec3 pos, const Quat& q, Vec3 scale) {
  const float qxx = q.x * q.x, qyy = q.y * q.y, qzz = q.z * q.z;
  const float qxz = q.x * q.z, qxy = q.x * q.y, qyz = q.y * q.z;
  const float qwx = q.w * q.x, qwy = q.w * q.y, qwz = q.w * q.z;
  glm::mat4 m(Vec4(1 - 2 * (qyy + qzz), 2 * (qxy + qwz), 2 * (qxz - qwy), 0),
              Vec4(2 * (qxy - qwz), 1 - 2 * (qxx + qzz), 2 * (qyz + qwx), 0),
              Vec4(2 * (qxz + qwy), 2 * (qyz - qwx), 1 - 2 * (qxx + qyy), 0), Vec4(pos, 1));
  for (int r = 0; r < 3; ++r) {
    m[0][r] *= scale.x;
    m[1][r] *= scale.y;
    m[2][r] *= scale.z;
  }
  return m;
}

// acc + a * s, lane by lane.
inline Vec4 addScaled(const Vec4& acc, const Vec4& a, float s) {
  return Vec4(acc.x + a.x * s, acc.y + a.y * s, acc.z + a.z * s, acc.w + a.w * s);
}
inline Vec4 scaled(const Vec4& a, float s) {
  return Vec4(a.x * s, a.y * s, a.z * s, a.w * s);
}

}  // namespace

SceneObject::~SceneObject() {
  lifetime_.end();
}

void SceneObject::setTag(std::string t) {
  if (t == tag_) return;
  std::string old = std::move(tag_);
  tag_ = std::move(t);
  world_->tagChanged(*this, old);
}

void SceneObject::setActive(bool a) {
  if (a == activeSelf_) return;
  activeSelf_ = a;
  updateHierarchyActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneObject::updateHierarchyActive(bool parentActive) {
  const bool now = parentActive && activeSelf_ && !removing_;
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  world_->objectActiveChanged(*this);
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->updateHierarchyActive(now);
}

void SceneObject::markMoved() {
  worldDirty_ = posDirty_ = rotDirty_ = true;
  if (watchers_ > 0 && !movedQueued_) {
    movedQueued_ = true;
    world_->objectMoved(*this);
  }
  for (SceneObject* c : children_) c->moved();
}

void SceneObject::recomputeWorld() const {
  if (parent_) {
    parent_->refreshWorld();
    const glm::mat4& p = parent_->worldMatrix_;
    const glm::mat4 l = trs(localPos_, localRot_, localScale_);
    // Both are affine (last row 0 0 0 1): the terms that multiply by that row's zeros are left out,
    // and the rest are summed in the same order as a full product, so the result is the same.
    for (int i = 0; i < 3; ++i)
      worldMatrix_[i] = addScaled(addScaled(scaled(p[0], l[i][0]), p[1], l[i][1]), p[2], l[i][2]);
    worldMatrix_[3] =
        addScaled(addScaled(addScaled(scaled(p[0], l[3][0]), p[1], l[3][1]), p[2], l[3][2]), p[3], 1.0f);
  } else {
    worldMatrix_ = trs(localPos_, localRot_, localScale_);
  }
  worldDirty_ = false;
}

void SceneObject::recomputePosition() const {
  if (parent_) {
    // The parent's matrix (up to date: refreshWorld came first) times (position, 1), summed pairwise
    // as glm does.
    const glm::mat4& p = parent_->worldMatrix_;
    const Vec4 xy = addScaled(scaled(p[0], localPos_.x), p[1], localPos_.y);
    const Vec4 zw = addScaled(scaled(p[2], localPos_.z), p[3], 1.0f);
    worldPos_ = Vec3(xy.x + zw.x, xy.y + zw.y, xy.z + zw.z);
  } else {
    worldPos_ = localPos_;
  }
  posDirty_ = false;
}

void SceneObject::recomputeRotation() const {
  worldRot_ = parent_ ? normalizeQuat(product(parent_->rotation(), localRot_)) : localRot_;
  rotDirty_ = false;
}

void SceneObject::setLocalPosition(Vec3 p) {
  if (p == localPos_) return;
  localPos_ = p;
  moved();
}
void SceneObject::setLocalRotation(Quat q) {
  q = normalizeQuat(q);
  if (q == localRot_) return;
  localRot_ = q;
  moved();
}
void SceneObject::setNormalizedLocalRotation(Quat q) {
  if (q == localRot_) return;
  localRot_ = q;
  moved();
}
void SceneObject::setLocalScale(Vec3 s) {
  if (s == localScale_) return;
  localScale_ = s;
  moved();
}
Vec3 SceneObject::localEulerAngles() const {
  return eulerFromQuat(localRot_);
}
void SceneObject::setLocalEulerAngles(Vec3 d) {
  const Quat q = quatFromEuler(d);
  if (q == localRot_) return;
  localRot_ = q;
  moved();
}

glm::mat4 SceneObject::localMatrix() const {
  return trs(localPos_, localRot_, localScale_);
}

void SceneObject::setPosition(Vec3 p) {
  setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p);
}

void SceneObject::setRotation(Quat q) {
  q = glm::normalize(q);
  const Quat local = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : q;
  if (local == localRot_) return;
  localRot_ = local;
  moved();
}

Vec3 SceneObject::eulerAngles() const {
  return eulerFromQuat(rotation());
}
void SceneObject::setEulerAngles(Vec3 d) {
  setRotation(quatFromEuler(d));
}

void SceneObject::setPositionAndRotation(Vec3 p, Quat q) {
  setPosition(p);
  setRotation(q);
}

Vec3 SceneObject::right() const {
  return rotation() * kRight;
}
Vec3 SceneObject::up() const {
  return rotation() * kUp;
}
Vec3 SceneObject::forward() const {
  return rotation() * kForward;
}
void SceneObject::setForward(Vec3 dir) {
  setRotation(lookRotation(dir));
}

void SceneObject::rotate(Vec3 d) {
  const Quat q = glm::normalize(localRot_ * quatFromEuler(d));
  if (q == localRot_) return;
  localRot_ = q;
  moved();
}

void SceneObject::rotate(Vec3 axis, float degrees) {
  if (glm::dot(axis, axis) < 1e-12f) return;
  const Quat q = glm::normalize(localRot_ * glm::angleAxis(glm::radians(degrees), glm::normalize(axis)));
  if (q == localRot_) return;
  localRot_ = q;
  moved();
}

Vec3 SceneObject::transformPoint(Vec3 p) const {
  return Vec3(worldMatrix() * Vec4(p, 1));
}
Vec3 SceneObject::inverseTransformPoint(Vec3 p) const {
  return Vec3(glm::inverse(worldMatrix()) * Vec4(p, 1));
}
Vec3 SceneObject::transformDirection(Vec3 d) const {
  return rotation() * d;
}

void SceneObject::setParent(SceneObject* p, bool keepWorld) {
  if (p == parent_ || p == this || (p && p->isDescendantOf(this))) return;
  const Vec3 wp = position();
  const Quat wr = rotation();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = p;
  if (p) {
    p->children_.push_back(this);
    sceneId_ = p->sceneId_;
  }
  moved();
  if (keepWorld) {
    setPosition(wp);
    setRotation(wr);
  }
  updateHierarchyActive(parent_ ? parent_->activeInHierarchy_ : true);
}

SceneObject* SceneObject::findChild(std::string_view path) const {
  const SceneObject* cur = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const SceneObject* next = nullptr;
    for (auto* c : cur->children_)
      if (!c->removing_ && c->name_ == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return cur == this ? nullptr : const_cast<SceneObject*>(cur);
}

SceneObject* SceneObject::root() {
  SceneObject* r = this;
  while (r->parent_) r = r->parent_;
  return r;
}

bool SceneObject::isDescendantOf(const SceneObject* other) const {
  for (const SceneObject* p = parent_; p; p = p->parent_)
    if (p == other) return true;
  return false;
}

std::string SceneObject::path() const {
  return objectPath(this);
}

Component& SceneObject::addComponent(std::unique_ptr<Component> c) {
  Component& ref = *c;
  c->object_ = this;
  c->world_ = world_;
  components_.push_back(std::move(c));
  world_->componentAdded(ref);
  return ref;
}

Component* SceneObject::getComponentByType(std::string_view typeName) const {
  const ComponentType* t = Registry::global().find(typeName);
  if (!t) return nullptr;
  for (auto& c : components_) {
    if (c->removing_) continue;
    const ComponentType* ct = Registry::global().typeOf(*c);
    if (ct == t) return c.get();
  }
  return nullptr;
}

}  // namespace rl
