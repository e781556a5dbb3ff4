// SPDX-License-Identifier: MIT
#pragma once
// The one ad manager, reached only through AdManager::Instance: created on first use on a scene
// object "AdsManager" of its own that survives every scene change. Its networks start before its
// first frame (so a request in the frame that made it finds nothing loaded); it keeps each network's
// readiness flags and ad objects, shows interstitials (Admob, else Fb), the top banner (Admob, with
// the Fb banner standing in 0.2 s later), the Fb rectangle and the rewarded videos, and writes the
// networks' events to the debug log.
//
// Callers fire and forget: no operation fails towards its caller, and each does nothing with an ad
// object that does not exist.
//
// Threads. The Admob SDK raises its events on a thread of its own. Those handlers touch only the
// atomic flags below, the log and World::post: a handler that must start a new request hands the
// request, and the log line that follows it, to the frame loop together, so the lines keep their
// order ("Getting" before "Qorv HandleAdClosed event received").
//
// Reloading after a failed load. Every slot (Admob's interstitial, banner and rewarded ad, Fb's
// banner, interstitial and rewarded video) is requested again after 1, 2, 4, 8, 16 and 32 s, then
// every 60 s (game time, adnet::retryDelay) until a load succeeds, which starts the schedule over: a
// network that is down costs a load a minute, not a load a frame. A retry is made only while the
// slot still holds the object that failed: a hide, a show or a newer request since then makes it
// moot (so a hidden Admob banner never comes back by itself). The failure's log line is written when
// it fails.
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/adnet/admob.h"
#include "platform/adnet/fb.h"
#include "platform/adnet/vexo.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace rl {

class Label;

class AdManager : public Component, public vexo::Listener {
 public:
  static constexpr const char* kObjectName = "AdsManager";
  static constexpr size_t kHistory = 64;  // calls remembered, oldest dropped first

  enum class AdPos : int32_t {
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    BottomLeft = 3,
    BottomCenter = 4,
    BottomRight = 5
  };
  enum class FbPosition : int32_t { Top, Custom };
  enum class ScreenOrientation : int32_t { Unknown, Portrait, Landscape };

  // The identifiers, fixed for a build; their forms are checked when one is set (idError).
  std::string AdmobBannerId = "admob-pub-7310582946130457/2046813579";
  std::string AdmobInterstitialId = "admob-pub-7310582946130457/8153920467";
  std::string AdmobRewardId = "admob-pub-7310582946130457/5274019386";
  std::string FbBannerId = "730158294613045_204681357902468";
  std::string FbInterstitialId = "730158294613045_815392046715392";
  std::string FbRewardId = "730158294613045_527401938652740";
  std::string FbRectId = "4817305926184730_9026184730591826";
  std::string VexoGameId = "3815927";
  // Why `value` is not in the form of the identifier setting `name`; "" when it is.
  static std::string idError(std::string_view name, std::string_view value);

  // The one manager of `w`, created on first use (also after the one before was removed).
  static AdManager& Instance(World& w);

  void onStart() override;
  void onQuit() override;
  void onRemoved() override;
  ~AdManager() override;

  // ---- operations (fire and forget)
  void Admob_ShowBanner();
  void Admob_HideBanner();
  void Admob_showInterstitial();
  void Admob_Show_Reward();
  void Fb_bannershow();
  void Fb_HideBanner();
  void Fb_HideCustomBanner();
  void Fb_ShowInterstitial();
  void Fb_ShowReward();
  void LoadRect(const std::string& ID);
  void Hiderect();
  void Show_Vexo_Interstitial();
  void Show_Vexo_Reward();
  void Show_Vexo_BannerAd();

  // ---- Admob events (the SDK's thread)
  void HandleOnAdLoaded(const admob::Ad& sender);
  void HandleOnAdFailedToLoad(const admob::Ad& sender, const std::string& message);
  void HandleOnAdOpened(const admob::Ad& sender);
  void HandleOnAdClosed(const admob::Ad& sender);
  void HandleOnAdLeavingApplication(const admob::Ad& sender);
  void Banner_HandleOnAdLoaded(const admob::Ad& sender);
  void Banner_HandleOnAdFailedToLoad(const admob::Ad& sender, const std::string& message);
  void Banner_HandleOnAdOpened(const admob::Ad& sender);
  void Banner_HandleOnAdClosed(const admob::Ad& sender);
  void Banner_HandleOnAdLeavingApplication(const admob::Ad& sender);
  void HandleRewardedAdLoaded(const admob::Ad& sender);
  void HandleRewardedAdFailedToLoad(const admob::Ad& sender, const std::string& message);
  void HandleRewardedAdOpening(const admob::Ad& sender);
  void HandleRewardedAdFailedToShow(const admob::Ad& sender, const std::string& message);
  void HandleUserEarnedReward(const admob::Ad& sender, const admob::Reward& reward);
  void HandleRewardedAdClosed(const admob::Ad& sender);

  // ---- Vexo listener (the frame loop)
  void OnVexoAdsReady(const std::string& surfacingId) override;
  void OnVexoAdsDidError(const std::string& message) override;
  void OnVexoAdsDidStart(const std::string& surfacingId) override;
  void OnVexoAdsDidFinish(const std::string& surfacingId, vexo::ShowResult result) override;

  // ---- for the revival: a rewarded video of the first network that has one ready (Admob, Fb, Vexo)
  // Whether one could be shown now.
  bool rewardedReady() const;
  // Shows it; `done` runs once, on the main thread, when it is over: true when it was watched to its
  // end. With none ready, done(false) runs at once.
  void showRewardedVideo(std::function<void(bool earned)> done);

  // ---- read-only views for the console and tests
  struct Flags {
    bool Admob_InterLoaded, Admob_BannerLoaded, Fb_InterLoaded, Fb_BannerLoaded, isLoaded, fbbannershown;
  };
  Flags flags() const;
  // The state of the ad object in the named field ("none" when it holds none).
  std::string objectState(std::string_view field) const;
  AdPos pos() const { return Pos; }
  double rectWidth() const { return width; }
  double rectHeight() const { return height; }
  // The operations called from outside, oldest first ("LoadRect <id>" for the rectangle).
  const std::deque<std::string>& calls() const { return calls_; }
  void clearCalls() { calls_.clear(); }

  // The fields, in their declared order. Nothing reads those marked so; they are kept as the game
  // has them.
 private:
  AdPos Pos = AdPos::TopLeft;
  std::unique_ptr<fb::RewardedVideo> rewardedVideoAd;
  std::unique_ptr<fb::AdView> adView;
  std::unique_ptr<fb::AdView> adViewRect;
  std::unique_ptr<fb::AdView> CustomAdView;  // never created
  std::unique_ptr<fb::Interstitial> interstitialAd;
  std::unique_ptr<admob::Interstitial> interstitial;
  FbPosition currentAdViewPosition = FbPosition::Top;
  ScreenOrientation currentScreenOrientation = ScreenOrientation::Unknown;

 public:
  bool Fb_rewardAdLoaded = false;  // nothing sets or reads it
  bool Fb_InterLoaded = false;
  bool Fb_BannerLoaded = false;

 private:
  bool admobbannershown = false;  // nothing sets or reads it
  bool fbbannershown = false;

 public:
  bool Admob_rewardAdLoaded = false;  // nothing sets or reads it
  // Written by the Admob handlers on the SDK's thread, read by the shows on the main thread.
  std::atomic<bool> Admob_InterLoaded{false};
  std::atomic<bool> Admob_BannerLoaded{false};

 private:
  std::string VexoRewardId = "rewardedVideo";
  std::unique_ptr<admob::RewardedAd> admobrewardedAdd;
  double width = 0;
  double height = 0;
  bool isLoaded = false;

 public:
  Ref<Label> check;  // nothing sets or reads it

 private:
  std::unique_ptr<admob::BannerView> bannerView;

  // ---- private requests
  void Admob_RequestInterstitial();
  void Admob_RequestBanner();
  void Admob_LoadRewarded();
  void Fb_LoadBanner();
  void Fb_LoadInterstitial();
  void Fb_LoadRewardedVideo();
  void rectLoaded();
  // On the main thread, at the next frame (the Admob handlers' way in).
  void later(std::function<void(AdManager&)> fn);
  // The slots that reload after a failed load, each with the field that holds its object and its
  // request.
  enum class Slot : uint8_t {
    AdmobInterstitial,
    AdmobBanner,
    AdmobRewarded,
    FbBanner,
    FbInterstitial,
    FbRewarded
  };
  static constexpr int kSlots = 6;
  struct SlotWay {
    const char* field;
    void (AdManager::*request)();
  };
  static const SlotWay& way(Slot s);
  // Main thread: schedules the slot's retry (one at a time) after the next delay of its schedule.
  void loadFailed(Slot s);
  // Any thread: the schedule starts over.
  void loadSucceeded(Slot s) { failures_[int(s)] = 0; }
  void retryNow(Slot s);
  void showFbReward();
  void rewardOver();
  // Remembers an operation called from outside (not one the manager runs itself).
  struct Call {
    Call(AdManager& m, std::string name);
    ~Call() { --m.depth_; }
    AdManager& m;
  };
  void record(std::string call);
  void log(const std::string& line) const;
  void stopAdmob();

  static Ref<AdManager>& ins(World& w);     // the world's manager, made by Instance
  Ref<AdManager> self_;                     // made on the main thread before any handler is subscribed
  std::atomic<int> failures_[kSlots] = {};  // failed loads in a row
  bool retryPending_[kSlots] = {};
  // The revival's video: which network shows it and whether it was earned.
  std::function<void(bool)> rewardDone_;
  std::atomic<bool> rewardEarned_{false};
  std::atomic<bool> admobRewardReady_{false};  // loaded and not yet shown
  bool fbRewardReady_ = false;
  std::deque<std::string> calls_;
  int depth_ = 0;
};

}  // namespace rl
