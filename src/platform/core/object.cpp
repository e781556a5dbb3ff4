#include "platform/core/object.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/registry.h"
#include "platform/core/world.h"

namespace rl {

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

void SceneObject::moved() {
  if (worldDirty_) return;
  worldDirty_ = true;
  if (watchers_ > 0 && !movedQueued_) {
    movedQueued_ = true;
    world_->objectMoved(*this);
  }
  for (SceneObject* c : children_) c->moved();
}

void SceneObject::refreshWorld() const {
  if (!worldDirty_) return;
  if (parent_) {
    parent_->refreshWorld();
    const glm::mat4& p = parent_->worldMatrix_;
    const glm::mat4 l = localMatrix();
    // Both are affine (last row 0 0 0 1): the terms that multiply by that row's zeros are left out,
    // and the rest are summed in the same order as a full product, so the result is the same.
    for (int i = 0; i < 3; ++i) worldMatrix_[i] = p[0] * l[i][0] + p[1] * l[i][1] + p[2] * l[i][2];
    worldMatrix_[3] = p[0] * l[3][0] + p[1] * l[3][1] + p[2] * l[3][2] + p[3];
    worldPos_ = Vec3(p * Vec4(localPos_, 1));
    worldRot_ = glm::normalize(parent_->worldRot_ * localRot_);
  } else {
    worldMatrix_ = localMatrix();
    worldPos_ = localPos_;
    worldRot_ = localRot_;
  }
  worldDirty_ = false;
}

void SceneObject::setLocalPosition(Vec3 p) {
  if (p == localPos_) return;
  localPos_ = p;
  moved();
}
void SceneObject::setLocalRotation(Quat q) {
  q = glm::normalize(q);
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
  // Translation x rotation x scale written out: the same values as the product of the three.
  const glm::mat3 r = glm::mat3_cast(localRot_);
  return glm::mat4(Vec4(r[0] * localScale_.x, 0), Vec4(r[1] * localScale_.y, 0),
                   Vec4(r[2] * localScale_.z, 0), Vec4(localPos_, 1));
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
