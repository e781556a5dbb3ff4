// SPDX-License-Identifier: MIT
#include "platform/kit/ragdoll.h"

#include <algorithm>
#include <cmath>

#include "platform/core/object.h"
#include "platform/core/view.h"
#include "platform/core/world.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics.h"

namespace rl {

namespace {

// A little smaller than drawn, so limbs that touch at rest do not start out pushing each other.
constexpr float kFit = 0.92f;

SceneObject* findBelow(SceneObject& o, std::string_view name) {
  if (o.name() == name) return &o;
  for (SceneObject* c : o.children())
    if (SceneObject* f = findBelow(*c, name)) return f;
  return nullptr;
}

bool hasSolidCollider(const SceneObject& o) {
  for (const Collider* c : o.getComponents<Collider>())
    if (!c->isTrigger) return true;
  return false;
}

Vec3 scaleOf(const SceneObject& o) {
  const glm::mat4 m = o.worldMatrix();
  return {glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))};
}

// Adds a collider matching a Shape; the volume it adds, 0 for a shape it cannot match.
float colliderFor(SceneObject& o, const Shape& s) {
  const Vec3 k = scaleOf(o);
  const Vec3 size = glm::abs(s.size);
  if (s.primitive == "box") {
    auto& c = o.addComponent<BoxCollider>();
    c.size = size * kFit;
    c.center = s.offset;
    c.refresh();
    return size.x * size.y * size.z * k.x * k.y * k.z;
  }
  if (s.primitive == "sphere") {
    auto& c = o.addComponent<SphereCollider>();
    c.radius = size.x * 0.5f * kFit;
    c.center = s.offset;
    c.refresh();
    const float r = size.x * 0.5f * std::max({k.x, k.y, k.z});
    return 4.18879f * r * r * r;
  }
  if (s.primitive == "capsule" || s.primitive == "cylinder") {
    auto& c = o.addComponent<CapsuleCollider>();
    c.radius = size.x * 0.5f * kFit;
    c.height = std::max(size.y, size.x) * kFit;
    c.direction = 1;
    c.center = s.offset;
    c.refresh();
    const float r = size.x * 0.5f * std::max(k.x, k.z);
    return 3.14159f * r * r * std::max(size.y * k.y, 2 * r);
  }
  return 0;
}

}  // namespace

const std::vector<std::string>& figureBones() {
  static const std::vector<std::string> bones{"hips",      "spine",     "head",      "upperArmL",
                                              "lowerArmL", "upperArmR", "lowerArmR", "upperLegL",
                                              "lowerLegL", "upperLegR", "lowerLegR"};
  return bones;
}

void Ragdoll::onCreate() {
  if (!lookAt) lookAt = object().root();
  if (limp) GoLimp();
}

SceneObject* Ragdoll::bone(std::string_view name) const {
  return findBelow(object(), name);
}

RigidBody* Ragdoll::body() const {
  for (const auto& b : bodies_)
    if (b) return b.get();
  return nullptr;
}

std::vector<RigidBody*> Ragdoll::bodies() const {
  std::vector<RigidBody*> out;
  for (const auto& b : bodies_)
    if (b) out.push_back(b.get());
  return out;
}

void Ragdoll::addImpulse(Vec3 impulse) {
  float total = 0;
  for (size_t i = 0; i < bodies_.size(); ++i)
    if (bodies_[i]) total += masses_[i];
  if (!(total > 0)) return;
  for (size_t i = 0; i < bodies_.size(); ++i)
    if (RigidBody* b = bodies_[i].get()) b->addImpulse(impulse * (masses_[i] / total));
}

void Ragdoll::GoLimp() {
  if (limp_) return;
  limp_ = true;
  // The bones found, and for each the Shapes it is drawn with (its own and its non-bone children's).
  std::vector<SceneObject*> found;
  for (const std::string& n : bones)
    if (SceneObject* b = bone(n); b && std::find(found.begin(), found.end(), b) == found.end())
      found.push_back(b);
  if (found.empty()) {
    std::string names;
    for (const std::string& n : bones) names += (names.empty() ? "" : ", ") + n;
    world().log().warning("Ragdoll on " + objectPath(&object()) + ": no bones below it (looked for " +
                          (names.empty() ? std::string("none") : names) + "); it stays as it is");
    return;
  }
  auto isBone = [&](const SceneObject* o) { return std::find(found.begin(), found.end(), o) != found.end(); };

  const float totalMass = std::isfinite(mass) ? std::clamp(mass, 1.0f, 1000.0f) : 70.0f;
  std::vector<float> volumes;
  for (SceneObject* b : found) {
    float v = 0;
    std::vector<SceneObject*> todo{b};
    while (!todo.empty()) {
      SceneObject* o = todo.back();
      todo.pop_back();
      if (!hasSolidCollider(*o))
        for (const Shape* s : o->getComponents<Shape>()) v += colliderFor(*o, *s);
      for (SceneObject* c : o->children())
        if (!isBone(c)) todo.push_back(c);
    }
    if (v <= 0 && !hasSolidCollider(*b)) {
      // A bone drawn with nothing still needs a shape to land on.
      auto& c = b->addComponent<SphereCollider>();
      c.radius = 0.06f;
      c.refresh();
      v = 0.001f;
    }
    volumes.push_back(std::max(v, 0.001f));
  }
  float volume = 0;
  for (float v : volumes) volume += v;

  bodies_.clear();
  masses_.clear();
  for (size_t i = 0; i < found.size(); ++i) {
    // A bone that already has a body (kinematic while it was animated) turns dynamic.
    RigidBody* existing = found[i]->getComponent<RigidBody>();
    auto& rb = existing ? *existing : found[i]->addComponent<RigidBody>();
    rb.isKinematic = false;
    rb.useGravity = true;
    rb.mass = std::max(0.2f, totalMass * volumes[i] / volume);
    rb.angularDrag = angularDrag;
    rb.drag = 0.05f;
    rb.refresh();
    bodies_.emplace_back(&rb);
    masses_.push_back(rb.mass);
  }

  for (size_t i = 0; i < found.size(); ++i) {
    SceneObject* b = found[i];
    SceneObject* parent = b->parent();
    while (parent && !isBone(parent)) parent = parent->parent();
    if (!parent) continue;
    RigidBody* parentBody =
        bodies_[static_cast<size_t>(std::find(found.begin(), found.end(), parent) - found.begin())].get();
    const auto hinge = std::find(hingeBones.begin(), hingeBones.end(), b->name());
    if (hinge != hingeBones.end()) {
      auto& j = b->addComponent<HingeJoint>();
      const size_t k = static_cast<size_t>(hinge - hingeBones.begin());
      const Vec2 lim = k < hingeLimits.size() ? hingeLimits[k] : Vec2(-90, 90);
      j.axis = {1, 0, 0};
      j.minAngle = lim.x;
      j.maxAngle = lim.y;
      j.connect(parentBody);
    } else {
      // The twist axis runs along the bone: toward its first child bone, else toward its look.
      Vec3 along(0);
      for (SceneObject* c : b->children())
        if (isBone(c)) {
          along = c->localPosition();
          break;
        }
      if (glm::length(along) < 1e-4f)
        if (const Shape* s = b->getComponent<Shape>()) along = s->offset;
      if (glm::length(along) < 1e-4f)
        for (SceneObject* c : b->children())
          if (!isBone(c) && c->getComponent<Shape>()) {
            along = c->localPosition();
            break;
          }
      auto& j = b->addComponent<ConeTwistJoint>();
      j.axis = glm::length(along) < 1e-4f ? Vec3(0, 1, 0) : glm::normalize(along);
      j.swingLimit = swingLimit;
      j.twistLimit = twistLimit;
      j.connect(parentBody);
    }
  }
}

void copyPoseByName(const SceneObject& src, SceneObject& dst,
                    const std::function<void(SceneObject&)>& visit) {
  dst.setPositionAndRotation(src.position(), src.rotation());
  if (visit) visit(dst);
  // A copy: a visit may add objects below dst.
  const std::vector<SceneObject*> children = dst.children();
  for (SceneObject* d : children)
    for (const SceneObject* s : src.children())
      if (s->name() == d->name()) {
        copyPoseByName(*s, *d, visit);
        break;
      }
}

}  // namespace rl
