// SPDX-License-Identifier: MIT
// Health and death: the per-mission death table, damage rules, the dead-body swap and the pose copy.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "enemies_fixture.h"

namespace rl::test {
namespace {

using Counters = std::array<int, 3>;  // soldiers, tanks, helicopters

Counters counters(World& w) {
  return {StatusGame::soldierKills(w), StatusGame::tankKills(w), StatusGame::heliKills(w)};
}

class DeathTest : public EnemyWorld {};

TEST_F(DeathTest, EachMissionAndKindDiesByItsOwnSteps) {
  struct Case {
    int mission;
    const char* name;
    Counters counted;
    bool stopped;
    bool rootMotionOff;
    bool deadAnim;
    bool exploded;
  };
  const Case cases[] = {
      // Mission 0: the death animation for every kind, root motion off, no explosion.
      {0, "Soldier A", {1, 0, 0}, true, true, true, false},
      {0, "Tank A", {0, 1, 0}, true, true, true, false},
      {0, "Heli A", {0, 0, 1}, true, true, true, false},
      {0, "Truck", {0, 0, 0}, true, true, true, false},
      // Missions 1 to 3: soldiers fall, everything else blows up; root motion is left on.
      {1, "Soldier A", {1, 0, 0}, true, false, true, false},
      {2, "Tank Soldier", {1, 0, 0}, true, false, true, false},
      {2, "Tank A", {0, 1, 0}, true, false, false, true},
      {3, "Heli A", {0, 0, 1}, true, false, false, true},
      {3, "Truck", {0, 0, 0}, true, false, false, true},
      // Missions 4 to 7: a dying helicopter (by name, even one counted as a tank) keeps its path.
      {4, "Soldier Heli", {1, 0, 0}, true, false, true, false},
      {5, "Heli A", {0, 0, 1}, false, false, false, true},
      {5, "Tank A", {0, 1, 0}, true, false, false, true},
      {6, "Tank Heli", {0, 1, 0}, false, false, false, true},
      {7, "Truck", {0, 0, 0}, true, false, false, true},
      {7, "Soldier", {1, 0, 0}, true, false, true, false},
      // Missions past the table: a counted kill that is seen, as in missions 1 to 3.
      {8, "Soldier", {1, 0, 0}, true, false, true, false},
      {10, "Heli A", {0, 0, 1}, true, false, false, true},
      {10, "Tank A", {0, 1, 0}, true, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mission " << c.mission << ", " << c.name);
    fresh();
    LevelManager::levelLoaded(*world) = c.mission;
    WaypointPath& p = path();
    world->beginBatch();
    SceneObject& o = make(c.name);
    o.addComponent<AudioSource>().clip = SoundRef{"impact"};
    auto* m = &o.addComponent<StateMachine>();
    m->setRootMotion(true);
    PathFollower& f = follow(o, p, "loop");
    StatusGame& s = o.addComponent<StatusGame>();
    world->endBatch();
    frames(5);
    s.ApplyDamage(100, Vec3(0), -1);
    const Vec3 at = o.position();
    frames(5);
    EXPECT_EQ(counters(*world), c.counted);
    EXPECT_EQ(played("impact"), 1);
    EXPECT_EQ(!m->rootMotion(), c.rootMotionOff);
    EXPECT_EQ(m->getBool("Dead"), c.deadAnim);
    EXPECT_EQ(templates->count("Fire"), c.exploded ? 1 : 0);
    EXPECT_EQ(f.paused(), c.stopped);
    EXPECT_EQ(o.position() == at, c.stopped) << "a stopped enemy stays where it died";
  }
}

TEST_F(DeathTest, MissingPartsAreSkippedAndTheRestOfTheDeathGoesOn) {
  // Mission 0, a tank without a state machine: counted and sounded, nothing else.
  StatusGame& t = enemy("Tank", {true, false});
  t.ApplyDamage(100, Vec3(0), 0);
  EXPECT_EQ(counters(*world), (Counters{0, 1, 0}));
  EXPECT_EQ(played("impact"), 1);
  EXPECT_EQ(templates->count("Fire"), 0);

  // No "Fire" template: the explosion is skipped; no audio source: no sound.
  fresh();
  templates->makers.erase("Fire");
  LevelManager::levelLoaded(*world) = 2;
  StatusGame& h = enemy("Heli", {false, false});
  EXPECT_TRUE(h.explosion().empty());
  h.ApplyDamage(100, Vec3(0), 0);
  EXPECT_EQ(counters(*world), (Counters{0, 0, 1}));
  EXPECT_EQ(played("impact"), 0);
  EXPECT_TRUE(templates->spawned.empty());
}

// Every kind of the kind table has its counter: a kill adds to its own kind's only, and the console's
// text names each kind in the table's order.
TEST_F(DeathTest, EachKindOfTheTableCountsInItsOwnCounter) {
  for (const EnemyKindWord& k : kEnemyKinds) {
    SCOPED_TRACE(std::string(k.word));
    enemy("Enemy " + std::string(k.word)).ApplyDamage(1000, Vec3(0), -1);
    for (const EnemyKindWord& other : kEnemyKinds)
      EXPECT_EQ(StatusGame::kills(*world, other.kind), other.kind == k.kind ? 1 : 0) << other.word;
  }
  struct Case {
    const char* enemy;
    const char* text;
  };
  for (const Case& c : {Case{"Soldier 1", "soldier 1 tank 0 heli 0"},
                        Case{"Tank 1", "soldier 0 tank 1 heli 0"}, Case{"Heli", "soldier 0 tank 0 heli 1"}}) {
    enemy(c.enemy).ApplyDamage(1000, Vec3(0), -1);
    EXPECT_EQ(StatusGame::killsText(*world), c.text);
  }
  StatusGame::kills(*world, EnemyKind::None) = 5;
  EXPECT_EQ(StatusGame::kills(*world, EnemyKind::None), 0) << "nothing is counted for no kind";
}

TEST_F(DeathTest, EveryEnemyCreatedResetsTheCounters) {
  StatusGame& a = enemy("Soldier A");
  a.ApplyDamage(100, Vec3(0), -1);
  StatusGame::tankKills(*world) = 4;
  EXPECT_EQ(counters(*world), (Counters{1, 4, 0}));
  enemy("Soldier B");
  EXPECT_EQ(counters(*world), (Counters{0, 0, 0}));
}

TEST_F(DeathTest, TheSceneNameSetsTheAnimationSpeed) {
  const std::pair<const char*, float> cases[] = {
      {"Scene 2", 1.5f}, {"Scene 3", 1.75f}, {"Scene 4", 2.0f},   {"Scene 5", 2.25f},
      {"Scene 6", 0.5f}, {"scene 2", 0.5f},  {"Game Play", 0.5f},
  };
  for (const auto& [scene, speed] : cases) {
    SCOPED_TRACE(scene);
    fresh(scene);
    world->beginBatch();
    SceneObject& o = make("Soldier");
    o.addComponent<StateMachine>().setSpeed(0.5f);  // what the scene set
    o.addComponent<StatusGame>();
    world->endBatch();
    EXPECT_FLOAT_EQ(o.getComponent<StateMachine>()->speed(), speed);
  }
}

class DamageTest : public EnemyWorld {};

TEST_F(DamageTest, OnlyTheHitThatBringsHpToZeroRunsTheDeath) {
  struct Case {
    const char* what;
    int hp;
    std::vector<int> hits;
    int hpAfter;
    int kills;
  };
  const Case cases[] = {
      {"two fatal hits in one frame: the second is ignored", 30, {50, 50}, -20, 1},
      {"damage equal to what is left kills", 100, {40, 60}, 0, 1},
      {"one short of dead", 100, {99}, 1, 0},
      {"an enemy with no hp ignores every hit", 0, {10}, 0, 0},
      {"healing damage is taken but does not kill", 10, {-5, 14}, 1, 0},
      {"healing past the top stays at the top, never wraps to dead", 2147483600, {-100}, 2147483647, 0},
      {"a huge hit on a live enemy kills", 5, {2147483647}, 5 - 2147483647, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    StatusGame& s = enemy("Soldier");
    s.hp = c.hp;
    for (int d : c.hits) s.ApplyDamage(d, Vec3(0, 0, -d), -1);
    EXPECT_EQ(s.hp, c.hpAfter);
    EXPECT_EQ(StatusGame::soldierKills(*world), c.kills);
    EXPECT_EQ(played("impact"), c.kills);
  }
}

TEST_F(DamageTest, TheLastPushTakenIsKeptOnlyWhileAlive) {
  StatusGame& s = enemy("Soldier");
  s.ApplyDamage(10, Vec3(1, 2, 3), 0);
  EXPECT_EQ(s.lastPush(), Vec3(1, 2, 3));
  s.ApplyDamage(90, Vec3(0, 0, -5), 0);
  s.ApplyDamage(10, Vec3(9, 9, 9), 0);
  EXPECT_EQ(s.lastPush(), Vec3(0, 0, -5));
}

// A dead body of bones named like the living enemy's, with a rigid body and a ragdoll on its root that
// looks at its spine.
class SwapTest : public EnemyWorld {
 protected:
  void SetUp() override {
    templates->makers["Body"] = [](SceneObject& o) {
      o.addComponent<RigidBody>().useGravity = false;
      SceneObject& spine = o.world().createObject("Spine", &o);
      spine.setLocalPosition(Vec3(0, 1, 0));
      o.addComponent<Ragdoll>().lookAt = &spine;
      o.world().createObject("Head", &spine).setLocalPosition(Vec3(0, 0.5f, 0));
      // A bone the living enemy lacks keeps the template's pose.
      o.world().createObject("Tail", &o).setLocalPosition(Vec3(0, 0.2f, 0.7f));
    };
  }
  // A living soldier with the same bones (and one extra), posed differently.
  StatusGame& posedSoldier() {
    StatusGame& s = enemy("Soldier", kAllParts, Vec3(10, 0, -20));
    s.deadbody = {TemplateRef{"Body"}, TemplateRef{"Body"}, TemplateRef{"Body"}};
    SceneObject& spine = make("Spine", &s.object(), Vec3(0, 1.1f, 0));
    spine.setLocalEulerAngles(Vec3(30, 0, 0));
    make("Head", &spine, Vec3(0, 0.4f, 0.1f)).setLocalEulerAngles(Vec3(0, 45, 0));
    make("Rifle", &s.object(), Vec3(0.3f, 1, 0));
    s.object().setEulerAngles(Vec3(0, 90, 0));
    return s;
  }
  static void expectSameWorldPose(const SceneObject& a, const SceneObject& b) {
    EXPECT_NEAR(glm::distance(a.position(), b.position()), 0, 1e-4) << a.path();
    EXPECT_NEAR(std::abs(glm::dot(a.rotation(), b.rotation())), 1, 1e-5) << a.path();
  }
};

TEST_F(SwapTest, TheDeadBodyTakesThePoseBoneByBoneAndTheEnemyGoesAtOnce) {
  StatusGame& s = posedSoldier();
  Ref<SceneObject> living = &s.object();
  SceneObject* spineLiving = s.object().findChild("Spine");
  SceneObject* headLiving = s.object().findChild("Spine/Head");
  const Vec3 spineAt = spineLiving->position(), headAt = headLiving->position();
  const Quat headRot = headLiving->rotation();
  s.ApplyDamage(100, Vec3(0), 2);

  SceneObject* body = world->find("Body");
  ASSERT_NE(body, nullptr);
  EXPECT_NEAR(glm::distance(body->position(), Vec3(10, 0, -20)), 0, 1e-4);
  EXPECT_NEAR(glm::distance(body->findChild("Spine")->position(), spineAt), 0, 1e-4);
  EXPECT_NEAR(glm::distance(body->findChild("Spine/Head")->position(), headAt), 0, 1e-4);
  EXPECT_NEAR(std::abs(glm::dot(body->findChild("Spine/Head")->rotation(), headRot)), 1, 1e-5);
  EXPECT_EQ(body->findChild("Tail")->localPosition(), Vec3(0, 0.2f, 0.7f));
  EXPECT_EQ(body->findChild("Rifle"), nullptr);

  Ref<SceneObject> dead = body;
  frames(1);
  EXPECT_FALSE(living) << "the enemy goes at the end of the frame of its death";
  seconds(4.9);
  EXPECT_TRUE(dead);
  seconds(0.2);
  EXPECT_FALSE(dead) << "the dead body stays 5 seconds";
}

TEST_F(SwapTest, ADeadBodyIndexOutsideTheArrayLeavesTheEnemyForThreeSeconds) {
  struct Case {
    const char* what;
    int bodies;
    int index;
  };
  const Case cases[] = {
      {"head hit with two templates", 2, 2},
      {"empty array", 0, 0},
      {"negative index", 3, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    SetUp();
    StatusGame& s = enemy("Soldier");
    s.deadbody.assign(c.bodies, TemplateRef{"Body"});
    Ref<SceneObject> o = &s.object();
    s.ApplyDamage(100, Vec3(0), c.index);
    EXPECT_EQ(templates->count("Body"), 0);
    EXPECT_EQ(StatusGame::soldierKills(*world), 1);
    seconds(2.9);
    EXPECT_TRUE(o);
    seconds(0.2);
    EXPECT_FALSE(o);
  }
}

TEST_F(SwapTest, TheActionCameraTurnsToTheBodyAndTheImpulseLandsOncePerNodeVisited) {
  SceneObject& camObj = make("ActionCamera");
  camObj.addComponent<Camera>().setEnabled(false);
  auto& cam = camObj.addComponent<ActionCamera>();
  struct Case {
    const char* what;
    bool following;
    // Nodes visited: the root, Spine and Spine/Head (Tail has no namesake).
    float speed;
  };
  const Case cases[] = {{"following this enemy", true, 3 * 2.0f}, {"following something else", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StatusGame& s = posedSoldier();
    cam.targetRoot = c.following ? &s.object() : &camObj;
    s.ApplyDamage(100, Vec3(0, 0, -2), 2);
    SceneObject* body = world->find("Body");
    ASSERT_NE(body, nullptr);
    // Following: the ragdoll's look-at object; otherwise the copy itself.
    EXPECT_EQ(cam.lookAtTarget.get(), c.following ? body->findChild("Spine") : body);
    EXPECT_NEAR(glm::length(body->getComponent<RigidBody>()->velocity()), c.speed, 1e-4);
    world->remove(body);
    frames(1);
  }
}

TEST_F(SwapTest, ALimpFigureIsThrownAsOneByThePushOfEveryBoneVisited) {
  // The kit's limp body: a figure of named bones with shapes; the ragdoll gives each bone a body.
  templates->makers["Limp"] = [](SceneObject& o) {
    World& w = o.world();
    SceneObject& hips = w.createObject("hips", &o);
    hips.setLocalPosition(Vec3(0, 1, 0));
    hips.addComponent<Shape>().size = Vec3(0.36f, 0.2f, 0.22f);
    SceneObject& spine = w.createObject("spine", &hips);
    spine.setLocalPosition(Vec3(0, 0.1f, 0));
    auto& chest = spine.addComponent<Shape>();
    chest.size = Vec3(0.42f, 0.55f, 0.26f);
    chest.offset = Vec3(0, 0.3f, 0);
    auto& r = o.addComponent<Ragdoll>();
    r.lookAt = &hips;
    r.mass = 50;
  };
  physics->setGravity(Vec3(0));
  SceneObject& camObj = make("ActionCamera");
  camObj.addComponent<Camera>().setEnabled(false);
  auto& cam = camObj.addComponent<ActionCamera>();
  StatusGame& s = enemy("Soldier", kAllParts, Vec3(0, 0, -20));
  s.deadbody = {TemplateRef{"Limp"}, TemplateRef{"Limp"}, TemplateRef{"Limp"}};
  make("spine", &make("hips", &s.object(), Vec3(0, 1, 0)), Vec3(0, 0.1f, 0));
  cam.targetRoot = &s.object();
  s.ApplyDamage(100, Vec3(0, 0, -10), 2);
  SceneObject* body = world->find("Limp");
  ASSERT_NE(body, nullptr);
  auto* rag = body->getComponent<Ragdoll>();
  ASSERT_EQ(rag->bodies().size(), 2u);
  EXPECT_EQ(cam.lookAtTarget.get(), body->findChild("hips"));
  // Three nodes visited (the root, hips, spine): three pushes of 10 on 50 kg, every bone alike.
  for (RigidBody* b : rag->bodies()) EXPECT_NEAR(glm::distance(b->velocity(), Vec3(0, 0, -0.6f)), 0, 1e-3);
  frames(10);
  EXPECT_LT(body->findChild("hips")->position().z, -20.05f) << "thrown along the shot";
}

}  // namespace
}  // namespace rl::test
