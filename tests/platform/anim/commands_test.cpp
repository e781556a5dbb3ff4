// SPDX-License-Identifier: MIT
// The console's anim and animbool commands.
#include <gtest/gtest.h>

#include <sstream>

#include "helpers.h"
#include "platform/core/object.h"
#include "support/case_names.h"

namespace rl::test {
namespace {

// The scene each command test runs on: "Figure" has a ClipPlayer, "Panel" a StateMachine and
// "Plain" neither. The two component pointers do not own anything; they point into objects of the
// figure's world and are valid only as long as it lives.
struct Console {
  Figure f;
  ClipPlayer* player;
  StateMachine* machine = nullptr;
  Commands cmds;

  Console() {
    declareCommands(cmds, animFolder());
    // This has to come before the lookup of "StateMachine" below. The registry is global and each
    // test builds its own Console, so the call is repeated within one process.
    registerAnimComponents(Registry::global());
    player = &f.root->addComponent<ClipPlayer>();
    player->addState("Bolt", makeClip(1, WrapMode::Clamp, {holdAt("Bolt", Vec3(0, 0, 1))}));
    auto& lib = installAnim(f.world).clips();
    lib.add("hidden", *makeClip(1, WrapMode::Clamp, {}));
    lib.add("shown", *makeClip(0.5f, WrapMode::Clamp, {}));
    auto& panel = f.world.createObject("Panel");
    const ComponentType* type = Registry::global().find("StateMachine");
    f.world.beginBatch();
    Component& c = panel.addComponent(type->make());
    // The settings made here are names and a number, with no references to scene objects, so a
    // resolver that finds nothing is enough.
    struct NoRefs : RefResolver {
      SceneObject* object(const std::string&) const override { return nullptr; }
    } refs;
    // States and clips pair up by position, so Hidden plays "hidden" (1 s) and Shown plays "shown"
    // (0.5 s). The machine starts in the first state.
    type->setting("states")->set(c, Json{"Hidden", "Shown"}, refs);
    type->setting("clips")->set(c, Json{"hidden", "shown"}, refs);
    type->setting("transitions")->set(c, Json{"Hidden -> Shown when Come"}, refs);
    // With no fade the switch to Shown is complete at once, which keeps the printed state and time
    // exact.
    type->setting("fadeTime")->set(c, 0, refs);
    f.world.endBatch();
    machine = static_cast<StateMachine*>(&c);
    f.world.createObject("Plain");
  }

  // Runs one command by name as the console would, with a fresh output stream each time, so out is
  // replaced and never added to. The callback lets a command step the same world by a number of
  // frames.
  CommandResult run(const std::string& name, std::vector<std::string> args, std::string* out = nullptr) {
    std::ostringstream s;
    CommandContext ctx{f.world, std::move(args), s, [this](int n) { f.frames(n); }};
    const Command* c = cmds.find(name);
    EXPECT_TRUE(c) << name;
    CommandResult r = c->run(ctx);
    if (out) *out = s.str();
    return r;
  }
};

// Frames are a sixtieth of a second, so 21 of them are 0.35 s, which is 0.350 of either 1 s clip.
// The panel shows the same figure because it shares the world and has been running since the
// start, while the player waits for play().
TEST(AnimCommands, AnimPrintsStateAndNormalizedTime) {
  Console c;
  std::string out;
  ASSERT_EQ(c.run("anim", {"Figure"}, &out).status, CommandResult::Status::Ok);
  EXPECT_EQ(out, "none 0.000\n");
  c.player->play("Bolt");
  c.f.frames(21);
  c.run("anim", {"Figure"}, &out);
  EXPECT_EQ(out, "Bolt 0.350\n");
  c.run("anim", {"Panel"}, &out);
  EXPECT_EQ(out, "Hidden 0.350\n");
}

TEST(AnimCommands, AnimboolDrivesTheStateMachine) {
  Console c;
  ASSERT_EQ(c.run("animbool", {"Panel", "Come", "true"}).status, CommandResult::Status::Ok);
  EXPECT_TRUE(c.machine->getBool("Come"));
  // 15 frames are 0.25 s, half of the 0.5 s clip, so the time printed is a fraction of the clip
  // and not seconds.
  c.f.frames(15);
  std::string out;
  c.run("anim", {"Panel"}, &out);
  EXPECT_EQ(out, "Shown 0.500\n");
  c.run("animbool", {"Panel", "Come", "false"});
  EXPECT_FALSE(c.machine->getBool("Come"));
}

// The message is only a part of the expected text, looked for anywhere in the result.
struct BadCommandCase {
  const char* name;
  std::vector<std::string> args;
  CommandResult::Status status;
  const char* message;
};

void PrintTo(const BadCommandCase& c, std::ostream* os) {
  *os << c.name;
  for (const auto& a : c.args) *os << " " << a;
}

class BadAnimCommands : public ::testing::TestWithParam<BadCommandCase> {};

TEST_P(BadAnimCommands, FailOrAreMalformed) {
  Console c;
  const CommandResult r = c.run(GetParam().name, GetParam().args);
  EXPECT_EQ(r.status, GetParam().status);
  EXPECT_NE(r.message.find(GetParam().message), std::string::npos) << r.message;
}

using S = CommandResult::Status;
// Malformed is for a wrong number of arguments or a value other than true or false; Failed is for
// a well-formed command whose object is missing or lacks the component. Figure shows the
// difference between the commands: its ClipPlayer is enough for anim, but animbool needs a
// StateMachine.
INSTANTIATE_TEST_SUITE_P(
    Anim, BadAnimCommands,
    ::testing::Values(BadCommandCase{"anim", {}, S::Malformed, "usage: anim <object>"},
                      BadCommandCase{"anim", {"Figure", "extra"}, S::Malformed, "usage"},
                      BadCommandCase{"anim", {"Nobody"}, S::Failed, "no object named \"Nobody\""},
                      BadCommandCase{"anim", {"Plain"}, S::Failed, "has no ClipPlayer or StateMachine"},
                      BadCommandCase{"animbool", {"Panel", "Come"}, S::Malformed, "usage"},
                      BadCommandCase{
                          "animbool", {"Panel", "Come", "yes"}, S::Malformed, "expected true or false"},
                      BadCommandCase{"animbool", {"Figure", "Come", "true"}, S::Failed, "not a StateMachine"},
                      BadCommandCase{"animbool", {"Nobody", "Come", "true"}, S::Failed, "no object"}),
    ::rl::test::ByPrint());

}  // namespace
}  // namespace rl::test
