// SPDX-License-Identifier: MIT
#pragma once
// The level select, scene index 2: turns the saved progress of the current mode into unlocked mission
// buttons, records the chosen mission, types its briefing letter by letter (or brings in the warning
// when the mission's weapon is not owned) and opens the mission scene of the mode one second after
// play is pressed.
//
// Its game state lives here, below the menus, so the mission scene and the enemies reach the mission
// index without the menus: this folder defines it; src/menus/level_manager.cpp is the component's
// behaviour and registers it.
//
// The world's (kept across scene changes; a new world starts with 0 and ""):
// - levelLoaded: the mission index, counted from 0; 0 when a level select is created, the chosen index
//   after LoadLevel, raised by one by the mission controller on a success (to the mission after it,
//   which that success unlocked or which was open already). What opens a mission scene without the
//   level select (a replay, the shop's OK) brings it first within the missions the progress of the
//   scene's mode unlocks (keepUnlocked), so no way round the level select plays a locked mission.
// - message: the briefing the typing routine types; "" after LetsPlay and TryOther.
//
// Choices where the game's rules are open:
// - The missions, their briefings and the weapons they need are the mission table's
//   (state/mission_table.h, content/missions.json). Button "LevelN" is mission N - 1. The button of
//   the last mission ("Level11" for eleven) is unlocked with the others when "CurrentLevel" is the
//   index of that mission, where it is the newest one, and stays unlocked with all the others once it
//   has been won ("CurrentLevel" the count), so a player who has finished them all keeps them all.
// - A scene object the component looks up that is missing: the steps that need it are skipped, and
//   the missing names are logged once when the component is created.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/values.h"

namespace rl {

class AudioSource;
class Button;
class Prefs;
class StateMachine;
struct MissionTable;

class LevelManager : public Component {
 public:
  static int& levelLoaded(World& w);
  static std::string& message(World& w);

  static constexpr int kFirstButton = 2;   // "Level2" ... to "LevelN", N the table's mission count
  static constexpr double kTypeDelay = 1;  // seconds before the first letter
  static constexpr double kLoadDelay = 1;  // seconds from play to the mission scene

  float letterPause = 0.2f;  // seconds between two letters of the briefing
  SoundRef sound;            // played for each typed letter; may be empty

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;

  void LoadLevel(int level);
  void LetsPlay();
  void Menu();
  void TryOther();
  void GunStore();
  void Back();
  void Close();

  // The briefing of a mission, and the purchase flag it needs (null: nothing), from the mission
  // table. Missions outside the table have none (text null).
  struct Briefing {
    const char* text = nullptr;
    const char* needs = nullptr;
  };
  static Briefing briefing(const MissionTable& table, int mission);

  // For the console: "loading", "briefing", "warning", "briefing and warning" or "none".
  std::string panel() const;
  // Typing routines still running.
  int typing() const { return typing_; }

  // The progress key of a mission scene's mode in the mission table ("BaseProgress" for "Game Play",
  // "CityProgress" for "City"); null for any other scene.
  static const char* progressKeyOf(const MissionTable& table, std::string_view missionScene);
  // The newest mission that progress unlocks, from 0 (the first mission is always open) to the
  // table's last; the last for a scene of no mode.
  static int newestUnlocked(const Prefs* prefs, const MissionTable& table, std::string_view missionScene);
  // levelLoaded, lowered to newestUnlocked when it lies above it (and raised to 0 when negative).
  static int keepUnlocked(World& w, const Prefs* prefs, std::string_view missionScene);

 private:
  Routine TypeText();
  Routine Load();
  void click();
  void setStart(bool on);
  int readPref(const char* key) const;

  Ref<SceneObject> loading;
  Ref<StateMachine> warnningAnim;
  Ref<StateMachine> anim;
  std::vector<Ref<Button>> levels_;  // "Level2" to the last mission's
  Ref<AudioSource> aSource;
  int typing_ = 0;
  bool warnedButtons_ = false;
};

// The mission index only (the component itself is the menus folder's).
struct Folder;
const Folder& stateFolder();

}  // namespace rl
