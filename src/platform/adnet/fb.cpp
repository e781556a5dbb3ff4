// SPDX-License-Identifier: MIT
// The Fb SDK over the simulated network. Events wait in the per-frame handler of the scene object an
// ad is registered with and are delivered in its frame step.
#include "platform/adnet/fb.h"

#include <functional>
#include <utility>
#include <vector>

#include "platform/adnet/sim.h"
#include "platform/core/object.h"

namespace rl::fb {

using adnet::AdKind;
using adnet::SimEvent;

namespace detail {

struct Core {
  World* world = nullptr;
  std::shared_ptr<adnet::SimAd> sim;
  bool live = true;  // false once disposed
  Ref<SceneObject> registered;
  std::vector<std::pair<SimEvent, std::string>> waiting;  // before registration
  std::function<void(SimEvent, const std::string&)> raise;
};

}  // namespace detail

namespace {

constexpr double kBannerHeight = 50, kRectWidth = 320, kRectHeight = 250;

// The SDK's per-frame handler on a registered scene object.
class FbEventHandler : public Component {
 public:
  struct Item {
    std::shared_ptr<detail::Core> core;
    SimEvent event;
    std::string text;
  };
  std::vector<Item> queue, running;

  void onUpdate() override {
    running.swap(queue);
    // A handler may dispose of, or drop, the very object it hears from: each item holds its core.
    for (Item& i : running)
      if (i.core->live) i.core->raise(i.event, i.text);
    running.clear();
  }
};

adnet::AdNetworks* networks(World* w) {
  return w ? w->module<adnet::AdNetworks>() : nullptr;
}

// The events every kind of ad raises the same way; true when e was one of them.
template <class Events>
bool raiseCommon(Events& ev, SimEvent e, const std::string& text) {
  switch (e) {
    case SimEvent::Loaded:
      ev.loaded.raise();
      return true;
    case SimEvent::FailedToLoad:
      ev.failed.raise(text);
      return true;
    case SimEvent::Impression:
      ev.impression.raise();
      return true;
    case SimEvent::Clicked:
      ev.clicked.raise();
      return true;
    default:
      return false;
  }
}

}  // namespace

void initialize(World&) {}

double pixelsToUnits(World& w, double pixels) {
  adnet::AdNetworks* net = networks(&w);
  return pixels / (net ? net->density() : 1.0);
}

Ad::Ad(World& w, std::string placementId, int kind)
    : world_(&w), placementId_(std::move(placementId)), core_(std::make_shared<detail::Core>()) {
  core_->world = &w;
  adnet::AdNetworks* net = networks(&w);
  if (!net) return;
  std::weak_ptr<detail::Core> weak = core_;
  core_->sim = net->create(adnet::Network::Fb, AdKind(kind), placementId_,
                           [weak](SimEvent e, const std::string& text) {
                             auto c = weak.lock();
                             if (!c || !c->live) return;
                             if (SceneObject* o = c->registered.get())
                               if (auto* h = o->getComponent<FbEventHandler>()) {
                                 h->queue.push_back({c, e, text});
                                 return;
                               }
                             c->waiting.emplace_back(e, text);
                           });
}

Ad::~Ad() {
  adnet::AdNetworks* net = networks(world_);
  if (net && core_->sim && core_->live && core_->sim->onScreen && core_->sim->fullScreen()) {
    core_->sim->keep = core_;  // plays to its end
    net->drop(core_->sim);
    return;
  }
  dispose();
}

void Ad::registerWith(SceneObject& o) {
  core_->registered = &o;
  auto* h = o.getComponent<FbEventHandler>();
  if (!h) h = &o.addComponent<FbEventHandler>();
  h->setRunsWhileHeld(true);  // the SDK's events come while its full-screen ad holds the game
  for (auto& [e, text] : core_->waiting) h->queue.push_back({core_, e, std::move(text)});
  core_->waiting.clear();
}

void Ad::loadAd() {
  if (core_->live && core_->sim)
    if (auto* net = networks(world_)) net->load(*core_->sim);
}

void Ad::dispose() {
  if (!core_->live) return;
  core_->live = false;
  if (core_->sim)
    if (auto* net = networks(world_)) net->release(*core_->sim);
}

bool Ad::disposed() const {
  return !core_->live;
}

std::string Ad::state() const {
  if (!core_->live || !core_->sim) return "gone";
  return std::string(adnet::phaseName(core_->sim->phase));
}

// ---------------------------------------------------------------- ad view

AdView::AdView(World& w, std::string placementId, AdSize size)
    : Ad(w, std::move(placementId), int(size == AdSize::Banner50 ? AdKind::Banner : AdKind::Rect)),
      ev_(std::make_shared<ViewEvents>()),
      size_(size),
      onLoaded(ev_->loaded),
      onFailed(ev_->failed),
      onImpression(ev_->impression),
      onClicked(ev_->clicked),
      onClickFinished(ev_->clickFinished) {
  core_->raise = [ev = ev_](SimEvent e, const std::string& text) {
    if (raiseCommon(*ev, e, text) && e == SimEvent::Clicked) ev->clickFinished.raise();
  };
}

bool AdView::show(double x, double y) {
  adnet::AdNetworks* net = networks(world_);
  if (!net || !core_->live || !core_->sim) return false;
  const double w = size_ == AdSize::Banner50 ? net->screenUnits().x : kRectWidth;
  const double h = size_ == AdSize::Banner50 ? kBannerHeight : kRectHeight;
  return net->show(*core_->sim, {float(x), float(y), float(w), float(h)});
}

// ---------------------------------------------------------------- interstitial

Interstitial::Interstitial(World& w, std::string placementId)
    : Ad(w, std::move(placementId), int(AdKind::Interstitial)),
      ev_(std::make_shared<InterstitialEvents>()),
      onLoaded(ev_->loaded),
      onFailed(ev_->failed),
      onImpression(ev_->impression),
      onClicked(ev_->clicked),
      onClosed(ev_->closed) {
  core_->raise = [ev = ev_](SimEvent e, const std::string& text) {
    if (raiseCommon(*ev, e, text)) return;
    switch (e) {
      case SimEvent::Closed:
      case SimEvent::ShowFailed:
        ev->closed.raise();
        break;
      default:
        break;
    }
  };
}

bool Interstitial::show() {
  adnet::AdNetworks* net = networks(world_);
  return net && core_->live && core_->sim && net->show(*core_->sim);
}

// ---------------------------------------------------------------- rewarded video

RewardedVideo::RewardedVideo(World& w, std::string placementId)
    : Ad(w, std::move(placementId), int(AdKind::Rewarded)),
      ev_(std::make_shared<RewardedEvents>()),
      onLoaded(ev_->loaded),
      onFailed(ev_->failed),
      onImpression(ev_->impression),
      onClicked(ev_->clicked),
      onServerValidated(ev_->serverValidated),
      onServerNotValidated(ev_->serverNotValidated),
      onClosed(ev_->closed),
      onScreenDestroyed(ev_->screenDestroyed) {
  core_->raise = [ev = ev_](SimEvent e, const std::string& text) {
    if (raiseCommon(*ev, e, text)) return;
    switch (e) {
      case SimEvent::Earned:  // the network's server confirms the view
        ev->serverValidated.raise();
        break;
      case SimEvent::ShowFailed:
        ev->serverNotValidated.raise();
        ev->closed.raise();
        ev->screenDestroyed.raise();
        break;
      case SimEvent::Closed:
        ev->closed.raise();
        ev->screenDestroyed.raise();
        break;
      default:
        break;
    }
  };
}

bool RewardedVideo::show() {
  adnet::AdNetworks* net = networks(world_);
  return net && core_->live && core_->sim && net->show(*core_->sim);
}

}  // namespace rl::fb
