// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/view.h"
#include "platform/core/world.h"

namespace rl {
namespace {

// The main camera follows every change that makes a camera live or not, in creation order, without
// the world being scanned: each step below changes one thing and names the camera that leads after it.
TEST(MainCamera, FollowsLivenessChangesStepByStep) {
  World w;
  auto& a = w.createObject("A").addComponent<Camera>();
  auto& b = w.createObject("B").addComponent<Camera>();
  auto& parent = w.createObject("Rig");
  auto& c = w.createObject("C", &parent).addComponent<Camera>();
  struct Step {
    const char* what;
    std::function<void()> change;
    const Camera* expected;
  };
  const Step steps[] = {
      {"a tie goes to the first made", [] {}, &a},
      {"a lower depth leads", [&] { c.depth = -1; }, &c},
      {"its parent deactivated: it leaves", [&] { parent.setActive(false); }, &a},
      {"back again", [&] { parent.setActive(true); }, &c},
      {"turned into an overlay", [&] { c.overlay = true; }, &a},
      {"the first disabled", [&] { a.setEnabled(false); }, &b},
      {"the first enabled again keeps its place in creation order", [&] { a.setEnabled(true); }, &a},
      {"the first removed", [&] { w.remove(&a.object()); }, &b},
      {"the last removed", [&] { w.remove(&b.object()); }, nullptr},
  };
  for (const Step& s : steps) {
    s.change();
    w.step();
    EXPECT_EQ(mainCamera(w), s.expected) << s.what;
  }
  ASSERT_NE(w.module<CameraModule>(), nullptr);
  ASSERT_EQ(w.module<CameraModule>()->live().size(), 1u);
  EXPECT_EQ(w.module<CameraModule>()->live()[0], &c);
}

TEST(MainCamera, ACameraMadeInsideABatchCountsOnceCreated) {
  World w;
  w.beginBatch();
  auto& cam = w.createObject("Cam").addComponent<Camera>();
  EXPECT_EQ(mainCamera(w), nullptr) << "not created yet";
  w.endBatch();
  EXPECT_EQ(mainCamera(w), &cam);
}

// The scene's light is its first live Sky; without one the renderer keeps its own.
TEST(SceneSky, TheFirstLiveSkyLeads) {
  World w;
  EXPECT_EQ(activeSky(w), nullptr);
  auto& a = w.createObject("Dusk").addComponent<Sky>();
  auto& holder = w.createObject("Night");
  auto& b = holder.addComponent<Sky>();
  struct Step {
    const char* what;
    std::function<void()> change;
    const Sky* expected;
  };
  const Step steps[] = {
      {"the first made", [] {}, &a},
      {"the first disabled", [&] { a.setEnabled(false); }, &b},
      {"enabled again: first in creation order", [&] { a.setEnabled(true); }, &a},
      {"the first removed", [&] { w.remove(&a.object()); }, &b},
      {"the other's object deactivated", [&] { holder.setActive(false); }, nullptr},
  };
  for (const Step& s : steps) {
    s.change();
    w.step();
    EXPECT_EQ(activeSky(w), s.expected) << s.what;
  }
}

}  // namespace
}  // namespace rl
