// SPDX-License-Identifier: MIT
// The ads folder: the ad manager, its settings and operations, InitializeAd and the console's ads.
#include <algorithm>
#include <ostream>

#include "ads/ads.h"
#include "ads/initialize_ad.h"
#include "platform/adnet/sim.h"
#include "platform/core/folder.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace rl {

namespace {

using IdField = std::string AdManager::*;

// An identifier in the wrong form is refused with an error naming the setting; the one before stays.
template <class B>
void idSetting(B& b, const char* name, IdField field) {
  b.template property<std::string>(
      name, [field](const AdManager& m) { return m.*field; },
      [name, field](AdManager& m, std::string v) {
        if (const std::string e = AdManager::idError(name, v); !e.empty()) {
          m.world().log().error("AdManager: " + e);
          return;
        }
        m.*field = std::move(v);
      },
      "ad identifier");
}

template <class B>
void atomicFlag(B& b, const char* name, std::atomic<bool> AdManager::*field) {
  b.template property<bool>(
      name, [field](const AdManager& m) { return (m.*field).load(); },
      [field](AdManager& m, bool v) { (m.*field).store(v); }, "readiness flag");
}

}  // namespace

void registerAdComponents(Registry& r) {
  auto b = r.add<AdManager>("AdManager");
  b.doc(
      "The one ad manager, on the object \"AdsManager\" that survives scene changes; created on first use. "
      "It starts the Admob, Fb and Vexo networks before its first frame and shows their ads.");
  idSetting(b, "AdmobBannerId", &AdManager::AdmobBannerId);
  idSetting(b, "AdmobInterstitialId", &AdManager::AdmobInterstitialId);
  idSetting(b, "AdmobRewardId", &AdManager::AdmobRewardId);
  idSetting(b, "FbBannerId", &AdManager::FbBannerId);
  idSetting(b, "FbInterstitialId", &AdManager::FbInterstitialId);
  idSetting(b, "FbRewardId", &AdManager::FbRewardId);
  idSetting(b, "FbRectId", &AdManager::FbRectId);
  idSetting(b, "VexoGameId", &AdManager::VexoGameId);
  b.setting("Fb_rewardAdLoaded", &AdManager::Fb_rewardAdLoaded, "nothing sets or reads it")
      .setting("Fb_InterLoaded", &AdManager::Fb_InterLoaded, "the Fb interstitial has loaded")
      .setting("Fb_BannerLoaded", &AdManager::Fb_BannerLoaded, "the Fb banner has loaded")
      .setting("Admob_rewardAdLoaded", &AdManager::Admob_rewardAdLoaded, "nothing sets or reads it");
  atomicFlag(b, "Admob_InterLoaded", &AdManager::Admob_InterLoaded);
  atomicFlag(b, "Admob_BannerLoaded", &AdManager::Admob_BannerLoaded);
  b.op("Admob_SHOWBAnner", &AdManager::Admob_ShowBanner)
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
  r.add<InitializeAd>("InitializeAd")
      .doc("Makes the ad manager before its first frame unless \"RemoveAds\" holds 1 (a first run writes 0).")
      .setting("myFacebookBannerTop", &InitializeAd::myFacebookBannerTop)
      .setting("myFaceBookRectangle", &InitializeAd::myFaceBookRectangle)
      .setting("myFacebookInterstitial", &InitializeAd::myFacebookInterstitial)
      .setting("myFacebookReward", &InitializeAd::myFacebookReward)
      .setting("myVexoGameID", &InitializeAd::myVexoGameID);
}

namespace {

constexpr const char* kFields[] = {"interstitial",    "bannerView",   "admobrewardedAdd",
                                   "adView",          "adViewRect",   "interstitialAd",
                                   "rewardedVideoAd", "CustomAdView", "vexo"};

std::string flagsText(const AdManager& m) {
  const AdManager::Flags f = m.flags();
  auto b = [](bool v) { return v ? "1" : "0"; };
  return std::string("Admob_InterLoaded=") + b(f.Admob_InterLoaded) +
         " Admob_BannerLoaded=" + b(f.Admob_BannerLoaded) + " Fb_InterLoaded=" + b(f.Fb_InterLoaded) +
         " Fb_BannerLoaded=" + b(f.Fb_BannerLoaded) + " isLoaded=" + b(f.isLoaded) +
         " fbbannershown=" + b(f.fbbannershown);
}

std::string screenText(World& w) {
  const auto* net = w.module<adnet::AdNetworks>();
  return net ? net->screenText() : "none";
}

CommandResult runAds(CommandContext& c) {
  SceneObject* o = c.world.find(AdManager::kObjectName);
  AdManager* m = o ? o->getComponent<AdManager>() : nullptr;
  const std::string what = c.args.empty() ? "" : c.args[0];
  const bool one = c.args.size() == 1;
  if (what == "screen" && one) {
    c.out << screenText(c.world) << '\n';
    return CommandResult::ok();
  }
  if (what.empty() || (what == "clear" && one)) {
    std::string line;
    if (m)
      for (const std::string& call : m->calls()) line += (line.empty() ? "" : ", ") + call;
    c.out << (line.empty() ? "none" : line) << '\n';
    if (m && what == "clear") m->clearCalls();
    return CommandResult::ok();
  }
  const bool field = std::find(std::begin(kFields), std::end(kFields), what) != std::end(kFields);
  const bool known = one && (what == "state" || what == "flags" || field);
  if (!known) return CommandResult::malformed("usage: ads [clear|state|flags|screen|<field>]");
  if (!m) {
    c.out << "none\n";
    return CommandResult::ok();
  }
  if (what == "state") {
    c.out << "flags: " << flagsText(*m) << '\n';
    for (const char* f : kFields) c.out << f << ": " << m->objectState(f) << '\n';
    c.out << "screen: " << screenText(c.world) << '\n';
  } else if (what == "flags") {
    c.out << flagsText(*m) << '\n';
  } else {
    c.out << m->objectState(what) << '\n';
  }
  return CommandResult::ok();
}

constexpr CommandSpec kCommands[] = {
    {"ads", "ads [clear|state|flags|screen|<field>]", 0, 1,
     "Prints the ad operations called from outside the manager so far, oldest first, comma-separated "
     "(\"none\" before any; clear forgets them after printing). state prints the manager: its readiness "
     "flags, the state of the ad object in each of its fields and what is on the screen; flags, screen or "
     "a field (interstitial, bannerView, admobrewardedAdd, adView, adViewRect, interstitialAd, "
     "rewardedVideoAd, CustomAdView; vexo: each placement's readiness) prints one of them.",
     "expect ads interstitial == loaded", runAds},
};

}  // namespace

const Folder& adsFolder() {
  static const Folder f{"ads", registerAdComponents, kCommands};
  return f;
}

}  // namespace rl
