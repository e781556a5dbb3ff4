// SPDX-License-Identifier: MIT
// The ads on the screen: widgets on a canvas of their own above every other, kept across scenes.
#include <cmath>
#include <sstream>

#include "platform/adnet/adnet.h"
#include "platform/core/commands.h"
#include "platform/core/object.h"
#include "platform/input/input.h"

namespace rl::adnet {

namespace {

// Banners and rectangles above every canvas of the game, full-screen ads above those.
constexpr const char* kOverlayName = "Ad Overlay";
constexpr const char* kFullScreenName = "Ad Screen";
constexpr int kOverlaySortOrder = 1 << 20;
// After a full-screen ad goes, presses for this long (real seconds) reach nothing: the second click
// of a double click on Close, or a quick tap after it, would land on what the ad covered.
constexpr double kSwallowAfterClose = 0.3;

// Whether the networks hold the game: a full-screen ad is a screen of its own, and the game stands
// under it as a phone pauses the app beneath such a screen.
struct AdScreenHold {
  bool holding = false;
};

// Takes the hold when a full-screen ad comes up and lets it go when the last one leaves; then the
// press that closed it and those right after it reach nothing.
void holdUnderFullScreen(World& w, bool up) {
  bool& holding = w.state<AdScreenHold>().holding;
  if (up == holding) return;
  holding = up;
  if (up) {
    w.holdGame();
    return;
  }
  w.releaseGame();
  if (auto* in = w.module<InputModule>()) in->swallowPresses(kSwallowAfterClose);
}

// Everything on an ad's screen goes on while the game is held.
void runWhileHeld(SceneObject& tree) {
  std::vector<SceneObject*> open{&tree};
  while (!open.empty()) {
    SceneObject* o = open.back();
    open.pop_back();
    for (const auto& c : o->components()) c->setRunsWhileHeld(true);
    for (SceneObject* ch : o->children()) open.push_back(ch);
  }
}

Color networkColor(Network n) {
  switch (n) {
    case Network::Admob:
      return {0.93f, 0.95f, 0.98f, 1};
    case Network::Fb:
      return {0.86f, 0.91f, 1.0f, 1};
    case Network::Vexo:
      return {0.97f, 0.93f, 0.86f, 1};
  }
  return {1, 1, 1, 1};
}

std::string networkTitle(Network n) {
  switch (n) {
    case Network::Admob:
      return "Admob";
    case Network::Fb:
      return "Fb";
    case Network::Vexo:
      return "Vexo";
  }
  return "";
}

void place(SceneObject& o, Rect r) {
  auto* rect = o.getComponent<UiRect>();
  if (!rect) rect = &o.addComponent<UiRect>();
  rect->anchorMin = rect->anchorMax = rect->pivot = Vec2(0, 0);
  rect->size = Vec2(r.w, r.h);
  o.setLocalPosition(Vec3(r.x, r.y, 0));
}

Label& addLabel(SceneObject& parent, const std::string& name, Rect r, const std::string& text, float size,
                Color color) {
  SceneObject& o = parent.world().createObject(name, &parent);
  place(o, r);
  Label& l = o.addComponent<Label>();
  l.text = text;
  l.fontSize = size;
  l.color = color;
  l.alignment = "center";
  return l;
}

SceneObject& addButton(SceneObject& ad, const std::string& name, Rect r, const std::string& op) {
  SceneObject& o = ad.world().createObject(name, &ad);
  place(o, r);
  Button& b = o.addComponent<Button>();
  b.normalColor = {0.1f, 0.1f, 0.12f, 0.85f};
  b.onClick.push_back({Ref<SceneObject>(&ad), "AdSurface", op, 0, false});
  addLabel(o, "Text", {0, 0, r.w, r.h}, name, std::max(12.0f, r.h * 0.45f), {1, 1, 1, 1});
  return o;
}

}  // namespace

void AdSurface::Close() {
  if (auto* m = world().module<AdNetworks>()) m->surfaceClose(serial);
}
void AdSurface::Click() {
  if (auto* m = world().module<AdNetworks>()) m->surfaceClick(serial);
}

void AdNetworks::removeSurface(SimAd& ad) {
  if (SceneObject* o = ad.surface.get()) world_.remove(o);
  ad.surface.reset();
  holdUnderFullScreen(world_, fullScreenUp());
}

void AdNetworks::syncSurfaces() {
  holdUnderFullScreen(world_, fullScreenUp());
  const UiModule* ui = world_.module<UiModule>();
  if (!ui) return;
  bool any = false;
  for (const auto& p : ads_) any = any || p->onScreen;
  if (!any) return;
  const float W = float(ui->screenWidth()), H = float(ui->screenHeight());
  auto rootOf = [&](Ref<SceneObject>& ref, const char* name, int order) {
    SceneObject* r = ref.get();
    if (!r) {
      r = &world_.createObject(name);
      world_.keepAcrossScenes(r);
      Canvas& c = r->addComponent<Canvas>();
      c.sortOrder = order;
      c.overImmediate = true;  // the help text and the radar's dots are not drawn over an ad
      runWhileHeld(*r);
      ref = r;
    }
    // One canvas unit is one pixel: the ads are placed in the networks' own units times the density.
    r->getComponent<Canvas>()->referenceResolution = Vec2(W, H);
    return r;
  };
  for (Ref<SceneObject>* r : {&overlay_, &fullScreen_})
    if (SceneObject* o = r->get()) o->getComponent<Canvas>()->referenceResolution = Vec2(W, H);
  const float d = density();
  for (const auto& p : ads_) {
    SimAd& ad = *p;
    if (!ad.onScreen) continue;
    const Rect px = ad.fullScreen() ? Rect{0, 0, W, H}
                                    : Rect{ad.units.x * d, ad.units.y * d, ad.units.w * d, ad.units.h * d};
    SceneObject* o = ad.surface.get();
    if (!o) {
      SceneObject* root = ad.fullScreen() ? rootOf(fullScreen_, kFullScreenName, kOverlaySortOrder + 1)
                                          : rootOf(overlay_, kOverlayName, kOverlaySortOrder);
      // One of a network's kind is on the screen at a time: the name says which.
      o = &world_.createObject(std::string(networkName(ad.network)) + " " + std::string(kindName(ad.kind)),
                               root);
      ad.surface = o;
      o->addComponent<AdSurface>().serial = ad.serial;
      Image& im = o->addComponent<Image>();
      im.color = ad.fullScreen() ? Color{0.05f, 0.06f, 0.08f, 0.9f} : networkColor(ad.network);
      // The ad itself is a button: pressing it is the player's click on the ad.
      Button& body = o->addComponent<Button>();
      body.normalColor = body.pressedColor = {0, 0, 0, 0};
      body.cornerRadius = 0;
      body.onClick.push_back({Ref<SceneObject>(o), "AdSurface", "Click", 0, false});
      place(*o, px);
      const std::string what = ad.kind == AdKind::Rewarded       ? "rewarded video"
                               : ad.kind == AdKind::Interstitial ? "interstitial"
                               : ad.kind == AdKind::Rect         ? "rectangle"
                                                                 : "banner";
      if (ad.fullScreen()) {
        addLabel(*o, "Title", {0, H * 0.3f, W, H * 0.12f}, "Advertisement", H * 0.07f, {1, 1, 1, 1});
        addLabel(*o, "Text", {0, H * 0.44f, W, H * 0.08f}, networkTitle(ad.network) + " " + what, H * 0.04f,
                 networkColor(ad.network));
        if (ad.kind == AdKind::Rewarded) {
          SceneObject& track = world_.createObject("Progress", o);
          place(track, {W * 0.1f, H * 0.8f, W * 0.8f, H * 0.025f});
          track.addComponent<Image>().color = {0.3f, 0.3f, 0.35f, 1};
          SceneObject& bar = world_.createObject("Bar", &track);
          place(bar, {0, 0, W * 0.8f, H * 0.025f});
          Image& fill = bar.addComponent<Image>();
          fill.color = {0.98f, 0.78f, 0.2f, 1};
          fill.fillAmount = 0;
          addLabel(*o, "Time", {0, H * 0.84f, W, H * 0.05f}, "", H * 0.03f, {0.8f, 0.8f, 0.8f, 1});
          addButton(*o, "Skip", {W - H * 0.24f, H * 0.03f, H * 0.2f, H * 0.07f}, "Close");
        }
        addButton(*o, "Close", {W - H * 0.24f, H * 0.03f, H * 0.2f, H * 0.07f}, "Close");
      } else {
        addLabel(*o, "Text", {0, 0, px.w, px.h}, "Ad \xc2\xb7 " + networkTitle(ad.network) + " " + what,
                 std::clamp(std::min(px.h * 0.5f, px.w / 11), 12.0f, 28.0f), {0.15f, 0.17f, 0.2f, 1});
      }
      runWhileHeld(*o);
    }
    place(*o, px);
    if (ad.fullScreen()) {
      if (SceneObject* c = o->findChild("Close")) c->setActive(ad.closable);
      if (ad.kind == AdKind::Rewarded) {
        const double len = std::max(0.001, settings_.videoSeconds);
        const double t = ad.videoEnded ? len : std::min(len, now_ - ad.shownAt);
        if (SceneObject* s = o->findChild("Skip")) s->setActive(!ad.videoEnded);
        if (SceneObject* b = o->findChild("Progress/Bar"))
          b->getComponent<Image>()->setFillAmount(float(t / len));
        if (SceneObject* l = o->findChild("Time")) {
          const int left = int(std::ceil(len - t));
          l->getComponent<Label>()->setText(ad.videoEnded ? "Reward earned"
                                                          : "Reward in " + std::to_string(left) + " s");
        }
      }
    }
  }
}

std::string AdNetworks::screenText() const {
  std::string out;
  const float d = density();
  const Vec2 s = screenUnits();
  for (const auto& p : ads_) {
    const SimAd& ad = *p;
    if (!ad.onScreen) continue;
    const Rect u = ad.fullScreen() ? Rect{0, 0, s.x, s.y} : ad.units;
    if (!out.empty()) out += "; ";
    out += std::string(networkName(ad.network)) + " " + std::string(kindName(ad.kind)) + " at " +
           formatNumber(u.x * d, 0) + "," + formatNumber(u.y * d, 0) + " " + formatNumber(u.w * d, 0) + "x" +
           formatNumber(u.h * d, 0);
    if (ad.kind == AdKind::Rewarded) out += ad.videoEnded ? " earned" : " playing";
    if (ad.fullScreen() && ad.closable) out += " closable";
  }
  return out.empty() ? "none" : out;
}

}  // namespace rl::adnet
