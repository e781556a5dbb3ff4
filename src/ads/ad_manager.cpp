#include "ads/ad_manager.h"

#include "platform/core/object.h"
#include "platform/core/world.h"

namespace rl {

Ref<AdManager> AdManager::ins;

AdManager& AdManager::Instance(World& w) {
  AdManager* m = ins.get();
  if (!m || &m->world() != &w) {
    SceneObject& o = w.createObject(kObjectName);
    m = &o.addComponent<AdManager>();
    ins = m;
    w.keepAcrossScenes(&o);
  }
  return *m;
}

void AdManager::resetStatics() {
  ins.reset();
}

void AdManager::record(std::string call) {
  calls_.push_back(std::move(call));
  while (calls_.size() > kHistory) calls_.pop_front();
}

void AdManager::Admob_SHOWBAnner() {
  record("Admob_SHOWBAnner");
  // The Fb banner stands in if the Admob one has not come up by then.
  callLater("Fb_bannershow", 0.2);
}

void AdManager::Admob_HideBanner() {
  record("Admob_HideBanner");
}

void AdManager::Admob_showInterstitial() {
  record("Admob_showInterstitial");
}

void AdManager::Admob_Show_Reward() {
  record("Admob_Show_Reward");
}

void AdManager::Fb_bannershow() {
  record("Fb_bannershow");
}

void AdManager::Fb_HideBanner() {
  record("Fb_HideBanner");
}

void AdManager::Fb_HideCustomBanner() {
  record("Fb_HideCustomBanner");
}

void AdManager::Fb_ShowInterstitial() {
  record("Fb_ShowInterstitial");
}

void AdManager::Fb_ShowReward() {
  record("Fb_ShowReward");
}

void AdManager::LoadRect(const std::string& ID) {
  record(ID.empty() ? std::string("LoadRect") : "LoadRect " + ID);
}

void AdManager::Hiderect() {
  record("Hiderect");
}

void AdManager::Show_Vexo_Interstitial() {
  record("Show_Vexo_Interstitial");
  world().log().warning("Interstitial ad not ready at the moment! Please try again later!");
}

void AdManager::Show_Vexo_Reward() {
  record("Show_Vexo_Reward");
  world().log().warning("Rewarded video is not ready at the moment! Please try again later!");
}

void AdManager::Show_Vexo_BannerAd() {
  record("Show_Vexo_BannerAd");
}

}  // namespace rl
