#pragma once
// The one ad manager, reached only through AdManager::Instance: created on first use on a scene
// object "AdsManager" of its own that survives every scene change.
//
// Callers fire and forget: no operation fails towards its caller and no caller's logic depends on
// whether an ad was shown. This build links no ad network, so nothing ever loads: the shows find
// nothing ready and return (the Vexo ones write their "not ready" line at warning level), the
// banner request still schedules its fallback check 0.2 s later, and hides and disposals of what was
// never created do nothing. Every call is remembered in a short history (the console's `ads` and the
// tests read it).
#include <deque>
#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace rl {

class AdManager : public Component {
 public:
  static constexpr const char* kObjectName = "AdsManager";
  static constexpr size_t kHistory = 64;  // calls remembered, oldest dropped first

  std::string FbRectId;  // the Fb rectangle's placement, passed to LoadRect by the mission scene

  // The one manager of `w`, created on first use (also after the one before was removed).
  static AdManager& Instance(World& w);

  void Admob_SHOWBAnner();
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

  // Whether a rewarded video of any network could be shown now (never, without a network).
  bool rewardedReady() const { return false; }
  // The calls made, oldest first ("LoadRect <id>" for the rectangle).
  const std::deque<std::string>& calls() const { return calls_; }
  void clearCalls() { calls_.clear(); }

  static void resetStatics();

 private:
  void record(std::string call);
  static Ref<AdManager> ins;
  std::deque<std::string> calls_;
};

}  // namespace rl
