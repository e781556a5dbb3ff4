// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "test_types.h"

namespace rl::test {
namespace {

namespace fs = std::filesystem;
using Errors = std::vector<std::string>;

bool near(Vec3 a, Vec3 b) {
  return glm::all(glm::epsilonEqual(a, b, 1e-4f));
}

class Range : public ::testing::Test {
 protected:
  void SetUp() override {
    registerTestTypes();
    ASSERT_EQ(installContent(w, fixtureContent()), Errors{});
    ASSERT_EQ(w.openSceneNow(*w.sceneByName("Range")), Errors{});
  }
  SceneObject& at(const std::string& path) {
    SceneObject* o = w.findAny(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  World w;
};

std::vector<std::string> names(const std::vector<SceneObject*>& objs) {
  std::vector<std::string> out;
  for (auto* o : objs) out.push_back(o->name());
  return out;
}

TEST_F(Range, BuildsTheHierarchyWithTransformsTagsAndFlags) {
  EXPECT_EQ(names(w.rootObjects()), (std::vector<std::string>{"Player", "Tower", "Soldier1"}));
  SceneObject& player = at("Player");
  EXPECT_EQ(player.tag(), "Player");
  EXPECT_TRUE(near(player.localPosition(), {1, 2, 3}));
  EXPECT_TRUE(near(player.localScale(), {2, 2, 2}));
  EXPECT_TRUE(near(player.forward(), {-1, 0, 0})) << "yaw 90 turns -Z towards -X";
  EXPECT_TRUE(near(at("Tower/Top").position(), {0, 10, 0}));

  SceneObject& eye = at("Player/Eye");
  EXPECT_EQ(eye.parent(), &player);
  EXPECT_FALSE(eye.activeSelf());
  ASSERT_NE(eye.getComponent<Sight>(), nullptr);
  EXPECT_FALSE(eye.getComponent<Sight>()->enabled());
  EXPECT_FALSE(eye.getComponent<Sight>()->created()) << "inactive objects are not created yet";
  EXPECT_EQ(eye.getComponent<Sight>()->zoom, 4);

  // A template copy: its own children first, then the ones the instance adds.
  SceneObject& soldier = at("Soldier1");
  EXPECT_EQ(soldier.tag(), "Enemy");
  EXPECT_TRUE(near(soldier.position(), {5, 0, 0}));
  EXPECT_EQ(names(soldier.children()), (std::vector<std::string>{"Model", "Hat"}));
  EXPECT_EQ(soldier.getComponents<Probe>().size(), 2u);
}

TEST_F(Range, AppliesSettingsOfEveryKind) {
  Probe& p = *at("Player").getComponent<Probe>();
  EXPECT_TRUE(p.flag);
  EXPECT_EQ(p.count, 7);
  EXPECT_FLOAT_EQ(p.speed, 2.5f);
  EXPECT_EQ(p.label, "hi");
  EXPECT_TRUE(near(p.offset, {1, 0, -1}));
  EXPECT_EQ(p.tint, (Color{1, 0, 0, 128 / 255.0f}));
  EXPECT_EQ(p.target.get(), &at("Tower/Top"));
  EXPECT_EQ(p.gun.get(), at("Soldier1").getComponent<Gun>());
  EXPECT_EQ(p.bullet.name, "Bullet");
  EXPECT_EQ(p.steps, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(p.targets.size(), 2u);
  EXPECT_EQ(p.targets[0].get(), &at("Tower"));
  EXPECT_EQ(p.targets[1].get(), &at("Soldier1/Model/Scope")) << "a scene path reaches into a template copy";

  Gun& gun = *at("Soldier1").getComponent<Gun>();
  std::string why;
  ASSERT_TRUE(invoke(p.press, &why)) << why;
  EXPECT_EQ(gun.Ammo, 15) << "Reload(5) on top of the template's 10";
}

TEST_F(Range, TemplateCopyTakesOverridesAndKeepsItsOwnReferences) {
  SceneObject& soldier = at("Soldier1");
  Gun& gun = *soldier.getComponent<Gun>();
  EXPECT_FLOAT_EQ(gun.FireRate, 9) << "overridden on the root";
  EXPECT_EQ(gun.Ammo, 10) << "kept from the template";
  EXPECT_EQ(gun.Bullets.name, "Bullet");
  EXPECT_EQ(gun.BoltClip.name, "Bolt");
  EXPECT_EQ(gun.Shot.name, "Shot");

  auto* scope = at("Soldier1/Model/Scope").getComponent<BigSight>();
  EXPECT_EQ(gun.sight.get(), scope) << "a reference to Sight takes a BigSight";
  EXPECT_FLOAT_EQ(scope->zoom, 8);
  EXPECT_FALSE(scope->enabled());

  auto probes = soldier.getComponents<Probe>();
  EXPECT_EQ(probes[0]->target.get(), &at("Soldier1/Model")) << "template paths start at the copy's root";
  EXPECT_EQ(probes[1]->label, "added");
  EXPECT_EQ(probes[1]->target.get(), &at("Soldier1/Hat"));
  ASSERT_TRUE(invoke(probes[0]->press));  // "" names the copy's root
  EXPECT_EQ(gun.fired, 1);
}

TEST_F(Range, CreationHooksSeeResolvedReferences) {
  Probe& p = *at("Player").getComponent<Probe>();
  EXPECT_TRUE(p.created);
  EXPECT_EQ(p.targetAtCreate, "Tower/Top") << "Tower comes later in the file";
  EXPECT_EQ(p.gunAtCreate, at("Soldier1").getComponent<Gun>());

  SceneObject* copy = w.spawn("Soldier", Vec3(0), Quat(1, 0, 0, 0));
  ASSERT_NE(copy, nullptr);
  Probe& sp = *copy->getComponent<Probe>();
  EXPECT_TRUE(sp.created);
  EXPECT_EQ(sp.targetAtCreate, objectPath(copy->findChild("Model")));
}

TEST_F(Range, SpawnedCopiesAreIndependentAndPlaced) {
  const Quat turn = quatFromEuler({0, 180, 0});
  SceneObject* a = w.spawn("Soldier", {10, 0, 0}, turn);
  SceneObject* b = w.spawn("Soldier", {20, 0, 0}, Quat(1, 0, 0, 0));
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(near(a->position(), {10, 0, 0}));
  EXPECT_TRUE(near(a->forward(), {0, 0, 1}));
  EXPECT_TRUE(near(a->findChild("Model/Scope")->position(), {10, 0, 0}));
  for (SceneObject* s : {a, b}) {
    Gun& g = *s->getComponent<Gun>();
    EXPECT_EQ(g.sight.get(), s->findChild("Model/Scope")->getComponent<BigSight>())
        << "each copy points at its own";
    EXPECT_FLOAT_EQ(g.FireRate, 2) << "the scene's overrides belong to the scene's copy only";
    EXPECT_TRUE(s->findChild("Model/Scope")->getComponent<BigSight>()->enabled());
    EXPECT_EQ(s->findChild("Hat"), nullptr);
  }

  SceneObject* bullet = w.spawn("Bullet", {0, 1, 0}, Quat(1, 0, 0, 0));
  ASSERT_NE(bullet, nullptr);
  EXPECT_EQ(bullet->getComponent<Probe>()->target.get(), bullet) << "\"\" is the root itself";
  EXPECT_TRUE(near(bullet->localScale(), Vec3(0.1f)));
}

TEST_F(Range, NestedTemplatesResolveInTheirOwnCopy) {
  SceneObject* squad = w.spawn("Squad", {0, 0, 0}, Quat(1, 0, 0, 0));
  ASSERT_NE(squad, nullptr);
  for (const char* name : {"S1", "S2"}) {
    SceneObject* s = squad->findChild(name);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_EQ(s->getComponent<Gun>()->sight.get(), s->findChild("Model/Scope")->getComponent<BigSight>())
        << name;
  }
  EXPECT_EQ(squad->findChild("S1")->getComponent<Probe>()->target.get(), squad->findChild("S1/Model"));
  EXPECT_EQ(squad->findChild("S2")->getComponent<Probe>()->target.get(), squad)
      << "an override in a template resolves from that template's root";
  EXPECT_TRUE(near(squad->findChild("S2")->localPosition(), {1, 0, 0}));
}

TEST_F(Range, BadTemplatesAreRefusedWithoutBuildingAnything) {
  auto& b = dynamic_cast<SceneFileBuilder&>(*w.sceneBuilder());
  const size_t before = w.allObjects().size();
  struct Row {
    const char* name;
    bool good;
    const char* firstError;
  };
  for (const Row& r :
       {Row{"Soldier", true, ""}, Row{"Cluster", true, ""}, Row{"Squad", true, ""},
        Row{"BrokenGun", false, "templates/BrokenGun.json: /components/0/FireRate: expected float"},
        Row{"CycleA", false, "templates/CycleB.json: /children/0/template: template cycle"},
        Row{"Ghost", false, "no template \"Ghost\" (templates/Ghost.json)"},
        Row{"../templates/Soldier", false, "\"../templates/Soldier\": bad template name"}}) {
    EXPECT_EQ(b.hasTemplate(r.name), r.good) << r.name;
    const Errors errors = checkTemplate(w, r.name);
    EXPECT_EQ(errors.empty(), r.good) << r.name;
    if (r.good) continue;
    EXPECT_EQ(errors.front().rfind(r.firstError, 0), 0u) << errors.front();
    std::string why;
    EXPECT_EQ(b.instantiate(w, r.name, Vec3(0), Quat(1, 0, 0, 0), &why), nullptr) << r.name;
    EXPECT_EQ(why.rfind(r.firstError, 0), 0u) << why;
    EXPECT_EQ(w.allObjects().size(), before) << r.name;
  }
  auto sink = std::make_shared<MemoryLogSink>();
  w.log().addSink(sink);
  EXPECT_EQ(w.spawn("BrokenGun", Vec3(0), Quat(1, 0, 0, 0)), nullptr);
  EXPECT_TRUE(sink->contains("cannot spawn \"BrokenGun\": templates/BrokenGun.json: /components/0/FireRate"));
}

TEST(CheckTemplate, WorksWithoutAnInstalledBuilder) {
  registerTestTypes();
  World w(WorldConfig{1, 1.0 / 60, fixtureContent()});
  EXPECT_EQ(checkTemplate(w, "Soldier"), Errors{});
  EXPECT_EQ(checkTemplate(w, "BrokenBullet"),
            Errors{"templates/BrokenBullet.json: /colour: unknown key \"colour\""});
}

TEST(SceneChange, FailedOpenLeavesTheOpenSceneIntact) {
  registerTestTypes();
  const fs::path dir = scratchContent("failed-open");
  writeFile(dir / "scenes/broken.json",
            R"({"objects": [{"name": "New"}, {"name": "X", "components": [{"type": "Gnu"}]}]})");
  writeFile(dir / "catalogue.json", R"({"scenes": [{"name": "Range", "file": "scenes/range.json"},
                                                   {"name": "Broken", "file": "scenes/broken.json"}]})");
  World w;
  ASSERT_EQ(installContent(w, dir.string()), Errors{});
  ASSERT_EQ(w.openSceneNow(*w.sceneByName("Range")), Errors{});
  Probe* probe = w.findAny("Player")->getComponent<Probe>();
  const size_t count = w.allObjects().size();

  const Errors expected{"scenes/broken.json: /objects/1/components/0/type: unknown component type \"Gnu\""};
  EXPECT_EQ(w.openSceneNow(*w.sceneByName("Broken")), expected);
  w.openScene("Broken");  // the deferred way, at the end of a frame
  w.step();
  EXPECT_EQ(w.sceneErrors(), expected);
  EXPECT_EQ(w.sceneName(), "Range");
  EXPECT_EQ(w.allObjects().size(), count);
  EXPECT_EQ(w.findAny("New"), nullptr);
  EXPECT_EQ(w.findAny("Player")->getComponent<Probe>(), probe);
  EXPECT_EQ(probe->target.get(), w.findAny("Tower/Top"));

  // Mended on disk, it opens and replaces the old scene.
  writeFile(dir / "scenes/broken.json", R"({"objects": [{"name": "New"}]})");
  EXPECT_EQ(w.openSceneNow(*w.sceneByName("Broken")), Errors{});
  EXPECT_EQ(names(w.rootObjects()), std::vector<std::string>{"New"});
}

TEST(WorldResolver, ResolvesPathsAtRunTimeInactiveObjectsIncluded) {
  registerTestTypes();
  World w;
  ASSERT_EQ(installContent(w, fixtureContent()), Errors{});
  ASSERT_EQ(w.openSceneNow(*w.sceneByName("Range")), Errors{});
  WorldResolver r(w);
  EXPECT_EQ(r.object("Player/Eye"), w.findAny("Player/Eye"));
  EXPECT_EQ(r.object("Player/Nose"), nullptr);

  // The console's "set" path: a setting written from JSON with this resolver.
  Probe& p = *w.findAny("Player")->getComponent<Probe>();
  const SettingInfo* s = Registry::global().find("Probe")->setting("target");
  s->set(p, Json("Player/Eye"), r);
  EXPECT_EQ(p.target.get(), w.findAny("Player/Eye"));
  EXPECT_EQ(s->get(p), Json("Player/Eye"));
}

}  // namespace
}  // namespace rl::test
