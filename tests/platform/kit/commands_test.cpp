// SPDX-License-Identifier: MIT
// The kit's console commands, as a script drives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "kit_fixture.h"
#include "platform/core/commands.h"

namespace rl::test {
namespace {

class KitCommandsTest : public KitWorld {
 protected:
  KitCommandsTest() {
    declareCommands(cmds, inputFolder());
    declareCommands(cmds, kitFolder());
  }
  void player(bool withControls = true) {
    SceneObject& p = make("Player", nullptr, Vec3(0, 5, 0));
    SceneObject& eye = make("FPSCamera", &p, Vec3(0, 1.6f, 0));
    eye.addComponent<Camera>();
    for (const char* name : {"Rifle", "Launcher"})
      make(name, &eye).addComponent<RecordingGun>().calls = &calls;
    p.addComponent<GunHandler>().camera = eye.getComponent<Camera>();
    fpc = &p.addComponent<FirstPersonController>();
    if (withControls) p.addComponent<FPSInputController>();
    frames(1);
    calls.clear();
  }
  // Runs one command line; returns what it printed.
  std::string run(const std::string& line, CommandResult::Status expected = CommandResult::Status::Ok) {
    std::istringstream in(line);
    std::string name, word;
    in >> name;
    std::vector<std::string> args;
    while (in >> word) args.push_back(word);
    const Command* c = cmds.find(name);
    EXPECT_NE(c, nullptr) << name;
    if (!c) return {};
    std::ostringstream out;
    CommandContext ctx{*world, args, out, [this](int n) { frames(n); }};
    const CommandResult r = c->run(ctx);
    EXPECT_EQ(static_cast<int>(r.status), static_cast<int>(expected)) << line << ": " << r.message;
    return out.str();
  }
  int shots() const { return static_cast<int>(std::count(calls.begin(), calls.end(), "Rifle:shoot")); }

  Commands cmds;
  std::vector<std::string> calls;
  FirstPersonController* fpc = nullptr;
};

TEST_F(KitCommandsTest, AimTurnsTheViewStraightAtAnObjectOrItsChild) {
  player();
  SceneObject& t = make("Target", nullptr, Vec3(30, 0, -200));
  make("Head", &t, Vec3(0, 1.7f, 0));
  auto looksAt = [&](Vec3 p) {
    SceneObject* eye = world->find("FPSCamera");
    return glm::length(glm::cross(eye->forward(), glm::normalize(p - eye->position())));
  };
  run("aim Target");
  EXPECT_LT(looksAt(t.position()), 2e-5f);
  run("aim Target Head");
  EXPECT_LT(looksAt(t.position() + Vec3(0, 1.7f, 0)), 2e-5f);
  const std::string view = run("view");
  EXPECT_EQ(view.back(), '\n');
  EXPECT_EQ(std::count(view.begin(), view.end(), '\n'), 1) << "a query prints one value line";
  EXPECT_EQ(view.front(), '[');
}

TEST_F(KitCommandsTest, ViewPrintsYawAndPitch) {
  player();
  fpc->look(Vec2(-100, -20));  // 15 degrees left, 3 up
  EXPECT_EQ(run("view"), "[15,3]\n");
}

TEST_F(KitCommandsTest, BadArgumentsAreMalformedAndMissingThingsFail) {
  struct Case {
    const char* line;
    CommandResult::Status status;
  };
  const Case cases[] = {
      {"aim", CommandResult::Status::Malformed},
      {"aim a b c", CommandResult::Status::Malformed},
      {"aim Nowhere", CommandResult::Status::Failed},
      {"aim Player NoSuchChild", CommandResult::Status::Failed},
      {"hold fire", CommandResult::Status::Malformed},
      {"hold fire 0", CommandResult::Status::Malformed},
      {"hold fire many", CommandResult::Status::Malformed},
      {"fire now", CommandResult::Status::Malformed},
      {"fire 0", CommandResult::Status::Malformed},
      {"fire 2 3", CommandResult::Status::Malformed},
      {"gun x", CommandResult::Status::Malformed},
  };
  player();
  for (const Case& c : cases) run(c.line, c.status);
}

TEST_F(KitCommandsTest, WithoutAPlayerTheCommandsFail) {
  for (const char* line : {"aim Player", "fire", "reload", "switch", "gun", "view"}) {
    SCOPED_TRACE(line);
    make("Player");
    run(line, CommandResult::Status::Failed);
    fresh();
  }
}

TEST_F(KitCommandsTest, FireForOneOrSeveralFramesGoesThroughTheControlsInTheNextFrames) {
  player();
  run("fire");
  EXPECT_EQ(shots(), 0) << "not before the next frame";
  frames(3);
  EXPECT_EQ(shots(), 1);
  run("fire 4");
  frames(6);
  EXPECT_EQ(shots(), 5);
}

TEST_F(KitCommandsTest, FireWithoutControlsAsksTheHandlerDirectly) {
  player(false);
  run("fire");
  EXPECT_EQ(shots(), 1);
  run("fire 3", CommandResult::Status::Failed);
}

TEST_F(KitCommandsTest, HoldStillHoldsKeys) {
  player();
  run("hold R 2");
  frames(1);
  EXPECT_TRUE(input->keyHeld(Key::R));
  run("hold Nokey 2", CommandResult::Status::Malformed);
}

TEST_F(KitCommandsTest, ReloadSwitchAndGun) {
  player();
  EXPECT_EQ(run("gun"), "Rifle\n");
  run("reload");
  EXPECT_EQ(calls, std::vector<std::string>{"Rifle:reload"});
  run("switch");
  EXPECT_EQ(run("gun"), "Launcher\n");
  run("switch");
  EXPECT_EQ(run("gun"), "Rifle\n");
}

}  // namespace
}  // namespace rl::test
