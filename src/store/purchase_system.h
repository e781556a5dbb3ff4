// SPDX-License-Identifier: MIT
#pragma once
// The weapon shop: the weapons catalogue's shop rows, each on a stand shown one at a time with its
// properties panel, price and buy / select controls; purchases take the credit ("Score") and set the
// weapon's flag. The stands, their scene objects and the operations bound to them are the catalogue's:
// a weapon for sale is a row there and a stand in the scene. The named operations (ASniperView,
// BuyASniper, ...) are the stand of the catalogue row that names them; View, Buy and Select take a
// stand's index.
//
// A purchase writes the credit and the flag in one transaction of the prefs store, so a killed game
// never keeps one without the other. Choices where the game's rules are open:
// - Stands may share a buy control (the Dragon sniper's and the advanced sniper's do); while a stand is
//   on view the control runs that stand's buy operation (its binding is turned to it), so the player
//   buys the weapon shown.
// - Buying a weapon already owned does nothing: it never takes credit twice.
// - OK plays the mission in LevelManager.levelLoaded, lowered first to the newest one the mode's
//   progress unlocks (the index may come from the other mode's missions).
// - Scene objects are found by name, inactive ones too; a missing one is named once in the log and
//   the steps that need it are skipped.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace rl {

class AudioSource;
class Button;
class Label;
class StateMachine;
class Prefs;
struct ShopWeapon;

class PurchaseSystem : public Component {
 public:
  // The game's own stands, in the order of the catalogue's shop rows.
  enum Weapon : int {
    StandardSniper = 0,
    AdvancedSniper = 1,
    DragonSniperWeapon = 2,
    RocketLauncherWeapon = 3
  };

  void SSniperView();
  void ASniperView();
  void DragonSniperView();
  void RLView();
  void View(int stand);
  void Buy(int stand);
  void Select(int stand);
  void BuyASniper();
  void BuyADragonSniper();
  void BuyRocketLauncher();
  void SSSniper();
  void SASniper();
  void SRL();
  void okNotification();
  void OK();
  void Back();
  void watchAD();

  void onCreate() override;
  void onUpdate() override;

  // Read-only views for the console and tests.
  int weaponOnView() const { return onView_; }
  int stands() const { return static_cast<int>(stands_.size()); }
  // The name of the model shown on the stand ("none" when none is).
  std::string shownModel() const;
  // The names of the shown buy and select controls, "none" for neither.
  std::string shownBuyControl() const;
  std::string shownSelectControl() const;
  // The operation the first stand's buy control runs now (the control the game's snipers share).
  std::string sharedBuyOperation() const;
  bool noticeShown() const;
  bool congratulationsShown() const;
  std::string priceText() const;
  std::string creditText() const;

 private:
  // A stand's scene objects (a control shared by stands is in each of them).
  struct Stand {
    Ref<SceneObject> model, panel;
    Ref<Button> buy, select;
  };
  // The stand's row of the weapons catalogue; null when the catalogue has none.
  const ShopWeapon* catalogueRow(int stand) const;
  void viewNamed(const char* op);
  void buyNamed(const char* op);
  void view(int stand);
  void purchase(int stand);
  void showOnly(int stand);
  void hideControls();
  void setNotice(bool shown);
  void bindSharedBuy(int stand);
  void selectNext();
  Prefs* prefs() const;

  std::vector<Stand> stands_;
  Ref<Label> totalScore;
  Ref<Label> price;
  Ref<Label> warningMsg;
  Ref<StateMachine> NotificationPanel;
  Ref<AudioSource> aSource;
  Ref<SceneObject> congs;

  int onView_ = StandardSniper;
  std::optional<int> creditShown_;  // what totalScore shows
};

}  // namespace rl
