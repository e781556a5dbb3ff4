// SPDX-License-Identifier: MIT
#include "platform/core/component.h"

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"

namespace rl {

Component::~Component() {
  lifetime_.end();
}

void Component::setEnabled(bool e) {
  if (e == enabled_) return;
  enabled_ = e;
  if (world_) world_->componentEnabledChanged(*this);
}

void Component::watchMoves(bool on) {
  if (on == watchesMoves_ || !object_) return;
  watchesMoves_ = on;
  if (on) {
    ++object_->watchers_;
    // Up to date now, so its next move lists it.
    object_->refreshWorld();
  } else {
    --object_->watchers_;
  }
}

const std::string& Component::typeName() const {
  static const std::string none;
  const ComponentType* t = Registry::global().typeOf(*this);
  return t ? t->name : none;
}

RoutineId Component::startRoutine(Routine r) {
  return world_->startRoutine(this, std::move(r));
}
void Component::stopRoutine(RoutineId id) {
  world_->stopRoutine(id);
}
void Component::stopAllRoutines() {
  world_->stopAllRoutines(this);
}
void Component::callLater(const std::string& op, double delay, int arg) {
  world_->callLater(this, op, delay, arg);
}

}  // namespace rl
