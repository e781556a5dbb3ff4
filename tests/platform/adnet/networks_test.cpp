// SPDX-License-Identifier: MIT
// The simulated networks under the SDKs: seeded answers, each SDK's threads and delivery, ads on the
// screen taking the pointer, and the [ads] settings.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <thread>

#include "platform/adnet/admob.h"
#include "platform/adnet/adnet.h"
#include "platform/adnet/fb.h"
#include "platform/adnet/vexo.h"
#include "platform/core/object.h"
#include "platform/input/input.h"
#include "support/support.h"

namespace rl::test {
namespace {

using adnet::AdKind;
using adnet::Network;

struct Net {
  explicit Net(uint64_t seed = 5, adnet::LoadSim load = {0.1, 0, 0.5, 0.2, true}) {
    EXPECT_TRUE(registerEverything().empty());
    w = std::make_unique<World>();
    installModules(*w, kInput | kUi | kAdnet);
    net = w->module<adnet::AdNetworks>();
    adnet::SimSettings s;
    s.seed = seed;
    for (auto& row : s.loads)
      for (auto& l : row) l = load;
    net->setSettings(s);
    sink = std::make_shared<MemoryLogSink>();
    w->log().addSink(sink);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) w->step();
  }
  std::unique_ptr<World> w;
  adnet::AdNetworks* net;
  std::shared_ptr<MemoryLogSink> sink;
};

// The answers to 40 Fb interstitial loads, one after another.
std::string answers(uint64_t seed) {
  Net n(seed);
  SceneObject& o = n.w->createObject("Owner");
  std::string out;
  for (int i = 0; i < 40; ++i) {
    fb::Interstitial ad(*n.w, "p");
    ad.registerWith(o);
    ad.onLoaded.subscribe([&] { out += 'F'; });
    ad.onFailed.subscribe([&](const std::string& e) { out += e == "no fill" ? 'n' : 'e'; });
    ad.loadAd();
    n.frames(12);
  }
  return out;
}

TEST(SimulatedNetworks, AnswerTheSameWayForTheSameSeedByTheirRates) {
  const std::string a = answers(5);
  EXPECT_EQ(a.size(), 40u);
  EXPECT_EQ(a, answers(5));
  EXPECT_NE(a, answers(6));
  // Fill 0.5 of what is not a network error (0.2): every kind of answer comes.
  for (char c : {'F', 'n', 'e'}) EXPECT_NE(a.find(c), std::string::npos) << a;
}

TEST(SimulatedNetworks, ALoadWaitsForTheConsoleWhenTheNetworkDoesNotAnswer) {
  Net n(1, {0.1, 0, 1, 0, false});
  bool loaded = false;
  admob::Interstitial ad(*n.w, "u");
  ad.onAdLoaded.subscribe([&](const admob::Ad&) { loaded = true; });
  ad.loadAd({});
  n.frames(600);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(ad.state(), "loading");
  std::string why;
  EXPECT_TRUE(n.net->answer(Network::Admob, "interstitial", true, {}, &why)) << why;
  EXPECT_TRUE(loaded);
  EXPECT_FALSE(n.net->answer(Network::Admob, "interstitial", true, {}, &why));
  EXPECT_EQ(why, "no admob interstitial is loading");
}

TEST(SimulatedNetworks, AdmobRaisesItsEventsOnAThreadOfItsOwn) {
  Net n(1, {0, 0, 1, 0, true});
  std::atomic<bool> elsewhere{false}, called{false};
  const auto main = std::this_thread::get_id();
  admob::RewardedAd ad(*n.w, "u");
  ad.onAdLoaded.subscribe([&](const admob::Ad& sender) {
    elsewhere = std::this_thread::get_id() != main;
    called = &sender == &ad;
  });
  ad.loadAd({});
  n.frames(2);
  EXPECT_TRUE(called);
  EXPECT_TRUE(elsewhere);
}

TEST(SimulatedNetworks, FbDeliversOnlyThroughTheRegisteredObjectsFrameStep) {
  Net n(1, {0, 0, 1, 0, true});
  int loaded = 0;
  fb::AdView v(*n.w, "p", fb::AdSize::Banner50);
  v.onLoaded.subscribe([&] { ++loaded; });
  v.loadAd();
  n.frames(3);
  EXPECT_EQ(loaded, 0);  // not registered: nothing heard yet
  SceneObject& o = n.w->createObject("Owner");
  v.registerWith(o);
  EXPECT_EQ(loaded, 0);  // only in the frame
  n.frames(2);
  EXPECT_EQ(loaded, 1);
  v.dispose();
  v.loadAd();
  n.frames(3);
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(v.state(), "gone");
}

TEST(SimulatedNetworks, AnFbVideoDroppedWhileItPlaysPlaysToItsEnd) {
  Net n(1, {0, 0, 1, 0, true});
  SceneObject& o = n.w->createObject("Owner");
  int validated = 0, closed = 0;
  auto v = std::make_unique<fb::RewardedVideo>(*n.w, "p");
  v->registerWith(o);
  v->onServerValidated.subscribe([&] { ++validated; });
  v->onClosed.subscribe([&] { ++closed; });
  v->loadAd();
  n.frames(3);
  ASSERT_TRUE(v->show());
  v.reset();
  EXPECT_NE(n.net->screenText(), "none");
  n.frames(6 * 60 + 2);  // the video's length
  EXPECT_EQ(validated, 1);
  std::string why;
  ASSERT_TRUE(n.net->close(Network::Fb, "rewarded", &why)) << why;
  n.frames(1);
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(n.net->ads().empty());
}

class Heard : public vexo::Listener {
 public:
  std::string log;
  void OnVexoAdsReady(const std::string& id) override { log += "ready " + id + "; "; }
  void OnVexoAdsDidError(const std::string& m) override { log += "error " + m + "; "; }
  void OnVexoAdsDidStart(const std::string& id) override { log += "start " + id + "; "; }
  void OnVexoAdsDidFinish(const std::string& id, vexo::ShowResult r) override {
    log += "finish " + id + " " + std::to_string(int(r)) + "; ";
  }
};

TEST(SimulatedNetworks, VexoRetriesAFailedPlacementLaterAndLaterAndForgetsAListenerThatWent) {
  Net n(1, {0, 0, 0, 0, true});
  auto l = std::make_unique<Heard>();
  vexo::initialize(*n.w, "1234567", false);
  vexo::addListener(*n.w, *l);
  std::vector<int> errorsAt;
  for (int f = 1; f <= 60 * 20; ++f) {
    const size_t before = l->log.size();
    n.frames(1);
    if (l->log.find("error video: no fill", before) != std::string::npos) errorsAt.push_back(f);
  }
  ASSERT_GE(errorsAt.size(), 4u);
  EXPECT_NEAR(errorsAt[1] - errorsAt[0], 60, 2);
  EXPECT_NEAR(errorsAt[2] - errorsAt[1], 120, 2);
  EXPECT_NEAR(errorsAt[3] - errorsAt[2], 240, 2);
  l.reset();
  n.frames(60 * 30);  // more failures: nobody to tell, nothing breaks
}

TEST(SimulatedNetworks, AFullScreenAdTakesThePointerUntilItIsClosed) {
  Net n(1, {0, 0, 1, 0, true});
  SceneObject& canvas = n.w->createObject("Canvas");
  canvas.addComponent<Canvas>();
  SceneObject& game = n.w->createObject("Fire", &canvas);
  UiRect& r = game.addComponent<UiRect>();
  r.size = {400, 200};
  Button& b = game.addComponent<Button>();
  UiModule& ui = *n.w->module<UiModule>();
  admob::Interstitial ad(*n.w, "u");
  int closed = 0;
  ad.onAdClosed.subscribe([&](const admob::Ad&) { ++closed; });
  ad.loadAd({});
  n.frames(2);
  ad.show();
  n.frames(1);
  std::string why;
  EXPECT_FALSE(ui.click(b, &why));
  EXPECT_NE(why.find("covered by Ad Screen/admob interstitial"), std::string::npos) << why;
  SceneObject* close = n.w->findAny("Ad Screen/admob interstitial/Close");
  ASSERT_NE(close, nullptr);
  EXPECT_FALSE(close->active());  // not before a few seconds
  n.frames(3 * 60 + 1);
  ASSERT_TRUE(close->active());
  EXPECT_TRUE(ui.click(*close->getComponent<Button>(), &why)) << why;
  n.frames(1);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(n.net->screenText(), "none");
  EXPECT_TRUE(ui.click(b, &why)) << why;
}

TEST(SimulatedNetworks, AScenesAdSimulationSetsOneNetworksKindOrAll) {
  Net n;
  n.w->createObject("All").addComponent<adnet::AdSimulation>();  // every network and kind, defaults
  n.w->beginBatch();
  auto& a = n.w->createObject("A").addComponent<adnet::AdSimulation>();
  a.network = "fb";
  a.kind = "banner";
  a.fillRate = 0;
  a.answers = false;
  auto& bad = n.w->createObject("B").addComponent<adnet::AdSimulation>();
  bad.network = "other";
  n.w->endBatch();
  const adnet::SimSettings& s = n.net->settings();
  EXPECT_EQ(s.at(Network::Fb, AdKind::Banner).fillRate, 0);
  EXPECT_FALSE(s.at(Network::Fb, AdKind::Banner).answers);
  EXPECT_EQ(s.at(Network::Fb, AdKind::Rect).fillRate, 0.9f);  // from "All"
  EXPECT_TRUE(n.sink->contains("AdSimulation on B: no network \"other\""));
}

TEST(SimulatedNetworks, AFullScreenAdTakesTheKeysAndTheBackKeyClosesItOnceItCan) {
  Net n(1, {0, 0, 1, 0, true});
  InputModule& in = *n.w->module<InputModule>();
  admob::Interstitial ad(*n.w, "u");
  ad.loadAd({});
  n.frames(2);
  in.setKeyHeld(Key::W, true);
  n.frames(1);
  EXPECT_TRUE(in.keyHeld(Key::W));
  ad.show();
  n.frames(1);
  EXPECT_FALSE(in.keyHeld(Key::W));  // the game behind the ad hears nothing
  in.pressKey(Key::Escape);
  n.frames(2);
  EXPECT_NE(n.net->screenText(), "none");  // not before its close button shows
  n.frames(3 * 60);
  in.pressKey(Key::Escape);
  n.frames(1);
  EXPECT_FALSE(in.keyDown(Key::Escape));  // taken by the ad
  EXPECT_EQ(n.net->screenText(), "none");
  n.frames(1);
  EXPECT_TRUE(in.keyHeld(Key::W));  // still held: the game hears it again
}

TEST(SimulatedNetworks, OneBannerIsOnTheScreenAtATimeAndTheNewestTakesItsPlace) {
  Net n(1, {0, 0, 1, 0, true});
  n.w->module<UiModule>()->setDpi(160);  // one pixel a unit
  SceneObject& o = n.w->createObject("Owner");
  fb::AdView fbBanner(*n.w, "p", fb::AdSize::Banner50);
  fbBanner.registerWith(o);
  fbBanner.loadAd();
  fb::AdView rect(*n.w, "r", fb::AdSize::Rectangle250);
  rect.registerWith(o);
  rect.loadAd();
  vexo::initialize(*n.w, "1234567", false);
  n.frames(2);
  ASSERT_TRUE(fbBanner.show(0, 1));
  ASSERT_TRUE(rect.show(0, 100));
  admob::BannerView admobBanner(*n.w, "u", admob::AdSize::Banner, admob::AdPosition::TopLeft);
  admobBanner.loadAd({});
  n.frames(2);  // a loaded Admob banner goes up by itself
  EXPECT_EQ(n.net->screenText(), "fb rect at 0,100 320x250; admob banner at 0,0 320x50");
  EXPECT_EQ(fbBanner.state(), "loaded");  // off the screen, still loaded
  ASSERT_TRUE(fbBanner.show(0, 1));
  EXPECT_EQ(n.net->screenText(), "fb banner at 0,1 1280x50; fb rect at 0,100 320x250");
  vexo::showBanner(*n.w, "banner");
  EXPECT_EQ(n.net->screenText(), "fb rect at 0,100 320x250; vexo banner at 480,670 320x50");
  EXPECT_TRUE(fbBanner.show(0, 1));  // shown again, and the moving of one already up leaves it alone
  EXPECT_TRUE(fbBanner.show(0, 2));
  EXPECT_EQ(n.net->screenText(), "fb banner at 0,2 1280x50; fb rect at 0,100 320x250");
}

TEST(SimulatedNetworks, OneFullScreenAdAtATimeAndARefusedOneStaysLoaded) {
  Net n(1, {0, 0, 1, 0, true});
  n.w->module<UiModule>()->setDpi(160);
  admob::Interstitial first(*n.w, "u"), second(*n.w, "u");
  first.loadAd({});
  second.loadAd({});
  SceneObject& o = n.w->createObject("Owner");
  fb::Interstitial fbAd(*n.w, "p");
  fbAd.registerWith(o);
  fbAd.loadAd();
  n.frames(2);
  first.show();
  second.show();  // the same network's, under the same name on the screen
  EXPECT_FALSE(fbAd.show());
  EXPECT_EQ(n.net->screenText(), "admob interstitial at 0,0 1280x720");
  std::string why;
  ASSERT_TRUE(n.net->close(Network::Admob, "interstitial", &why)) << why;
  EXPECT_EQ(n.net->screenText(), "none");
  EXPECT_TRUE(fbAd.show()) << "refused while the other was up, still loaded";
  EXPECT_EQ(n.net->screenText(), "fb interstitial at 0,0 1280x720");
}

TEST(SimulatedNetworks, ANetworkFillsNoInterstitialWithinMinIntervalOfItsLastOne) {
  Net n(1, {0, 0, 1, 0, true});
  ASSERT_EQ(n.net->settings().minInterval, 90);
  std::vector<std::string> heard;
  auto interstitial = [&](const char* name) {
    auto ad = std::make_unique<admob::Interstitial>(*n.w, "u");
    ad->onAdLoaded.subscribe(
        [&heard, name](const admob::Ad&) { heard.push_back(std::string(name) + " filled"); });
    ad->onAdFailedToLoad.subscribe([&heard, name](const admob::Ad&, const std::string& m) {
      heard.push_back(std::string(name) + " " + m);
    });
    ad->loadAd({});
    n.frames(2);
    return ad;
  };
  auto first = interstitial("first");
  first->show();
  n.frames(60);
  std::string why;
  ASSERT_TRUE(n.net->close(Network::Admob, "interstitial", &why)) << why;
  auto second = interstitial("second");
  // Another network, and another kind of the same network, fill as before.
  SceneObject& o = n.w->createObject("Owner");
  fb::Interstitial fbAd(*n.w, "p");
  fbAd.registerWith(o);
  fbAd.loadAd();
  admob::RewardedAd video(*n.w, "v");
  video.loadAd({});
  n.frames(3);
  EXPECT_EQ(fbAd.state(), "loaded");
  EXPECT_EQ(video.state(), "loaded");
  // A scripted answer is capped too.
  n.net->setSettings([&] {
    adnet::SimSettings s = n.net->settings();
    s.at(Network::Admob, AdKind::Interstitial).answers = false;
    return s;
  }());
  auto third = std::make_unique<admob::Interstitial>(*n.w, "u");
  third->loadAd({});
  ASSERT_TRUE(n.net->answer(Network::Admob, "interstitial", true, {}, &why)) << why;
  EXPECT_EQ(third->state(), "failed");
  n.frames(60 * 89);  // past 90 s after the show
  auto fourth = std::make_unique<admob::Interstitial>(*n.w, "u");
  fourth->loadAd({});
  ASSERT_TRUE(n.net->answer(Network::Admob, "interstitial", true, {}, &why)) << why;
  EXPECT_EQ(fourth->state(), "loaded");
  EXPECT_EQ(heard, (std::vector<std::string>{"first filled", "second no fill"}));
  // With no interval nothing is capped.
  fourth->show();
  n.net->setSettings([&] {
    adnet::SimSettings s = n.net->settings();
    s.minInterval = 0;
    return s;
  }());
  auto fifth = std::make_unique<admob::Interstitial>(*n.w, "u");
  fifth->loadAd({});
  ASSERT_TRUE(n.net->answer(Network::Admob, "interstitial", true, {}, &why)) << why;
  EXPECT_EQ(fifth->state(), "loaded");
}

struct SettingsCase {
  const char* name;
  const char* toml;
  const char* warning;  // "" for none
  std::function<void(const adnet::SimSettings&)> check;
};

TEST(AdSettings, AreReadFromTheAdsSectionWithAWarningForEachBadValue) {
  const SettingsCase cases[] = {
      {"refined",
       "[ads]\nseed = 9\n[ads.all.all]\nfill_rate = 0\n[ads.fb.rect]\nfill_rate = 1\nlatency = 3\n", "",
       [](const adnet::SimSettings& s) {
         EXPECT_EQ(s.seed, 9u);
         EXPECT_EQ(s.at(Network::Admob, AdKind::Banner).fillRate, 0);
         EXPECT_EQ(s.at(Network::Fb, AdKind::Rect).fillRate, 1);
         EXPECT_EQ(s.at(Network::Fb, AdKind::Rect).latency, 3);
       }},
      {"out of range", "[ads.admob.banner]\nfill_rate = 2\n",
       "ads.admob.banner.fill_rate is not a number in 0..1",
       [](const adnet::SimSettings& s) { EXPECT_EQ(s.at(Network::Admob, AdKind::Banner).fillRate, 0.9); }},
      {"wrong type", "[ads.vexo.all]\nanswers = 1\n", "ads.vexo.all.answers is not true or false",
       [](const adnet::SimSettings& s) { EXPECT_TRUE(s.at(Network::Vexo, AdKind::Banner).answers); }},
      {"unknown network", "[ads.other.banner]\nlatency = 1\n", "unknown ad network ads.other", nullptr},
      {"unknown key", "[ads]\nsead = 1\n", "unknown setting ads.sead", nullptr},
      {"not toml", "[ads\n", "using the default ad settings", nullptr},
      {"other sections", "[window]\nwidth = 800\n", "", nullptr},
      {"min interval", "[ads]\nmin_interval = 30\n", "",
       [](const adnet::SimSettings& s) { EXPECT_EQ(s.minInterval, 30); }},
      {"min interval out of range", "[ads]\nmin_interval = -1\n",
       "ads.min_interval is not a number in 0..3600",
       [](const adnet::SimSettings& s) { EXPECT_EQ(s.minInterval, 90); }},
  };
  const std::string path = ::testing::TempDir() + "/ad_settings.toml";
  for (const SettingsCase& c : cases) {
    std::ofstream(path) << c.toml;
    Log log;
    auto sink = std::make_shared<MemoryLogSink>();
    log.addSink(sink);
    const adnet::SimSettings s = adnet::loadAdSettings(path, log);
    const auto lines = sink->lines();
    if (*c.warning) {
      ASSERT_EQ(lines.size(), 1u) << c.name;
      EXPECT_NE(lines[0].text.find(c.warning), std::string::npos) << c.name << ": " << lines[0].text;
    } else {
      EXPECT_TRUE(lines.empty()) << c.name << ": " << lines[0].text;
    }
    if (c.check) c.check(s);
  }
  std::remove(path.c_str());
  Log log;
  EXPECT_EQ(adnet::loadAdSettings(path, log).seed,
            adnet::SimSettings{}.seed);  // missing: silently the defaults
}

}  // namespace
}  // namespace rl::test
