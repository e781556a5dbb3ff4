// SPDX-License-Identifier: MIT
// The menus folder: the main menu, the level select, the lists, loading and music, and the console's
// view of which panel is in and which buttons can be pressed.
#include <ostream>

#include "menus/menus.h"
#include "platform/core/folder.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/ui/ui.h"

namespace rl {

void registerMenuComponents(Registry& r) {
  r.add<StartScene>("StartScene")
      .doc(
          "The main menu: first-run credit, the opening panel on the first visit of a run, the banner 6 s "
          "after every visit, the mode panel, store, share, rate, more games, privacy and the exit dialog.")
      .setting("exit", &StartScene::exit, "the exit dialog with its yes and no buttons")
      .setting("Loading", &StartScene::Loading, "the opening panel; its first two children are alternatives")
      .setting("panelbuttons", &StartScene::panelbuttons, "the panel of main buttons")
      .setting("ModePanel", &StartScene::ModePanel, "the panel of mode buttons")
      .setting("coins", &StartScene::coins, "the label that shows the credit")
      .setting("StoreDetailsUrlPrefix", &StartScene::StoreDetailsUrlPrefix,
               "the game's store page up to its identifier (share, rate)")
      .setting("StoreDeveloperUrl", &StartScene::StoreDeveloperUrl, "the maker's page (more games)")
      .setting("PrivacyPolicyUrl", &StartScene::PrivacyPolicyUrl, "the privacy policy page")
      .property<Ref<SceneObject>>(
          "removead", [](const StartScene& s) { return StartScene::removead(s.world()); },
          [](StartScene& s, Ref<SceneObject> o) { StartScene::removead(s.world()) = o; },
          "the world's: the remove-ads object, hidden while \"RemoveAD\" is 1")
      .op("Play", &StartScene::Play)
      .op("Back", &StartScene::Back)
      .op("Mode", &StartScene::Mode)
      .op("Store", &StartScene::Store)
      .op("Share", &StartScene::Share)
      .op("Rate", &StartScene::Rate)
      .op("More", &StartScene::More)
      .op("PrivacyPolicy", &StartScene::PrivacyPolicy)
      .op("Exit", &StartScene::Exit)
      .op("yes", &StartScene::yes)
      .op("no", &StartScene::no)
      .op("SetPanelActive", &StartScene::SetPanelActive)
      .op("callBanner", &StartScene::callBanner);
  r.add<LevelManager>("LevelManager")
      .doc(
          "The level select: unlocks the mission buttons from the mode's progress, types the chosen "
          "mission's briefing into \"Target\" or brings in \"WarningPanel\", and opens the mission scene 1 s "
          "after play.")
      .property<int>(
          "levelLoaded", [](const LevelManager& l) { return LevelManager::levelLoaded(l.world()); },
          [](LevelManager& l, int v) { LevelManager::levelLoaded(l.world()) = v; },
          "the world's: the mission being chosen or played, counted from 0")
      .property<std::string>(
          "message", [](const LevelManager& l) { return LevelManager::message(l.world()); },
          [](LevelManager& l, std::string v) { LevelManager::message(l.world()) = std::move(v); },
          "the world's: the briefing being typed")
      .setting("letterPause", &LevelManager::letterPause, "seconds between two letters of the briefing")
      .range(0, 10)
      .setting("sound", &LevelManager::sound, "the sound of each typed letter (may be empty)")
      .op("LoadLevel", &LevelManager::LoadLevel)
      .op("LetsPlay", &LevelManager::LetsPlay)
      .op("Menu", &LevelManager::Menu)
      .op("TryOther", &LevelManager::TryOther)
      .op("GunStore", &LevelManager::GunStore)
      .op("Back", &LevelManager::Back)
      .op("Close", &LevelManager::Close);
  r.add<LevelSwiper>("Level_swiper")
      .doc(
          "The mission carousel on a list's content object: the middle item may be pressed up to "
          "\"CurrentLevel\". A press on a locked card shakes it, plays the clip of the AudioSource on "
          "the list's object and says in `note` what opens the mission.")
      .setting("scollbar", &LevelSwiper::scrollBarObject, "the object carrying the list's scroll bar")
      .setting("note", &LevelSwiper::note, "the label that says what opens a locked mission")
      .setting("noteSeconds", &LevelSwiper::noteSeconds, "seconds the note stays")
      .range(0, 60)
      .setting("shakeSeconds", &LevelSwiper::shakeSeconds, "seconds a refused card shakes")
      .range(0, 5);
  r.add<SwipeMenu>("SwipeMenu")
      .doc("A menu carousel on a list's content object: the middle item may be pressed unless locked.")
      .setting("scollbar", &SwipeMenu::scrollBarObject, "the object carrying the list's scroll bar")
      .setting("imagechanger", &SwipeMenu::imagechanger,
               "child i holds item i's fill image as its first child");
  r.add<LoadingHandler>("LoadingHandler")
      .doc("Opens the weapon shop when the scene data calls LoadLevel.")
      .op("LoadLevel", &LoadingHandler::LoadLevel);
  r.add<MusicController>("MusicController")
      .doc("Keeps \"SoundManager\" across scenes; removes its own object when two audio sources play.");
  r.add<PanelSlide>("PanelSlide")
      .doc("Slides and grows a menu panel home each time it is shown.")
      .setting("offset", &PanelSlide::offset, "where it starts, from its place, in canvas units")
      .setting("seconds", &PanelSlide::seconds, "how long it takes, in unscaled seconds")
      .range(0, 10)
      .setting("startScale", &PanelSlide::startScale, "the scale it starts at")
      .range(0, 10);
  r.add<ListTrack>("ListTrack")
      .doc("Moves a list's content with its scroll bar; items sit spacing canvas units apart.")
      .setting("scrollbar", &ListTrack::scrollbar, "the list's scroll bar")
      .setting("spacing", &ListTrack::spacing, "canvas units between items")
      .range(0, 10000);
}

namespace {

CommandResult cmdPanel(CommandContext& c) {
  if (const StartScene* s = c.world.findComponent<StartScene>()) {
    c.out << s->panel() << '\n';
    return CommandResult::ok();
  }
  if (const LevelManager* l = c.world.findComponent<LevelManager>()) {
    c.out << l->panel() << '\n';
    return CommandResult::ok();
  }
  return CommandResult::failed("no StartScene or LevelManager in the scene");
}

CommandResult cmdInteractable(CommandContext& c) {
  std::vector<Button*> buttons;
  if (c.args.empty()) {
    for (SceneObject* root : c.world.rootObjects()) root->getComponentsInChildren(buttons);
  } else {
    CommandResult fail;
    SceneObject* o = commandObject(c, c.args[0], &fail);
    if (!o) return fail;
    o->getComponentsInChildren(buttons);
  }
  std::string line;
  for (const Button* b : buttons)
    if (b->enabled() && b->interactable) line += (line.empty() ? "" : ", ") + b->object().name();
  c.out << (line.empty() ? "none" : line) << '\n';
  return CommandResult::ok();
}

CommandResult cmdTyped(CommandContext& c) {
  SceneObject* t = c.world.find("Target");
  const Label* l = t ? t->getComponent<Label>() : nullptr;
  if (!l) return CommandResult::failed("no active Target label in the scene");
  c.out << l->text.size() << '\n';
  return CommandResult::ok();
}

constexpr CommandSpec kCommands[] = {
    {"panel", "panel", 0, 0,
     "query: the menu panel that is in: in the main menu opening, buttons, modes, exit or none; in the level "
     "select loading, briefing, warning, briefing and warning, or none",
     "expect panel == modes", cmdPanel},
    {"interactable", "interactable [<object>]", 0, 1,
     "query: the buttons a player could press now (active, enabled, interactable) at or below the object, "
     "or in every loaded scene, by name in creation order, comma-separated (\"none\" when none)",
     "expect interactable LevelList == \"Level1\"", cmdInteractable},
    {"typed", "typed", 0, 0,
     "query: how many letters of the briefing the label \"Target\" shows so far (0 before the first); "
     "text Target prints them",
     "expect typed == 0", cmdTyped},
};

}  // namespace

const Folder& menusFolder() {
  static const Folder f{"menus", registerMenuComponents, kCommands};
  return f;
}

}  // namespace rl
