// SPDX-License-Identifier: MIT
// The command table: arity from the table, one owner per name, the shared lookups and number form.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/core/folder.h"
#include "platform/core/view.h"

namespace rl::test {
namespace {

CommandResult printArgs(CommandContext& c) {
  for (auto& a : c.args) c.out << a << ";";
  return CommandResult::ok();
}

CommandResult otherRun(CommandContext&) {
  return CommandResult::failed("the other one ran");
}

constexpr CommandSpec kEcho[] = {
    {"echo", "echo <a> [<b>]", 1, 2, "prints its words", "echo x", printArgs},
    {"all", "all <word...>", 0, kAnyArgs, "prints every word", "all a b c", printArgs},
};
constexpr CommandSpec kOtherEcho[] = {
    {"echo", "echo", 0, 0, "a second echo", "echo", otherRun},
};

const Folder kEchoFolder{"tests/echo", nullptr, kEcho};
const Folder kOtherFolder{"tests/other", nullptr, kOtherEcho};

struct Ran {
  CommandResult result;
  std::string out;
};

Ran run(const Commands& cmds, World& w, const std::string& name, std::vector<std::string> args) {
  std::ostringstream out;
  CommandContext ctx{w, std::move(args), out, nullptr};
  const Command* c = cmds.find(name);
  if (!c) return {CommandResult::failed("no command " + name), ""};
  Ran r{c->run(ctx), ""};
  r.out = out.str();
  return r;
}

TEST(CommandTable, TheTableChecksTheNumberOfWords) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    CommandResult::Status status;
    const char* out;
  };
  using S = CommandResult::Status;
  const Case cases[] = {
      {"echo", {}, S::Malformed, ""},
      {"echo", {"a"}, S::Ok, "a;"},
      {"echo", {"a", "b"}, S::Ok, "a;b;"},
      {"echo", {"a", "b", "c"}, S::Malformed, ""},
      {"all", {}, S::Ok, ""},
      {"all", {"a", "b", "c", "d", "e"}, S::Ok, "a;b;c;d;e;"},
  };
  World w;
  Commands cmds;
  ASSERT_TRUE(declareCommands(cmds, kEchoFolder).empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " with " + std::to_string(c.args.size()) + " words");
    const Ran r = run(cmds, w, c.name, c.args);
    EXPECT_EQ(r.result.status, c.status) << r.result.message;
    EXPECT_EQ(r.out, c.out);
    if (c.status == S::Malformed) {
      EXPECT_EQ(r.result.message, "usage: " + cmds.find(c.name)->usage);
    }
  }
}

TEST(CommandTable, ANameDeclaredByTwoFoldersIsAStartUpErrorAndTheFirstStays) {
  World w;
  Commands cmds;
  Registry reg;
  const Folder* const folders[] = {&kEchoFolder, &kOtherFolder};
  const std::vector<std::string> errors = registerFolders(folders, reg, cmds);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "the console command \"echo\" is declared by both tests/echo and tests/other");
  EXPECT_EQ(cmds.find("echo")->owner, "tests/echo");
  EXPECT_EQ(run(cmds, w, "echo", {"x"}).out, "x;") << "not replaced by the second";
}

TEST(CommandTable, DeclaringTheSameTableAgainChangesNothing) {
  Commands cmds;
  Registry reg;
  const Folder* const folders[] = {&kEchoFolder};
  EXPECT_TRUE(registerFolders(folders, reg, cmds).empty());
  EXPECT_TRUE(registerFolders(folders, reg, cmds).empty());
  EXPECT_EQ(cmds.all().size(), 2u);
}

TEST(CommandLookups, ObjectsAndComponentsFailWithOneMessageForm) {
  World w;
  SceneObject& a = w.createObject("A");
  w.createObject("B", &a);
  std::ostringstream out;
  CommandContext ctx{w, {}, out, nullptr};
  CommandResult fail;
  EXPECT_EQ(commandObject(ctx, "A/B", &fail), w.findAny("A/B"));
  EXPECT_EQ(commandObject(ctx, "Nobody", &fail), nullptr);
  EXPECT_EQ(fail.status, CommandResult::Status::Failed);
  EXPECT_EQ(fail.message, "no object named \"Nobody\"");
  EXPECT_EQ((commandComponent<Camera>(ctx, "A/B", "camera", &fail)), nullptr);
  EXPECT_EQ(fail.message, "A/B has no camera");
  EXPECT_EQ(sceneComponent<Camera>(ctx, "camera", &fail), nullptr);
  EXPECT_EQ(fail.message, "no camera in the scene");
  w.remove(&a);
  w.step();
  EXPECT_EQ(commandObject(ctx, "A", &fail), nullptr) << "a removed object is gone";
}

TEST(NumberForm, ShortestTextRoundedWhenAskedAndNoMinusZero) {
  struct Case {
    double v;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {0.5, -1, "0.5"},      {12, -1, "12"},    {-0.0, -1, "0"},   {1.0 / 3, -1, "0.3333333333333333"},
      {1.23456, 3, "1.235"}, {-0.0004, 3, "0"}, {-400, 3, "-400"}, {2.5e-7, -1, "2.5e-07"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatNumber(c.v, c.decimals), c.text) << c.v << " at " << c.decimals;
  EXPECT_EQ(formatNumber(0.1f), "0.1") << "a float prints as a float";
  EXPECT_EQ(formatNumbers({15, 3.0004, -0.0001}, 3), "[15,3,0]");
  // Fixed decimals for lines compared as text; a value that rounds to zero has no sign.
  EXPECT_EQ(formatFixed(0.35, 3), "0.350");
  EXPECT_EQ(formatFixed(-0.0004, 3), "0.000");
  EXPECT_EQ(formatFixed(-2.5, 1), "-2.5");
}

}  // namespace
}  // namespace rl::test
