// SPDX-License-Identifier: MIT
// The mission screen's readout rules and hit feedback, without a screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mission/hud.h"
#include "mission/hud_feedback.h"
#include "state/combat_log.h"

namespace rl {
namespace {

using Type = CombatEvent::Type;

CombatEvent event(Type t, bool head = false, double time = 0) {
  CombatEvent e;
  e.type = t;
  e.head = head;
  e.kind = "Soldier";
  e.time = time;
  return e;
}

TEST(HitFeedback, MarkerCalloutFlashAndSoundFollowTheEvents) {
  struct Case {
    const char* name;
    std::vector<CombatEvent> events;
    HitMarker marker;
    bool callout, flash;
    int sounds;
  };
  const Case cases[] = {
      {"nothing yet", {}, HitMarker::None, false, false, 0},
      {"a body hit", {event(Type::Hit)}, HitMarker::Hit, false, false, 0},
      {"a head hit that does not kill", {event(Type::Hit, true)}, HitMarker::HeadHit, false, false, 0},
      {"a killing body shot", {event(Type::Hit), event(Type::Kill)}, HitMarker::Kill, false, false, 1},
      {"a killing head shot",
       {event(Type::Hit, true), event(Type::Kill, true)},
       HitMarker::HeadKill,
       true,
       false,
       1},
      {"another bullet's hit in the kill's moment keeps the kill",
       {event(Type::Kill, false, 1), event(Type::Hit, false, 1)},
       HitMarker::Kill,
       false,
       false,
       1},
      {"a later hit takes the marker",
       {event(Type::Kill, true, 1), event(Type::Hit, false, 1.1)},
       HitMarker::Hit,
       true,
       false,
       1},
      {"two kills, two confirmations",
       {event(Type::Kill), event(Type::Kill)},
       HitMarker::Kill,
       false,
       false,
       2},
      {"an enemy got through", {event(Type::Escape)}, HitMarker::None, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HitFeedback f;
    for (const CombatEvent& e : c.events) f.take(e);
    EXPECT_EQ(f.marker(), c.marker) << markerName(f.marker());
    EXPECT_EQ(f.calloutShown(), c.callout);
    EXPECT_EQ(f.flashShown(), c.flash);
    EXPECT_EQ(f.takeSounds(), c.sounds);
    EXPECT_EQ(f.takeSounds(), 0) << "a confirmation sounds once";
  }
}

TEST(HitFeedback, EachPartFadesAfterItsTime) {
  HitFeedback f;
  f.take(event(Type::Hit));
  f.advance(HitFeedback::kHitSeconds * 0.5);
  EXPECT_EQ(f.marker(), HitMarker::Hit);
  EXPECT_NEAR(f.markerStrength(), 0.5f, 1e-4f);
  f.advance(HitFeedback::kHitSeconds);
  EXPECT_EQ(f.marker(), HitMarker::None);
  EXPECT_EQ(f.markerStrength(), 0);

  f.take(event(Type::Kill, true));
  f.take(event(Type::Escape));
  f.advance(HitFeedback::kKillSeconds + 0.01);
  EXPECT_EQ(f.marker(), HitMarker::None);
  EXPECT_TRUE(f.calloutShown()) << "the call-out outlasts the marker";
  EXPECT_TRUE(f.flashShown());
  f.advance(std::max(HitFeedback::kCalloutSeconds, HitFeedback::kFlashSeconds));
  EXPECT_FALSE(f.calloutShown());
  EXPECT_FALSE(f.flashShown());
  f.advance(-5);  // a negative frame time brings nothing back
  EXPECT_FALSE(f.calloutShown());
}

TEST(HitFeedback, ReadsEachLogEventOnceAndStartsOverWithAClearedLog) {
  CombatLog log;
  HitFeedback f;
  uint64_t seen = 0;
  log.record(event(Type::Hit));
  seen = f.takeNew(log, seen);
  EXPECT_EQ(f.marker(), HitMarker::Hit);
  f.advance(1);
  seen = f.takeNew(log, seen);
  EXPECT_EQ(f.marker(), HitMarker::None) << "an event read before is not shown again";

  // A new mission clears the log: its first kill has serial 1, below what was seen.
  for (int i = 0; i < 3; ++i) log.record(event(Type::Hit));
  seen = f.takeNew(log, seen);
  log.clear();
  log.record(event(Type::Kill));
  seen = f.takeNew(log, seen);
  EXPECT_EQ(f.marker(), HitMarker::Kill);
  EXPECT_EQ(seen, 1u);
}

TEST(MissionHudReadouts, ZoomReadsAsTheMagnificationOfTheFieldOfView) {
  struct Case {
    float value;
    const char* want;
  };
  // Against the unscoped 60 degrees: tan(30) / tan(value / 2).
  const Case cases[] = {
      {30, "x1"}, {45, "x1"}, {29.9f, "x2.2"}, {25, "x2.6"}, {12, "x5.5"}, {6, "x11"}, {2, "x33"},
  };
  for (const Case& c : cases) EXPECT_EQ(zoomText(c.value, 60), c.want) << c.value;
  EXPECT_FLOAT_EQ(magnification(60, 60), 1);
  EXPECT_FLOAT_EQ(magnification(70, 60), 1) << "a wider view is no magnification";
  EXPECT_GT(magnification(0, 60), 1000) << "a zero field of view is held off, not divided by";
}

TEST(MissionHudReadouts, CountdownIsRedOnlyInItsLastSeconds) {
  struct Case {
    float left;
    bool red;
  };
  const Case cases[] = {{31, false}, {30, false}, {29, true}, {0.5f, true}, {0, false}, {-1, false}};
  for (const Case& c : cases) EXPECT_EQ(countdownWarns(c.left, 30), c.red) << c.left;
}

}  // namespace
}  // namespace rl
