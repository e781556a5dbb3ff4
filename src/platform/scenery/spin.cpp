#include "platform/scenery/spin.h"

#include "platform/core/object.h"
#include "platform/core/world.h"

namespace rl {

void Spin::onUpdate() {
  object().rotate(axis, degreesPerSecond * static_cast<float>(world().deltaTime()));
}

void registerSceneryComponents(Registry& r) {
  r.add<Spin>("Spin")
      .doc("Turns its object about a local axis at a steady rate (rotors, dishes, fans).")
      .setting("axis", &Spin::axis, "local axis to turn about")
      .setting("degreesPerSecond", &Spin::degreesPerSecond, "turn rate in degrees per second of scaled time")
      .op("Reverse", &Spin::reverse)
      .op("SetRate", &Spin::setRate);
}

}  // namespace rl
