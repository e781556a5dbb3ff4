// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <memory>

#include "support/case_names.h"
#include "support/support.h"
#include "trace.h"

namespace rl::test {
namespace {

struct World2 {
  Trace trace;
  World world;
  World2() {
    registerTracer();
    // Each scene and each template copy: objects that carry a Tracer.
    FakeScenes& b = installFakeScenes(world);
    auto tracers = [this](std::vector<std::string> names) {
      return [this, names](World& w) {
        for (auto& name : names) w.createObject(name).addComponent<Tracer>().trace = &trace;
      };
    };
    b.scenes["First"] = tracers({"A", "B"});
    b.scenes["Second"] = tracers({"X"});
    b.templates["C"] = [this](SceneObject& o) { o.addComponent<Tracer>().trace = &trace; };
    world.setCatalogue({{0, "First", "first.json"}, {1, "Second", "second.json"}});
    EXPECT_TRUE(world.openSceneNow(world.catalogue()[0]).empty());
  }
  Tracer& tracer(const std::string& name) { return *world.findAny(name)->getComponent<Tracer>(); }
};

struct FrameCase {
  const char* what;
  const char* actor;  // whose per-frame step acts
  std::function<void(Tracer&)> act;
  const char* expected;  // trace of frames 2 and 3 (frame 1 runs the start steps and nothing else)
};

void PrintTo(const FrameCase& c, std::ostream* os) {
  *os << c.what;
}

class FrameSemantics : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameSemantics, TraceOverTheNextTwoFrames) {
  World2 w;
  w.world.step();  // frame 1: both start and update once
  w.trace.lines.clear();
  w.tracer(GetParam().actor).onFrame = GetParam().act;
  w.world.step();
  w.trace.add("|");
  w.world.step();
  EXPECT_EQ(w.trace.joined(), GetParam().expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Core, FrameSemantics,
    ::testing::Values(
        FrameCase{"spawn a sibling: created at once, starts and runs from the next frame", "A",
                  [](Tracer& t) { t.world().spawn("C", Vec3(0), Quat(1, 0, 0, 0)); },
                  "A.update C.create B.update | C.start A.update B.update C.update"},
        FrameCase{"remove itself: the frame finishes, then it is gone", "A",
                  [](Tracer& t) { t.world().remove(&t.object()); }, "A.update B.update A.removed | B.update"},
        FrameCase{"remove a sibling that already ran", "B",
                  [](Tracer& t) { t.world().remove(t.world().find("A")); },
                  "A.update B.update A.removed | B.update"},
        FrameCase{"remove a sibling that has not run yet: it still runs this frame", "A",
                  [](Tracer& t) { t.world().remove(t.world().find("B")); },
                  "A.update B.update B.removed | A.update"},
        FrameCase{"open a scene by index: the frame finishes, no quit hooks, then the new scene", "A",
                  [](Tracer& t) { t.world().openScene(1); },
                  "A.update B.update A.removed B.removed X.create | X.start X.update"},
        FrameCase{"open a scene by name", "B", [](Tracer& t) { t.world().openScene(std::string("Second")); },
                  "A.update B.update A.removed B.removed X.create | X.start X.update"},
        FrameCase{"a delayed call of 0 s runs after the per-frame steps of the same frame", "A",
                  [](Tracer& t) { t.callLater("Ping", 0); }, "A.update B.update A.ping | A.update B.update"},
        FrameCase{"a delayed call with an argument", "B", [](Tracer& t) { t.callLater("PingN", 0, 7); },
                  "A.update B.update B.ping7 | A.update B.update"},
        FrameCase{"disable a later component: it gets no per-frame step", "A",
                  [](Tracer& t) { t.world().find("B")->getComponent<Tracer>()->setEnabled(false); },
                  "A.update | A.update"},
        FrameCase{"deactivate an object: lookups stop finding it", "A",
                  [](Tracer& t) {
                    t.world().find("B")->setActive(false);
                    if (!t.world().find("B")) t.trace->add("B.hidden");
                  },
                  "A.update B.hidden | A.update"}),
    ::rl::test::ByPrint());

TEST(FrameLoop, CreationWaitsForFirstActivationAndStartWaitsForEnabled) {
  Trace trace;
  registerTracer();
  World w;
  auto& parent = w.createObject("P");
  parent.setActive(false);
  auto& child = w.createObject("C", &parent);
  auto& t = child.addComponent<Tracer>();
  t.trace = &trace;
  t.setEnabled(false);
  w.step();
  EXPECT_EQ(trace.joined(), "");
  parent.setActive(true);  // created now, even though disabled
  EXPECT_EQ(trace.joined(), "C.create");
  w.step();
  EXPECT_EQ(trace.joined(), "C.create");
  t.setEnabled(true);
  w.step();
  EXPECT_EQ(trace.joined(), "C.create C.start C.update");
}

TEST(FrameLoop, PhysicsStepsFollowScaledTimeAndTimeScaleAppliesNextFrame) {
  struct Counter : Component {
    int steps = 0;
    void onPhysicsStep() override { ++steps; }
  };
  World w;
  auto& c = w.createObject("o").addComponent<Counter>();
  for (int i = 0; i < 60; ++i) w.step(1.0 / 60);
  // The first frame only starts the component; the 0.02 s steps of one second are 50.
  EXPECT_NEAR(c.steps, 50, 1);
  EXPECT_NEAR(w.time(), 1.0, 1e-9);
  w.setTimeScale(0.1f);
  EXPECT_DOUBLE_EQ(w.timeScale(), 0.1f);
  const double before = w.time();
  w.step(0.5);
  EXPECT_NEAR(w.time() - before, 0.05, 1e-6);
  EXPECT_NEAR(w.deltaTime(), 0.05, 1e-6);
  EXPECT_DOUBLE_EQ(w.unscaledDeltaTime(), 0.5);
}

TEST(FrameLoop, TimeScaleIsCutToItsRange) {
  struct Case {
    float given, kept;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();  // 1e39 as a float
  for (const Case c :
       {Case{inf, World::kMaxTimeScale}, Case{3e38f, World::kMaxTimeScale}, Case{1e8f, World::kMaxTimeScale},
        Case{100.5f, World::kMaxTimeScale}, Case{-5, 0}, Case{0.25f, 0.25f}, Case{nan, 0.25f}}) {
    World w;
    w.setTimeScale(0.25f);
    w.setTimeScale(c.given);
    EXPECT_EQ(w.timeScale(), c.kept) << "given " << c.given;
  }
}

// However much game time one frame covers, it runs a bounded number of physics steps and drops the
// rest of the backlog with one log line per run of such frames.
TEST(FrameLoop, AFrameRunsBoundedPhysicsStepsAndDropsTheBacklog) {
  struct Counter : Component {
    int steps = 0;
    void onPhysicsStep() override { ++steps; }
  };
  World w;
  auto sink = std::make_shared<MemoryLogSink>();
  w.log().addSink(sink);
  auto& c = w.createObject("o").addComponent<Counter>();
  w.step(1.0 / 60);  // starts the component
  auto stepsOf = [&](double realDt) {
    const int before = c.steps;
    w.step(realDt);
    return c.steps - before;
  };
  auto warnings = [&] {
    int n = 0;
    for (const auto& l : sink->lines())
      n += l.level == LogLevel::Warning && l.text.find("physics: dropped") == 0;
    return n;
  };
  w.setTimeScale(std::numeric_limits<float>::infinity());  // 1e39 as a float
  EXPECT_NEAR(stepsOf(1.0 / 60), 83, 1) << "100 x 1/60 s fits in one frame";
  EXPECT_EQ(warnings(), 0);
  EXPECT_EQ(stepsOf(1.0), World::kMaxPhysicsStepsPerFrame) << "100 s of game time in one frame";
  EXPECT_EQ(warnings(), 1);
  EXPECT_EQ(stepsOf(1.0), World::kMaxPhysicsStepsPerFrame);
  EXPECT_EQ(warnings(), 1) << "one line per run of dropping frames";
  EXPECT_EQ(stepsOf(1e300), World::kMaxPhysicsStepsPerFrame);
  w.setTimeScale(1);
  EXPECT_NEAR(stepsOf(0.1), 5, 1) << "the dropped backlog is not carried over";
  w.setTimeScale(1e8f);
  EXPECT_EQ(stepsOf(1.0), World::kMaxPhysicsStepsPerFrame);
  EXPECT_EQ(warnings(), 2);
}

TEST(FrameLoop, HandlesTestAbsentAfterRemovalAndTimedRemovalCountsScaledTime) {
  World w;
  auto& a = w.createObject("a");
  auto& child = w.createObject("kid", &a);
  struct Nothing : Component {};
  Ref<Component> comp(&child.addComponent<Nothing>());
  Ref<SceneObject> ra(&a), rk(&child);
  w.remove(&a, 1.0);
  w.setTimeScale(0.5f);
  w.step(1.0);  // 0.5 s of scaled time
  EXPECT_TRUE(ra);
  w.step(1.0);  // 1.0 s
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rk);
  EXPECT_FALSE(comp);
  EXPECT_EQ(w.find("kid"), nullptr);
}

TEST(FrameLoop, KeptObjectsSurviveSceneChangesAndLookupsSeeThem) {
  World2 w;
  auto& keep = w.world.createObject("Keeper");
  keep.setTag("Music");
  w.world.keepAcrossScenes(&keep);
  w.world.openScene(1);
  w.world.step();
  EXPECT_EQ(w.world.sceneName(), "Second");
  EXPECT_EQ(w.world.sceneIndex(), 1);
  EXPECT_EQ(w.world.find("Keeper"), &keep);
  EXPECT_EQ(w.world.findWithTag("Music"), &keep);
  EXPECT_EQ(w.world.find("A"), nullptr);
  EXPECT_NE(w.world.find("X"), nullptr);
  EXPECT_NEAR(w.world.time(), 0.0, 1e-9);  // game time restarts with the scene
}

TEST(FrameLoop, UnknownSceneIsLoggedAndTheOpenSceneStays) {
  World2 w;
  auto sink = std::make_shared<MemoryLogSink>();
  w.world.log().addSink(sink);
  w.world.openScene(7);
  w.world.openScene(std::string("Nowhere"));
  w.world.step();
  EXPECT_EQ(w.world.sceneName(), "First");
  EXPECT_TRUE(sink->contains("no scene with index 7"));
  EXPECT_TRUE(sink->contains("no scene named \"Nowhere\""));
}

TEST(FrameLoop, QuitRunsEveryQuitHookOnceThenModulesQuit) {
  struct Flusher : Module {
    Trace* t;
    explicit Flusher(Trace* tr) : t(tr) {}
    void quit(World&) override { t->add("module.quit"); }
  };
  World2 w;
  w.world.addModule(std::make_unique<Flusher>(&w.trace));
  w.world.step();
  w.trace.lines.clear();
  w.tracer("A").onFrame = [](Tracer& t) { t.world().quit(); };
  w.world.step();
  w.world.step();  // nothing more runs after quit
  EXPECT_EQ(w.trace.joined(), "A.update B.update A.quit B.quit module.quit");
  EXPECT_TRUE(w.world.hasQuit());
}

TEST(Lookups, ByNameTagAndTypeFindOnlyActiveObjectsInCreationOrder) {
  struct Marker : Component {};
  World w;
  auto& a = w.createObject("Enemy");
  auto& b = w.createObject("Enemy");
  auto& c = w.createObject("Other");
  a.setTag("Enemy");
  b.setTag("Enemy");
  c.setTag("Enemy");
  auto& ma = a.addComponent<Marker>();
  auto& mb = b.addComponent<Marker>();
  EXPECT_EQ(w.find("Enemy"), &a);
  EXPECT_EQ(w.findComponent<Marker>(), &ma);
  a.setActive(false);
  EXPECT_EQ(w.find("Enemy"), &b);
  EXPECT_EQ(w.findComponent<Marker>(), &mb);
  EXPECT_EQ(w.countWithTag("Enemy"), 2u);
  EXPECT_EQ(w.findAny("Enemy"), &b);  // an active one first
  b.setActive(false);
  EXPECT_EQ(w.findAny("Enemy"), &a);  // then inactive ones too
  c.setTag("Player");
  EXPECT_EQ(w.countWithTag("Enemy"), 0u);
  a.setActive(true);
  std::vector<SceneObject*> want{&a};
  EXPECT_EQ(w.findAllWithTag("Enemy"), want);
}

}  // namespace
}  // namespace rl::test
