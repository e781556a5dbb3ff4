// SPDX-License-Identifier: MIT
// The ad manager over the simulated networks: fallbacks, readiness flags, the rectangle, the log
// lines, start-up and quit.
#include <functional>

#include "ads/initialize_ad.h"
#include "ads_fixture.h"
#include "state/keys.h"
#include "support/case_names.h"

namespace rl::test {
namespace {

TEST_F(AdsTest, ARequestInTheFrameThatMakesTheManagerFindsNothingLoaded) {
  AdManager& m = AdManager::Instance(*w);
  m.Admob_showInterstitial();
  m.Admob_Show_Reward();
  m.Fb_ShowReward();
  m.Show_Vexo_Interstitial();
  m.LoadRect(m.FbRectId);
  EXPECT_EQ(lines(),
            std::vector<std::string>{"Interstitial ad not ready at the moment! Please try again later!"});
  EXPECT_EQ(net->ads().size(), 1u);  // only the rectangle: the networks start before the first frame
  w->step();
  EXPECT_EQ(m.objectState("interstitial"), "loading");
  EXPECT_EQ(screen(), "none");
}

TEST_F(AdsTest, TheManagerIsOneAcrossScenesOnItsOwnObject) {
  AdManager& m = started();
  EXPECT_EQ(m.object().name(), "AdsManager");
  w->openScene("B");
  w->step();
  EXPECT_EQ(&AdManager::Instance(*w), &m);
  EXPECT_EQ(m.objectState("interstitial"), "loading");  // nothing torn down by the scene change
}

struct FallbackCase {
  const char* name;
  std::function<void(AdsTest&, AdManager&)> setup;
  const char* screen;  // after Admob_showInterstitial
  const char* line;    // the one line it writes, "" for none
};

class InterstitialFallback : public AdsTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(InterstitialFallback, GoesByTheThreeFlags) {
  AdManager& m = started();
  GetParam().setup(*this, m);
  lines();
  m.Admob_showInterstitial();
  w->step();
  EXPECT_EQ(screen(), GetParam().screen);
  const std::vector<std::string> ls = lines();
  if (*GetParam().line)
    EXPECT_EQ(count(ls, GetParam().line), 1) << ::testing::PrintToString(ls);
  else
    EXPECT_EQ(count(ls, "Qorv  Interstitial Ad not loaded!"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, InterstitialFallback,
    ::testing::Values(FallbackCase{"AdmobLoaded",
                                   [](AdsTest& t, AdManager&) { t.answer(Network::Admob, "interstitial"); },
                                   "admob interstitial at 0,0 1280x720", "HandleAdOpened event received"},
                      FallbackCase{"AdmobBeforeFb",
                                   [](AdsTest& t, AdManager&) {
                                     t.answer(Network::Fb, "interstitial");
                                     t.answer(Network::Admob, "interstitial");
                                   },
                                   "admob interstitial at 0,0 1280x720", ""},
                      FallbackCase{"FbWhenAdmobHasNot",
                                   [](AdsTest& t, AdManager&) { t.answer(Network::Fb, "interstitial"); },
                                   "fb interstitial at 0,0 1280x720",
                                   "Qorv Interstitial ad logged impression."},
                      // The Fb flag stays set after a show, while the shared isLoaded was cleared by it.
                      FallbackCase{"FbFlagWithoutIsLoaded",
                                   [](AdsTest& t, AdManager& m) {
                                     t.answer(Network::Fb, "interstitial");
                                     m.Fb_ShowInterstitial();
                                     std::string why;
                                     ASSERT_TRUE(t.net->close(Network::Fb, "interstitial", &why)) << why;
                                     t.frames(1);
                                     ASSERT_TRUE(m.Fb_InterLoaded);
                                   },
                                   "none", "Qorv  Interstitial Ad not loaded!"},
                      FallbackCase{"NothingLoaded", [](AdsTest&, AdManager&) {}, "none", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsTest, AnInterstitialAskedForWhileTheNextAdmobOneLoadsGoesToItAndNotToFb) {
  AdManager& m = started();
  answer(Network::Admob, "interstitial");
  answer(Network::Fb, "interstitial");
  m.Admob_showInterstitial();
  std::string why;
  ASSERT_TRUE(net->close(Network::Admob, "interstitial", &why)) << why;
  frames(1);
  EXPECT_TRUE(m.Admob_InterLoaded);
  EXPECT_EQ(m.objectState("interstitial"), "loading");
  m.Admob_showInterstitial();
  w->step();
  EXPECT_EQ(screen(), "none");
  EXPECT_EQ(m.objectState("interstitialAd"), "loaded");  // the Fb one was not tried
}

struct BannerCase {
  const char* name;
  bool admobLoaded, fbLoaded;
  const char* screen;  // 0.2 s after Admob_ShowBanner
  int gettings;        // "Getting" lines written
};

class BannerFallback : public AdsTest, public ::testing::WithParamInterface<BannerCase> {};

TEST_P(BannerFallback, GoesByTheTwoBannerFlags) {
  AdManager& m = started();
  const BannerCase& c = GetParam();
  if (c.fbLoaded) answer(Network::Fb, "banner");
  if (c.admobLoaded) {
    // Loaded once before: the flag stays set through hides and new requests.
    m.Admob_ShowBanner();
    answer(Network::Admob, "banner");
    m.Admob_HideBanner();
    frames(20);
  }
  lines();
  m.Admob_ShowBanner();
  frames(14);  // 0.23 s
  EXPECT_EQ(screen(), c.screen);
  EXPECT_EQ(count(lines(), "Getting"), c.gettings);
}

INSTANTIATE_TEST_SUITE_P(Flags, BannerFallback,
                         ::testing::Values(BannerCase{"AdmobLoaded", true, true, "none", 1},
                                           BannerCase{"OnlyFbLoaded", false, true, "fb banner at 0,1 1280x30",
                                                      1},
                                           BannerCase{"NeitherLoaded", false, false, "none", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsTest, TheAdmobBannerFlagClearsOnlyOnAFailedLoad) {
  AdManager& m = started();
  m.Admob_ShowBanner();
  answer(Network::Admob, "banner");
  EXPECT_EQ(screen(), "admob banner at 0,0 192x30");
  m.Admob_HideBanner();
  EXPECT_EQ(screen(), "none");
  m.Admob_ShowBanner();
  EXPECT_TRUE(m.Admob_BannerLoaded);
  answer(Network::Admob, "banner", false, "no fill");
  EXPECT_FALSE(m.Admob_BannerLoaded);
  m.Admob_HideBanner();  // nothing left to hide: does nothing
  m.Admob_HideBanner();
}

TEST_F(AdsTest, IsLoadedIsOneFlagForTheFbInterstitialAndRewardedVideo) {
  AdManager& m = started();
  answer(Network::Fb, "rewarded");
  EXPECT_TRUE(m.flags().isLoaded);
  EXPECT_FALSE(m.Fb_InterLoaded);
  m.Fb_ShowInterstitial();  // shows the interstitial that has not loaded, and clears the flag
  w->step();
  EXPECT_EQ(screen(), "none");
  EXPECT_FALSE(m.flags().isLoaded);
  m.Fb_ShowReward();  // counts as not loaded now
  w->step();
  EXPECT_EQ(screen(), "none");
  EXPECT_EQ(m.objectState("rewardedVideoAd"), "loaded");
  answer(Network::Fb, "interstitial");
  EXPECT_TRUE(m.flags().isLoaded);
  m.Fb_ShowReward();
  w->step();
  EXPECT_EQ(screen(), "fb rewarded at 0,0 1280x720 playing");
  EXPECT_EQ(m.objectState("rewardedVideoAd"), "loading");  // the next one, while the last plays on
}

TEST_F(AdsTest, TheRectangleSitsInTheBottomRightCornerInUnits) {
  w->module<UiModule>()->setScreenSize(800, 400);
  w->module<UiModule>()->setDpi(160);  // one pixel a unit
  AdManager& m = started();
  m.LoadRect(m.FbRectId);
  answer(Network::Fb, "rect");
  EXPECT_EQ(screen(), "fb rect at 480,150 320x250");
  EXPECT_DOUBLE_EQ(m.rectWidth(), 800);
  EXPECT_DOUBLE_EQ(m.rectHeight(), 400);
  EXPECT_EQ(m.pos(), AdManager::AdPos::BottomRight);
  EXPECT_EQ(lines().back(), "Qorvv rect Loaded");
}

TEST_F(AdsTest, TwoLoadRectsLeaveOneRectangleAndHiderectIsSafeBeforeAndTwice) {
  AdManager& m = started();
  m.Hiderect();  // before any rectangle
  m.LoadRect(m.FbRectId);
  m.LoadRect(m.FbRectId);
  int rects = 0;
  for (const auto& ad : net->ads()) rects += ad->kind == adnet::AdKind::Rect;
  EXPECT_EQ(rects, 1);
  answer(Network::Fb, "rect");
  EXPECT_NE(screen(), "none");
  std::string why;
  EXPECT_FALSE(net->answer(Network::Fb, "rect", true, {}, &why));  // the first one is gone
  m.Hiderect();
  EXPECT_EQ(screen(), "none");
  EXPECT_EQ(m.objectState("adViewRect"), "gone");
  m.Hiderect();
  EXPECT_EQ(m.objectState("adViewRect"), "gone");
}

TEST_F(AdsTest, ClosingAnFbInterstitialDisposesItAndLoadsTheNext) {
  AdManager& m = started();
  answer(Network::Fb, "interstitial");
  m.Fb_ShowInterstitial();
  w->step();
  std::string why;
  ASSERT_TRUE(net->close(Network::Fb, "interstitial", &why)) << why;
  lines();
  w->step();
  EXPECT_EQ(lines(), std::vector<std::string>{"Qorv Interstitial ad did close."});
  EXPECT_EQ(m.objectState("interstitialAd"), "loading");
  answer(Network::Fb, "interstitial");
  EXPECT_TRUE(m.Fb_InterLoaded);
  EXPECT_TRUE(m.flags().isLoaded);
}

// Each network event and the exact line the manager writes for it.
struct LineCase {
  const char* name;
  std::function<void(AdsTest&, AdManager&)> act;
  std::vector<std::string> lines;
};

class LogLines : public AdsTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LogLines, AreWrittenExactly) {
  AdManager& m = started();
  lines();
  GetParam().act(*this, m);
  frames(2);
  EXPECT_EQ(lines(), GetParam().lines);
}

void showVideo(AdsTest& t, std::function<void()> show, Network n, adnet::ShowEnd end) {
  show();
  t.frames(1);
  std::string why;
  ASSERT_TRUE(t.net->endShow(n, "rewarded", end, &why)) << why;
  t.frames(1);
  if (end == adnet::ShowEnd::Earned) {
    ASSERT_TRUE(t.net->close(n, "rewarded", &why)) << why;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Events, LogLines,
    ::testing::Values(
        LineCase{"AdmobInterstitialFails",
                 [](AdsTest& t, AdManager&) { t.answer(Network::Admob, "interstitial", false, "no fill"); },
                 {"HandleFailedToReceiveAd event received with message: no fill"}},
        LineCase{"AdmobInterstitialShownAndClosed",
                 [](AdsTest& t, AdManager& m) {
                   t.answer(Network::Admob, "interstitial");
                   m.Admob_showInterstitial();
                   std::string why;
                   t.net->click(Network::Admob, "interstitial", &why);
                   t.net->close(Network::Admob, "interstitial", &why);
                 },
                 {"HandleAdLoaded event received", "HandleAdOpened event received",
                  "HandleAdLeavingApplication event received", "HandleAdClosed event received"}},
        LineCase{"AdmobBannerClickedAndClosed",
                 [](AdsTest& t, AdManager& m) {
                   m.Admob_ShowBanner();
                   t.answer(Network::Admob, "banner");
                   std::string why;
                   t.net->click(Network::Admob, "banner", &why);
                   t.net->close(Network::Admob, "banner", &why);
                 },
                 {"Getting", "Qorv HandleAdLoaded event received", "Qorv HandleAdOpened event received",
                  "Qorv HandleAdLeavingApplication event received", "Getting",
                  "Qorv HandleAdClosed event received"}},
        LineCase{"AdmobBannerFails",
                 [](AdsTest& t, AdManager& m) {
                   m.Admob_ShowBanner();
                   t.answer(Network::Admob, "banner", false, "network error");
                 },
                 {"Getting", "Qorv HandleFailedToReceiveAd event received with message: network error"}},
        LineCase{"AdmobRewardedWatched",
                 [](AdsTest& t, AdManager& m) {
                   t.answer(Network::Admob, "rewarded");
                   showVideo(
                       t, [&] { m.Admob_Show_Reward(); }, Network::Admob, adnet::ShowEnd::Earned);
                 },
                 {"HandleRewardedAdLoaded event received", "HandleRewardedAdOpening event received",
                  "HandleRewardedAdRewarded event received for 10 coins",
                  "HandleRewardedAdClosed event received"}},
        // One rewarded ad a run: the second show asks the spent one, and nothing new is loaded.
        LineCase{"AdmobRewardedShownTwice",
                 [](AdsTest& t, AdManager& m) {
                   t.answer(Network::Admob, "rewarded");
                   showVideo(
                       t, [&] { m.Admob_Show_Reward(); }, Network::Admob, adnet::ShowEnd::Skipped);
                   m.Admob_Show_Reward();
                   std::string why;
                   EXPECT_FALSE(t.net->answer(Network::Admob, "rewarded", true, {}, &why));
                 },
                 {"HandleRewardedAdLoaded event received", "HandleRewardedAdOpening event received",
                  "HandleRewardedAdClosed event received",
                  "HandleRewardedAdFailedToShow event received with message: the ad has already been shown"}},
        LineCase{"AdmobRewardedNeverLoaded",
                 [](AdsTest& t, AdManager& m) {
                   t.answer(Network::Admob, "rewarded", false, "no fill");
                   m.Admob_Show_Reward();
                 },
                 {"HandleRewardedAdFailedToLoad event received with message: no fill",
                  "HandleRewardedAdFailedToShow event received with message: the ad is not ready"}},
        LineCase{"FbBannerLoadsAndIsPressed",
                 [](AdsTest& t, AdManager& m) {
                   t.answer(Network::Fb, "banner");
                   m.Fb_bannershow();
                   t.frames(1);
                   std::string why;
                   t.net->click(Network::Fb, "banner", &why);
                 },
                 {"Qorv Banner loaded.", "Qorv Banner logged impression.", "Qorv Banner clicked.",
                  "Qorv Banner clicked."}},
        LineCase{"FbBannerFails",
                 [](AdsTest& t, AdManager&) { t.answer(Network::Fb, "banner", false, "no fill"); },
                 {"Qorv Banner failed to load with error: no fill"}},
        LineCase{"FbInterstitialPressed",
                 [](AdsTest& t, AdManager& m) {
                   t.answer(Network::Fb, "interstitial");
                   m.Fb_ShowInterstitial();
                   std::string why;
                   t.net->click(Network::Fb, "interstitial", &why);
                 },
                 {"Qorv Interstitial ad loaded.", "Qorv Interstitial ad logged impression.",
                  "Qorv nterstitial ad clicked."}},
        LineCase{
            "FbInterstitialFails",
            [](AdsTest& t, AdManager&) { t.answer(Network::Fb, "interstitial", false, "network error"); },
            {"Qorv Interstitial ad failed to load with error: network error"}},
        LineCase{"FbRewardedWatched",
                 [](AdsTest& t, AdManager& m) {
                   t.answer(Network::Fb, "rewarded");
                   showVideo(
                       t, [&] { m.Fb_ShowReward(); }, Network::Fb, adnet::ShowEnd::Earned);
                 },
                 {"RewardedVideo ad loaded.", "RewardedVideo ad logged impression.",
                  "Rewarded video ad validated by server"}},
        LineCase{"FbRewardedFails",
                 [](AdsTest& t, AdManager& m) {
                   t.answer(Network::Fb, "rewarded");
                   showVideo(
                       t, [&] { m.Fb_ShowReward(); }, Network::Fb, adnet::ShowEnd::Failed);
                   t.answer(Network::Fb, "rewarded", false, "no fill");
                 },
                 {"RewardedVideo ad loaded.", "RewardedVideo ad logged impression.",
                  "Rewarded video ad not validated, or no response from server",
                  "RewardedVideo ad failed to load with error: no fill"}},
        LineCase{"FbRectFails",
                 [](AdsTest& t, AdManager& m) {
                   m.LoadRect(m.FbRectId);
                   t.answer(Network::Fb, "rect", false, "no fill");
                 },
                 {"Qorvv getting rect  no fill"}},
        LineCase{"VexoRewardNotReady",
                 [](AdsTest&, AdManager& m) { m.Show_Vexo_Reward(); },
                 {"Rewarded video is not ready at the moment! Please try again later!"}},
        LineCase{"VexoVideoFails",
                 [](AdsTest& t, AdManager& m) {
                   t.answer(Network::Vexo, "reWardVid");
                   showVideo(
                       t, [&] { m.Show_Vexo_Reward(); }, Network::Vexo, adnet::ShowEnd::Failed);
                 },
                 {"The ad did not finish due to an error."}},
        LineCase{"VexoVideoSkippedOrFinished",
                 [](AdsTest& t, AdManager& m) {
                   t.answer(Network::Vexo, "reWardVid");
                   showVideo(
                       t, [&] { m.Show_Vexo_Reward(); }, Network::Vexo, adnet::ShowEnd::Skipped);
                   t.answer(Network::Vexo, "reWardVid");
                   showVideo(
                       t, [&] { m.Show_Vexo_Reward(); }, Network::Vexo, adnet::ShowEnd::Earned);
                 },
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsTest, VexoShowsOnlyTheDefaultPlacementAndReWardVid) {
  AdManager& m = started();
  m.Show_Vexo_Interstitial();
  EXPECT_EQ(lines(),
            std::vector<std::string>{"Interstitial ad not ready at the moment! Please try again later!"});
  answer(Network::Vexo, "rewardedVideo");
  m.Show_Vexo_Reward();
  EXPECT_EQ(lines(),
            std::vector<std::string>{"Rewarded video is not ready at the moment! Please try again later!"});
  answer(Network::Vexo, "video");
  m.Show_Vexo_Interstitial();
  EXPECT_EQ(screen(), "vexo interstitial at 0,0 1280x720");
  m.Show_Vexo_BannerAd();
  answer(Network::Vexo, "banner");
  EXPECT_EQ(screen(), "vexo interstitial at 0,0 1280x720; vexo banner at 544,0 192x30");
}

struct RemoveAdsCase {
  const char* name;
  int stored;  // -1: missing
  bool managerMade;
  int after;
};

class RemoveAds : public AdsTest, public ::testing::WithParamInterface<RemoveAdsCase> {};

TEST_P(RemoveAds, DecidesWhetherInitializeAdMakesTheManager) {
  Prefs* p = w->module<Prefs>();
  if (GetParam().stored >= 0) p->setInt(keys::kRemoveAds, GetParam().stored);
  w->createObject("Init").addComponent<InitializeAd>();
  w->step();
  EXPECT_EQ(w->find(AdManager::kObjectName) != nullptr, GetParam().managerMade);
  EXPECT_EQ(p->getInt(keys::kRemoveAds), GetParam().after);
  EXPECT_TRUE(p->hasKey(keys::kRemoveAds));
  // The first ad request makes it anyway, and finds nothing loaded.
  AdManager::Instance(*w).Admob_showInterstitial();
  w->step();
  EXPECT_EQ(screen(), "none");
}

INSTANTIATE_TEST_SUITE_P(Key, RemoveAds,
                         ::testing::Values(RemoveAdsCase{"Missing", -1, true, 0},
                                           RemoveAdsCase{"Zero", 0, true, 0},
                                           RemoveAdsCase{"One", 1, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsTest, QuittingWritesZeroUnderGameStartedAndLogsItBack) {
  started();
  w->module<Prefs>()->setInt(keys::kGameStarted, 1);
  lines();
  w->quit();
  w->step();
  EXPECT_EQ(w->module<Prefs>()->getInt(keys::kGameStarted), 0);
  EXPECT_EQ(count(lines(), "Qorv Player Pref Val  0"), 1);
}

struct IdCase {
  const char* setting;
  const char* value;
  bool ok;
};

TEST(AdIds, AreCheckedAgainstTheirForms) {
  const IdCase cases[] = {
      {"AdmobBannerId", "admob-pub-1234567890123456/1234567890", true},
      {"AdmobRewardId", "admob-pub-123456789012345/1234567890", false},
      {"AdmobInterstitialId", "admob-pub-1234567890123456-1234567890", false},
      {"AdmobBannerId", "pub-1234567890123456/1234567890", false},
      {"FbBannerId", "123456789012345_123456789012345", true},
      {"FbRewardId", "123456789012345_12345678901234x", false},
      {"FbRectId", "1234567890123456_1234567890123456", true},
      {"FbRectId", "123456789012345_123456789012345", false},
      {"VexoGameId", "1234567", true},
      {"VexoGameId", "123456", false},
      {"VexoGameId", "12345678", false},
  };
  for (const IdCase& c : cases)
    EXPECT_EQ(AdManager::idError(c.setting, c.value).empty(), c.ok) << c.setting << " " << c.value;
  AdManager defaults;
  for (auto [name, v] : {std::pair{"AdmobBannerId", &defaults.AdmobBannerId},
                         {"AdmobInterstitialId", &defaults.AdmobInterstitialId},
                         {"AdmobRewardId", &defaults.AdmobRewardId},
                         {"FbBannerId", &defaults.FbBannerId},
                         {"FbInterstitialId", &defaults.FbInterstitialId},
                         {"FbRewardId", &defaults.FbRewardId},
                         {"FbRectId", &defaults.FbRectId},
                         {"VexoGameId", &defaults.VexoGameId}})
    EXPECT_EQ(AdManager::idError(name, *v), "") << name;
  EXPECT_NE(AdManager::idError("FbBannerId", "x").find("FbBannerId"), std::string::npos);
}

}  // namespace
}  // namespace rl::test
