// SPDX-License-Identifier: MIT
// The simulated networks: loads, answers, shows and the Admob thread.
#include "platform/adnet/sim.h"

#include <algorithm>
#include <chrono>

#include "platform/input/input.h"

namespace rl::adnet {

namespace {

constexpr std::string_view kNetworkNames[] = {"admob", "fb", "vexo"};
constexpr std::string_view kKindNames[] = {"banner", "interstitial", "rewarded", "rect"};
constexpr std::string_view kPhaseNames[] = {"idle",    "loading", "loaded", "failed",
                                            "showing", "spent",   "gone"};

}  // namespace

std::string_view networkName(Network n) {
  return kNetworkNames[int(n)];
}
std::optional<Network> networkFromName(std::string_view s) {
  for (int i = 0; i < kNetworks; ++i)
    if (kNetworkNames[i] == s) return Network(i);
  return std::nullopt;
}
std::string_view kindName(AdKind k) {
  return kKindNames[int(k)];
}
std::optional<AdKind> kindFromName(std::string_view s) {
  for (int i = 0; i < kKinds; ++i)
    if (kKindNames[i] == s) return AdKind(i);
  return std::nullopt;
}
std::string_view phaseName(AdPhase p) {
  return kPhaseNames[int(p)];
}

// The Admob thread: runs what it is given, in order, one at a time.
struct AdNetworks::Worker {
  std::mutex mu;
  std::condition_variable wake, idle;
  std::deque<std::function<void()>> queue;
  bool busy = false, stopping = false;
  std::thread thread;

  Worker() : thread([this] { run(); }) {}
  ~Worker() {
    {
      std::lock_guard lock(mu);
      stopping = true;
    }
    wake.notify_all();
    thread.join();
  }
  void run() {
    std::unique_lock lock(mu);
    for (;;) {
      wake.wait(lock, [&] { return stopping || !queue.empty(); });
      if (queue.empty()) return;  // stopping, and everything given has run
      std::function<void()> fn = std::move(queue.front());
      queue.pop_front();
      busy = true;
      lock.unlock();
      fn();
      lock.lock();
      busy = false;
      if (queue.empty()) idle.notify_all();
    }
  }
  void give(std::function<void()> fn) {
    {
      std::lock_guard lock(mu);
      queue.push_back(std::move(fn));
    }
    wake.notify_one();
  }
  // False when the thread is still at work after the timeout (a handler that hangs).
  bool waitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mu);
    return idle.wait_for(lock, timeout, [&] { return queue.empty() && !busy; });
  }
};

AdNetworks::AdNetworks(World& w, SimSettings s) : world_(w), settings_(s), random_(s.seed) {}

AdNetworks::~AdNetworks() {
  worker_.reset();  // joins: nothing runs on the Admob thread once the module is gone
  // An orphan still on the screen holds its SDK's side, which holds it: let go of both.
  std::vector<std::shared_ptr<void>> kept;
  for (const auto& ad : ads_) {
    ad->deliver = nullptr;
    if (ad->keep) kept.push_back(std::move(ad->keep));
  }
}

AdNetworks& installAdNetworks(World& w, SimSettings s) {
  if (auto* m = w.module<AdNetworks>()) return *m;
  return w.addModule(std::make_unique<AdNetworks>(w, s));
}

void AdNetworks::setSettings(const SimSettings& s) {
  if (s.seed != settings_.seed) random_.seed(s.seed);
  settings_ = s;
}

std::shared_ptr<SimAd> AdNetworks::create(Network n, AdKind k, std::string id,
                                          std::function<void(SimEvent, const std::string&)> deliver) {
  auto ad = std::make_shared<SimAd>();
  ad->serial = nextSerial_++;
  ad->network = n;
  ad->kind = k;
  ad->id = std::move(id);
  ad->deliver = std::move(deliver);
  ads_.push_back(ad);
  return ad;
}

void AdNetworks::load(SimAd& ad, double delay) {
  if (ad.phase == AdPhase::Gone || ad.phase == AdPhase::Showing) return;
  const LoadSim& sim = settings_.at(ad.network, ad.kind);
  // Three draws whatever the outcome, so one answer never shifts the others'.
  const float spread = random_.range(-1.0f, 1.0f);
  const float roll = random_.value();
  const float fillRoll = random_.value();
  ad.answerAt = now_ + std::max(0.0, delay) + std::max(0.0, sim.latency * (1 + sim.jitter * spread));
  ad.fills = roll >= sim.errorRate && fillRoll < sim.fillRate;
  ad.failure = roll < sim.errorRate ? "network error" : "no fill";
  ad.phase = AdPhase::Loading;
  ++loadsStarted_;
}

bool AdNetworks::capped(const SimAd& ad) const {
  const std::optional<double>& last = lastInterstitial_[int(ad.network)];
  return ad.kind == AdKind::Interstitial && last && now_ - *last < settings_.minInterval;
}

void AdNetworks::complete(SimAd& ad) {
  if (ad.fills && capped(ad)) {
    ad.fills = false;
    ad.failure = "no fill";
  }
  ad.phase = ad.fills ? AdPhase::Loaded : AdPhase::Failed;
  if (!ad.deliver) return;
  if (ad.fills)
    ad.deliver(SimEvent::Loaded, {});
  else
    ad.deliver(SimEvent::FailedToLoad, ad.failure);
}

bool AdNetworks::show(SimAd& ad, Rect units) {
  if (ad.phase != AdPhase::Loaded && !(ad.phase == AdPhase::Showing && !ad.fullScreen())) return false;
  if (ad.fullScreen()) {
    // One full-screen ad at a time, as on a phone: another asked for while one is up is refused and
    // stays loaded for the next time.
    for (const auto& p : ads_)
      if (p.get() != &ad && p->fullScreen() && p->onScreen) return false;
    const Vec2 s = screenUnits();
    ad.units = {0, 0, s.x, s.y};
    ad.closable = ad.kind == AdKind::Interstitial && settings_.closeAfter <= 0;
    ad.videoEnded = ad.earned = false;
    if (ad.kind == AdKind::Interstitial) lastInterstitial_[int(ad.network)] = now_;
  } else {
    ad.units = units;
    // One banner slot on the screen: the newest banner takes it.
    if (ad.kind == AdKind::Banner)
      for (const auto& p : ads_)
        if (p.get() != &ad && p->kind == AdKind::Banner && p->onScreen) hide(*p);
  }
  const bool first = !ad.onScreen;
  ad.phase = AdPhase::Showing;
  ad.onScreen = true;
  ad.shownAt = now_;
  syncSurfaces();
  if (first && ad.deliver) {
    if (ad.fullScreen()) ad.deliver(SimEvent::Opened, {});
    ad.deliver(SimEvent::Impression, {});
  }
  return true;
}

void AdNetworks::hide(SimAd& ad) {
  if (ad.fullScreen() || !ad.onScreen) return;
  ad.onScreen = false;
  ad.phase = AdPhase::Loaded;
  removeSurface(ad);
}

void AdNetworks::release(SimAd& ad) {
  // The SDK's side may hold the last owner of `ad`: it goes when this returns, not before.
  const std::shared_ptr<void> keep = std::move(ad.keep);
  ad.deliver = nullptr;
  ad.phase = AdPhase::Gone;
  ad.onScreen = false;
  removeSurface(ad);
  forget(ad);
}

void AdNetworks::drop(const std::shared_ptr<SimAd>& ad) {
  if (!ad) return;
  if (ad->onScreen && ad->fullScreen())
    ad->orphan = true;
  else
    release(*ad);
}

void AdNetworks::forget(SimAd& ad) {
  auto it = std::find_if(ads_.begin(), ads_.end(), [&](const auto& p) { return p.get() == &ad; });
  if (it != ads_.end()) ads_.erase(it);
}

void AdNetworks::runOnAdmobThread(std::function<void()> fn) {
  if (!worker_) worker_ = std::make_unique<Worker>();
  worker_->give(std::move(fn));
}

void AdNetworks::settle() {
  if (worker_ && !worker_->waitIdle(std::chrono::seconds(1)))
    world_.log().warning("adnet: the Admob thread is still busy after a second; the frame goes on");
}

float AdNetworks::density() const {
  const UiModule* ui = world_.module<UiModule>();
  return ui ? ui->density() : 1.0f;
}

Vec2 AdNetworks::screenUnits() const {
  const UiModule* ui = world_.module<UiModule>();
  const Vec2 px = ui ? Vec2(ui->screenWidth(), ui->screenHeight()) : Vec2(1280, 720);
  return px / density();
}

SimAd* AdNetworks::find(Network n, std::string_view which, AdPhase phase, std::string* why) {
  const std::optional<AdKind> kind = kindFromName(which);
  for (const auto& p : ads_) {
    SimAd& ad = *p;
    if (ad.network != n || ad.phase != phase) continue;
    // Vexo's ads are its placements: by kind, or by the placement's name.
    if (kind ? ad.kind == *kind : ad.id == which) return &ad;
  }
  if (why)
    *why = "no " + std::string(networkName(n)) + " " + std::string(which) +
           (phase == AdPhase::Loading ? " is loading" : " is on the screen");
  return nullptr;
}

bool AdNetworks::answer(Network n, std::string_view which, bool fills, const std::string& failure,
                        std::string* why) {
  SimAd* ad = find(n, which, AdPhase::Loading, why);
  if (!ad) return false;
  ad->fills = fills;
  ad->failure = failure;
  complete(*ad);
  settle();
  return true;
}

bool AdNetworks::endShow(Network n, std::string_view which, ShowEnd end, std::string* why) {
  SimAd* ad = find(n, which, AdPhase::Showing, why);
  if (!ad) return false;
  if (!ad->fullScreen()) {
    if (why) *why = std::string(networkName(n)) + " " + std::string(which) + " is not a full-screen ad";
    return false;
  }
  switch (end) {
    case ShowEnd::Earned:
      if (ad->kind == AdKind::Rewarded && !ad->videoEnded) {
        ad->videoEnded = ad->earned = true;
        if (ad->deliver) ad->deliver(SimEvent::Earned, {});
      }
      ad->closable = true;
      syncSurfaces();
      break;
    case ShowEnd::Skipped:
      finishShow(*ad, SimEvent::Closed, {});
      break;
    case ShowEnd::Failed:
      finishShow(*ad, SimEvent::ShowFailed, "the ad could not be played");
      break;
  }
  settle();
  return true;
}

bool AdNetworks::close(Network n, std::string_view which, std::string* why) {
  SimAd* ad = find(n, which, AdPhase::Showing, why);
  if (!ad) return false;
  if (ad->fullScreen()) {
    finishShow(*ad, SimEvent::Closed, {});
  } else if (ad->deliver) {
    ad->deliver(SimEvent::Closed, {});  // back from what the banner opened
  }
  settle();
  return true;
}

bool AdNetworks::click(Network n, std::string_view which, std::string* why) {
  SimAd* ad = find(n, which, AdPhase::Showing, why);
  if (!ad) return false;
  surfaceClick(ad->serial);
  return true;
}

void AdNetworks::surfaceClose(uint64_t serial) {
  for (const auto& p : ads_)
    if (p->serial == serial && p->onScreen) {
      if (p->fullScreen())
        finishShow(*p, SimEvent::Closed, {});
      else if (p->deliver)
        p->deliver(SimEvent::Closed, {});
      break;
    }
  settle();
}

void AdNetworks::surfaceClick(uint64_t serial) {
  for (const auto& p : ads_)
    if (p->serial == serial && p->onScreen && p->deliver) {
      p->deliver(SimEvent::Clicked, {});
      break;
    }
  settle();
}

void AdNetworks::finishShow(SimAd& ad, SimEvent last, const std::string& text) {
  ad.onScreen = false;
  ad.phase = AdPhase::Spent;
  removeSurface(ad);
  if (ad.deliver) ad.deliver(last, text);
  if (ad.orphan) release(ad);
}

void AdNetworks::updateShows(double now) {
  for (const auto& p : ads_) {
    SimAd& ad = *p;
    if (!ad.onScreen || !ad.fullScreen()) continue;
    const double shown = now - ad.shownAt;
    if (ad.kind == AdKind::Interstitial && !ad.closable && shown >= settings_.closeAfter) {
      ad.closable = true;
      syncSurfaces();
    } else if (ad.kind == AdKind::Rewarded && !ad.videoEnded && shown >= settings_.videoSeconds) {
      ad.videoEnded = ad.earned = ad.closable = true;
      syncSurfaces();
      if (ad.deliver) ad.deliver(SimEvent::Earned, {});
    }
  }
}

bool AdNetworks::fullScreenUp() const {
  return std::any_of(ads_.begin(), ads_.end(), [](const auto& p) { return p->onScreen && p->fullScreen(); });
}

void AdNetworks::holdAim(bool up) {
  InputModule* in = world_.module<InputModule>();
  if (!in) return;
  if (up && in->aimMode()) {
    aimHeld_ = true;
    in->setAimMode(false);
  } else if (!up && aimHeld_) {
    aimHeld_ = false;
    in->setAimMode(true);
  }
}

void AdNetworks::takeKeys() {
  InputModule* in = world_.module<InputModule>();
  if (!in) return;
  // The back key closes a full-screen ad that can be closed; nothing of the game hears it.
  if (in->keyDown(Key::Escape))
    for (const auto& p : ads_)
      if (p->onScreen && p->fullScreen() && p->closable) {
        surfaceClose(p->serial);
        break;
      }
  in->takeKeysThisFrame();
}

void AdNetworks::frameStart(World& w) {
  now_ += w.unscaledDeltaTime();
  // Answers may make new ads and start new loads: take the due ones first.
  due_.clear();
  for (const auto& p : ads_)
    if (p->phase == AdPhase::Loading && settings_.at(p->network, p->kind).answers && p->answerAt <= now_)
      due_.push_back(p);
  std::sort(due_.begin(), due_.end(), [](const auto& a, const auto& b) {
    return a->answerAt != b->answerAt ? a->answerAt < b->answerAt : a->serial < b->serial;
  });
  for (const auto& p : due_)
    if (p->phase == AdPhase::Loading) complete(*p);
  due_.clear();
  updateShows(now_);
  if (fullScreenUp()) takeKeys();
  holdAim(fullScreenUp());
  syncSurfaces();
  settle();
}

}  // namespace rl::adnet
