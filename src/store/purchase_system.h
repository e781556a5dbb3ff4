#pragma once
// The weapon shop: the four weapons on a display stand, one at a time, with their properties panels,
// price and buy / select controls; purchases take the credit ("Score") and set the weapon's flag.
//
// A purchase writes the credit and the flag in one transaction of the prefs store, so a killed game
// never keeps one without the other. Choices where the game's rules are open:
// - The Dragon sniper's view shares the advanced sniper's buy control; while it is on view that
//   control runs BuyADragonSniper (its binding is turned to it, and back in the advanced sniper's
//   view), so the player buys the weapon shown.
// - Buying a weapon already owned does nothing: it never takes credit twice.
// - OK plays the mission in LevelManager.levelLoaded, lowered first to the newest one the mode's
//   progress unlocks (the index may come from the other mode's missions).
// - Scene objects are found by name, inactive ones too; a missing one is named once in the log and
//   the steps that need it are skipped.
#include <optional>
#include <string>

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
  // The four weapons, in the order of the shop's table.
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
  void BuyASniper();
  void BuyADragonSniper();
  void BuyRocketLancher();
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
  // The name of the model shown on the stand ("none" when none is).
  std::string shownModel() const;
  // The names of the shown buy and select controls, "none" for neither.
  std::string shownBuyControl() const;
  std::string shownSelectControl() const;
  // The operation the shared buy control runs now.
  std::string sharedBuyOperation() const;
  bool noticeShown() const;
  bool congratulationsShown() const;
  std::string priceText() const;
  std::string creditText() const;

 private:
  // The weapon's row of the weapons catalogue; null when the catalogue has none.
  const ShopWeapon* catalogueRow(Weapon w) const;
  void view(Weapon w);
  void purchase(Weapon w);
  void showOnly(Weapon w);
  void setNotice(bool shown);
  void bindSharedBuy(const char* op);
  void selectNext();
  Prefs* prefs() const;

  Ref<SceneObject> S_Sniper;
  Ref<SceneObject> A_Sniper;
  Ref<SceneObject> RocketLancher;
  Ref<SceneObject> DragonSniper;
  Ref<SceneObject> S_SniperProperties;
  Ref<SceneObject> A_SniperProperties;
  Ref<SceneObject> RocketProperties;
  Ref<SceneObject> DragonSniperProperties;
  Ref<Button> buyASniper;
  Ref<Button> buyRL;
  Ref<Button> selectSSniper;
  Ref<Button> selectASniper;
  Ref<Button> selectRL;
  Ref<Label> totalScore;
  Ref<Label> price;
  Ref<Label> warningMsg;
  Ref<StateMachine> NotificationPabel;
  Ref<AudioSource> aSource;
  Ref<SceneObject> congs;

  int onView_ = StandardSniper;
  std::optional<int> creditShown_;  // what totalScore shows
};

}  // namespace rl
