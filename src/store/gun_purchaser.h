// SPDX-License-Identifier: MIT
#pragma once
// The sniper showroom: seven weapons, one on show at a time, with name, model label, price or status,
// and four stat bars that jump to the weapon's values 0.2 s (game time) after it is selected. Three of
// them can be bought here, at the showroom's own prices, setting the same flags as the weapon shop.
//
// Choices where the game's rules are open:
// - A purchase writes the credit and the flag in one transaction of the prefs store.
// - Buy on a weapon already owned does nothing, so the credit is never taken twice.
#include <array>
#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace rl {

class Button;
class Image;
class Label;

class GunPurchaser : public Component {
 public:
  static constexpr int kWeapons = 7;  // model fields; the rows are the weapons catalogue's
  static constexpr double kFillDelay = 0.2;

  Ref<SceneObject> Sniper1, Sniper2, Sniper3, Sniper4, Sniper5, Sniper6, Sniper7;
  Ref<Image> Accuracy_fill;
  Ref<Image> Range_fill;
  Ref<Image> Stability_fill;
  Ref<Image> Damage_fill;
  Ref<Button> buy;
  Ref<Label> Sniper_Name;
  Ref<Label> Sniper_Model;
  Ref<Label> Sniper_Price;
  Ref<Label> Coins_Value;

  void SelectSniper(int i);
  void Buy();
  void Next();

  void onStart() override;

  // Read-only views for the console and tests.
  int selectedIndex() const { return selected; }
  int coinsAtOpening() const { return coins; }
  // The shown model's object name ("none" when none is shown).
  std::string shownModel() const;
  // The four fill amounts: accuracy, range, stability, damage.
  std::array<float, 4> bars() const;
  bool buyShown() const;

  // The stat bars of the catalogue's showroom row i, as the filler sets them (zeros past its end).
  static std::array<float, 4> barValues(World& w, int i);

 private:
  Routine filler(float accuracy, float range, float stability, float damage);
  std::array<SceneObject*, kWeapons> models() const;

  int selected = 0;
  int coins = 0;
};

}  // namespace rl
