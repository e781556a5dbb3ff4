#include "state/mission_table.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/core/json_read.h"
#include "state/content_check.h"

namespace rl {

namespace {

constexpr char kFile[] = "missions.json";

std::vector<std::string> checkTable(const Json& doc, std::string_view file, MissionTable* out) {
  ContentCheck c{file, {}};
  MissionTable got;
  try {
    if (c.keys(doc, "", {"missions"})) {
      const Json& list = doc["missions"];
      if (!list.is_array() || list.size() < 2 || list.size() > MissionTable::kMaxMissions) {
        c.fail("/missions",
               "expected an array of 2 to " + std::to_string(MissionTable::kMaxMissions) + " missions");
      } else {
        for (size_t i = 0; i < list.size(); ++i) {
          const std::string ptr = "/missions/" + std::to_string(i);
          if (!c.keys(list[i], ptr, {"briefing", "needs", "deaths"})) continue;
          Mission m;
          m.briefing = c.text(list[i]["briefing"], ptr + "/briefing", false, MissionTable::kMaxBriefing);
          m.needs = c.flag(list[i]["needs"], ptr + "/needs");
          const std::string deaths = c.text(list[i]["deaths"], ptr + "/deaths");
          if (deaths == "animated")
            m.deaths = Deaths::Animated;
          else if (deaths == "wrecked")
            m.deaths = Deaths::Wrecked;
          else if (deaths == "wreckedHeliFlies")
            m.deaths = Deaths::WreckedHeliFlies;
          else
            c.fail(ptr + "/deaths", "expected \"animated\", \"wrecked\" or \"wreckedHeliFlies\"");
          got.missions.push_back(std::move(m));
        }
      }
    }
  } catch (const std::exception& e) {
    c.fail("", e.what());
  }
  if (c.errors.empty() && out) *out = std::move(got);
  return c.errors;
}

}  // namespace

const Mission* MissionTable::at(int mission) const {
  return mission >= 0 && mission < count() ? &missions[static_cast<size_t>(mission)] : nullptr;
}

Deaths MissionTable::deaths(int mission) const {
  const Mission* m = at(mission);
  return m ? m->deaths : Deaths::Wrecked;
}

bool MissionTable::unlocks(int currentLevel, int buttonNumber) const {
  if (buttonNumber < 2 || buttonNumber > count()) return false;
  if (currentLevel < 1 || currentLevel > count()) return false;
  return buttonNumber <= currentLevel + 1;
}

int MissionTable::newestUnlocked(int currentLevel) const {
  if (count() == 0) return -1;
  if (currentLevel < 1 || currentLevel > count()) return 0;
  return std::min(currentLevel, count() - 1);
}

std::vector<std::string> parseMissionTable(std::string_view text, std::string_view file, MissionTable* out) {
  return parseContentTable(text, file, out, checkTable);
}

std::vector<std::string> loadMissionTable(const std::string& contentDir, MissionTable* out) {
  return loadContentTable(contentDir, kFile, out, checkTable);
}

std::vector<std::string> installMissionTable(World& w, const std::string& contentDir) {
  return installContentTable<MissionTable>(w, contentDir, kFile, loadMissionTable);
}

const MissionTable& missionTable(World& w) {
  return contentTable<MissionTable>(w, kFile, loadMissionTable);
}

}  // namespace rl
