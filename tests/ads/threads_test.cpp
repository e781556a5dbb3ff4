// SPDX-License-Identifier: MIT
// The Admob handlers on the SDK's own thread, and the reload schedule after failures. Run under the
// thread sanitizer too (scripts/test tsan).
#include <atomic>
#include <thread>

#include "ads_fixture.h"
#include "platform/adnet/retry.h"

namespace rl::test {
namespace {

void admobAnswers(adnet::AdNetworks& net, double fill) {
  adnet::SimSettings s = net.settings();
  for (int k = 0; k < adnet::kKinds; ++k) {
    adnet::LoadSim& l = s.at(Network::Admob, adnet::AdKind(k));
    l = {0, 0, fill, 0, true};
  }
  net.setSettings(s);
}

TEST_F(AdsTest, AdmobEventsRaisedOnTheirThreadWhileTheGameShowsAndHidesAds) {
  admobAnswers(*net, 0.5);  // the network's own traffic, every frame, on the SDK's thread
  AdManager& m = started();
  const admob::Interstitial sender(*w, m.AdmobInterstitialId);
  std::atomic<bool> go{false};
  constexpr int kEvents = 4000;
  std::thread sdk([&] {
    while (!go) std::this_thread::yield();
    for (int i = 0; i < kEvents; ++i) {
      switch (i % 8) {
        case 0:
          m.HandleOnAdLoaded(sender);
          break;
        case 1:
          m.HandleOnAdFailedToLoad(sender, "no fill");
          break;
        case 2:
          m.Banner_HandleOnAdLoaded(sender);
          break;
        case 3:
          m.Banner_HandleOnAdFailedToLoad(sender, "network error");
          break;
        case 4:
          m.Banner_HandleOnAdClosed(sender);
          break;
        case 5:
          m.HandleOnAdClosed(sender);
          break;
        case 6:
          m.HandleUserEarnedReward(sender, {"coins", 10});
          break;
        default:
          m.HandleRewardedAdClosed(sender);
          break;
      }
    }
  });
  go = true;
  for (int frame = 0; frame < 400; ++frame) {
    m.Admob_showInterstitial();
    m.Admob_ShowBanner();
    if (frame % 3 == 0) m.Admob_HideBanner();
    m.Admob_Show_Reward();
    std::string why;
    net->close(Network::Admob, "interstitial", &why);
    net->close(Network::Admob, "rewarded", &why);
    w->step();
  }
  sdk.join();
  frames(5);
  EXPECT_NE(m.objectState("interstitial"), "none");
  EXPECT_NE(m.objectState("bannerView"), "none");
  EXPECT_GE(sink->written(), uint64_t(kEvents));
}

TEST_F(AdsTest, AnAdmobObjectThatGoesWaitsForItsRunningHandlerAndHearsNothingAfter) {
  admobAnswers(*net, 1);
  std::atomic<int> heard{0};
  std::atomic<bool> inHandler{false}, release{false};
  auto ad = std::make_unique<admob::Interstitial>(*w, "unit");
  ad->onAdLoaded.subscribe([&](const admob::Ad&) {
    inHandler = true;
    while (!release) std::this_thread::yield();
    ++heard;
  });
  ad->loadAd({});
  std::thread later([&] {
    while (!inHandler) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release = true;
  });
  // The frame waits for the handler (it settles), so the object can be destroyed right after.
  w->step();
  later.join();
  EXPECT_EQ(heard, 1);
  ad->loadAd({});
  ad.reset();
  frames(3);
  EXPECT_EQ(heard, 1);
}

TEST_F(AdsTest, ANetworkThatAlwaysFailsIsAskedAgainOnTheBackOffSchedule) {
  admobAnswers(*net, 0);
  AdManager& m = started();
  (void)m;
  std::vector<double> failedAt;
  const std::string line = "HandleFailedToReceiveAd event received with message: no fill";
  for (int frame = 0; frame < 60 * 600; ++frame) {  // ten minutes
    w->step();
    for (const LogLine& l : sink->take())
      if (l.text == line) failedAt.push_back(w->time());
  }
  const double expected[] = {1, 2, 4, 8, 16, 32, 60, 60, 60, 60, 60, 60, 60};
  ASSERT_GE(failedAt.size(), std::size(expected) + 1);
  for (size_t i = 0; i < std::size(expected); ++i)
    EXPECT_NEAR(failedAt[i + 1] - failedAt[i], expected[i], 0.05) << "retry " << i + 1;
  EXPECT_LE(failedAt.size(), 16u);
  for (int n = 1; n <= 9; ++n) EXPECT_DOUBLE_EQ(adnet::retryDelay(n), n <= 6 ? double(1 << (n - 1)) : 60.0);
}

TEST_F(AdsTest, ASuccessfulLoadStartsTheScheduleOver) {
  AdManager& m = started();
  std::string why;
  for (int i = 0; i < 4; ++i) {  // retried after 1, 2, 4 and 8 s
    answer(Network::Fb, "interstitial", false, "no fill");
    frames(60 * (1 << i) - 6);
    ASSERT_EQ(m.objectState("interstitialAd"), "failed") << "retry " << i + 1;
    frames(8);
    ASSERT_EQ(m.objectState("interstitialAd"), "loading") << "retry " << i + 1;
  }
  answer(Network::Fb, "interstitial");
  m.Fb_ShowInterstitial();
  ASSERT_TRUE(net->close(Network::Fb, "interstitial", &why)) << why;
  w->step();  // closed: the next one loads
  answer(Network::Fb, "interstitial", false, "no fill");
  frames(54);
  EXPECT_EQ(m.objectState("interstitialAd"), "failed");
  frames(8);
  EXPECT_EQ(m.objectState("interstitialAd"), "loading");  // after one second again, not sixteen
}

}  // namespace
}  // namespace rl::test
