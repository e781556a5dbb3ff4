// SPDX-License-Identifier: MIT
#pragma once
// The Admob SDK: initialisation, and three kinds of ad object, each for an ad unit id. Events are
// raised on the SDK's own thread, never in the frame loop: a handler may touch only atomics, the log
// and World::post. An object's events stop when it is destroyed or goes (AdEvent).
//
//   admob::initialize(world, [] {});
//   auto i = std::make_unique<admob::Interstitial>(world, unitId);
//   i->onAdLoaded.subscribe([this](const admob::Ad&) { loaded = true; });
//   i->loadAd(admob::AdRequest{});
//   ...
//   i->show();
#include <functional>
#include <memory>
#include <string>

#include "platform/adnet/ad_event.h"

namespace rl {
class World;
namespace adnet {
struct SimAd;
class AdNetworks;
}  // namespace adnet

namespace admob {

// An empty request: no keywords, targeting or extras.
struct AdRequest {};

enum class AdSize { Banner };  // the standard banner, 320 x 50 units
enum class AdPosition { TopLeft, Top, TopRight, BottomLeft, Bottom, BottomRight };

struct Reward {
  std::string type;
  double amount = 0;
};

// Starts the SDK once; onComplete runs on the SDK's thread when it is ready.
void initialize(World& w, std::function<void()> onComplete);

// What the three kinds share: the events that go with the sender.
class Ad {
 public:
  virtual ~Ad();
  Ad(const Ad&) = delete;
  Ad& operator=(const Ad&) = delete;
  const std::string& unitId() const { return unitId_; }
  // For the console: "idle", "loading", "loaded", "failed", "showing", "spent" or "gone".
  std::string state() const;
  void loadAd(const AdRequest&) { startLoad(); }

  AdEvent<const Ad&> onAdLoaded;
  AdEvent<const Ad&, const std::string&> onAdFailedToLoad;
  AdEvent<const Ad&> onAdOpening;
  AdEvent<const Ad&> onAdClosed;

 protected:
  Ad(World& w, std::string unitId, int kind);
  void startLoad();
  // Every derived destructor calls it first: its events must stop before they go.
  void stop();
  // Raises a load's answer, which every kind raises alike; false for any other event.
  bool raiseLoad(int event, const std::string& text);
  World* world_;
  std::string unitId_;
  std::shared_ptr<adnet::SimAd> sim_;
  std::shared_ptr<void> link_;  // the SDK thread's way back to this object

 private:
  // On the main thread, as the load's answer arrives.
  virtual void loaded() {}
  virtual void raise(int event, const std::string& text) = 0;
};

class BannerView : public Ad {
 public:
  BannerView(World& w, std::string unitId, AdSize size, AdPosition position);
  ~BannerView() override;
  // A loaded banner goes on the screen at its position by itself.
  void destroy();

  AdEvent<const Ad&> onAdLeavingApplication;

 private:
  void raise(int event, const std::string& text) override;
  void loaded() override;  // a loaded banner goes on the screen by itself
  AdPosition position_;
};

class Interstitial : public Ad {
 public:
  Interstitial(World& w, std::string unitId);
  ~Interstitial() override;
  // Shows a loaded interstitial; anything else shows nothing.
  void show();
  void destroy();

  AdEvent<const Ad&> onAdLeavingApplication;

 private:
  void raise(int event, const std::string& text) override;
};

class RewardedAd : public Ad {
 public:
  // What the network's rewarded unit gives, set up on the network's side.
  static constexpr const char* kRewardType = "coins";
  static constexpr double kRewardAmount = 10;

  RewardedAd(World& w, std::string unitId);
  ~RewardedAd() override;
  // Shows a loaded ad once; an ad not loaded or already shown fails to show.
  void show();

  AdEvent<const Ad&, const std::string&> onAdFailedToShow;
  AdEvent<const Ad&, const Reward&> onUserEarnedReward;

 private:
  void raise(int event, const std::string& text) override;
};

}  // namespace admob
}  // namespace rl
