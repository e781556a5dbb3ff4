// SPDX-License-Identifier: MIT
// Work posted to the frame from other threads, and the modules' late step.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "trace.h"

namespace rl::test {
namespace {

// Writes the frame moments it sees into the trace.
class MomentModule : public Module {
 public:
  explicit MomentModule(Trace& t) : trace_(t) {}
  void frameStart(World&) override { trace_.add("frameStart"); }
  void physicsStep(World&, double) override { trace_.add("physics"); }
  void lateStep(World&) override { trace_.add("late"); }
  void interfaceStart(World&) override { trace_.add("interface"); }
  void frameEnd(World&) override { trace_.add("frameEnd"); }

 private:
  Trace& trace_;
};

Routine traceEachFrame(Trace* t) {
  for (;;) {
    t->add("routine");
    co_await nextFrame();
  }
}

// Traces its per-frame step and starts a routine that traces each resume.
class Stepper : public Component {
 public:
  Trace* trace = nullptr;
  void onStart() override { startRoutine(traceEachFrame(trace)); }
  void onUpdate() override { trace->add("update"); }
};

TEST(FrameOrder, PostedCallsRunAfterFrameStartAndTheLateStepAfterTheFrameSteps) {
  Trace trace;
  World w;
  w.addModule(std::make_unique<MomentModule>(trace));
  w.createObject("S").addComponent<Stepper>().trace = &trace;
  w.step(0.02);  // the start step and the routine's first run
  trace.lines.clear();
  w.post([&] { trace.add("posted"); });
  w.step(0.02);
  EXPECT_EQ(trace.joined(), "frameStart posted physics update routine late interface frameEnd");
}

TEST(Post, ACallPostedWhileDrainingRunsInTheNextFrame) {
  World w;
  std::vector<uint64_t> ranIn;
  w.post([&] {
    ranIn.push_back(w.frameCount());
    w.post([&] { ranIn.push_back(w.frameCount()); });
  });
  w.step();
  EXPECT_EQ(ranIn, (std::vector<uint64_t>{1}));
  w.step();
  EXPECT_EQ(ranIn, (std::vector<uint64_t>{1, 2}));
  w.step();
  EXPECT_EQ(ranIn.size(), 2u) << "each posted call runs once";
}

TEST(Post, CallsStillQueuedWhenTheWorldGoesAreDroppedUnrun) {
  bool ran = false;
  {
    World w;
    w.post([&] { ran = true; });
  }
  EXPECT_FALSE(ran);
}

// Several threads post while the main thread runs frames: every call runs once, on the main thread,
// and the calls of one thread run in the order that thread posted them.
TEST(Post, CallsFromSeveralThreadsRunOnceOnTheMainThreadInOrderPerThread) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 500;
  World w;
  const std::thread::id mainThread = std::this_thread::get_id();
  // Touched only by posted calls, that is by the main thread.
  std::vector<std::vector<int>> seen(kThreads);
  int offMain = 0;
  std::atomic<int> done{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < kPerThread; ++i) {
        w.post([&, t, i] {
          if (std::this_thread::get_id() != mainThread) ++offMain;
          seen[t].push_back(i);
        });
        if (i % 50 == 0) std::this_thread::yield();
      }
      done.fetch_add(1);
    });
  // Frames run while the threads post; a bound keeps a lost call from hanging the test.
  int frames = 0;
  w.step();
  go.store(true);
  while (done.load() < kThreads && frames < 1000000) {
    w.step();
    ++frames;
  }
  for (auto& th : threads) th.join();
  w.step();  // whatever was posted after the last frame above

  EXPECT_EQ(offMain, 0);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPerThread)) << "thread " << t;
    for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
  }
}

}  // namespace
}  // namespace rl::test
