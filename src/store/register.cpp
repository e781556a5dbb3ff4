// SPDX-License-Identifier: MIT
// The store folder: the shop, the showroom, the mission's owned guns, and their console queries.
#include <ostream>

#include "platform/core/commands.h"
#include "platform/core/folder.h"
#include "platform/core/world.h"
#include "platform/kit/kit.h"
#include "platform/ui/ui.h"
#include "store/store.h"

namespace rl {

void registerStoreComponents(Registry& r) {
  r.add<PurchaseSystem>("PurchaseSystem")
      .doc(
          "The weapon shop: shows one of the weapons catalogue's shop weapons, each on its stand, with its "
          "properties panel, price and buy or select control, buys with the credit (\"Score\") when the "
          "mission progress allows, opens the warning "
          "panel when it does not, and shows the congratulations panel after a purchase.")
      .property<int>(
          "weaponOnView", [](const PurchaseSystem& p) { return p.weaponOnView(); },
          [](PurchaseSystem&, int) {},
          "read-only: the stand on view, the catalogue's shop row (0 standard sniper, 1 advanced sniper, 2 "
          "Dragon sniper, 3 rocket launcher)")
      .op("SSniperView", &PurchaseSystem::SSniperView)
      .op("ASniperView", &PurchaseSystem::ASniperView)
      .op("DragonSniperView", &PurchaseSystem::DragonSniperView)
      .op("RLView", &PurchaseSystem::RLView)
      .op("View", &PurchaseSystem::View)
      .op("Buy", &PurchaseSystem::Buy)
      .op("Select", &PurchaseSystem::Select)
      .op("BuyASniper", &PurchaseSystem::BuyASniper)
      .op("BuyADragonSniper", &PurchaseSystem::BuyADragonSniper)
      .op("BuyRocketLancher", &PurchaseSystem::BuyRocketLauncher)
      .op("SSSniper", &PurchaseSystem::SSSniper)
      .op("SASniper", &PurchaseSystem::SASniper)
      .op("SRL", &PurchaseSystem::SRL)
      .op("okNotification", &PurchaseSystem::okNotification)
      .op("OK", &PurchaseSystem::OK)
      .op("Back", &PurchaseSystem::Back)
      .op("watchAD", &PurchaseSystem::watchAD);

  r.add<GunPurchaser>("GunPurchaser")
      .doc(
          "The sniper showroom: seven weapons, one shown at a time with its name, model label, price and "
          "four "
          "stat bars that fill 0.2 s after the selection; three can be bought with the credit.")
      .setting("Sniper1", &GunPurchaser::Sniper1, "model of weapon 0")
      .setting("Sniper2", &GunPurchaser::Sniper2, "model of weapon 1")
      .setting("Sniper3", &GunPurchaser::Sniper3, "model of weapon 2")
      .setting("Sniper4", &GunPurchaser::Sniper4, "model of weapon 3")
      .setting("Sniper5", &GunPurchaser::Sniper5, "model of weapon 4")
      .setting("Sniper6", &GunPurchaser::Sniper6, "model of weapon 5")
      .setting("Sniper7", &GunPurchaser::Sniper7, "model of weapon 6")
      .setting("Accuracy_fill", &GunPurchaser::Accuracy_fill, "accuracy bar")
      .setting("Range_fill", &GunPurchaser::Range_fill, "range bar")
      .setting("Stability_fill", &GunPurchaser::Stability_fill, "stability bar")
      .setting("Damage_fill", &GunPurchaser::Damage_fill, "damage bar")
      .setting("buy", &GunPurchaser::buy, "the buy control")
      .setting("Sniper_Name", &GunPurchaser::Sniper_Name, "weapon name label")
      .setting("Sniper_Model", &GunPurchaser::Sniper_Model, "model label")
      .setting("Sniper_Price", &GunPurchaser::Sniper_Price, "price or status label")
      .setting("Coins_Value", &GunPurchaser::Coins_Value, "credit label")
      .property<int>(
          "selected", [](const GunPurchaser& g) { return g.selectedIndex(); }, [](GunPurchaser&, int) {},
          "read-only: index of the weapon on show, 0 to 6")
      .property<int>(
          "coins", [](const GunPurchaser& g) { return g.coinsAtOpening(); }, [](GunPurchaser&, int) {},
          "read-only: the credit read when the showroom opened")
      .op("SelectSniper", &GunPurchaser::SelectSniper)
      .op("Buyy", &GunPurchaser::Buy)
      .op("Next", &GunPurchaser::Next);

  r.add<OwnedGuns>("OwnedGuns")
      .doc(
          "Beside the player's gun handler in a mission: takes the guns the weapons catalogue sells and the "
          "player has not bought out of the handler's list and the scene when the scene is created, so the "
          "player carries the standard sniper and each owned weapon.")
      .setting("handler", &OwnedGuns::handler, "the gun handler (default: the one on the same object)")
      .setting(
          "ASniper", &OwnedGuns::ASniper,
          "a gun to filter besides the handler's, by the catalogue row naming it (the advanced sniper's)")
      .setting("DragonSniper", &OwnedGuns::DragonSniper,
               "a gun to filter besides the handler's, by the catalogue row naming it (the Dragon sniper's)")
      .setting("RocketLancher", &OwnedGuns::RocketLauncher,
               "a gun to filter besides the handler's, by the catalogue row naming it (the rocket launcher)");
}

namespace {

const char* flag(bool b) {
  return b ? "true" : "false";
}

CommandResult cmdShop(CommandContext& c) {
  CommandResult fail;
  PurchaseSystem* p = sceneComponent<PurchaseSystem>(c, "PurchaseSystem", &fail);
  if (!p) return fail;
  const std::string a = c.args.empty() ? "all" : c.args[0];
  if (a == "model")
    c.out << p->shownModel() << '\n';
  else if (a == "price")
    c.out << p->priceText() << '\n';
  else if (a == "buy")
    c.out << p->shownBuyControl() << '\n';
  else if (a == "buyop")
    c.out << p->sharedBuyOperation() << '\n';
  else if (a == "select")
    c.out << p->shownSelectControl() << '\n';
  else if (a == "notice")
    c.out << flag(p->noticeShown()) << '\n';
  else if (a == "congs")
    c.out << flag(p->congratulationsShown()) << '\n';
  else if (a == "credit")
    c.out << p->creditText() << '\n';
  else if (a == "all")
    c.out << "model " << p->shownModel() << ", price \"" << p->priceText() << "\", buy "
          << p->shownBuyControl() << " (runs " << p->sharedBuyOperation() << "), select "
          << p->shownSelectControl() << ", notice " << flag(p->noticeShown()) << ", congs "
          << flag(p->congratulationsShown()) << ", credit " << p->creditText() << '\n';
  else
    return CommandResult::malformed("shop: model, price, buy, buyop, select, notice, congs, credit or all");
  return CommandResult::ok();
}

CommandResult cmdShowroom(CommandContext& c) {
  CommandResult fail;
  GunPurchaser* g = sceneComponent<GunPurchaser>(c, "GunPurchaser", &fail);
  if (!g) return fail;
  auto text = [](const Ref<Label>& l) { return l ? l->text : std::string(); };
  const auto b = g->bars();
  const std::string bars = formatNumbers({b[0], b[1], b[2], b[3]}, 3);
  const std::string a = c.args.empty() ? "all" : c.args[0];
  if (a == "selected")
    c.out << g->selectedIndex() << '\n';
  else if (a == "model")
    c.out << g->shownModel() << '\n';
  else if (a == "name")
    c.out << text(g->Sniper_Name) << '\n';
  else if (a == "label")
    c.out << text(g->Sniper_Model) << '\n';
  else if (a == "price")
    c.out << text(g->Sniper_Price) << '\n';
  else if (a == "bars")
    c.out << bars << '\n';
  else if (a == "buy")
    c.out << flag(g->buyShown()) << '\n';
  else if (a == "credit")
    c.out << text(g->Coins_Value) << '\n';
  else if (a == "all")
    c.out << "weapon " << g->selectedIndex() << " " << g->shownModel() << ", \"" << text(g->Sniper_Name)
          << "\" \"" << text(g->Sniper_Model) << "\", price \"" << text(g->Sniper_Price) << "\", bars "
          << bars << ", buy " << flag(g->buyShown()) << ", credit " << text(g->Coins_Value) << '\n';
  else
    return CommandResult::malformed(
        "showroom: selected, model, name, label, price, bars, buy, credit or all");
  return CommandResult::ok();
}

constexpr CommandSpec kCommands[] = {
    {"shop", "shop [model|price|buy|buyop|select|notice|congs|credit|all]", 0, 1,
     "query the weapon shop: the model on the stand, the price label, the buy control shown (BuyASniper, "
     "BuyRL or none), the operation the shared buy control runs, the select controls shown, whether the "
     "warning panel is called in (notice) and the congratulations panel shown, the credit label; all of "
     "them on one line by default",
     "expect shop price == \"Price: $2400\"", cmdShop},
    {"showroom", "showroom [selected|model|name|label|price|bars|buy|credit|all]", 0, 1,
     "query the sniper showroom: the weapon index on show, its model object, name, model label and price "
     "labels, the four bar fills [accuracy, range, stability, damage] to 3 decimals, whether the buy "
     "control shows, the credit label; all of them on one line by default",
     "expect showroom bars == [0.46, 0.76, 0.8, 0.9]", cmdShowroom},
};

}  // namespace

const Folder& storeFolder() {
  static const Folder f{"store", registerStoreComponents, kCommands};
  return f;
}

}  // namespace rl
