// SPDX-License-Identifier: MIT
// The mission controller: scoring tiers, outcomes, revival, pause, replay and saved progress.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>

#include "ads/ads.h"
#include "enemies/enemies.h"
#include "mission/mission.h"
#include "platform/audio/audio.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/kit/kit.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui.h"
#include "state/keys.h"
#include "state/level_manager.h"
#include "weapons/weapons.h"

namespace rl {
namespace {

TEST(KillRates, TierBoundsAndTheirNeighbours) {
  const float S = 120;
  const float half = S * 0.5f, third = S / 3.0f, quarter = S * 0.25f;
  struct Case {
    const char* name;
    float t;
    KillRates want;
  };
  const Case cases[] = {
      {"just above half", std::nextafter(half, 1e9f), {200, 1000, 2000}},
      {"exactly half", half, {175, 775, 1750}},
      {"just below half", std::nextafter(half, 0.f), {175, 775, 1750}},
      {"exactly a third", third, {175, 775, 1750}},
      {"just below a third", std::nextafter(third, 0.f), {150, 500, 1500}},
      {"exactly a quarter", quarter, {150, 500, 1500}},
      {"just below a quarter", std::nextafter(quarter, 0.f), {125, 400, 1250}},
      {"exactly a fifth", S / 5.0f, {125, 400, 1250}},
      {"exactly a sixth", S / 6.0f, {120, 350, 1000}},
      {"exactly a seventh", S / 7.0f, {115, 300, 800}},
      {"exactly an eighth", S * 0.125f, {110, 300, 750}},
      {"just below an eighth", std::nextafter(S * 0.125f, 0.f), {100, 250, 700}},
      {"time up", -3, {100, 250, 700}},
  };
  for (const Case& c : cases) EXPECT_EQ(killRates(c.t, S), c.want) << c.name;
  EXPECT_EQ(missionPoints(half, S, 2, 1, 1), 2 * 175 + 775 + 1750);
}

// Scenes of the tests are built by the tests themselves.
class NoBuilder : public SceneBuilder {
 public:
  std::vector<std::string> check(World&, const SceneEntry&) override { return {}; }
  void build(World&, const SceneEntry&) override {}
  SceneObject* instantiate(World&, const std::string&, Vec3, Quat, std::string* error) override {
    if (error) *error = "no templates here";
    return nullptr;
  }
  bool hasTemplate(const std::string&) const override { return false; }
};

// A mission scene built by hand: the interface objects, a player with a gun, two level objects with
// one enemy each, and the controller with a time limit.
class Mission : public ::testing::Test {
 protected:
  static constexpr double kDt = 0.1;
  Mission() {
    Registry& r = Registry::global();
    registerAdComponents(r);
    registerMissionComponents(r);
    registerWeaponComponents(r);
    fresh();
  }
  // A new world with an empty store and clean game state (a table's cases each start so).
  void fresh() {
    w.reset();
    WorldConfig cfg;
    cfg.frameTime = kDt;
    cfg.contentDir = std::string(RL_SOURCE_DIR) + "/content";  // the mission table
    w = std::make_unique<World>(cfg);
    installPrefs(*w, Prefs::inMemory());
    installAudio(*w, std::make_unique<NullAudioBackend>());
    w->setSceneBuilder(std::make_unique<NoBuilder>());
    prefs = w->module<Prefs>();
  }
  void open(float limit = 300, const char* scene = keys::kBaseMissionScene) {
    SceneEntry e;
    e.index = 3;
    e.name = scene;
    w->setCatalogue({e});
    w->openSceneNow(e);
    w->beginBatch();
    for (const char* n : {"Pause", "Success", "Failed", "Paused", "GamePlay"}) w->createObject(n);
    SceneObject& timer = w->createObject("Timer");
    w->createObject("Text", &timer).addComponent<Label>();
    w->createObject("textOS").addComponent<Label>();
    w->createObject("textTS").addComponent<Label>();
    player = &w->createObject("Player");
    player->setTag("Player");
    gun = &w->createObject("Gun", player).addComponent<Gun>();
    SceneObject& c = w->createObject("Controller");
    c.addComponent<AudioSource>();
    controller = &c.addComponent<GameController>();
    for (int i = 0; i < 2; ++i) {
      SceneObject& level = w->createObject("Level " + std::to_string(i));
      SceneObject& enemy = w->createObject("Soldier", &level);
      enemy.setTag("Enemy");
      level.setActive(false);
      controller->levels.emplace_back(&level);
    }
    controller->timerToClear = limit;
    w->endBatch();
    w->step();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) w->step();
  }
  // Removes the live enemies, as their deaths would, counting them as soldiers.
  void killAll() {
    for (SceneObject* e : w->findAllWithTag("Enemy")) {
      w->remove(e);
      StatusGame::soldierKills(*w) += 1;
    }
  }
  bool shown(const char* name) const {
    const SceneObject* o = w->findAny(name);
    return o && o->activeSelf();
  }

  std::unique_ptr<World> w;
  Prefs* prefs = nullptr;
  SceneObject* player = nullptr;
  Gun* gun = nullptr;
  GameController* controller = nullptr;
};

TEST_F(Mission, OpensTheChosenLevelWithTheWindowsHidden) {
  LevelManager::levelLoaded(*w) = 1;
  open();
  EXPECT_FALSE(w->findAny("Level 0")->activeSelf());
  EXPECT_TRUE(w->findAny("Level 1")->activeSelf());
  for (const char* n : {"Pause", "Success", "Failed"}) EXPECT_FALSE(shown(n)) << n;
  EXPECT_TRUE(shown("GamePlay"));
  EXPECT_EQ(controller->state(), GameController::State::Playing);
  EXPECT_EQ(w->findAny("Timer/Text")->getComponent<Label>()->text, "299");
}

TEST_F(Mission, AnIndexPastTheLevelsPlaysTheLastMission) {
  LevelManager::levelLoaded(*w) = 12;  // a replay after the last mission
  open();
  EXPECT_EQ(LevelManager::levelLoaded(*w), 1);
  EXPECT_TRUE(w->findAny("Level 1")->activeSelf());
}

TEST_F(Mission, ProgressOnlyForTheNewestMissionAndTheRightMode) {
  struct Case {
    const char* name;
    int mode, currentLevel, baseBefore, mission;
    int base, city, indexAfter;
  };
  // The index goes one step, to the mission after the one won: never to one still locked.
  const Case cases[] = {
      {"newest base mission", 3, 1, 1, 1, 2, 0, 2},
      {"newest city mission", 4, 1, 0, 1, 0, 2, 2},
      {"older base mission", 3, 1, 1, 0, 1, 0, 1},
      {"no mode chosen", 0, 1, 0, 1, 0, 0, 2},
      // A replay after a win plays the newest mission while "CurrentLevel" still names the one before.
      {"newest by the mode's progress", 3, 0, 1, 1, 2, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    prefs->setInt(keys::kMode, c.mode);
    prefs->setInt(keys::kCurrentLevel, c.currentLevel);
    prefs->setInt(keys::kBaseProgress, c.baseBefore);
    LevelManager::levelLoaded(*w) = c.mission;
    open();
    killAll();
    frames(3);
    EXPECT_EQ(controller->state(), GameController::State::Succeeded);
    EXPECT_EQ(prefs->getInt(keys::kBaseProgress), c.base);
    EXPECT_EQ(prefs->getInt(keys::kCityProgress), c.city);
    EXPECT_EQ(LevelManager::levelLoaded(*w), c.indexAfter);
    EXPECT_EQ(prefs->getInt(keys::kBaseMissionScene), 1);
  }
}

TEST_F(Mission, ASuccessNeverLowersTheProgress) {
  // The city's progress in "CurrentLevel", a base mission opened by the shop's OK: base progress 3
  // must not fall to 2.
  prefs->setInt(keys::kMode, keys::kModeBase);
  prefs->setInt(keys::kBaseProgress, 3);
  prefs->setInt(keys::kCurrentLevel, 1);
  LevelManager::levelLoaded(*w) = 1;
  open();
  killAll();
  frames(3);
  ASSERT_EQ(controller->state(), GameController::State::Succeeded);
  EXPECT_EQ(prefs->getInt(keys::kBaseProgress), 3);
  EXPECT_EQ(LevelManager::levelLoaded(*w), 2);
}

TEST_F(Mission, AReplayNeverPlaysAMissionTheProgressHasNotUnlocked) {
  struct Case {
    const char* name;
    int progress, mission;
    bool win;
    int replayed;
  };
  const Case cases[] = {
      {"after a win of the newest mission: the one it unlocked", 1, 1, true, 2},
      {"after a win of an older mission: the next one", 3, 0, true, 1},
      {"while playing: the same mission", 3, 1, false, 1},
      {"an index from elsewhere, above the progress", 0, 1, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    prefs->setInt(keys::kMode, keys::kModeBase);
    prefs->setInt(keys::kBaseProgress, c.progress);
    prefs->setInt(keys::kCurrentLevel, c.progress);
    LevelManager::levelLoaded(*w) = c.mission;
    open();
    if (c.win) killAll();
    frames(3);
    controller->Replay();
    EXPECT_EQ(LevelManager::levelLoaded(*w), c.replayed);
    EXPECT_LE(LevelManager::levelLoaded(*w), prefs->getInt(keys::kBaseProgress));
  }
}

TEST_F(Mission, AnEnemyThatGotThroughMustStillBeKilledAfterARevival) {
  prefs->setInt(keys::kMode, keys::kModeBase);
  open();
  SceneObject* enemy = w->findWithTag("Enemy");
  ASSERT_NE(enemy, nullptr);
  holdEscaped(*enemy);
  PathEnd::Failed(*w) = true;
  frames(3);
  ASSERT_EQ(controller->state(), GameController::State::Failed);
  controller->reward();
  frames(3);
  EXPECT_EQ(controller->state(), GameController::State::Playing) << "a revival is no win";
  EXPECT_EQ(controller->enemiesLeft(), 1);
  EXPECT_FALSE(shown("Success"));
  EXPECT_EQ(prefs->getInt(keys::kBaseProgress), 0);
  killAll();
  frames(3);
  EXPECT_EQ(controller->state(), GameController::State::Succeeded);
  EXPECT_EQ(prefs->getInt(keys::kBaseProgress), 1);
  EXPECT_EQ(prefs->getInt(keys::kScore), 200);
}

TEST_F(Mission, NoSuccessWhileAnEnemyThatGotThroughIsHeld) {
  open();
  holdEscaped(*w->findWithTag("Enemy"));
  frames(3);
  EXPECT_NE(controller->state(), GameController::State::Succeeded);
  EXPECT_FALSE(shown("Success"));
}

TEST_F(Mission, SuccessBanksThePointsOnceAndShowsThem) {
  prefs->setInt(keys::kScore, 500);
  open(300);
  killAll();
  frames(5);
  EXPECT_TRUE(shown("Success"));
  EXPECT_FALSE(gun->enabled());
  EXPECT_EQ(prefs->getInt(keys::kScore), 700);
  EXPECT_EQ(w->findAny("textOS")->getComponent<Label>()->text, "200");
  EXPECT_EQ(w->findAny("textTS")->getComponent<Label>()->text, "700");
  EXPECT_EQ(controller->pointsBanked(), 1);
}

// Near the largest credit the points fill it up and stop there; the credit never wraps negative.
TEST_F(Mission, PointsSaturateTheCreditInsteadOfWrapping) {
  for (const int start : {INT_MAX - 150, INT_MAX}) {
    SCOPED_TRACE(start);
    fresh();
    prefs->setInt(keys::kScore, start);
    open(300);
    killAll();
    frames(3);
    ASSERT_EQ(controller->pointsBanked(), 1);
    EXPECT_EQ(prefs->getInt(keys::kScore), INT_MAX);
    EXPECT_EQ(w->findAny("textTS")->getComponent<Label>()->text, std::to_string(INT_MAX));
    frames(1);
  }
}

TEST_F(Mission, FailedBlocksSuccessEvenWithNoEnemyLeft) {
  open();
  PathEnd::Failed(*w) = true;
  killAll();
  frames(3);
  EXPECT_TRUE(shown("Failed"));
  EXPECT_FALSE(shown("Success"));
  EXPECT_FALSE(shown("GamePlay"));
  EXPECT_EQ(prefs->getInt(keys::kScore), 0);
  EXPECT_EQ(controller->state(), GameController::State::Failed);
  // From the second failure frame the player is out of play.
  EXPECT_FALSE(player->activeSelf());
}

TEST_F(Mission, RevivalBringsThePlayerBackWithTwoHundredSeconds) {
  open(30);
  frames(310);  // the time runs out
  ASSERT_TRUE(shown("Failed"));
  ASSERT_FALSE(player->activeSelf());
  controller->reward();
  EXPECT_FLOAT_EQ(controller->timerToClear, 200);
  EXPECT_FLOAT_EQ(controller->startTime(), 30);
  EXPECT_TRUE(player->activeSelf());
  EXPECT_TRUE(gun->enabled());
  EXPECT_TRUE(shown("GamePlay"));
  EXPECT_FALSE(shown("Failed"));
  frames(2);
  EXPECT_EQ(controller->state(), GameController::State::Playing);
  EXPECT_EQ(w->findAny("Timer/Text")->getComponent<Label>()->text, "199");
  // A quick success after the revival: 200 s left of a 30 s limit scores the first row, once.
  killAll();
  frames(5);
  EXPECT_EQ(prefs->getInt(keys::kScore), 200);
  EXPECT_EQ(controller->pointsBanked(), 1);
}

TEST_F(Mission, TimeRunningOutBehindTheSuccessWindow) {
  open(2);
  killAll();
  frames(40);
  EXPECT_TRUE(shown("Success"));
  EXPECT_FALSE(shown("Failed"));
  EXPECT_FALSE(player->activeSelf());
  EXPECT_EQ(w->findAny("Timer/Text")->getComponent<Label>()->text, "-2");
  EXPECT_EQ(controller->state(), GameController::State::Succeeded);
}

// Nothing is banked while paused, so nothing is taken back: a change another copy made to the credit
// during the mission stays.
TEST_F(Mission, ReplayFromPauseTakesBackNothingAndKeepsOtherChanges) {
  prefs->setInt(keys::kScore, 500);
  open();
  prefs->setInt(keys::kScore, 900);  // another copy's points, stored during the mission
  controller->Paused();
  controller->Replay();
  EXPECT_EQ(prefs->getInt(keys::kScore), 900);
  EXPECT_TRUE(w->scenePending());
}

TEST_F(Mission, ASuccessBehindThePauseWindowKeepsItsPointsOnReplay) {
  struct Case {
    const char* name;
    bool pauseFirst;  // paused with the last round in flight, else paused on the success window
  };
  for (const Case c : {Case{"success while paused", true}, Case{"paused after the success", false}}) {
    SCOPED_TRACE(c.name);
    fresh();
    prefs->setInt(keys::kScore, 500);
    open();
    if (c.pauseFirst) controller->Paused();
    killAll();
    frames(3);
    if (!c.pauseFirst) controller->Paused();
    frames(1);
    ASSERT_EQ(controller->pointsBanked(), 1);
    ASSERT_EQ(prefs->getInt(keys::kScore), 700);
    controller->Replay();
    EXPECT_EQ(prefs->getInt(keys::kScore), 700);
    EXPECT_TRUE(w->scenePending());
    frames(1);
  }
}

TEST_F(Mission, ReplayFromAnOutcomeWindowWritesNothing) {
  prefs->setInt(keys::kScore, 500);
  open();
  killAll();
  frames(3);
  const int after = prefs->getInt(keys::kScore);
  ASSERT_EQ(after, 700);
  controller->Replay();
  EXPECT_EQ(prefs->getInt(keys::kScore), after);
  EXPECT_TRUE(w->scenePending());
}

TEST_F(Mission, PauseSlowsTheWorldAndTheCountdownToATenth) {
  open(100);
  controller->Paused();
  frames(1);
  EXPECT_FLOAT_EQ(w->timeScale(), 0.1f);
  EXPECT_TRUE(shown("Pause"));
  const float before = controller->timerToClear;
  frames(10);
  EXPECT_NEAR(before - controller->timerToClear, 10 * kDt * 0.1, 1e-4);
  controller->Resume();
  frames(1);
  EXPECT_FLOAT_EQ(w->timeScale(), 1);
  EXPECT_FALSE(shown("Pause"));
  EXPECT_TRUE(gun->enabled());
}

TEST_F(Mission, MissingInterfaceObjectsAreLoggedAndTheMissionRuns) {
  SceneEntry e;
  e.index = 3;
  e.name = keys::kCityMissionScene;
  w->setCatalogue({e});
  w->openSceneNow(e);
  auto& c = w->createObject("Controller").addComponent<GameController>();
  c.timerToClear = 1;
  frames(20);
  EXPECT_EQ(c.state(), GameController::State::Succeeded);
  c.Next();  // index 2 is not in this catalogue: logged, the scene stays
  frames(1);
  EXPECT_EQ(w->sceneName(), keys::kCityMissionScene);
}

TEST_F(Mission, TheOutcomeAdsAreRequestedOnce) {
  open(1);
  frames(30);
  killAll();
  frames(3);
  const auto& calls = AdManager::Instance(*w).calls();
  int vexo = 0;
  for (const auto& call : calls) vexo += call == "Show_Vexo_Interstitial";
  EXPECT_EQ(vexo, 1);
  EXPECT_EQ(calls.front(), "Admob_HideBanner");
}

}  // namespace
}  // namespace rl

namespace rl {
namespace {

// The kill camera made before the controller: the controller's frame runs after the camera's, so only
// the agreement between them keeps the replay slow.
TEST_F(Mission, AKillCameraFollowingABulletKeepsItsSlowMotion) {
  SceneEntry e;
  e.index = 3;
  e.name = keys::kBaseMissionScene;
  w->setCatalogue({e});
  w->openSceneNow(e);
  w->beginBatch();
  SceneObject& camObject = w->createObject("ActionCamera");
  camObject.addComponent<Camera>();
  auto& cam = camObject.addComponent<ActionCamera>();
  auto& bullet = w->createObject("Bullet").addComponent<KitBullet>();
  w->createObject("Soldier").setTag("Enemy");
  auto& c = w->createObject("Controller").addComponent<GameController>();
  c.timerToClear = 100;
  w->endBatch();
  frames(1);
  cam.follow(bullet);
  ASSERT_TRUE(cam.following());
  frames(2);
  EXPECT_FLOAT_EQ(w->timeScale(), cam.slowMotion);
  c.Paused();  // the pause is slower still
  frames(1);
  EXPECT_FLOAT_EQ(w->timeScale(), std::min(0.1f, cam.slowMotion));
}

TEST_F(Mission, TheAdManagerIsMadeOnceAndOutlivesTheScene) {
  SceneEntry a{3, "Game Play", ""}, b{4, "City", ""};
  w->setCatalogue({a, b});
  w->openSceneNow(a);
  AdManager& first = AdManager::Instance(*w);
  EXPECT_EQ(first.object().name(), "AdsManager");
  w->openSceneNow(b);
  EXPECT_EQ(&AdManager::Instance(*w), &first);
  EXPECT_EQ(w->findAllWithTag("Untagged").size(), 1u);
}

}  // namespace
}  // namespace rl
