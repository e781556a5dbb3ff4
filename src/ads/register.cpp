// The ads folder: the ad manager, its operations and the console's view of the calls made.
#include <ostream>

#include "ads/ads.h"
#include "platform/core/folder.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace rl {

void registerAdComponents(Registry& r) {
  r.add<AdManager>("AdManager")
      .doc(
          "The one ad manager, on the object \"AdsManager\" that survives scene changes; created on first "
          "use. No ad network is linked: nothing loads, so every show finds nothing ready and returns.")
      .setting("FbRectId", &AdManager::FbRectId, "the Fb rectangle's placement id")
      .op("Admob_SHOWBAnner", &AdManager::Admob_SHOWBAnner)
      .op("Admob_HideBanner", &AdManager::Admob_HideBanner)
      .op("Admob_showInterstitial", &AdManager::Admob_showInterstitial)
      .op("Admob_Show_Reward", &AdManager::Admob_Show_Reward)
      .op("Fb_bannershow", &AdManager::Fb_bannershow)
      .op("Fb_HideBanner", &AdManager::Fb_HideBanner)
      .op("Fb_HideCustomBanner", &AdManager::Fb_HideCustomBanner)
      .op("Fb_ShowInterstitial", &AdManager::Fb_ShowInterstitial)
      .op("Fb_ShowReward", &AdManager::Fb_ShowReward)
      .op("Hiderect", &AdManager::Hiderect)
      .op("Show_Vexo_Interstitial", &AdManager::Show_Vexo_Interstitial)
      .op("Show_Vexo_Reward", &AdManager::Show_Vexo_Reward)
      .op("Show_Vexo_BannerAd", &AdManager::Show_Vexo_BannerAd);
}

namespace {

CommandResult runAds(CommandContext& c) {
  if (!c.args.empty() && c.args[0] != "clear") return CommandResult::malformed("usage: ads [clear]");
  SceneObject* o = c.world.find(AdManager::kObjectName);
  AdManager* m = o ? o->getComponent<AdManager>() : nullptr;
  if (!m) {
    c.out << "none\n";
    return CommandResult::ok();
  }
  std::string line;
  for (const std::string& call : m->calls()) line += (line.empty() ? "" : ", ") + call;
  c.out << (line.empty() ? "none" : line) << '\n';
  if (!c.args.empty() && c.args[0] == "clear") m->clearCalls();
  return CommandResult::ok();
}

constexpr CommandSpec kCommands[] = {
    {"ads", "ads [clear]", 0, 1,
     "Prints the ad calls made so far, oldest first, comma-separated (\"none\" before any); with clear, "
     "forgets them after printing.",
     "expect ads == \"Admob_HideBanner\"", runAds},
};

}  // namespace

const Folder& adsFolder() {
  static const Folder f{"ads", registerAdComponents, kCommands, AdManager::resetStatics};
  return f;
}

}  // namespace rl
