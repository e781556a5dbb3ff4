// SPDX-License-Identifier: MIT
// The ad manager's Fb network: banner, interstitial, rewarded video and the rectangle. Its events
// come in the frame loop, through the SDK's handler on "AdsManager".
#include "ads/ad_manager.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/ui/ui.h"

namespace rl {

namespace {
constexpr double kRectWidth = 320, kRectHeight = 250;
}

// ---------------------------------------------------------------- banner

void AdManager::Fb_LoadBanner() {
  if (adView) adView->dispose();
  adView = std::make_unique<fb::AdView>(world(), FbBannerId, fb::AdSize::Banner50);
  adView->registerWith(object());
  currentAdViewPosition = FbPosition::Top;
  adView->onLoaded.subscribe([this] {
    Fb_BannerLoaded = true;
    loadSucceeded(Slot::FbBanner);
    log("Qorv Banner loaded.");
  });
  adView->onFailed.subscribe([this](const std::string& error) {
    Fb_BannerLoaded = false;
    // Its replacement, which disposes of it, comes on the retry schedule.
    loadFailed(Slot::FbBanner);
    log("Qorv Banner failed to load with error: " + error);
  });
  adView->onImpression.subscribe([this] {
    fbbannershown = true;
    log("Qorv Banner logged impression.");
  });
  adView->onClicked.subscribe([this] { log("Qorv Banner clicked."); });
  adView->onClickFinished.subscribe([this] { log("Qorv Banner clicked."); });
  adView->loadAd();
}

void AdManager::Fb_bannershow() {
  const Call call(*this, "Fb_bannershow");
  if (Admob_BannerLoaded) return;
  if (!Fb_BannerLoaded) {
    Admob_RequestBanner();
    return;
  }
  // The Fb banner stands in at the top; one already up from an earlier fallback stays where it is.
  if (adView) adView->show(0, 1);
}

void AdManager::Fb_HideBanner() {
  const Call call(*this, "Fb_HideBanner");
  if (adView) {
    adView->dispose();
    return;
  }
  if (bannerView) bannerView->destroy();
}

void AdManager::Fb_HideCustomBanner() {
  const Call call(*this, "Fb_HideCustomBanner");
  if (CustomAdView) CustomAdView->dispose();
}

// ---------------------------------------------------------------- interstitial

void AdManager::Fb_LoadInterstitial() {
  interstitialAd = std::make_unique<fb::Interstitial>(world(), FbInterstitialId);
  interstitialAd->registerWith(object());
  interstitialAd->onLoaded.subscribe([this] {
    Fb_InterLoaded = true;
    loadSucceeded(Slot::FbInterstitial);
    log("Qorv Interstitial ad loaded.");
    isLoaded = true;
  });
  interstitialAd->onFailed.subscribe([this](const std::string& error) {
    Fb_InterLoaded = false;
    loadFailed(Slot::FbInterstitial);
    log("Qorv Interstitial ad failed to load with error: " + error);
  });
  interstitialAd->onImpression.subscribe([this] { log("Qorv Interstitial ad logged impression."); });
  interstitialAd->onClicked.subscribe([this] { log("Qorv nterstitial ad clicked."); });
  fb::Interstitial* self = interstitialAd.get();
  interstitialAd->onClosed.subscribe([this, self] {
    // The one that closed is still the current one unless a newer one replaced it.
    std::unique_ptr<fb::Interstitial> closed;
    if (interstitialAd.get() == self) closed = std::move(interstitialAd);
    Fb_LoadInterstitial();
    log("Qorv Interstitial ad did close.");
    if (closed) closed->dispose();
  });
  interstitialAd->loadAd();
}

void AdManager::Fb_ShowInterstitial() {
  const Call call(*this, "Fb_ShowInterstitial");
  if (isLoaded) {
    if (interstitialAd) interstitialAd->show();
    isLoaded = false;
    return;
  }
  log("Qorv  Interstitial Ad not loaded!");
}

// ---------------------------------------------------------------- rewarded video

void AdManager::Fb_LoadRewardedVideo() {
  rewardedVideoAd = std::make_unique<fb::RewardedVideo>(world(), FbRewardId);
  fbRewardReady_ = false;
  rewardedVideoAd->registerWith(object());
  rewardedVideoAd->onLoaded.subscribe([this] {
    log("RewardedVideo ad loaded.");
    isLoaded = true;
    fbRewardReady_ = true;
    loadSucceeded(Slot::FbRewarded);
  });
  rewardedVideoAd->onFailed.subscribe([this](const std::string& error) {
    log("RewardedVideo ad failed to load with error: " + error);
    loadFailed(Slot::FbRewarded);
  });
  rewardedVideoAd->onImpression.subscribe([this] { log("RewardedVideo ad logged impression."); });
  rewardedVideoAd->onClicked.subscribe([this] { log("RewardedVideo ad clicked."); });
  rewardedVideoAd->onServerValidated.subscribe([this] {
    rewardEarned_ = true;
    log("Rewarded video ad validated by server");
  });
  rewardedVideoAd->onServerNotValidated.subscribe(
      [this] { log("Rewarded video ad not validated, or no response from server"); });
  rewardedVideoAd->onClosed.subscribe([this] { rewardOver(); });
  rewardedVideoAd->loadAd();
}

void AdManager::Fb_ShowReward() {
  const Call call(*this, "Fb_ShowReward");
  if (!isLoaded) return;
  showFbReward();
}

void AdManager::showFbReward() {
  if (rewardedVideoAd) rewardedVideoAd->show();
  isLoaded = false;
  // The video being shown plays on after it is dropped here.
  Fb_LoadRewardedVideo();
}

// ---------------------------------------------------------------- rectangle

void AdManager::LoadRect(const std::string& ID) {
  const Call call(*this, ID.empty() ? std::string("LoadRect") : "LoadRect " + ID);
  if (adViewRect) adViewRect->dispose();
  adViewRect = std::make_unique<fb::AdView>(world(), ID, fb::AdSize::Rectangle250);
  adViewRect->registerWith(object());
  currentAdViewPosition = FbPosition::Custom;
  adViewRect->onLoaded.subscribe([this] { rectLoaded(); });
  adViewRect->onFailed.subscribe([this](const std::string& error) { log("Qorvv getting rect  " + error); });
  adViewRect->loadAd();
}

void AdManager::rectLoaded() {
  const UiModule* ui = world().module<UiModule>();
  const double px = ui ? ui->screenWidth() : 1280, py = ui ? ui->screenHeight() : 720;
  currentScreenOrientation = px >= py ? ScreenOrientation::Landscape : ScreenOrientation::Portrait;
  width = fb::pixelsToUnits(world(), px);
  height = fb::pixelsToUnits(world(), py);
  Pos = AdPos::BottomRight;
  if (adViewRect) adViewRect->show(width - kRectWidth, height - kRectHeight);
  log("Qorvv rect Loaded");
}

void AdManager::Hiderect() {
  const Call call(*this, "Hiderect");
  if (adViewRect && !adViewRect->disposed()) adViewRect->dispose();
}

}  // namespace rl
