// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "trace.h"

namespace rl::test {
namespace {

// Records the frame at which each step of its routines ran.
class Waiter : public Component {
 public:
  std::vector<std::string> events;
  RoutineId waitingId = 0;
  Routine waitSeconds(double s, std::string name) {
    co_await wait(s);
    events.push_back(name + "@" + std::to_string(world().frameCount()));
  }
  Routine everyFrame() {
    for (int i = 0; i < 3; ++i) {
      events.push_back("tick@" + std::to_string(world().frameCount()));
      co_await nextFrame();
    }
  }
  Routine stopsItself() {
    events.push_back("before");
    co_await nextFrame();
    stopAllRoutines();
    co_await nextFrame();
    events.push_back("never");
  }
};

struct Fixture {
  World w;
  Waiter* waiter;
  Fixture() {
    waiter = &w.createObject("o").addComponent<Waiter>();
    w.step(0.1);  // frame 1
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) w.step(0.1);
  }
};

TEST(Routines, WaitSecondsOfScaledTime) {
  Fixture f;
  f.waiter->startRoutine(f.waiter->waitSeconds(0.3, "a"));
  f.frames(3);  // frames 2..4 reach 0.4 s; due at 0.1 + 0.3 = 0.4
  EXPECT_EQ(f.waiter->events, std::vector<std::string>{"a@4"});
  f.w.setTimeScale(0.5f);
  f.waiter->startRoutine(f.waiter->waitSeconds(0.1, "b"));
  f.frames(1);
  EXPECT_EQ(f.waiter->events.size(), 1u);  // 0.05 s passed
  f.frames(1);
  EXPECT_EQ(f.waiter->events.back(), "b@6");
}

TEST(Routines, NextFrameRunsOncePerFrameAndRunsToFirstWaitAtStart) {
  Fixture f;
  f.waiter->startRoutine(f.waiter->everyFrame());
  EXPECT_EQ(f.waiter->events, std::vector<std::string>{"tick@1"});  // ran at once
  f.frames(4);
  EXPECT_EQ(f.waiter->events, (std::vector<std::string>{"tick@1", "tick@2", "tick@3"}));
}

TEST(Routines, StopOneStopAllAndStopFromInside) {
  Fixture f;
  RoutineId a = f.waiter->startRoutine(f.waiter->waitSeconds(0.2, "a"));
  f.waiter->startRoutine(f.waiter->waitSeconds(0.2, "b"));
  f.waiter->stopRoutine(a);
  f.frames(3);
  EXPECT_EQ(f.waiter->events, std::vector<std::string>{"b@3"});
  f.waiter->events.clear();
  f.waiter->startRoutine(f.waiter->stopsItself());
  f.frames(3);
  EXPECT_EQ(f.waiter->events, std::vector<std::string>{"before"});
}

TEST(Routines, EndWithTheirObject) {
  Fixture f;
  f.waiter->startRoutine(f.waiter->everyFrame());
  Ref<Component> alive(f.waiter);
  f.w.remove(&f.waiter->object());
  f.frames(3);  // must not resume a routine of a removed component
  EXPECT_FALSE(alive);
}

TEST(DelayedCalls, UnknownOperationIsAWarningNotACrash) {
  registerTracer();
  Trace trace;  // outlives the world, whose teardown still reports removals
  World w;
  auto sink = std::make_shared<MemoryLogSink>();
  w.log().addSink(sink);
  auto& t = w.createObject("T").addComponent<Tracer>();
  t.trace = &trace;
  t.callLater("NoSuchOp", 0);
  t.callLater("Ping", 0.25);
  for (int i = 0; i < 2; ++i) w.step(0.1);
  EXPECT_EQ(trace.joined(), "T.start T.update T.update");
  w.step(0.1);  // 0.3 s
  EXPECT_EQ(trace.joined(), "T.start T.update T.update T.update T.ping");
  EXPECT_TRUE(sink->contains("unknown operation Tracer.NoSuchOp"));
}

// Calls due in the same frame run by due time, then in the order they were made; a call on a removed
// component never runs, and many such calls waiting far ahead don't hold up the rest.
TEST(DelayedCalls, RunByDueTimeThenByOrderOfScheduling) {
  registerTracer();
  Trace trace;
  World w;
  auto& a = w.createObject("A").addComponent<Tracer>();
  auto& b = w.createObject("B").addComponent<Tracer>();
  a.trace = b.trace = &trace;
  w.step(0.1);
  trace.lines.clear();
  for (int i = 0; i < 200; ++i) b.callLater("PingN", 100 + i, i);
  a.callLater("PingN", 0.15, 3);
  a.callLater("PingN", 0.05, 1);
  b.callLater("PingN", 0.15, 4);
  a.callLater("PingN", 0.05, 2);
  a.callLater("PingN", 0.15, 5);
  a.callLater("PingN", 0.5, 9);
  w.remove(&b.object());
  w.step(0.1);  // due: 1 and 2; B goes at the end of this frame
  w.step(0.1);  // due: 3, 4 and 5, but B is gone
  w.step(0.2);
  EXPECT_EQ(trace.joined(), "A.update B.update A.ping1 A.ping2 B.removed A.update A.ping3 A.ping5 A.update");
  trace.lines.clear();
  w.step(0.2);  // 0.7 s: 9
  EXPECT_EQ(trace.joined(), "A.update A.ping9");
}

}  // namespace
}  // namespace rl::test
