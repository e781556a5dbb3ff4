// SPDX-License-Identifier: MIT
#pragma once
// The ad networks' side, simulated on this machine: the SDKs in admob.h, fb.h and vexo.h talk to this
// module, which answers their loads, runs their shows on the screen and raises their events. Nothing
// contacts a real network.
//
// Loads. Each load is answered after a latency of real time (latency * (1 +- jitter)), and the answer
// fills, or fails with "network error" (errorRate) or "no fill" (the other misses, 1 - fillRate), all
// drawn from the module's own seeded random source, so a run repeats and the game's own random draws
// never change. Each network and ad kind has its own LoadSim ([ads] in settings.toml, a scene's
// AdSimulation, the console's adnet). With `answers` off a load waits until the console answers it:
// a network that never answers leaves the game as playable as one that never fills.
//
// Frequency capping. Like a real network, each one fills no interstitial within minInterval seconds
// of the last interstitial it showed: such a load is answered "no fill", whoever answers it.
//
// Shows. Banners and rectangles sit where their SDK puts them, with one banner on the screen at a
// time: a banner that goes up takes the place of any other banner (which stays loaded and can be
// shown again). Interstitials and rewarded videos cover the screen, one at a time (a show asked for
// while one is up is refused, and that ad stays loaded). An interstitial offers its close button
// after closeAfter seconds; a rewarded
// video plays for videoSeconds with a progress bar and a skip button, then earns and offers close.
// They are widgets of the interface on canvases above every other ("Ad Overlay" for banners and
// rectangles, "Ad Screen" above it for full-screen ads, both kept across scenes),
// so they are drawn by the window like any widget, take the pointer over the game while up, and can
// be read headless (`adnet screen`). While a full-screen ad is up the pointer is the ad's, the game
// hears no keys, wheel or mouse motion, and aiming stops (the cursor shows); the back key closes
// the ad once it can be closed.
//
// Threads. The module itself is the main thread's. Admob's events are raised on a thread of the
// module's own (runOnAdmobThread); at the end of each frame start the module waits for that thread to
// finish what it was given (settle), so headless runs repeat exactly while the handlers still run
// outside the frame loop.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/random.h"
#include "platform/core/ref.h"
#include "platform/core/world.h"
#include "platform/ui/ui.h"

namespace rl::adnet {

enum class Network : uint8_t { Admob, Fb, Vexo };
enum class AdKind : uint8_t { Banner, Interstitial, Rewarded, Rect };
inline constexpr int kNetworks = 3, kKinds = 4;
std::string_view networkName(Network n);
std::optional<Network> networkFromName(std::string_view s);
std::string_view kindName(AdKind k);
std::optional<AdKind> kindFromName(std::string_view s);

// How one network answers the loads of one kind of ad.
struct LoadSim {
  double latency = 1.5;     // seconds of real time, 0..600
  double jitter = 0.5;      // 0..1: the answer comes after latency * (1 +- jitter)
  double fillRate = 0.9;    // 0..1: share of the other answers that fill
  double errorRate = 0.05;  // 0..1: share of answers that fail with "network error"
  bool answers = true;      // false: loads wait for the console
  bool operator==(const LoadSim&) const = default;
};

inline constexpr double kMaxMinInterval = 3600;  // seconds

struct SimSettings {
  uint64_t seed = 20261224;
  LoadSim loads[kNetworks][kKinds];
  double closeAfter = 3;    // seconds before an interstitial can be closed, 0..60
  double videoSeconds = 6;  // length of a rewarded video, 0.5..120
  double minInterval = 90;  // seconds after a network's interstitial in which it fills no other, 0..3600
  LoadSim& at(Network n, AdKind k) { return loads[int(n)][int(k)]; }
  const LoadSim& at(Network n, AdKind k) const { return loads[int(n)][int(k)]; }
};

enum class AdPhase : uint8_t { Idle, Loading, Loaded, Failed, Showing, Spent, Gone };
std::string_view phaseName(AdPhase p);

// What the network tells an ad object; each SDK turns these into its own events.
enum class SimEvent : uint8_t {
  Loaded,
  FailedToLoad,  // with the failure text
  Opened,        // a full-screen ad came up
  Impression,    // it was seen
  Clicked,       // the player pressed the ad
  Closed,        // the player closed it (earned or not)
  Earned,        // the rewarded video played to its end
  ShowFailed,    // the show could not go on (with a text)
};

// The end of a rewarded video, as the console drives it.
enum class ShowEnd : uint8_t { Earned, Skipped, Failed };

// One ad object as the network sees it. Main thread only.
struct SimAd {
  uint64_t serial = 0;
  Network network = Network::Admob;
  AdKind kind = AdKind::Banner;
  std::string id;  // the unit, placement or placement name
  AdPhase phase = AdPhase::Idle;
  // The answer to the pending load.
  double answerAt = 0;
  bool fills = false;
  std::string failure;
  // On the screen.
  bool onScreen = false;
  Rect units;  // in density-independent units; full-screen ads: the screen
  double shownAt = 0;
  bool closable = false, videoEnded = false, earned = false;
  bool orphan = false;         // its owner let go of it while it was on the screen
  std::shared_ptr<void> keep;  // what an orphan's SDK needs until it leaves the screen
  Ref<SceneObject> surface;
  // How events reach the SDK object (set by the SDK; called on the main thread).
  std::function<void(SimEvent, const std::string&)> deliver;

  bool fullScreen() const { return kind == AdKind::Interstitial || kind == AdKind::Rewarded; }
};

class AdNetworks : public Module {
 public:
  explicit AdNetworks(World& w, SimSettings s = {});
  ~AdNetworks() override;

  const SimSettings& settings() const { return settings_; }
  // Applies to loads that start from now on; the random source restarts from the new seed when it
  // changed.
  void setSettings(const SimSettings& s);
  LoadSim& loadSim(Network n, AdKind k) { return settings_.at(n, k); }

  // ---- the SDKs' side
  std::shared_ptr<SimAd> create(Network n, AdKind k, std::string id,
                                std::function<void(SimEvent, const std::string&)> deliver);
  // Starts a load (again); its answer is drawn now and comes after the latency plus `delay`.
  void load(SimAd& ad, double delay = 0);
  // Puts a loaded banner or rectangle at `units` (it stays until hidden or released; a banner takes
  // any other banner off the screen), or brings a loaded full-screen ad up. False, and nothing
  // changes, when the ad is not loaded.
  bool show(SimAd& ad, Rect units = {});
  // Takes a banner or rectangle off the screen; it stays loaded.
  void hide(SimAd& ad);
  // Destroyed or disposed: off the screen, never answered or heard of again.
  void release(SimAd& ad);
  // Its owner let go of it: released now, or once it leaves the screen.
  void drop(const std::shared_ptr<SimAd>& ad);
  // Runs fn on the Admob thread, after what was given to it before.
  void runOnAdmobThread(std::function<void()> fn);
  // Waits until the Admob thread has run everything given to it (at most a second).
  void settle();

  // The screen in density-independent units and the density (pixels per unit).
  float density() const;
  Vec2 screenUnits() const;

  // ---- the console, the surfaces and the tests
  // The oldest pending load of that network and kind (or Vexo placement name), answered now.
  bool answer(Network n, std::string_view kindOrPlacement, bool fills, const std::string& failure,
              std::string* why);
  // The full-screen ad of that kind on the screen ends its video (rewarded) or becomes closable.
  bool endShow(Network n, std::string_view kindOrPlacement, ShowEnd end, std::string* why);
  // The player closes that ad (a video still playing is skipped).
  bool close(Network n, std::string_view kindOrPlacement, std::string* why);
  // The player presses the ad itself.
  bool click(Network n, std::string_view kindOrPlacement, std::string* why);
  // What the surfaces' buttons do.
  void surfaceClose(uint64_t serial);
  void surfaceClick(uint64_t serial);

  // Live ads in creation order.
  const std::vector<std::shared_ptr<SimAd>>& ads() const { return ads_; }
  // "none", or each ad on the screen: "<network> <kind> at x,y wxh" in screen pixels, "; " between.
  std::string screenText() const;
  bool fullScreenUp() const;
  uint64_t loadsStarted() const { return loadsStarted_; }

  void frameStart(World& w) override;

 private:
  struct Worker;
  SimAd* find(Network n, std::string_view kindOrPlacement, AdPhase phase, std::string* why);
  void complete(SimAd& ad);
  bool capped(const SimAd& ad) const;
  void finishShow(SimAd& ad, SimEvent last, const std::string& text);
  void updateShows(double now);
  void forget(SimAd& ad);
  void removeSurface(SimAd& ad);
  void syncSurfaces();
  void holdAim(bool fullScreenUp);
  void takeKeys();

  World& world_;
  SimSettings settings_;
  Random random_;
  double now_ = 0;
  uint64_t nextSerial_ = 1;
  uint64_t loadsStarted_ = 0;
  std::optional<double> lastInterstitial_[kNetworks];  // when each network last showed one
  std::vector<std::shared_ptr<SimAd>> ads_;
  std::vector<std::shared_ptr<SimAd>> due_;  // reused each frame
  Ref<SceneObject> overlay_, fullScreen_;
  bool aimHeld_ = false;  // aiming was on when a full-screen ad came up
  std::unique_ptr<Worker> worker_;
};

// Adds the networks to the world (once; a second call returns the first).
AdNetworks& installAdNetworks(World& w, SimSettings s = {});

// The [ads] section of the settings file:
//   [ads]            seed = 20261224, close_after = 3.0, video_seconds = 6.0, min_interval = 90
//   [ads.<network>.<kind>]  latency = 1.5, jitter = 0.5, fill_rate = 0.9, error_rate = 0.05,
//                           answers = true
// (network admob, fb or vexo; kind banner, interstitial, rewarded or rect; "all" for every one).
// Read like the window settings: a missing file gives the defaults silently, a bad value a warning
// naming it (its default stays), an unknown key a warning.
SimSettings loadAdSettings(const std::string& path, Log& log, SimSettings base = {});

}  // namespace rl::adnet
