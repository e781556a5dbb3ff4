// SPDX-License-Identifier: MIT
// The Admob SDK over the simulated network. Events go to the SDK's own thread; an object that goes
// waits for an event of its own that is running, and hears of none after that.
#include "platform/adnet/admob.h"

#include <mutex>

#include "platform/adnet/sim.h"

namespace rl::admob {

namespace {

using adnet::AdKind;
using adnet::SimEvent;

constexpr double kBannerWidth = 320, kBannerHeight = 50;

// The thread's way to an object: cleared, under its lock, when the object goes.
struct Link {
  std::mutex mu;
  Ad* ad = nullptr;
};

}  // namespace

void initialize(World& w, std::function<void()> onComplete) {
  adnet::AdNetworks* net = w.module<adnet::AdNetworks>();
  if (!net || !onComplete) return;
  net->runOnAdmobThread(std::move(onComplete));
}

Ad::Ad(World& w, std::string unitId, int kind) : world_(&w), unitId_(std::move(unitId)) {
  adnet::AdNetworks* net = w.module<adnet::AdNetworks>();
  if (!net) return;
  auto link = std::make_shared<Link>();
  link->ad = this;
  link_ = link;
  sim_ = net->create(adnet::Network::Admob, AdKind(kind), unitId_,
                     [this, net, link](SimEvent e, const std::string& text) {
                       // Set while this object lives: only stop() clears it, on this thread.
                       if (e == SimEvent::Loaded) loaded();
                       net->runOnAdmobThread([link, e, text] {
                         std::lock_guard lock(link->mu);
                         if (link->ad) link->ad->raise(int(e), text);
                       });
                     });
}

Ad::~Ad() = default;

void Ad::stop() {
  if (auto link = std::static_pointer_cast<Link>(link_)) {
    std::lock_guard lock(link->mu);
    link->ad = nullptr;
  }
  if (sim_)
    if (auto* net = world_->module<adnet::AdNetworks>()) net->release(*sim_);
  sim_.reset();
}

void Ad::startLoad() {
  if (!sim_) return;
  if (auto* net = world_->module<adnet::AdNetworks>()) net->load(*sim_);
}

bool Ad::raiseLoad(int event, const std::string& text) {
  if (SimEvent(event) == SimEvent::Loaded) {
    onAdLoaded.raise(*this);
    return true;
  }
  if (SimEvent(event) == SimEvent::FailedToLoad) {
    onAdFailedToLoad.raise(*this, text);
    return true;
  }
  return false;
}

std::string Ad::state() const {
  return sim_ ? std::string(adnet::phaseName(sim_->phase)) : "gone";
}

// ---------------------------------------------------------------- banner

BannerView::BannerView(World& w, std::string unitId, AdSize, AdPosition position)
    : Ad(w, std::move(unitId), int(AdKind::Banner)), position_(position) {}

BannerView::~BannerView() {
  stop();
}

void BannerView::destroy() {
  stop();
}

void BannerView::raise(int event, const std::string& text) {
  if (raiseLoad(event, text)) return;
  switch (SimEvent(event)) {
    case SimEvent::Clicked:  // the ad opens its page outside the game
      onAdOpening.raise(*this);
      onAdLeavingApplication.raise(*this);
      break;
    case SimEvent::Closed:
      onAdClosed.raise(*this);
      break;
    default:
      break;
  }
}

void BannerView::loaded() {
  auto* net = world_->module<adnet::AdNetworks>();
  if (!net || !sim_) return;
  const Vec2 s = net->screenUnits();
  const double w = kBannerWidth, h = kBannerHeight;
  double x = 0, y = 0;
  switch (position_) {
    case AdPosition::TopLeft:
      break;
    case AdPosition::Top:
      x = (s.x - w) / 2;
      break;
    case AdPosition::TopRight:
      x = s.x - w;
      break;
    case AdPosition::BottomLeft:
      y = s.y - h;
      break;
    case AdPosition::Bottom:
      x = (s.x - w) / 2;
      y = s.y - h;
      break;
    case AdPosition::BottomRight:
      x = s.x - w;
      y = s.y - h;
      break;
  }
  net->show(*sim_, {float(x), float(y), float(w), float(h)});
}

// ---------------------------------------------------------------- interstitial

Interstitial::Interstitial(World& w, std::string unitId)
    : Ad(w, std::move(unitId), int(AdKind::Interstitial)) {}

Interstitial::~Interstitial() {
  stop();
}

void Interstitial::show() {
  if (!sim_) return;
  if (auto* net = world_->module<adnet::AdNetworks>()) net->show(*sim_);
}

void Interstitial::destroy() {
  stop();
}

void Interstitial::raise(int event, const std::string& text) {
  if (raiseLoad(event, text)) return;
  switch (SimEvent(event)) {
    case SimEvent::Opened:
      onAdOpening.raise(*this);
      break;
    case SimEvent::Clicked:
      onAdLeavingApplication.raise(*this);
      break;
    case SimEvent::Closed:
    case SimEvent::ShowFailed:
      onAdClosed.raise(*this);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- rewarded

RewardedAd::RewardedAd(World& w, std::string unitId) : Ad(w, std::move(unitId), int(AdKind::Rewarded)) {}

RewardedAd::~RewardedAd() {
  stop();
}

void RewardedAd::show() {
  auto* net = world_->module<adnet::AdNetworks>();
  if (!net || !sim_) return;
  if (net->show(*sim_)) return;
  const std::string why =
      sim_->phase == adnet::AdPhase::Spent ? "the ad has already been shown" : "the ad is not ready";
  sim_->deliver(SimEvent::ShowFailed, why);
}

void RewardedAd::raise(int event, const std::string& text) {
  if (raiseLoad(event, text)) return;
  switch (SimEvent(event)) {
    case SimEvent::Opened:
      onAdOpening.raise(*this);
      break;
    case SimEvent::ShowFailed:
      onAdFailedToShow.raise(*this, text);
      break;
    case SimEvent::Earned:
      onUserEarnedReward.raise(*this, Reward{kRewardType, kRewardAmount});
      break;
    case SimEvent::Closed:
      onAdClosed.raise(*this);
      break;
    default:
      break;
  }
}

}  // namespace rl::admob
