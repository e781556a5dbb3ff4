// SPDX-License-Identifier: MIT
#pragma once
// The main menu, scene index 0: the first-run credit, the opening panel on the first visit of each run
// ("GameStarted"), the Admob banner six seconds after every visit, and the menu's buttons: play and the
// mode panel, the weapon shop, share, rate, more games, the privacy policy and the exit dialog.
//
// The world's: StartScene::removead, the remove-ads object, hidden while "RemoveAD" reads 1. The game
// never assigns it; a scene may name one through the setting of the same name. A new world has none.
//
// Choices where the game's rules are open:
// - The addresses are the project's own pages under the reserved example domain until it has its own.
// - Rate, more games and the privacy policy show the address in a toast when no browser opens it (the
//   address is refused, the opener cannot start, or it exits with an error), as share shows its link.
// - A scene setting that names no object: the steps that need it are skipped, and the missing settings
//   are logged once when the menu is created; the rest of the menu works.
#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/translatable.h"

namespace rl {

class AudioSource;
class Label;

class StartScene : public Component {
 public:
  static Ref<SceneObject>& removead(World& w);

  static constexpr double kOpeningSeconds = 6;  // the opening panel, and the banner's delay
  static constexpr char kStartLogLine[] = "Qorv Player Pref Val On start ";
  // Shown with the address when rate, more games or the privacy policy cannot open a browser.
  static constexpr const char* kOpenFailedToast = translatablePrefix("No browser could be opened. Visit: ");
  static constexpr double kToastSeconds = 4;

  Ref<SceneObject> exit;
  Ref<SceneObject> Loading;
  Ref<SceneObject> panelbuttons;
  Ref<SceneObject> ModePanel;
  Ref<Label> coins;

  std::string StoreDetailsUrlPrefix = "https://ridgeline.example.org/store/apps/details?id=";
  std::string StoreDeveloperUrl = "https://ridgeline.example.org/store/apps/developer?id=Ridgeline+Team";
  std::string PrivacyPolicyUrl = "https://ridgeline.example.org/privacy";

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;
  void onQuit() override;

  void Play();
  void Back();
  void Mode(int i);
  void Store();
  void Share();
  void Rate();
  void More();
  void PrivacyPolicy();
  void Exit();
  void yes();
  void no();
  void SetPanelActive();
  void callBanner();

  // For the console: "opening", "buttons", "modes", "exit" or "none".
  std::string panel() const;
  // Which of the opening panel's alternative children shows (0 or 1).
  int openingChoice() const { return ranNum; }
  // The store page of this game: StoreDetailsUrlPrefix and the application identifier.
  std::string storePage() const;

 private:
  void click();
  // Opens an address in the browser, or shows it in a toast when that fails.
  void openPage(const std::string& url);
  int readPref(const char* key) const;
  void writePref(const char* key, int value);

  int ranNum = 0;
  Ref<AudioSource> aSource;
};

}  // namespace rl
