// SPDX-License-Identifier: MIT
#pragma once
// What the mission screen shows of the player's shooting: the hit marker (a head hit distinct), the
// kill confirmation with its sound, the headshot call-out and the screen-edge flash when an enemy
// gets through. Fed by the combat log's events, aged by frame time; plain state, so its rules are
// tested without a screen.
//
//   HitFeedback fb;
//   seen = fb.takeNew(CombatLog::of(world()), seen);  // each frame
//   fb.advance(dt);
//   if (fb.marker() == HitMarker::HeadKill) ...
#include <cstdint>
#include <string_view>

#include "state/combat_log.h"

namespace rl {

enum class HitMarker { None, Hit, HeadHit, Kill, HeadKill };
std::string_view markerName(HitMarker m);

class HitFeedback {
 public:
  static constexpr double kHitSeconds = 0.35;
  static constexpr double kKillSeconds = 0.7;
  static constexpr double kCalloutSeconds = 1.4;
  static constexpr double kFlashSeconds = 0.9;

  // Takes one event. The newest event sets the marker; a hit never takes the place of the kill
  // that the same shot made (the log writes a killing shot's hit first, then the kill, but one frame
  // may also bring another bullet's hit).
  void take(const CombatEvent& e);
  // Takes every event of the log newer than serial `seen` and returns the serial to pass next time.
  // A log cleared since (a new mission opened) is read from its first event.
  uint64_t takeNew(const CombatLog& log, uint64_t seen);
  void advance(double dt);

  // The marker showing now (None once it has faded) and how much of it is left, 1 … 0.
  HitMarker marker() const { return markerLeft_ > 0 ? marker_ : HitMarker::None; }
  float markerStrength() const;
  bool calloutShown() const { return calloutLeft_ > 0; }
  float calloutStrength() const { return static_cast<float>(calloutLeft_ / kCalloutSeconds); }
  bool flashShown() const { return flashLeft_ > 0; }
  float flashStrength() const { return static_cast<float>(flashLeft_ / kFlashSeconds); }
  // Kill confirmations whose sound is still to play; takeSounds() hands them over once.
  int takeSounds();

 private:
  HitMarker marker_ = HitMarker::None;
  double markerLeft_ = 0;
  double markerTime_ = -1;  // world time of the event the marker shows
  double calloutLeft_ = 0;
  double flashLeft_ = 0;
  int sounds_ = 0;
};

}  // namespace rl
