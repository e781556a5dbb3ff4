// SPDX-License-Identifier: MIT
// The ad manager: its accessor, start-up and the Admob network (the Fb network is in
// ad_manager_fb.cpp; Vexo, the revival's video and the quit in ad_manager_vexo.cpp).
#include "ads/ad_manager.h"

#include <algorithm>
#include <cctype>

#include "platform/adnet/retry.h"
#include "platform/core/commands.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace rl {

namespace {

struct TheManager {
  Ref<AdManager> ins;
};

constexpr double kBannerFallbackSeconds = 0.2;
constexpr const char* kAdmobPrefix = "admob-pub-";

bool digits(std::string_view s, size_t n) {
  return s.size() == n && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "<a digits>_<b digits>"
bool joined(std::string_view v, size_t a, size_t b) {
  const size_t u = v.find('_');
  return u != std::string_view::npos && digits(v.substr(0, u), a) && digits(v.substr(u + 1), b);
}

}  // namespace

std::string AdManager::idError(std::string_view name, std::string_view v) {
  const std::string shown = "\"" + printable(v) + "\"";
  if (name.starts_with("Admob")) {
    const size_t slash = v.find('/');
    const bool ok =
        v.starts_with(kAdmobPrefix) && slash != std::string_view::npos &&
        digits(v.substr(std::string_view(kAdmobPrefix).size(), slash - std::string_view(kAdmobPrefix).size()),
               16) &&
        digits(v.substr(slash + 1), 10);
    return ok ? ""
              : std::string(name) + " " + shown + " is not an ad unit (" + kAdmobPrefix +
                    "<16 digits>/<10 digits>)";
  }
  if (name == "FbRectId")
    return joined(v, 16, 16)
               ? ""
               : std::string(name) + " " + shown + " is not a placement (<16 digits>_<16 digits>)";
  if (name.starts_with("Fb"))
    return joined(v, 15, 15)
               ? ""
               : std::string(name) + " " + shown + " is not a placement (<15 digits>_<15 digits>)";
  if (name == "VexoGameId")
    return digits(v, 7) ? "" : std::string(name) + " " + shown + " is not a game id (7 digits)";
  return std::string(name) + " is not an identifier setting";
}

AdManager& AdManager::Instance(World& w) {
  Ref<AdManager>& the = ins(w);
  AdManager* m = the.get();
  if (!m) {
    SceneObject& o = w.createObject(kObjectName);
    m = &o.addComponent<AdManager>();
    the = m;
    w.keepAcrossScenes(&o);
  }
  return *m;
}

Ref<AdManager>& AdManager::ins(World& w) {
  return w.state<TheManager>().ins;
}

AdManager::~AdManager() {
  stopAdmob();
}

void AdManager::onRemoved() {
  stopAdmob();
}

// The Admob objects go first, while the flags their handlers touch are still here: each waits for a
// handler of its own that is running, and none runs after.
void AdManager::stopAdmob() {
  interstitial.reset();
  bannerView.reset();
  admobrewardedAdd.reset();
}

AdManager::Call::Call(AdManager& manager, std::string name) : m(manager) {
  if (m.depth_++ == 0) m.record(std::move(name));
}

void AdManager::record(std::string call) {
  calls_.push_back(std::move(call));
  while (calls_.size() > kHistory) calls_.pop_front();
}

void AdManager::log(const std::string& line) const {
  world().log().info(line);
}

void AdManager::later(std::function<void(AdManager&)> fn) {
  // Called on the Admob thread: self_ was set before any handler was subscribed and is only read
  // after, and the copy is tested on the main thread, where the manager can go.
  world().post([self = self_, fn = std::move(fn)] {
    if (AdManager* m = self.get()) fn(*m);
  });
}

const AdManager::SlotWay& AdManager::way(Slot s) {
  static constexpr SlotWay kWays[kSlots] = {
      {"interstitial", &AdManager::Admob_RequestInterstitial},
      {"bannerView", &AdManager::Admob_RequestBanner},
      {"admobrewardedAdd", &AdManager::Admob_LoadRewarded},
      {"adView", &AdManager::Fb_LoadBanner},
      {"interstitialAd", &AdManager::Fb_LoadInterstitial},
      {"rewardedVideoAd", &AdManager::Fb_LoadRewardedVideo},
  };
  return kWays[int(s)];
}

namespace {
Routine retryAfter(double seconds, std::function<void()> fn) {
  co_await wait(seconds);
  fn();
}
}  // namespace

void AdManager::loadFailed(Slot s) {
  const int n = ++failures_[int(s)];
  if (retryPending_[int(s)]) return;
  retryPending_[int(s)] = true;
  startRoutine(retryAfter(adnet::retryDelay(n), [this, s] { retryNow(s); }));
}

void AdManager::retryNow(Slot s) {
  retryPending_[int(s)] = false;
  const SlotWay& w = way(s);
  if (objectState(w.field) == "failed") (this->*w.request)();
}

void AdManager::onStart() {
  self_ = this;
  admob::initialize(world(), [] {});
  Admob_RequestInterstitial();
  Admob_LoadRewarded();
  fb::initialize(world());
  Fb_LoadRewardedVideo();
  Fb_LoadBanner();
  Fb_LoadInterstitial();
  vexo::initialize(world(), VexoGameId, false);
  vexo::addListener(world(), *this);
  Pos = AdPos::BottomRight;
}

// ---------------------------------------------------------------- Admob interstitial

void AdManager::Admob_RequestInterstitial() {
  interstitial = std::make_unique<admob::Interstitial>(world(), AdmobInterstitialId);
  interstitial->onAdLoaded.subscribe([this](const admob::Ad& s) { HandleOnAdLoaded(s); });
  interstitial->onAdFailedToLoad.subscribe(
      [this](const admob::Ad& s, const std::string& m) { HandleOnAdFailedToLoad(s, m); });
  interstitial->onAdOpening.subscribe([this](const admob::Ad& s) { HandleOnAdOpened(s); });
  interstitial->onAdClosed.subscribe([this](const admob::Ad& s) { HandleOnAdClosed(s); });
  interstitial->onAdLeavingApplication.subscribe(
      [this](const admob::Ad& s) { HandleOnAdLeavingApplication(s); });
  interstitial->loadAd(admob::AdRequest{});
}

void AdManager::Admob_showInterstitial() {
  const Call call(*this, "Admob_showInterstitial");
  if (Admob_InterLoaded) {
    if (interstitial) interstitial->show();
    return;
  }
  if (Fb_InterLoaded) Fb_ShowInterstitial();
}

void AdManager::HandleOnAdLoaded(const admob::Ad&) {
  Admob_InterLoaded = true;
  loadSucceeded(Slot::AdmobInterstitial);
  log("HandleAdLoaded event received");
}

void AdManager::HandleOnAdFailedToLoad(const admob::Ad&, const std::string& message) {
  Admob_InterLoaded = false;
  log("HandleFailedToReceiveAd event received with message: " + message);
  later([](AdManager& m) { m.loadFailed(Slot::AdmobInterstitial); });
}

void AdManager::HandleOnAdOpened(const admob::Ad&) {
  log("HandleAdOpened event received");
}

void AdManager::HandleOnAdClosed(const admob::Ad&) {
  later([](AdManager& m) {
    m.Admob_RequestInterstitial();
    m.log("HandleAdClosed event received");
  });
}

void AdManager::HandleOnAdLeavingApplication(const admob::Ad&) {
  log("HandleAdLeavingApplication event received");
}

// ---------------------------------------------------------------- Admob banner

void AdManager::Admob_RequestBanner() {
  if (bannerView) bannerView->destroy();
  log("Getting");
  bannerView = std::make_unique<admob::BannerView>(world(), AdmobBannerId, admob::AdSize::Banner,
                                                   admob::AdPosition::TopLeft);
  bannerView->onAdLoaded.subscribe([this](const admob::Ad& s) { Banner_HandleOnAdLoaded(s); });
  bannerView->onAdFailedToLoad.subscribe(
      [this](const admob::Ad& s, const std::string& m) { Banner_HandleOnAdFailedToLoad(s, m); });
  bannerView->onAdOpening.subscribe([this](const admob::Ad& s) { Banner_HandleOnAdOpened(s); });
  bannerView->onAdClosed.subscribe([this](const admob::Ad& s) { Banner_HandleOnAdClosed(s); });
  bannerView->onAdLeavingApplication.subscribe(
      [this](const admob::Ad& s) { Banner_HandleOnAdLeavingApplication(s); });
  bannerView->loadAd(admob::AdRequest{});
}

void AdManager::Admob_ShowBanner() {
  const Call call(*this, "Admob_SHOWBAnner");
  Admob_RequestBanner();
  callLater("Fb_bannershow", kBannerFallbackSeconds);
}

void AdManager::Admob_HideBanner() {
  const Call call(*this, "Admob_HideBanner");
  if (bannerView) bannerView->destroy();
  if (adView) adView->dispose();
}

void AdManager::Banner_HandleOnAdLoaded(const admob::Ad&) {
  Admob_BannerLoaded = true;
  loadSucceeded(Slot::AdmobBanner);
  log("Qorv HandleAdLoaded event received");
}

void AdManager::Banner_HandleOnAdFailedToLoad(const admob::Ad&, const std::string& message) {
  Admob_BannerLoaded = false;
  log("Qorv HandleFailedToReceiveAd event received with message: " + message);
  later([](AdManager& m) { m.loadFailed(Slot::AdmobBanner); });
}

void AdManager::Banner_HandleOnAdOpened(const admob::Ad&) {
  log("Qorv HandleAdOpened event received");
}

void AdManager::Banner_HandleOnAdClosed(const admob::Ad&) {
  later([](AdManager& m) {
    m.Admob_RequestBanner();
    m.log("Qorv HandleAdClosed event received");
  });
}

void AdManager::Banner_HandleOnAdLeavingApplication(const admob::Ad&) {
  log("Qorv HandleAdLeavingApplication event received");
}

// ---------------------------------------------------------------- Admob rewarded ad

void AdManager::Admob_LoadRewarded() {
  admobrewardedAdd = std::make_unique<admob::RewardedAd>(world(), AdmobRewardId);
  admobrewardedAdd->loadAd(admob::AdRequest{});
  // Attached once the load has started: the answer comes later, on the SDK's thread.
  admobrewardedAdd->onAdLoaded.subscribe([this](const admob::Ad& s) { HandleRewardedAdLoaded(s); });
  admobrewardedAdd->onAdFailedToLoad.subscribe(
      [this](const admob::Ad& s, const std::string& m) { HandleRewardedAdFailedToLoad(s, m); });
  admobrewardedAdd->onAdOpening.subscribe([this](const admob::Ad& s) { HandleRewardedAdOpening(s); });
  admobrewardedAdd->onAdFailedToShow.subscribe(
      [this](const admob::Ad& s, const std::string& m) { HandleRewardedAdFailedToShow(s, m); });
  admobrewardedAdd->onUserEarnedReward.subscribe(
      [this](const admob::Ad& s, const admob::Reward& r) { HandleUserEarnedReward(s, r); });
  admobrewardedAdd->onAdClosed.subscribe([this](const admob::Ad& s) { HandleRewardedAdClosed(s); });
}

void AdManager::Admob_Show_Reward() {
  const Call call(*this, "Admob_Show_Reward");
  if (!admobrewardedAdd) return;
  admobRewardReady_ = false;
  admobrewardedAdd->show();
}

void AdManager::HandleRewardedAdLoaded(const admob::Ad&) {
  admobRewardReady_ = true;
  loadSucceeded(Slot::AdmobRewarded);
  log("HandleRewardedAdLoaded event received");
}

void AdManager::HandleRewardedAdFailedToLoad(const admob::Ad&, const std::string& message) {
  log("HandleRewardedAdFailedToLoad event received with message: " + message);
  later([](AdManager& m) { m.loadFailed(Slot::AdmobRewarded); });
}

void AdManager::HandleRewardedAdOpening(const admob::Ad&) {
  log("HandleRewardedAdOpening event received");
}

void AdManager::HandleRewardedAdFailedToShow(const admob::Ad&, const std::string& message) {
  log("HandleRewardedAdFailedToShow event received with message: " + message);
  later([](AdManager& m) { m.rewardOver(); });
}

void AdManager::HandleUserEarnedReward(const admob::Ad&, const admob::Reward& reward) {
  rewardEarned_ = true;
  log("HandleRewardedAdRewarded event received for " + formatNumber(reward.amount) + " " + reward.type);
}

void AdManager::HandleRewardedAdClosed(const admob::Ad&) {
  log("HandleRewardedAdClosed event received");
  later([](AdManager& m) { m.rewardOver(); });
}

}  // namespace rl
