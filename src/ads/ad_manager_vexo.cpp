// SPDX-License-Identifier: MIT
// The ad manager's Vexo network, the revival's rewarded video, the quit and the console's views.
#include "ads/ad_manager.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/prefs/prefs.h"
#include "state/keys.h"

namespace rl {

namespace {
constexpr const char* kVexoReward = "reWardVid";
constexpr const char* kVexoBanner = "banner";
}  // namespace

void AdManager::Show_Vexo_Interstitial() {
  const Call call(*this, "Show_Vexo_Interstitial");
  if (vexo::isReady(world())) {
    vexo::show(world());
    return;
  }
  log("Interstitial ad not ready at the moment! Please try again later!");
}

void AdManager::Show_Vexo_Reward() {
  const Call call(*this, "Show_Vexo_Reward");
  if (vexo::isReady(world(), kVexoReward)) {
    vexo::show(world(), kVexoReward);
    return;
  }
  log("Rewarded video is not ready at the moment! Please try again later!");
}

void AdManager::Show_Vexo_BannerAd() {
  const Call call(*this, "Show_Vexo_BannerAd");
  vexo::showBanner(world(), kVexoBanner);
  vexo::setBannerPosition(world(), vexo::BannerPosition::TopCenter);
}

void AdManager::OnVexoAdsReady(const std::string&) {}
void AdManager::OnVexoAdsDidError(const std::string&) {}
void AdManager::OnVexoAdsDidStart(const std::string&) {}

void AdManager::OnVexoAdsDidFinish(const std::string& surfacingId, vexo::ShowResult result) {
  if (result == vexo::ShowResult::Failed) world().log().warning("The ad did not finish due to an error.");
  if (surfacingId == kVexoReward) {
    if (result == vexo::ShowResult::Finished) rewardEarned_ = true;
    rewardOver();
  }
}

// ---------------------------------------------------------------- the revival's video

bool AdManager::rewardedReady() const {
  if (!started()) return false;
  // Fb's video by its own load: the isLoaded it shares with the Fb interstitial may have been cleared
  // by a show of that interstitial.
  return admobRewardReady_ || fbRewardReady_ || vexo::isReady(world(), kVexoReward);
}

void AdManager::showRewardedVideo(std::function<void(bool)> done) {
  if (rewardDone_ || !rewardedReady()) {
    // One video at a time: a second ask while one plays gets nothing.
    if (done) done(false);
    return;
  }
  rewardDone_ = std::move(done);
  rewardEarned_ = false;
  if (admobRewardReady_)
    Admob_Show_Reward();
  else if (fbRewardReady_)
    showFbReward();
  else
    Show_Vexo_Reward();
}

void AdManager::rewardOver() {
  if (!rewardDone_) return;
  std::function<void(bool)> done = std::move(rewardDone_);
  rewardDone_ = nullptr;
  done(rewardEarned_.exchange(false));
}

// ---------------------------------------------------------------- quit

void AdManager::onQuit() {
  Prefs* p = world().module<Prefs>();
  if (!p) return;
  p->setInt(keys::kGameStarted, 0);
  log("Qorv Player Pref Val  " + std::to_string(p->getInt(keys::kGameStarted)));
}

// ---------------------------------------------------------------- views

AdManager::Flags AdManager::flags() const {
  return {Admob_InterLoaded, Admob_BannerLoaded, Fb_InterLoaded, Fb_BannerLoaded, isLoaded, fbbannershown};
}

std::string AdManager::objectState(std::string_view field) const {
  auto of = [](const auto& p) { return p ? p->state() : std::string("none"); };
  if (field == "interstitial") return of(interstitial);
  if (field == "bannerView") return of(bannerView);
  if (field == "admobrewardedAdd") return of(admobrewardedAdd);
  if (field == "adView") return of(adView);
  if (field == "adViewRect") return of(adViewRect);
  if (field == "CustomAdView") return of(CustomAdView);
  if (field == "interstitialAd") return of(interstitialAd);
  if (field == "rewardedVideoAd") return of(rewardedVideoAd);
  if (field == "vexo") {
    if (!vexo::isInitialized(world())) return "none";
    std::string out;
    for (const char* p : {vexo::kDefaultPlacement, kVexoReward, "rewardedVideo", kVexoBanner})
      out += std::string(out.empty() ? "" : ", ") + p + (vexo::isReady(world(), p) ? " ready" : " not ready");
    return out;
  }
  return "";
}

}  // namespace rl
