// SPDX-License-Identifier: MIT
// The mission table's file checks: each error at its JSON pointer, nothing thrown, a refused file
// changes nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/values.h"
#include "state/keys.h"
#include "state/mission_table.h"

namespace rl {
namespace {

using Errors = std::vector<std::string>;

Json gameTable() {
  std::ifstream in(std::string(RL_SOURCE_DIR) + "/content/missions.json");
  return Json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
}

TEST(MissionTable, TheGameTableHasElevenMissionsAndTheirNeeds) {
  MissionTable t;
  ASSERT_EQ(loadMissionTable(std::string(RL_SOURCE_DIR) + "/content", &t), Errors{});
  ASSERT_EQ(t.count(), 11);
  EXPECT_EQ(t.at(4)->needs, "ASniperPurchased") << "although its text names the launcher";
  EXPECT_EQ(t.at(3)->needs, "");
  EXPECT_EQ(t.at(11), nullptr);
  EXPECT_EQ(t.at(-1), nullptr);
  const Deaths deaths[] = {Deaths::Animated,         Deaths::Wrecked,          Deaths::Wrecked,
                           Deaths::Wrecked,          Deaths::WreckedHeliFlies, Deaths::WreckedHeliFlies,
                           Deaths::WreckedHeliFlies, Deaths::WreckedHeliFlies, Deaths::Wrecked,
                           Deaths::Wrecked,          Deaths::Wrecked};
  for (int m = 0; m < 11; ++m) EXPECT_EQ(t.deaths(m), deaths[m]) << m;
  for (int m : {-1, 11}) EXPECT_EQ(t.deaths(m), Deaths::Wrecked) << "outside the table: counted and seen";
}

// The modes, with the prefs keys and scene names the game has always used.
TEST(MissionTable, TheGameTableHasTheBaseAndTheCityModes) {
  MissionTable t;
  ASSERT_EQ(loadMissionTable(std::string(RL_SOURCE_DIR) + "/content", &t), Errors{});
  ASSERT_EQ(t.modes.size(), 2u);
  struct Case {
    int value;
    const char* progress;
    const char* scene;
    std::vector<int> menu;
  };
  const Case cases[] = {{keys::kModeBase, keys::kBaseProgress, keys::kBaseMissionScene, {1, 4}},
                        {keys::kModeCity, keys::kCityProgress, keys::kCityMissionScene, {2, 3}}};
  for (const Case& c : cases) {
    const MissionMode* m = t.modeOf(c.value);
    ASSERT_NE(m, nullptr) << c.value;
    EXPECT_EQ(m->progress, c.progress);
    EXPECT_EQ(m->scene, c.scene);
    EXPECT_EQ(t.modeOfScene(c.scene), m);
    for (int choice : c.menu) EXPECT_EQ(t.modeOfChoice(choice), m) << choice;
  }
  EXPECT_EQ(t.modeOf(0), nullptr);
  EXPECT_EQ(t.modeOfScene("Level Select"), nullptr);
  EXPECT_EQ(t.modeOfChoice(5), nullptr);
  EXPECT_EQ(t.playedMode(0), t.modeOf(keys::kModeCity)) << "a \"Mode\" of none plays the city missions";
  EXPECT_EQ(MissionTable{}.playedMode(keys::kModeBase), nullptr);
}

struct BadCase {
  const char* name;
  const char* pointer;
  Json value;  // null: the key is removed
  const char* error;
};
void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.name;
}

class BadMissionTable : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadMissionTable, IsRefusedAtItsPointer) {
  const BadCase& c = GetParam();
  Json j = gameTable();
  const Json::json_pointer at(c.pointer);
  if (c.value.is_null())
    j[at.parent_pointer()].erase(at.back());
  else
    j[at] = c.value;
  MissionTable out;
  out.missions.push_back({"kept", ""});
  const Errors errors = parseMissionTable(j.dump(), "m.json", &out);
  ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors.back());
  EXPECT_EQ(errors[0], std::string("m.json: ") + c.error);
  EXPECT_EQ(out.count(), 1) << "a refused file leaves the table as it was";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadMissionTable,
    ::testing::Values(
        BadCase{"EmptyBriefing", "/missions/3/briefing", "", "/missions/3/briefing: must not be empty"},
        BadCase{"BriefingTooLong", "/missions/0/briefing", std::string(1001, 'A'),
                "/missions/0/briefing: longer than 1000 characters"},
        BadCase{"NeedsNotAKey", "/missions/5/needs", "Rocket Lancher",
                "/missions/5/needs: a purchase flag is a prefs key of letters, digits and '_' (at most 64)"},
        BadCase{"NeedsMissing", "/missions/5/needs", nullptr, "/missions/5: missing \"needs\""},
        BadCase{"UnknownDeaths", "/missions/2/deaths", "burnt",
                "/missions/2/deaths: expected \"animated\", \"wrecked\" or \"wreckedHeliFlies\""},
        BadCase{"UnknownKey", "/missions/1/scene", "City", "/missions/1/scene: unknown key \"scene\""},
        BadCase{"OneMission", "/missions",
                Json::array({{{"briefing", "HELLO"}, {"needs", ""}, {"deaths", "wrecked"}}}),
                "/missions: expected an array of 2 to 100 missions"},
        BadCase{"NotAList", "/missions", 11, "/missions: expected an array of 2 to 100 missions"},
        BadCase{"NoModes", "/modes", Json::array(), "/modes: expected an array of 1 to 8 modes"},
        BadCase{"ModesMissing", "/modes", nullptr, ": missing \"modes\""},
        BadCase{"ModeValueTwice", "/modes/1/mode", 3, "/modes/1/mode: 3 is another mode's"},
        BadCase{"ModeValueOutOfRange", "/modes/0/mode", 0,
                "/modes/0/mode: expected a whole number from 1 to 100"},
        BadCase{"ProgressKeyTwice", "/modes/1/progress", "BaseProgress",
                "/modes/1/progress: \"BaseProgress\" is another mode's"},
        BadCase{"NoProgressKey", "/modes/0/progress", "", "/modes/0/progress: a mode needs its progress key"},
        BadCase{"SceneTwice", "/modes/1/scene", "Game Play",
                "/modes/1/scene: \"Game Play\" is another mode's"},
        BadCase{"MenuChoiceTwice", "/modes/1/menu/0", 4, "/modes/1/menu/0: 4 is another mode's"},
        BadCase{"MenuNotAList", "/modes/1/menu", 2,
                "/modes/1/menu: expected an array of at most 8 main menu choices"}),
    [](const ::testing::TestParamInfo<BadCase>& i) { return std::string(i.param.name); });

TEST(MissionTable, NotJsonIsAnErrorNotAnException) {
  MissionTable out;
  const Errors errors = parseMissionTable("{\"missions\": [", "m.json", &out);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("m.json: ", 0), 0u) << errors[0];
}

}  // namespace
}  // namespace rl
