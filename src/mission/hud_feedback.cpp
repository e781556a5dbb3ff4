// SPDX-License-Identifier: MIT
#include "mission/hud_feedback.h"

#include <algorithm>

namespace rl {

std::string_view markerName(HitMarker m) {
  switch (m) {
    case HitMarker::None:
      return "none";
    case HitMarker::Hit:
      return "hit";
    case HitMarker::HeadHit:
      return "head hit";
    case HitMarker::Kill:
      return "kill";
    case HitMarker::HeadKill:
      return "head kill";
  }
  return "none";
}

namespace {
bool isKill(HitMarker m) {
  return m == HitMarker::Kill || m == HitMarker::HeadKill;
}
}  // namespace

void HitFeedback::take(const CombatEvent& e) {
  switch (e.type) {
    case CombatEvent::Type::Hit:
      if (markerLeft_ > 0 && isKill(marker_) && e.time <= markerTime_) return;
      marker_ = e.head ? HitMarker::HeadHit : HitMarker::Hit;
      markerLeft_ = kHitSeconds;
      markerTime_ = e.time;
      break;
    case CombatEvent::Type::Kill:
      marker_ = e.head ? HitMarker::HeadKill : HitMarker::Kill;
      markerLeft_ = kKillSeconds;
      markerTime_ = e.time;
      ++sounds_;
      if (e.head) calloutLeft_ = kCalloutSeconds;
      break;
    case CombatEvent::Type::Escape:
      flashLeft_ = kFlashSeconds;
      break;
  }
}

uint64_t HitFeedback::takeNew(const CombatLog& log, uint64_t seen) {
  if (seen > log.lastSerial()) seen = 0;
  log.since(seen, [&](const CombatEvent& e) { take(e); });
  return log.lastSerial();
}

void HitFeedback::advance(double dt) {
  if (dt <= 0) return;
  markerLeft_ = std::max(0.0, markerLeft_ - dt);
  calloutLeft_ = std::max(0.0, calloutLeft_ - dt);
  flashLeft_ = std::max(0.0, flashLeft_ - dt);
}

float HitFeedback::markerStrength() const {
  if (markerLeft_ <= 0) return 0;
  return static_cast<float>(markerLeft_ / (isKill(marker_) ? kKillSeconds : kHitSeconds));
}

int HitFeedback::takeSounds() {
  const int n = sounds_;
  sounds_ = 0;
  return n;
}

}  // namespace rl
