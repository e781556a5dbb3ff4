// SPDX-License-Identifier: MIT
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace rl {

class World;

// A thing in a scene: name, tag, active flag, transform, components and ordered children.
// Objects are created and removed only through the World.
class SceneObject {
 public:
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  ~SceneObject();

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t);

  // Its own flag, and whether it and all its ancestors are active.
  bool activeSelf() const { return activeSelf_; }
  bool active() const { return activeInHierarchy_; }
  void setActive(bool a);

  // Transform: local values are relative to the parent.
  Vec3 localPosition() const { return localPos_; }
  void setLocalPosition(Vec3 p);
  Quat localRotation() const { return localRot_; }
  void setLocalRotation(Quat q);
  // The same for a rotation already passed through normalizeQuat, stored as given: a pose worked out
  // in bulk normalizes all its bones in one pass.
  void setNormalizedLocalRotation(Quat q);
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s);
  Vec3 localEulerAngles() const;
  void setLocalEulerAngles(Vec3 degrees);

  Vec3 position() const {
    refreshWorld();
    if (posDirty_) recomputePosition();
    return worldPos_;
  }
  void setPosition(Vec3 p);
  Quat rotation() const {
    refreshWorld();
    if (rotDirty_) recomputeRotation();
    return worldRot_;
  }
  void setRotation(Quat q);
  Vec3 eulerAngles() const;
  void setEulerAngles(Vec3 degrees);
  void setPositionAndRotation(Vec3 p, Quat q);

  Vec3 right() const;
  Vec3 up() const;
  Vec3 forward() const;
  // Turns the object so that it looks along dir (keeps the world up as up).
  void setForward(Vec3 dir);
  // Rotates by Euler angles about the object's own axes.
  void rotate(Vec3 degrees);
  // Rotates about one of the object's own axes (axis given in local space).
  void rotate(Vec3 localAxis, float degrees);

  glm::mat4 localMatrix() const;
  glm::mat4 worldMatrix() const {
    refreshWorld();
    return worldMatrix_;
  }
  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;
  Vec3 transformDirection(Vec3 local) const;

  SceneObject* parent() const { return parent_; }
  // Keeps the world position and rotation when keepWorld is true.
  void setParent(SceneObject* p, bool keepWorld = true);
  const std::vector<SceneObject*>& children() const { return children_; }
  size_t childCount() const { return children_.size(); }
  SceneObject* child(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  // Direct child by name, or a path "a/b/c" of names below this object. Finds inactive ones too.
  SceneObject* findChild(std::string_view path) const;
  SceneObject* root();
  bool isDescendantOf(const SceneObject* other) const;
  // Path of names from the scene root, "a/b/c".
  std::string path() const;

  // Adding a component to an active object creates it at once.
  Component& addComponent(std::unique_ptr<Component> c);
  template <class T, class... A>
  T& addComponent(A&&... args) {
    return static_cast<T&>(addComponent(std::make_unique<T>(std::forward<A>(args)...)));
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (!c->removing_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->removing_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // Depth first, this object first; skips inactive objects unless includeInactive.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (auto* ch : children_)
      if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
      if (!c->removing_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto* ch : children_) ch->getComponentsInChildren<T>(out, includeInactive);
  }
  Component* getComponentByType(std::string_view typeName) const;

  World& world() const { return *world_; }
  bool keptAcrossScenes() const { return sceneId_ == 0; }
  // Removal requested (it happens at the end of the frame).
  bool removing() const { return queued_ || removing_; }
  const Lifetime& lifetime() const { return lifetime_; }
  uint64_t id() const { return id_; }

 private:
  friend class World;
  friend class Component;
  explicit SceneObject(World& w) : world_(&w) {}
  void updateHierarchyActive(bool parentActive);
  // The world transform is out of date for this object and its descendants. Whenever an object is
  // out of date so are all its descendants, and a watched one is in the world's list of moved objects.
  // The test is inline: most calls in a frame find the object already out of date.
  void moved() {
    if (!worldDirty_) markMoved();
  }
  void markMoved();
  // Brings the cached world transform up to date (its ancestors first).
  void refreshWorld() const {
    if (worldDirty_) recomputeWorld();
  }
  void recomputeWorld() const;
  // World position and rotation are worked out when asked for: what mirrors a transform mostly reads
  // the matrix alone. Each is out of date whenever the matrix is.
  void recomputePosition() const;
  void recomputeRotation() const;

  World* world_;
  uint64_t id_ = 0;
  int sceneId_ = 1;  // 0: kept across scenes
  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool removing_ = false;     // being destroyed now
  bool queued_ = false;       // removal requested
  bool pruneQueued_ = false;  // lost children this removal flush; its child list is pruned at the end
  Vec3 localPos_{0};
  Quat localRot_{1, 0, 0, 0};
  Vec3 localScale_{1};
  // The world transform, cached until this object or an ancestor moves.
  mutable glm::mat4 worldMatrix_{1};
  mutable Vec3 worldPos_{0};
  mutable Quat worldRot_{1, 0, 0, 0};
  mutable bool worldDirty_ = true;
  mutable bool posDirty_ = true, rotDirty_ = true;
  bool movedQueued_ = false;  // in the world's list of moved objects
  uint16_t watchers_ = 0;     // components told of its moves (Component::watchMoves)
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Lifetime lifetime_;
};

}  // namespace rl
