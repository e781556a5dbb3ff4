// SPDX-License-Identifier: MIT
// The Vexo SDK over the simulated network. Its placements are the network's own ads, made when it
// starts and kept for the run.
#include "platform/adnet/vexo.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/adnet/retry.h"
#include "platform/adnet/sim.h"
#include "platform/core/world.h"

namespace rl::vexo {

using adnet::AdKind;
using adnet::SimEvent;

namespace {

constexpr double kBannerWidth = 320, kBannerHeight = 50;

struct Placement {
  std::shared_ptr<adnet::SimAd> ad;
  int failures = 0;  // in a row, for the retry delay
};

}  // namespace

struct Registration {
  std::weak_ptr<char> alive;
  Listener* listener;
  static Registration of(Listener& l) { return {l.alive_, &l}; }
};

namespace {

struct VexoState {
  bool initialized = false;
  std::string gameId;
  bool testMode = false;
  std::vector<Registration> listeners;
  std::map<std::string, Placement, std::less<>> placements;
  BannerPosition bannerPosition = BannerPosition::BottomCenter;
  std::string bannerWanted;  // a banner placement to show once it is ready
};

VexoState& state(World& w) {
  return w.state<VexoState>();
}

template <class F>
void tell(World& w, F f) {
  // A listener may add another while it is told: walk a copy.
  std::vector<Registration> now = state(w).listeners;
  for (const Registration& r : now)
    if (!r.alive.expired()) f(*r.listener);
  auto& l = state(w).listeners;
  l.erase(std::remove_if(l.begin(), l.end(), [](const Registration& r) { return r.alive.expired(); }),
          l.end());
}

void placeBanner(World& w, adnet::AdNetworks& net, adnet::SimAd& ad) {
  const Vec2 s = net.screenUnits();
  const double bw = kBannerWidth, bh = kBannerHeight;
  double x = (s.x - bw) / 2, y = 0;
  switch (state(w).bannerPosition) {
    case BannerPosition::TopLeft:
      x = 0;
      break;
    case BannerPosition::TopCenter:
      break;
    case BannerPosition::TopRight:
      x = s.x - bw;
      break;
    case BannerPosition::BottomLeft:
      x = 0;
      y = s.y - bh;
      break;
    case BannerPosition::BottomCenter:
      y = s.y - bh;
      break;
    case BannerPosition::BottomRight:
      x = s.x - bw;
      y = s.y - bh;
      break;
    case BannerPosition::Center:
      y = (s.y - bh) / 2;
      break;
  }
  net.show(ad, {float(x), float(y), float(bw), float(bh)});
}

void arrived(World& w, const std::string& id, SimEvent e, const std::string& text) {
  adnet::AdNetworks* net = w.module<adnet::AdNetworks>();
  VexoState& st = state(w);
  auto it = st.placements.find(id);
  if (!net || it == st.placements.end()) return;
  Placement& p = it->second;
  switch (e) {
    case SimEvent::Loaded:
      p.failures = 0;
      if (st.bannerWanted == id) {
        st.bannerWanted.clear();
        placeBanner(w, *net, *p.ad);
      }
      tell(w, [&](Listener& l) { l.OnVexoAdsReady(id); });
      break;
    case SimEvent::FailedToLoad: {
      net->load(*p.ad, adnet::retryDelay(++p.failures));
      tell(w, [&](Listener& l) { l.OnVexoAdsDidError(id + ": " + text); });
      break;
    }
    case SimEvent::Opened:
      tell(w, [&](Listener& l) { l.OnVexoAdsDidStart(id); });
      break;
    case SimEvent::Closed:
    case SimEvent::ShowFailed: {
      const bool video = p.ad->kind == AdKind::Rewarded;
      const ShowResult r = e == SimEvent::ShowFailed  ? ShowResult::Failed
                           : (!video || p.ad->earned) ? ShowResult::Finished
                                                      : ShowResult::Skipped;
      p.ad->phase = adnet::AdPhase::Idle;
      net->load(*p.ad);  // the next one
      tell(w, [&](Listener& l) { l.OnVexoAdsDidFinish(id, r); });
      break;
    }
    default:
      break;
  }
}

void addPlacement(World& w, adnet::AdNetworks& net, const std::string& id, AdKind kind) {
  Placement p;
  p.ad = net.create(adnet::Network::Vexo, kind, id,
                    [&w, id](SimEvent e, const std::string& text) { arrived(w, id, e, text); });
  net.load(*p.ad);
  state(w).placements[id] = std::move(p);
}

const Placement* placement(World& w, std::string_view id) {
  auto& ps = state(w).placements;
  auto it = ps.find(id);
  return it == ps.end() ? nullptr : &it->second;
}

}  // namespace

void initialize(World& w, const std::string& gameId, bool testMode) {
  VexoState& st = state(w);
  adnet::AdNetworks* net = w.module<adnet::AdNetworks>();
  if (st.initialized || !net) return;
  st.initialized = true;
  st.gameId = gameId;
  st.testMode = testMode;
  addPlacement(w, *net, kDefaultPlacement, AdKind::Interstitial);
  addPlacement(w, *net, "reWardVid", AdKind::Rewarded);
  addPlacement(w, *net, "rewardedVideo", AdKind::Rewarded);
  addPlacement(w, *net, "banner", AdKind::Banner);
}

bool isInitialized(World& w) {
  return state(w).initialized;
}

void addListener(World& w, Listener& l) {
  state(w).listeners.push_back(Registration::of(l));
}

bool isReady(World& w) {
  return isReady(w, kDefaultPlacement);
}

bool isReady(World& w, const std::string& id) {
  const Placement* p = placement(w, id);
  return p && p->ad->phase == adnet::AdPhase::Loaded;
}

void show(World& w) {
  show(w, kDefaultPlacement);
}

void show(World& w, const std::string& id) {
  adnet::AdNetworks* net = w.module<adnet::AdNetworks>();
  const Placement* p = placement(w, id);
  if (net && p && p->ad->kind != AdKind::Banner && net->show(*p->ad)) return;
  tell(w, [&](Listener& l) { l.OnVexoAdsDidError(id + ": not ready"); });
}

void showBanner(World& w, const std::string& id) {
  adnet::AdNetworks* net = w.module<adnet::AdNetworks>();
  const Placement* p = placement(w, id);
  if (!net || !p || p->ad->kind != AdKind::Banner) return;
  if (p->ad->phase == adnet::AdPhase::Loaded || p->ad->phase == adnet::AdPhase::Showing)
    placeBanner(w, *net, *p->ad);
  else
    state(w).bannerWanted = id;
}

void setBannerPosition(World& w, BannerPosition pos) {
  state(w).bannerPosition = pos;
  adnet::AdNetworks* net = w.module<adnet::AdNetworks>();
  for (auto& [id, p] : state(w).placements)
    if (net && p.ad->kind == AdKind::Banner && p.ad->onScreen) placeBanner(w, *net, *p.ad);
}

}  // namespace rl::vexo
