// SPDX-License-Identifier: MIT
// The console's ray: one line per hit, nearest first; its query forms; bad arguments.
#include <gtest/gtest.h>

#include <sstream>

#include "physics_fixture.h"

namespace rl::testing {
namespace {

class RayCommandTest : public PhysicsTest {
 protected:
  Commands commands;

  void SetUp() override {
    declareCommands(commands, physicsFolder());
    SceneObject& yard = at("yard", {0, 0, 0});
    box(at("crate", {0, 0, -5}, &yard), {2, 2, 2});
    sphere(at("ball", {0, 0, -8}), 0.5f);
    w.step();
  }

  std::pair<CommandResult, std::string> run(std::vector<std::string> args) {
    std::ostringstream out;
    CommandContext ctx{w, std::move(args), out, [](int) {}};
    CommandResult r = commands.find("ray")->run(ctx);
    return {r, out.str()};
  }
};

TEST_F(RayCommandTest, PrintsHitsNearestFirst) {
  auto [r, out] = run({"0", "0", "0", "0", "0", "-1", "100"});
  EXPECT_EQ(r.status, CommandResult::Status::Ok);
  EXPECT_EQ(out, "yard/crate 4.000 0.000 0.000 -4.000\nball 7.500 0.000 0.000 -7.500\n");
}

TEST_F(RayCommandTest, QueryFormsPrintOneValue) {
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"0", "0", "0", "0", "0", "-1", "100", "count"}, "2\n"},
      {{"0", "0", "0", "0", "0", "-1", "100", "first"}, "yard/crate\n"},
      {{"0", "0", "0", "0", "0", "1", "100", "count"}, "0\n"},
      {{"0", "0", "0", "0", "0", "1", "100", "first"}, "none\n"},
      {{"0", "0", "0", "0", "0", "1", "100"}, "no hits\n"},
      {{"0", "0", "0", "0", "0", "-1", "5", "count"}, "1\n"},
  };
  for (const auto& c : cases) {
    auto [r, out] = run(c.args);
    EXPECT_EQ(r.status, CommandResult::Status::Ok);
    EXPECT_EQ(out, c.out);
  }
}

TEST_F(RayCommandTest, SeesAMoveMadeSinceTheLastStep) {
  w.findAny("ball")->setPosition({0, 0, 8});
  auto [r, out] = run({"0", "0", "0", "0", "0", "1", "100", "first"});
  EXPECT_EQ(out, "ball\n");
}

TEST_F(RayCommandTest, BadArgumentsAreMalformed) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"0", "0", "0", "0", "0", "-1"},
      {"0", "0", "zero", "0", "0", "-1", "100"},
      {"0", "0", "0", "0", "0", "-1", "100x"},
      {"0", "0", "0", "0", "0", "0", "100"},
      {"0", "0", "0", "0", "0", "-1", "-1"},
      {"0", "0", "0", "0", "0", "-1", "100", "all"},
      {"0", "0", "0", "0", "0", "-1", "nan"},
  };
  for (const auto& args : cases) {
    auto [r, out] = run(args);
    EXPECT_EQ(r.status, CommandResult::Status::Malformed) << ::testing::PrintToString(args);
    EXPECT_TRUE(out.empty());
  }
}

TEST(RayCommandWithoutPhysics, Fails) {
  World w;
  Commands commands;
  declareCommands(commands, physicsFolder());
  std::ostringstream out;
  CommandContext ctx{w, {"0", "0", "0", "0", "0", "-1", "100"}, out, [](int) {}};
  EXPECT_EQ(commands.find("ray")->run(ctx).status, CommandResult::Status::Failed);
}

}  // namespace
}  // namespace rl::testing
