// SPDX-License-Identifier: MIT
#pragma once
// The mission table, content/missions.json: the modes (each one's "Mode" value, progress key and
// mission scene), how many missions a mode has, each one's briefing, the purchase flag of the weapon it
// needs and how its enemies die. It is the one place these facts are written; the menus, the level
// select, the mission controller, the mission index's bounds and the soak read them from here.
//
//   const MissionTable& t = missionTable(world());
//   if (const Mission* m = t.at(level)) type(m->briefing);
//
// Checked whole when the game starts (installMissionTable: a bad file stops the start); a world
// without it loads it from its content folder on first use (errors to the log, an empty table then).
#include <string>
#include <string_view>
#include <vector>

namespace rl {

class World;

// How the mission's enemies die: every kind plays its death animation; soldiers do and everything
// else blows up; the same, but a dying helicopter keeps flying its path.
enum class Deaths { Animated, Wrecked, WreckedHeliFlies };

struct Mission {
  std::string briefing;  // typed letter by letter, blanks and all
  std::string needs;     // the purchase flag of the weapon it needs; empty: none
  Deaths deaths = Deaths::Wrecked;
};

// A way to play the missions: chosen in the main menu ("Mode" set to value), its progress kept in
// its own key, its missions played in its own scene.
struct MissionMode {
  std::string name;       // for people and the log
  int value = 0;          // "Mode" while it is played
  std::string progress;   // the prefs key of its missions completed in order
  std::string scene;      // the mission scene
  std::vector<int> menu;  // the main menu's Mode choices that pick it
};

struct MissionTable {
  static constexpr int kMaxMissions = 100;
  static constexpr size_t kMaxBriefing = 1000;
  static constexpr int kMaxModes = 8;
  static constexpr int kMaxModeValue = 100;

  std::vector<MissionMode> modes;
  std::vector<Mission> missions;  // by mission index, from 0

  // The mode of a "Mode" value, of a mission scene, of a main menu choice; null when none is.
  const MissionMode* modeOf(int value) const;
  const MissionMode* modeOfScene(std::string_view scene) const;
  const MissionMode* modeOfChoice(int choice) const;
  // The mode played at a "Mode" value: its own, else the table's last (a "Mode" of none plays it);
  // null for a table without modes.
  const MissionMode* playedMode(int value) const;

  int count() const { return static_cast<int>(missions.size()); }
  // The mission of an index, or null outside the table.
  const Mission* at(int mission) const;
  // How a mission's enemies die; Wrecked outside the table, so a kill there is counted and seen.
  Deaths deaths(int mission) const;
  // Whether button "LevelN" (N from 2 to count()) is unlocked at this "CurrentLevel": from 1 to
  // count(), the buttons up to N = "CurrentLevel" + 1 (all of them from count() - 1 on, so a mode
  // whose every mission is won keeps them); none at any other value.
  bool unlocks(int currentLevel, int buttonNumber) const;
  // The newest mission open at this "CurrentLevel" by the rule above: the first one (index 0) unless
  // the value unlocks more; -1 for an empty table.
  int newestUnlocked(int currentLevel) const;
};

// Parses and checks a table's text; every error as "file: /json/pointer: what". *out is filled only
// when there are none. Never throws.
std::vector<std::string> parseMissionTable(std::string_view text, std::string_view file, MissionTable* out);
// The same over contentDir/missions.json.
std::vector<std::string> loadMissionTable(const std::string& contentDir, MissionTable* out);

// Loads contentDir/missions.json into the world (an empty table when there is no such file); on
// failure the world keeps what it had.
std::vector<std::string> installMissionTable(World& w, const std::string& contentDir);
const MissionTable& missionTable(World& w);

}  // namespace rl
