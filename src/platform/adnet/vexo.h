// SPDX-License-Identifier: MIT
#pragma once
// The Vexo SDK: one game id, placements served by name, and listeners told of every placement that
// becomes ready, of errors, and of each show's start and end. The network loads its placements by
// itself once initialised, again after each show, and retries a failed load after 1, 2, 4 ... up to
// 60 seconds (adnet::retryDelay). Listeners are called on the main thread, in the frame loop. A listener that
// goes is forgotten (no call reaches it afterwards).
//
//   vexo::initialize(world, "1234567", false);
//   vexo::addListener(world, *this);
//   if (vexo::isReady(world)) vexo::show(world);
#include <memory>
#include <string>

namespace rl {
class World;

namespace vexo {

enum class ShowResult { Failed, Skipped, Finished };
enum class BannerPosition { TopLeft, TopCenter, TopRight, BottomLeft, BottomCenter, BottomRight, Center };

// The network's set-up for this game: the default placement is an interstitial.
inline constexpr const char* kDefaultPlacement = "video";

class Listener {
 public:
  virtual ~Listener() = default;
  virtual void OnVexoAdsReady(const std::string& surfacingId) = 0;
  virtual void OnVexoAdsDidError(const std::string& message) = 0;
  virtual void OnVexoAdsDidStart(const std::string& surfacingId) = 0;
  virtual void OnVexoAdsDidFinish(const std::string& surfacingId, ShowResult result) = 0;

 private:
  friend struct Registration;
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

// Starts the network once (later calls change nothing); nothing is ready before.
void initialize(World& w, const std::string& gameId, bool testMode);
bool isInitialized(World& w);
void addListener(World& w, Listener& l);
bool isReady(World& w);
bool isReady(World& w, const std::string& placementId);
// Shows the placement if it is ready; otherwise the listeners hear of an error.
void show(World& w);
void show(World& w, const std::string& placementId);
// Shows a banner placement at the banner position, now or as soon as it is ready.
void showBanner(World& w, const std::string& placementId);
void setBannerPosition(World& w, BannerPosition p);

}  // namespace vexo
}  // namespace rl
