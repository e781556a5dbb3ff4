// SPDX-License-Identifier: MIT
// The scenery folder's component types.
#include "platform/core/folder.h"
#include "platform/scenery/scene_link.h"
#include "platform/scenery/spin.h"

namespace rl {

void registerSceneryComponents(Registry& r) {
  r.add<Spin>("Spin")
      .doc("Turns its object about a local axis at a steady rate (rotors, dishes, fans).")
      .setting("axis", &Spin::axis, "local axis to turn about")
      .setting("degreesPerSecond", &Spin::degreesPerSecond, "turn rate in degrees per second of scaled time")
      .op("Reverse", &Spin::reverse)
      .op("SetRate", &Spin::setRate);
  r.add<SceneLink>("SceneLink")
      .doc("Opens a scene of the catalogue by name when its Open runs (a button's way to another screen).")
      .setting("scene", &SceneLink::scene, "the catalogue name of the scene to open")
      .op("Open", &SceneLink::Open);
}

const Folder& sceneryFolder() {
  static const Folder f{"platform/scenery", registerSceneryComponents, {}};
  return f;
}

}  // namespace rl
