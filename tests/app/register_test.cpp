// SPDX-License-Identifier: MIT
// The game's folders: each named once, their commands without clashes.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "app/setup.h"
#include "platform/core/folder.h"

namespace rl::test {
namespace {

TEST(GameFolders, EachFolderIsNamedOnceAndTheirCommandsDoNotClash) {
  std::set<std::string> names;
  for (const Folder* f : gameFolders()) EXPECT_TRUE(names.insert(f->name).second) << f->name;
  Commands cmds;
  Registry reg;
  EXPECT_EQ(registerFolders(gameFolders(), reg, cmds), std::vector<std::string>{});
  EXPECT_EQ(registerEverything(), std::vector<std::string>{});
  EXPECT_EQ(cmds.find("hold")->owner, "platform/input") << "the keyboard's hold has one owner";
  EXPECT_EQ(cmds.find("fire")->owner, "platform/kit");
}

CommandResult intruder(CommandContext&) {
  return CommandResult::ok();
}
constexpr CommandSpec kIntruder[] = {
    {"hold", "hold fire <frames>", 2, 2, "a second hold", "hold fire 3", intruder}};
const Folder kIntruderFolder{"intruder", nullptr, kIntruder};

TEST(GameFolders, AFolderThatTakesAnExistingNameStopsTheStart) {
  std::vector<const Folder*> folders(gameFolders().begin(), gameFolders().end());
  folders.push_back(&kIntruderFolder);
  Commands cmds;
  Registry reg;
  const auto errors = registerFolders(folders, reg, cmds);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "the console command \"hold\" is declared by both platform/input and intruder");
}

}  // namespace
}  // namespace rl::test
