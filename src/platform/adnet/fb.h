// SPDX-License-Identifier: MIT
#pragma once
// The Fb SDK: initialisation, the pixel-to-unit conversion, and three kinds of ad object, each for a
// placement id. Each object is registered with a scene object right after it is made; the SDK puts a
// per-frame handler there and delivers all of the object's events through it, in the frame loop (an
// object not registered hears nothing until it is). A disposed object hears nothing more. An object
// that goes while it is on the full screen (a rewarded video dropped as it plays) plays to its end
// and its events still come.
//
//   auto v = std::make_unique<fb::AdView>(world, placementId, fb::AdSize::Banner50);
//   v->registerWith(managerObject);
//   v->onLoaded.subscribe([this] { bannerLoaded = true; });
//   v->loadAd();
#include <memory>
#include <string>

#include "platform/adnet/ad_event.h"

namespace rl {
class World;
class SceneObject;

namespace fb {

enum class AdSize { Banner50, Rectangle250 };

void initialize(World& w);
// Screen pixels to the SDK's density-independent units (pixels divided by the display density).
double pixelsToUnits(World& w, double pixels);

namespace detail {
struct Core;
}

// What the three kinds share: registration, disposal and the console's view.
class Ad {
 public:
  virtual ~Ad();
  Ad(const Ad&) = delete;
  Ad& operator=(const Ad&) = delete;
  const std::string& placementId() const { return placementId_; }
  void registerWith(SceneObject& o);
  void loadAd();
  void dispose();
  bool disposed() const;
  // For the console: "idle", "loading", "loaded", "failed", "showing", "spent" or "gone".
  std::string state() const;

 protected:
  Ad(World& w, std::string placementId, int kind);
  World* world_;
  std::string placementId_;
  std::shared_ptr<detail::Core> core_;
};

struct ViewEvents {
  AdEvent<> loaded;
  AdEvent<const std::string&> failed;
  AdEvent<> impression, clicked, clickFinished;
};

class AdView : public Ad {
 public:
  AdView(World& w, std::string placementId, AdSize size);
  // Puts a loaded view on the screen with its top-left corner at (x, y) in units: a 50-high banner
  // as wide as the screen, a rectangle 320 wide and 250 high. Showing one already up moves it.
  // False when it has not loaded.
  bool show(double x, double y);

 private:
  std::shared_ptr<ViewEvents> ev_;
  AdSize size_;

 public:
  AdEvent<>& onLoaded;
  AdEvent<const std::string&>& onFailed;
  AdEvent<>& onImpression;
  AdEvent<>& onClicked;
  AdEvent<>& onClickFinished;
};

struct InterstitialEvents {
  AdEvent<> loaded;
  AdEvent<const std::string&> failed;
  AdEvent<> impression, clicked, closed;
};

class Interstitial : public Ad {
 public:
  Interstitial(World& w, std::string placementId);
  // False when it has not loaded.
  bool show();

 private:
  std::shared_ptr<InterstitialEvents> ev_;

 public:
  AdEvent<>& onLoaded;
  AdEvent<const std::string&>& onFailed;
  AdEvent<>& onImpression;
  AdEvent<>& onClicked;
  AdEvent<>& onClosed;
};

struct RewardedEvents {
  AdEvent<> loaded;
  AdEvent<const std::string&> failed;
  AdEvent<> impression, clicked, serverValidated, serverNotValidated, closed, screenDestroyed;
};

class RewardedVideo : public Ad {
 public:
  RewardedVideo(World& w, std::string placementId);
  // False when it has not loaded.
  bool show();

 private:
  std::shared_ptr<RewardedEvents> ev_;

 public:
  AdEvent<>& onLoaded;
  AdEvent<const std::string&>& onFailed;
  AdEvent<>& onImpression;
  AdEvent<>& onClicked;
  AdEvent<>& onServerValidated;
  AdEvent<>& onServerNotValidated;
  AdEvent<>& onClosed;
  AdEvent<>& onScreenDestroyed;
};

}  // namespace fb
}  // namespace rl
