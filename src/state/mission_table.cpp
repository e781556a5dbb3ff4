// SPDX-License-Identifier: MIT
#include "state/mission_table.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>

#include "platform/core/json_read.h"
#include "platform/core/log.h"
#include "state/content_check.h"

namespace rl {

namespace {

constexpr char kFile[] = "missions.json";

void readModes(ContentCheck& c, const Json& j, MissionTable& out) {
  if (!j.is_array() || j.empty() || j.size() > MissionTable::kMaxModes) {
    c.fail("/modes", "expected an array of 1 to " + std::to_string(MissionTable::kMaxModes) + " modes");
    return;
  }
  std::set<std::string> names, keys, scenes;
  std::set<int> values, choices;
  for (size_t i = 0; i < j.size(); ++i) {
    const std::string ptr = "/modes/" + std::to_string(i);
    if (!c.keys(j[i], ptr, {"name", "mode", "progress", "scene", "menu"})) continue;
    MissionMode m;
    m.name = c.text(j[i]["name"], ptr + "/name", false);
    m.value = c.integer(j[i]["mode"], ptr + "/mode", 1, MissionTable::kMaxModeValue);
    m.progress = c.flag(j[i]["progress"], ptr + "/progress");
    m.scene = c.text(j[i]["scene"], ptr + "/scene", false);
    if (m.progress.empty()) c.fail(ptr + "/progress", "a mode needs its progress key");
    auto once = [&](auto& seen, const auto& v, const char* key, const std::string& shown) {
      if (!seen.insert(v).second) c.fail(ptr + "/" + key, shown + " is another mode's");
    };
    once(names, m.name, "name", "\"" + printable(m.name) + "\"");
    once(values, m.value, "mode", std::to_string(m.value));
    if (!m.progress.empty()) once(keys, m.progress, "progress", "\"" + printable(m.progress) + "\"");
    once(scenes, m.scene, "scene", "\"" + printable(m.scene) + "\"");
    const Json& menu = j[i]["menu"];
    if (!menu.is_array() || menu.size() > MissionTable::kMaxModes) {
      c.fail(ptr + "/menu", "expected an array of at most " + std::to_string(MissionTable::kMaxModes) +
                                " main menu choices");
    } else {
      for (size_t k = 0; k < menu.size(); ++k) {
        const int choice =
            c.integer(menu[k], ptr + "/menu/" + std::to_string(k), 1, MissionTable::kMaxModeValue);
        if (!choices.insert(choice).second)
          c.fail(ptr + "/menu/" + std::to_string(k), std::to_string(choice) + " is another mode's");
        m.menu.push_back(choice);
      }
    }
    out.modes.push_back(std::move(m));
  }
}

std::vector<std::string> checkTable(const Json& doc, std::string_view file, MissionTable* out) {
  ContentCheck c{file, {}};
  MissionTable got;
  try {
    if (c.keys(doc, "", {"modes", "missions"})) {
      readModes(c, doc["modes"], got);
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

template <class Match>
static const MissionMode* findMode(const std::vector<MissionMode>& modes, Match match) {
  for (const MissionMode& m : modes)
    if (match(m)) return &m;
  return nullptr;
}

const MissionMode* MissionTable::modeOf(int value) const {
  return findMode(modes, [&](const MissionMode& m) { return m.value == value; });
}

const MissionMode* MissionTable::modeOfScene(std::string_view scene) const {
  return findMode(modes, [&](const MissionMode& m) { return m.scene == scene; });
}

const MissionMode* MissionTable::modeOfChoice(int choice) const {
  return findMode(modes, [&](const MissionMode& m) {
    return std::find(m.menu.begin(), m.menu.end(), choice) != m.menu.end();
  });
}

const MissionMode* MissionTable::playedMode(int value) const {
  if (const MissionMode* m = modeOf(value)) return m;
  return modes.empty() ? nullptr : &modes.back();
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
