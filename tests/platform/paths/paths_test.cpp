// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/view.h"
#include "platform/core/world.h"
#include "platform/paths/paths.h"
#include "platform/physics/physics.h"

namespace rl {
namespace {

// Counts the calls of its bound operation; waypoint events target it.
struct Counter : Component {
  int hits = 0;
  void hit() { ++hits; }
};

void registerCounter() {
  static bool done = false;
  if (done) return;
  done = true;
  registerPathsComponents(Registry::global());
  Registry::global().add<Counter>("PathTestCounter").op("Hit", &Counter::hit);
}

struct Fixture {
  MemoryLogSink* log = nullptr;
  World w;
  Fixture() {
    auto sink = std::make_shared<MemoryLogSink>();
    log = sink.get();
    w.log().addSink(sink);
    registerCounter();
  }
  // A path object with its waypoints as children (the usual content form).
  WaypointPath& path(const std::vector<Vec3>& pts, bool smooth = false) {
    SceneObject& o = w.createObject("Path");
    for (size_t i = 0; i < pts.size(); ++i) w.createObject("W" + std::to_string(i), &o).setPosition(pts[i]);
    auto& p = o.addComponent<WaypointPath>();
    p.smooth = smooth;
    p.Refresh();
    return p;
  }
  PathFollower& follower(WaypointPath* p, const std::string& loop, float speed = 10) {
    SceneObject& o = w.createObject("Walker");
    auto f = std::make_unique<PathFollower>();
    f->path = p;
    f->loopType = loop;
    f->speed = speed;
    return static_cast<PathFollower&>(o.addComponent(std::move(f)));
  }
  void run(double seconds, double dt = 0.05) {
    const int n = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i < n; ++i) w.step(dt);
  }
};

void expectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Straight segments: 10 m along x, then 10 m along z. At 10 m/s the end is reached at 2 s.
const std::vector<Vec3> kCorner = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}};

TEST(PathFollower, LoopTypesAtTheEndOfThePath) {
  struct Case {
    const char* loop;
    Vec3 at;  // where it is 0.5 s after the end
    bool stopped;
    int next;
    Vec3 forward;  // the way it looks then
  };
  const float d = 5 / std::sqrt(2.0f);
  const Case cases[] = {
      {"none", {10, 0, 10}, true, 2, {0, 0, 1}},
      // Round from the last waypoint to the first: 5 m along the closing diagonal.
      {"loop", {10 - d, 0, 10 - d}, false, 0, glm::normalize(Vec3(-1, 0, -1))},
      {"pingPong", {10, 0, 5}, false, 1, {0, 0, -1}},
      // Runs back the same way but keeps facing out.
      {"yoyo", {10, 0, 5}, false, 1, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loop);
    Fixture f;
    PathFollower& pf = f.follower(&f.path(kCorner), c.loop);
    pf.turnRate = 0;
    f.run(2.5);
    expectNear(pf.object().position(), c.at);
    EXPECT_EQ(pf.stopped(), c.stopped);
    EXPECT_EQ(pf.nextWaypoint(), c.next);
    expectNear(pf.object().forward(), c.forward);
  }
}

TEST(PathFollower, PingPongAndYoyoComeBackOutAgain) {
  for (const char* loop : {"pingPong", "yoyo"}) {
    SCOPED_TRACE(loop);
    Fixture f;
    PathFollower& pf = f.follower(&f.path(kCorner), loop);
    pf.turnRate = 0;
    f.run(4.5);  // out (2 s), back (2 s), and 5 m out again
    expectNear(pf.object().position(), {5, 0, 0});
    expectNear(pf.object().forward(), {1, 0, 0});
  }
}

TEST(PathFollower, RandomShufflesEveryWaypointIntoEachPass) {
  Fixture f;
  WaypointPath& p = f.path({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}});
  PathFollower& pf = f.follower(&p, "random", 50);
  std::vector<int> seen(5, 0);
  int last = pf.waypoint();
  for (int i = 0; i < 2000 && !pf.stopped(); ++i) {
    f.w.step(0.01);
    if (pf.waypoint() != last) {
      last = pf.waypoint();
      ++seen[static_cast<size_t>(last)];
    }
  }
  EXPECT_FALSE(pf.stopped());
  for (int n : seen) EXPECT_GT(n, 3) << "every waypoint keeps coming round";
  // The world's seeded source: the same seed walks the same route.
  Fixture g;
  PathFollower& again =
      g.follower(&g.path({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}}), "random", 50);
  for (int i = 0; i < 2000; ++i) g.w.step(0.01);
  expectNear(again.object().position(), pf.object().position());
}

struct RemoveAndFlag : PathEndAction {
  int* calls;
  explicit RemoveAndFlag(int* c) : calls(c) {}
  void pathEnded(PathFollower& f) override {
    ++*calls;
    f.world().remove(&f.object());
  }
};

TEST(PathFollower, EndActionRunsOnceOnlyForNone) {
  for (const char* loop : {"none", "loop", "pingPong", "random", "yoyo"}) {
    SCOPED_TRACE(loop);
    Fixture f;
    int calls = 0;
    setPathEndAction(f.w, std::make_unique<RemoveAndFlag>(&calls));
    PathFollower& pf = f.follower(&f.path(kCorner), loop);
    Ref<SceneObject> walker(&pf.object());
    f.run(1.9);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(walker);
    f.run(10);
    const bool none = std::string(loop) == "none";
    EXPECT_EQ(calls, none ? 1 : 0);
    EXPECT_EQ(!walker, none) << "the action removes the walker at its arrival";
  }
}

TEST(PathFollower, LoopTypeSetOnTheWayAppliesAtOnce) {
  struct Case {
    const char* to;
    bool stopped;  // 5 s later
    const char* logged;
  };
  const Case cases[] = {
      {"loop", false, ""}, {"none", true, ""}, {"spiral", true, "unknown loop type \"spiral\""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    Fixture f;
    int calls = 0;
    setPathEndAction(f.w, std::make_unique<RemoveAndFlag>(&calls));
    PathFollower& pf = f.follower(&f.path(kCorner), "pingPong");
    f.run(1);
    pf.setLoopType(c.to);
    const Vec3 at = pf.object().position();
    f.run(0.5);
    if (std::string(c.to) == "spiral") {
      expectNear(pf.object().position(), at);
      EXPECT_TRUE(f.log->contains(c.logged));
      continue;
    }
    EXPECT_EQ(calls, 0);
    f.run(5);
    EXPECT_EQ(calls, c.stopped ? 1 : 0) << "the end acts by the new loop type";
  }
}

TEST(PathFollower, DefaultEndStopsAtTheLastWaypoint) {
  Fixture f;
  PathFollower& pf = f.follower(&f.path(kCorner), "none");
  f.run(5);
  EXPECT_TRUE(pf.atEnd());
  expectNear(pf.object().position(), kCorner.back());
  EXPECT_EQ(f.w.find("Walker"), &pf.object());
}

TEST(PathFollower, PauseAndResume) {
  struct Case {
    const char* what;
    float pause;      // seconds passed to Pause
    bool resumeAt1s;  // Resume called after 1 s
    float timeScale;
    float xAfter3s;  // 1 m/s along x, paused from the start
  };
  const Case cases[] = {
      {"0 holds until resumed", 0, false, 1, 0},
      {"0 then Resume", 0, true, 1, 2},
      {"2 s then on by itself", 2, false, 1, 1},
      {"counts scaled seconds", 1, false, 0.5f, 0.5f},  // 1.5 scaled s: paused 1, moved 0.5
      {"Resume cuts a timed pause short", 5, true, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    PathFollower& pf = f.follower(&f.path({{0, 0, 0}, {100, 0, 0}}), "none", 1);
    f.w.setTimeScale(c.timeScale);
    f.w.step(0.05);  // the first frame starts it at the first waypoint
    const float x0 = pf.object().position().x;
    pf.Pause(c.pause);
    f.run(1);
    if (c.resumeAt1s) pf.Resume();
    f.run(2);
    EXPECT_NEAR(pf.object().position().x - x0, c.xAfter3s, 0.06f);
  }
}

TEST(PathFollower, PausedWithZeroNeverReachesTheEnd) {
  Fixture f;
  int calls = 0;
  setPathEndAction(f.w, std::make_unique<RemoveAndFlag>(&calls));
  PathFollower& pf = f.follower(&f.path(kCorner), "none");
  f.run(1);
  pf.PauseFor(0);
  f.run(60);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(pf.paused());
}

TEST(PathFollower, EventsFireOncePerArrival) {
  // One frame of 0.35 s crosses several 1 m segments at 10 m/s: each arrival still counts once.
  for (double dt : {0.01, 0.35}) {
    SCOPED_TRACE(dt);
    Fixture f;
    SceneObject& target = f.w.createObject("Target");
    auto& counter = target.addComponent<Counter>();
    WaypointPath& p = f.path({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    SceneObject& o = f.w.createObject("Walker");
    auto fol = std::make_unique<PathFollower>();
    fol->path = &p;
    fol->loopType = "pingPong";
    fol->speed = 10;
    Binding b;
    b.target = &target;
    b.type = "PathTestCounter";
    b.op = "Hit";
    fol->events = {b, b};
    fol->eventWaypoints = {1, 3};  // the middle one and the far end
    auto& pf = static_cast<PathFollower&>(o.addComponent(std::move(fol)));
    // 3.5 s at 10 m/s on a 3 m path: out and back ... arrivals at waypoint 1 and 3.
    for (int i = 0; i < static_cast<int>(std::lround(3.5 / dt)); ++i) f.w.step(dt);
    const long arrivals = pf.arrivals();
    // Of the arrivals, waypoints 1 and 3 are two in every three (1, 2, 3, 2, 1, 0, 1, ...): count them.
    long expected = 0;
    const int cycle[] = {1, 2, 3, 2, 1, 0};
    for (long i = 0; i < arrivals; ++i) expected += (cycle[i % 6] == 1 || cycle[i % 6] == 3) ? 1 : 0;
    EXPECT_GT(arrivals, 30);
    EXPECT_EQ(counter.hits, expected);
  }
}

TEST(PathFollower, AFollowerItCannotRunLogsAndStays) {
  struct Case {
    const char* what;
    std::vector<Vec3> points;
    bool hasPath;
    const char* loop;
    const char* logged;
  };
  const Case cases[] = {
      {"no waypoints", {}, true, "loop", "fewer than two waypoints"},
      {"one waypoint", {{5, 0, 0}}, true, "loop", "a path needs at least two"},
      {"no path", {}, false, "loop", "no path"},
      {"unknown loop type", {{0, 0, 0}, {10, 0, 0}}, true, "circle", "unknown loop type \"circle\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    WaypointPath* p = c.hasPath ? &f.path(c.points) : nullptr;
    PathFollower& pf = f.follower(p, c.loop);
    pf.object().setPosition({7, 7, 7});
    f.run(2);
    EXPECT_TRUE(pf.stopped());
    expectNear(pf.object().position(), {7, 7, 7});
    EXPECT_TRUE(f.log->contains(c.logged));
  }
}

TEST(PathFollower, ZeroLengthLoopDoesNotSpin) {
  Fixture f;
  PathFollower& pf = f.follower(&f.path({{1, 0, 1}, {1, 0, 1}, {1, 0, 1}}), "loop", 1000);
  f.run(1);  // returns: each frame passes at most one lap of arrivals
  EXPECT_LE(pf.arrivals(), 20 * 5);
  expectNear(pf.object().position(), {1, 0, 1});
}

TEST(PathFollower, EasingShapesEachSegmentAndKeepsItsDuration) {
  struct Case {
    const char* easing;
    float xAtQuarter, xAtHalf;  // of a 10 m segment that takes 1 s
  };
  const Case cases[] = {
      {"linear", 2.5f, 5}, {"easeIn", 0.625f, 2.5f}, {"easeOut", 4.375f, 7.5f}, {"easeInOut", 1.5625f, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.easing);
    Fixture f;
    PathFollower& pf = f.follower(&f.path({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}), "none", 10);
    pf.easing = c.easing;
    f.w.step(0.25);  // the first frame starts it and moves it
    EXPECT_NEAR(pf.object().position().x, c.xAtQuarter, 0.01f);
    f.w.step(0.25);
    EXPECT_NEAR(pf.object().position().x, c.xAtHalf, 0.01f);
    f.w.step(0.75);  // into the second segment, eased afresh
    EXPECT_NEAR(pf.object().position().x, 10 + c.xAtQuarter, 0.01f);
    f.w.step(0.75);  // the path takes 2 s in all, whatever the easing
    expectNear(pf.object().position(), {20, 0, 0});
    EXPECT_TRUE(pf.atEnd());
  }
}

TEST(PathFollower, TurnRateLimitsTheTurnAtACorner) {
  struct Case {
    float turnRate;
    float degreesAfterHalfSecond;  // turned away from +x towards +z
  };
  const Case cases[] = {{90, 45}, {30, 15}, {0, 90}, {1000, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.turnRate);
    Fixture f;
    PathFollower& pf = f.follower(&f.path({{0, 0, 0}, {1, 0, 0}, {1, 0, 100}}), "none", 1);
    pf.turnRate = c.turnRate;
    f.run(1.0, 0.01);  // at the corner, still facing +x
    expectNear(pf.object().forward(), {1, 0, 0}, 0.02f);
    f.run(0.5, 0.01);
    const Vec3 fw = pf.object().forward();
    EXPECT_NEAR(glm::degrees(std::atan2(fw.z, fw.x)), c.degreesAfterHalfSecond, 1.0f);
  }
}

TEST(WaypointPath, SmoothCurvePassesThroughItsWaypointsAndBulges) {
  Fixture f;
  WaypointPath& p = f.path(kCorner, true);
  for (int i = 0; i + 1 < 3; ++i) {
    expectNear(p.segmentPoint(i, i + 1, 0, false), kCorner[static_cast<size_t>(i)]);
    expectNear(p.segmentPoint(i, i + 1, 1, false), kCorner[static_cast<size_t>(i + 1)]);
    // Run backwards, a segment is the same curve.
    expectNear(p.segmentPoint(i + 1, i, 0.3f, false), p.segmentPoint(i, i + 1, 0.7f, false));
  }
  // Smooth: the way in to the corner waypoint is the way out of it (straight segments turn 90 degrees).
  for (bool smooth : {true, false}) {
    p.smooth = smooth;
    const Vec3 in = glm::normalize(p.segmentPoint(0, 1, 1, false) - p.segmentPoint(0, 1, 0.999f, false));
    const Vec3 out = glm::normalize(p.segmentPoint(1, 2, 0.001f, false) - p.segmentPoint(1, 2, 0, false));
    EXPECT_NEAR(glm::dot(in, out), smooth ? 1.0f : 0.0f, 1e-3f) << (smooth ? "smooth" : "straight");
  }
  p.smooth = true;
  EXPECT_GT(std::abs(p.segmentPoint(0, 1, 0.5f, false).z), 0.1f) << "the curve leaves the straight line";
  // A follower on the curve still arrives exactly on the waypoints.
  PathFollower& pf = f.follower(&p, "none", 5);
  f.run(20);
  expectNear(pf.object().position(), kCorner.back());
}

TEST(WaypointPath, DrawShowsTheCurveAndGoesWithThePath) {
  for (bool draw : {false, true}) {
    SCOPED_TRACE(draw);
    Fixture f;
    SceneObject& o = f.w.createObject("Route");
    for (const Vec3& v : kCorner) f.w.createObject("W", &o).setPosition(v);
    auto p = std::make_unique<WaypointPath>();
    p->draw = draw;
    p->smooth = false;
    auto& path = static_cast<WaypointPath&>(o.addComponent(std::move(p)));
    f.w.step(0.02);
    EXPECT_EQ(path.drawnPieces(), draw ? 2u : 0u);
    EXPECT_EQ(path.count(), 3) << "the pieces are not waypoints";
    SceneObject* piece = f.w.find("Route curve");
    EXPECT_EQ(piece != nullptr, draw);
    if (piece) {
      ASSERT_NE(piece->getComponent<Shape>(), nullptr);
      EXPECT_NEAR(piece->getComponent<Shape>()->size.z, 10, 1e-4);
      expectNear(piece->position(), {5, 0, 0});
    }
    f.w.remove(&o);
    f.w.step(0.02);
    f.w.step(0.02);
    EXPECT_EQ(f.w.find("Route curve"), nullptr);
  }
}

TEST(WaypointPath, PointsListIsInThePathObjectsSpace) {
  Fixture f;
  SceneObject& o = f.w.createObject("Path");
  o.setPosition({100, 0, 0});
  auto p = std::make_unique<WaypointPath>();
  p->points = {{0, 0, 0}, {0, 0, 10}};
  auto& path = static_cast<WaypointPath&>(o.addComponent(std::move(p)));
  EXPECT_EQ(path.count(), 2);
  expectNear(path.point(1), {100, 0, 10});
  EXPECT_NEAR(path.length(), 10, 1e-4);
}

TEST(PathFollower, FollowsTheGroundBelowButNotItself) {
  struct Case {
    const char* what;
    float floorTop;
    bool roof;  // a roof 4 m over the floor, across the whole path
  };
  const Case cases[] = {
      {"ground just above the path", 2, false},
      {"under a roof", 2, true},
      {"ground far above the path", 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    installPhysics(f.w);
    SceneObject& floor = f.w.createObject("Floor");
    floor.setPosition({0, c.floorTop - 0.5f, 0});
    floor.addComponent<BoxCollider>().size = {100, 1, 100};
    if (c.roof) {
      SceneObject& roof = f.w.createObject("Roof");
      roof.setPosition({0, c.floorTop + 4.5f, 0});
      roof.addComponent<BoxCollider>().size = {100, 1, 100};
    }
    PathFollower& pf = f.follower(&f.path({{0, 0, 0}, {40, 0, 0}}), "none", 5);
    pf.followGround = true;
    pf.groundOffset = 0.5f;
    pf.object().addComponent<BoxCollider>().size = {1, 1, 1};  // its own body is not ground
    f.run(1);
    EXPECT_NEAR(pf.object().position().y, c.floorTop + 0.5f, 1e-3);
    EXPECT_NEAR(pf.object().position().x, 5, 0.1f);
  }
}

}  // namespace
}  // namespace rl
