// SPDX-License-Identifier: MIT
#pragma once
// A limp body built from a jointed figure, and the pose copy that hands a living figure's pose to it.
//
// The figure is a tree of named bones (content/templates/Figure.json): each bone's origin is its
// joint with its parent bone, and the Shapes on a bone and on its children that are not bones are its
// look. Going limp, the ragdoll gives every bone it finds a rigid body shaped by colliders that match
// those Shapes (boxes, spheres, capsules; cylinders as capsules), shares its mass among them by volume,
// and joins each bone to the nearest bone above it: by a hinge for the hinge bones (elbows, knees,
// about the bone's own x axis), otherwise by a cone-twist joint about the bone's length. The pose at
// that moment is the joints' rest pose, so a template that goes limp on creation rests as modelled
// whatever pose is copied onto it afterwards.
//
// A ragdoll that finds none of its bones logs one line and stays as it is.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace rl {

class RigidBody;
class SceneObject;

// The bones of the game's jointed figure, parents before children.
const std::vector<std::string>& figureBones();

class Ragdoll : public Component {
 public:
  Ref<SceneObject> lookAt;  // what the action camera watches; default: the root
  std::vector<std::string> bones = figureBones();
  std::vector<std::string> hingeBones{"lowerArmL", "lowerArmR", "lowerLegL", "lowerLegR"};
  // Degrees (min, max) for each hinge bone, in the same order; a bone without an entry gets -90..90.
  // Positive turns about the bone's x axis bend a hanging limb forward: elbows bend that way, knees
  // the other.
  std::vector<Vec2> hingeLimits{{0, 130}, {0, 130}, {-130, 0}, {-130, 0}};
  float mass = 70;  // kilograms, the whole body (1 to 1000)
  float swingLimit = 40;
  float twistLimit = 20;
  float angularDrag = 1;  // per bone body: a limp body settles instead of swinging for ever
  bool limp = true;       // goes limp when created; false: when GoLimp is called

  // Builds the bodies and joints (once; later calls do nothing).
  void GoLimp();
  bool isLimp() const { return limp_; }
  // The first bone's body (the hips of the figure), or null.
  RigidBody* body() const;
  // Every bone body, in bone order.
  std::vector<RigidBody*> bodies() const;
  // A bone found below the ragdoll's object, by name, or null.
  SceneObject* bone(std::string_view name) const;
  // Pushes the whole body: each bone body takes its share of the impulse by mass, so all of it starts
  // moving at impulse / mass together.
  void addImpulse(Vec3 impulse);

  void onCreate() override;

 private:
  std::vector<Ref<RigidBody>> bodies_;
  std::vector<float> masses_;
  bool limp_ = false;
};

// Copies the world position and rotation of src onto dst, then for each direct child of dst, in child
// order, from the first direct child of src with the same name; children of dst without a namesake keep
// their pose. `visit`, when given, runs for every dst object right after its pose is set.
void copyPoseByName(const SceneObject& src, SceneObject& dst,
                    const std::function<void(SceneObject& dst)>& visit = {});

}  // namespace rl
