// SPDX-License-Identifier: MIT
// Every ad slot after an outage of all the networks, frequency-capped interstitials as the game asks
// for them, and the revival's readiness.
#include <functional>

#include "ads_fixture.h"
#include "platform/adnet/vexo.h"

namespace rl::test {
namespace {

void everyLoad(adnet::AdNetworks& net, adnet::LoadSim l) {
  adnet::SimSettings s = net.settings();
  for (auto& row : s.loads)
    for (auto& x : row) x = l;
  net.setSettings(s);
}

constexpr adnet::LoadSim kDown{0.25, 0, 1, 1, true};  // every answer a network error
constexpr adnet::LoadSim kUp{0.25, 0, 1, 0, true};    // every answer fills

struct SlotCase {
  const char* name;
  std::function<void(AdManager&)> ask;  // what the game asks for, at the start of the outage
  std::function<std::string(AdsTest&, AdManager&)> state;
  const char* recovered;
};

void PrintTo(const SlotCase& c, std::ostream* os) {
  *os << c.name;
}

std::function<std::string(AdsTest&, AdManager&)> field(const char* name) {
  return [name](AdsTest&, AdManager& m) { return m.objectState(name); };
}
std::function<std::string(AdsTest&, AdManager&)> placement(const char* id) {
  return
      [id](AdsTest& t, AdManager&) { return std::string(vexo::isReady(*t.w, id) ? "loaded" : "not loaded"); };
}
void nothing(AdManager&) {}

class SlotRecovery : public AdsTest, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(SlotRecovery, BacksOffThroughAnOutageAndLoadsOnceTheNetworkIsBack) {
  const SlotCase& c = GetParam();
  everyLoad(*net, kDown);
  AdManager& m = started();
  c.ask(m);
  const uint64_t before = net->loadsStarted();
  frames(60 * 60);
  EXPECT_NE(c.state(*this, m), c.recovered);
  // Backing off: a handful of loads a slot in the minute, not one a frame.
  EXPECT_LE(net->loadsStarted() - before, 80u);
  everyLoad(*net, kUp);
  frames(60 * 66);  // the longest wait of the schedule, and the answer
  EXPECT_EQ(c.state(*this, m), c.recovered);
  const uint64_t recovered = net->loadsStarted();
  frames(60 * 534);  // the rest of ten minutes: it stays, and nothing reloads it for nothing
  EXPECT_EQ(c.state(*this, m), c.recovered);
  EXPECT_EQ(net->loadsStarted(), recovered);
}

INSTANTIATE_TEST_SUITE_P(
    EverySlot, SlotRecovery,
    ::testing::Values(SlotCase{"AdmobInterstitial", nothing, field("interstitial"), "loaded"},
                      // A loaded Admob banner goes on the screen by itself.
                      SlotCase{"AdmobBanner", [](AdManager& m) { m.Admob_ShowBanner(); }, field("bannerView"),
                               "showing"},
                      SlotCase{"AdmobRewarded", nothing, field("admobrewardedAdd"), "loaded"},
                      SlotCase{"FbBanner", nothing, field("adView"), "loaded"},
                      SlotCase{"FbInterstitial", nothing, field("interstitialAd"), "loaded"},
                      SlotCase{"FbRewarded", nothing, field("rewardedVideoAd"), "loaded"},
                      SlotCase{"VexoInterstitial", nothing, placement(vexo::kDefaultPlacement), "loaded"},
                      SlotCase{"VexoRewarded", nothing, placement("reWardVid"), "loaded"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsTest, AHiddenAdmobBannerThatFailedIsNotBroughtBackByItsRetry) {
  AdManager& m = started();
  m.Admob_ShowBanner();
  frames(14);  // past the fallback check, which asked for another (neither banner has loaded)
  answer(Network::Admob, "banner", false, "no fill");
  m.Admob_HideBanner();
  frames(60 * 5);
  std::string why;
  EXPECT_FALSE(net->answer(Network::Admob, "banner", true, {}, &why)) << "a banner was asked for again";
  EXPECT_EQ(screen(), "none");
}

// The game asks for an interstitial at each of four transitions within a minute. Each network fills
// none within 90 s of its last one: the player sees Admob's, then Fb's (loaded before), then none.
TEST_F(AdsTest, InterstitialsAskedForAtEveryTransitionAreCappedByEachNetwork) {
  everyLoad(*net, kUp);
  adnet::SimSettings s = net->settings();
  s.minInterval = adnet::SimSettings{}.minInterval;
  net->setSettings(s);
  AdManager& m = started();
  frames(60 * 5);
  auto transition = [&] {
    m.Admob_showInterstitial();
    frames(1);
    std::string shown = screen();
    std::string why;
    for (const char* n : {"admob", "fb"})
      if (shown.starts_with(n)) {
        EXPECT_TRUE(net->close(*adnet::networkFromName(n), "interstitial", &why)) << why;
      }
    frames(60 * 15);
    return shown;
  };
  std::vector<std::string> shown;
  for (int i = 0; i < 4; ++i) shown.push_back(transition());
  EXPECT_EQ(shown, (std::vector<std::string>{"admob interstitial at 0,0 1280x720",
                                             "fb interstitial at 0,0 1280x720", "none", "none"}));
  frames(60 * 100);  // the capped loads are retried and fill once the interval is over
  EXPECT_EQ(transition(), "admob interstitial at 0,0 1280x720");
}

TEST_F(AdsTest, TheRevivalOffersFbsVideoByItsOwnLoadAfterAnFbInterstitialClearedTheSharedFlag) {
  AdManager& m = started();
  EXPECT_FALSE(m.rewardedReady());
  answer(Network::Fb, "rewarded");
  answer(Network::Fb, "interstitial");
  m.Admob_showInterstitial();  // Fb's: Admob has none
  std::string why;
  ASSERT_TRUE(net->close(Network::Fb, "interstitial", &why)) << why;
  frames(1);
  ASSERT_FALSE(m.flags().isLoaded);
  EXPECT_TRUE(m.rewardedReady());
  int over = 0;
  bool earned = false;
  m.showRewardedVideo([&](bool e) {
    ++over;
    earned = e;
  });
  frames(1);
  EXPECT_EQ(screen(), "fb rewarded at 0,0 1280x720 playing");
  EXPECT_FALSE(m.rewardedReady());  // the next one is loading
  ASSERT_TRUE(net->endShow(Network::Fb, "rewarded", adnet::ShowEnd::Earned, &why)) << why;
  frames(1);
  ASSERT_TRUE(net->close(Network::Fb, "rewarded", &why)) << why;
  frames(1);
  EXPECT_EQ(over, 1);
  EXPECT_TRUE(earned);
}

}  // namespace
}  // namespace rl::test
