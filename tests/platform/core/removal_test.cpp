// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/world.h"

namespace rl {
namespace {

// Writes its object's name and the hook into a shared list.
struct Hooks : Component {
  std::vector<std::string>* log = nullptr;
  bool updates = true;
  void onUpdate() override {
    if (updates)
      log->push_back(object().name() + ".update");
    else
      Component::onUpdate();
  }
  void onNotLive() override { log->push_back(object().name() + ".notLive"); }
  void onRemoved() override { log->push_back(object().name() + ".removed"); }
};

std::vector<std::string> only(const std::vector<std::string>& log, const std::string& hook) {
  std::vector<std::string> out;
  for (auto& l : log)
    if (l.size() > hook.size() && l.compare(l.size() - hook.size(), hook.size(), hook) == 0) out.push_back(l);
  return out;
}

// Enough objects that the dead are freed in several passes while others go on: removal through
// many frames keeps every survivor's hooks in creation order and every lookup right.
TEST(Removal, ManyRemovalsOverManyFramesKeepHooksAndLookupsInOrder) {
  std::vector<std::string> log;  // outlives the world, whose teardown still logs
  World w;
  std::vector<SceneObject*> objs;
  constexpr int kCount = 1200;
  for (int i = 0; i < kCount; ++i) {
    auto& o = w.createObject("o" + std::to_string(i));
    o.setTag(i % 3 == 0 ? "Enemy" : "Untagged");
    auto& h = o.addComponent<Hooks>();
    h.log = &log;
    h.updates = i % 100 == 0;  // most drop out of the per-frame list after their first frame
    objs.push_back(&o);
  }
  w.step();
  Ref<SceneObject> firstGone(objs[1]);
  // Remove all but every 100th, 50 a frame, from the front.
  std::vector<std::string> expectedRemoved;
  for (int from = 0; from < kCount; from += 50) {
    log.clear();
    for (int i = from; i < from + 50; ++i)
      if (i % 100 != 0) {
        w.remove(objs[static_cast<size_t>(i)]);
        expectedRemoved.push_back("o" + std::to_string(i) + ".removed");
      }
    w.step();
    std::vector<std::string> updates;
    for (int i = 0; i < kCount; i += 100) updates.push_back("o" + std::to_string(i) + ".update");
    ASSERT_EQ(only(log, ".update"), updates) << "frame removing from " << from;
    std::vector<std::string> removed(expectedRemoved.end() - static_cast<long>(only(log, ".removed").size()),
                                     expectedRemoved.end());
    ASSERT_EQ(only(log, ".removed"), removed) << "frame removing from " << from;
  }
  EXPECT_FALSE(firstGone);
  EXPECT_EQ(w.allObjects().size(), static_cast<size_t>(kCount / 100));
  EXPECT_EQ(w.find("o1"), nullptr);
  EXPECT_EQ(w.find("o1100"), objs[1100]);
  // Every 100th is also every third: all the survivors are enemies, in creation order.
  auto enemies = w.findAllWithTag("Enemy");
  ASSERT_EQ(enemies.size(), 4u);
  EXPECT_EQ(enemies[0], objs[0]);
  EXPECT_EQ(enemies[3], objs[900]);
  EXPECT_EQ(w.countWithTag("Untagged"), 8u);
  EXPECT_EQ(w.findComponents<Hooks>().size(), static_cast<size_t>(kCount / 100));
}

TEST(Removal, TagsChangedBackAndForthKeepCreationOrder) {
  World w;
  std::vector<SceneObject*> objs;
  for (int i = 0; i < 400; ++i) {
    auto& o = w.createObject("t" + std::to_string(i));
    o.setTag("Enemy");
    objs.push_back(&o);
  }
  for (int i = 0; i < 400; i += 2) objs[static_cast<size_t>(i)]->setTag("Ally");
  for (int i = 0; i < 400; i += 4) objs[static_cast<size_t>(i)]->setTag("Enemy");
  for (int i = 1; i < 400; i += 4) w.remove(objs[static_cast<size_t>(i)]);
  w.step();
  // Enemies: every 4th (retagged back into place) and every 4th + 3.
  std::vector<SceneObject*> want;
  for (int i = 0; i < 400; ++i)
    if (i % 4 == 0 || i % 4 == 3) want.push_back(objs[static_cast<size_t>(i)]);
  EXPECT_EQ(w.findAllWithTag("Enemy"), want);
  EXPECT_EQ(w.countWithTag("Ally"), 100u);
  EXPECT_EQ(w.findWithTag("Ally"), objs[2]);
  objs[0]->setActive(false);
  EXPECT_EQ(w.findWithTag("Enemy"), objs[3]);
}

// Figures made depth first, as scene files are built.
class Figures : public SceneBuilder {
 public:
  std::vector<std::string>* log = nullptr;
  int figures = 0;
  std::vector<std::string> check(World&, const SceneEntry&) override { return {}; }
  void build(World& w, const SceneEntry& s) override {
    if (s.name != "Figures") return;
    for (int f = 0; f < figures; ++f) {
      auto& root = w.createObject("f" + std::to_string(f));
      root.addComponent<Hooks>().log = log;
      auto& arm = w.createObject("f" + std::to_string(f) + "arm", &root);
      arm.addComponent<Hooks>().log = log;
      w.createObject("f" + std::to_string(f) + "hand", &arm).addComponent<Hooks>().log = log;
      w.createObject("f" + std::to_string(f) + "leg", &root).addComponent<Hooks>().log = log;
    }
  }
  SceneObject* instantiate(World&, const std::string&, Vec3, Quat, std::string* e) override {
    *e = "no templates here";
    return nullptr;
  }
  bool hasTemplate(const std::string&) const override { return false; }
};

TEST(Removal, ClosingASceneRunsEveryHookOnceFigureByFigure) {
  std::vector<std::string> log;  // outlives the world, whose teardown still logs
  World w;
  auto b = std::make_unique<Figures>();
  b->log = &log;
  b->figures = 500;
  w.setSceneBuilder(std::move(b));
  ASSERT_TRUE(w.openSceneNow({1, "Figures", ""}).empty());
  auto& kept = w.createObject("Kept");
  kept.addComponent<Hooks>().log = &log;
  w.keepAcrossScenes(&kept);
  w.step();
  log.clear();
  ASSERT_TRUE(w.openSceneNow({0, "Empty", ""}).empty());
  // Each figure leaves its services depth first while whole, then hears its removal breadth first.
  std::vector<std::string> want;
  for (int f = 0; f < 500; ++f) {
    const std::string n = "f" + std::to_string(f);
    for (const char* s : {"", "arm", "hand", "leg"}) want.push_back(n + s + ".notLive");
    for (const char* s : {"", "arm", "leg", "hand"}) want.push_back(n + s + ".removed");
  }
  EXPECT_EQ(log, want);
  EXPECT_EQ(w.rootObjects(), std::vector<SceneObject*>{&kept});
  w.step();
  EXPECT_EQ(only(log, ".update"), std::vector<std::string>{"Kept.update"});
}

TEST(Removal, ChildrenRemovedTogetherLeaveTheirParentsListInOrder) {
  World w;
  auto& parent = w.createObject("Decals");
  std::vector<SceneObject*> kids;
  for (int i = 0; i < 300; ++i) kids.push_back(&w.createObject("d" + std::to_string(i), &parent));
  for (int i = 0; i < 300; ++i)
    if (i % 3 != 1) w.remove(kids[static_cast<size_t>(i)]);
  w.step();
  ASSERT_EQ(parent.childCount(), 100u);
  for (size_t i = 0; i < 100; ++i) EXPECT_EQ(parent.child(i), kids[i * 3 + 1]);
}

}  // namespace
}  // namespace rl
