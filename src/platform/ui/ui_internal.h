// SPDX-License-Identifier: MIT
#pragma once
// The interface module's insides, shared by its layout and pointer handling (ui.cpp) and its draw
// list (draw_list.cpp).
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/core/object.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"

namespace rl {
namespace ui_detail {

constexpr float kRefWidth = 1280, kRefHeight = 720;

inline bool parseDirection(std::string_view s, Direction* out) {
  if (s == "leftToRight") return *out = Direction::LeftToRight, true;
  if (s == "rightToLeft") return *out = Direction::RightToLeft, true;
  if (s == "bottomToTop") return *out = Direction::BottomToTop, true;
  if (s == "topToBottom") return *out = Direction::TopToBottom, true;
  return false;
}

inline bool horizontal(Direction d) {
  return d == Direction::LeftToRight || d == Direction::RightToLeft;
}

// Canvas units of one node to screen pixels: screen = offset + scale * p.
struct Xform {
  Vec2 offset{0};
  Vec2 scale{1};
  Vec2 apply(Vec2 p) const { return offset + scale * p; }
  Rect apply(const Rect& r) const {
    const Vec2 a = apply(Vec2(r.x, r.y)), b = apply(Vec2(r.right(), r.bottom()));
    const Vec2 lo = glm::min(a, b), hi = glm::max(a, b);
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  }
};

// The slice of a track along its direction at [t0, t1] (fractions from where the value starts).
inline Rect alongTrack(const Rect& r, Direction d, float t0, float t1) {
  switch (d) {
    case Direction::LeftToRight:
      return {r.x + r.w * t0, r.y, r.w * (t1 - t0), r.h};
    case Direction::RightToLeft:
      return {r.right() - r.w * t1, r.y, r.w * (t1 - t0), r.h};
    case Direction::TopToBottom:
      return {r.x, r.y + r.h * t0, r.w, r.h * (t1 - t0)};
    case Direction::BottomToTop:
      return {r.x, r.bottom() - r.h * t1, r.w, r.h * (t1 - t0)};
  }
  return r;
}

// The fraction of the track at a screen point, measured from where the value starts (unclamped).
inline float trackFraction(const Rect& r, Direction d, Vec2 p) {
  switch (d) {
    case Direction::LeftToRight:
      return r.w > 0 ? (p.x - r.x) / r.w : 0;
    case Direction::RightToLeft:
      return r.w > 0 ? (r.right() - p.x) / r.w : 0;
    case Direction::TopToBottom:
      return r.h > 0 ? (p.y - r.y) / r.h : 0;
    case Direction::BottomToTop:
      return r.h > 0 ? (r.bottom() - p.y) / r.h : 0;
  }
  return 0;
}

enum : uint16_t {
  kButtonKind = 1,
  kImageKind = 2,
  kSliderKind = 4,
  kBarKind = 8,
  kLabelKind = 16,
  kCanvasKind = 32,
  kRectKind = 64,
  kShortcutKind = 128,
  kRowListKind = 256,
  kFadeKind = 512,
};
template <class T>
constexpr uint16_t kindBit = 0;
template <>
constexpr uint16_t kindBit<Button> = kButtonKind;
template <>
constexpr uint16_t kindBit<Image> = kImageKind;
template <>
constexpr uint16_t kindBit<Slider> = kSliderKind;
template <>
constexpr uint16_t kindBit<ScrollBar> = kBarKind;
template <>
constexpr uint16_t kindBit<Label> = kLabelKind;
template <>
constexpr uint16_t kindBit<Canvas> = kCanvasKind;
template <>
constexpr uint16_t kindBit<UiRect> = kRectKind;
template <>
constexpr uint16_t kindBit<ButtonShortcut> = kShortcutKind;
template <>
constexpr uint16_t kindBit<RowList> = kRowListKind;
template <>
constexpr uint16_t kindBit<Fade> = kFadeKind;

// Which widget kinds a component is, worked out once per component type: a frame looks at every
// component of every widget for each kind, and a dynamic_cast each time costs more than the layout.
class KindCache {
 public:
  uint16_t of(const Component& c) {
    const std::type_info* t = &typeid(c);
    Slot& slot = slots_[(reinterpret_cast<uintptr_t>(t) >> 4) % kSlots];
    if (slot.type == t) return slot.kinds;
    const uint16_t k = find(c, t);
    slot = {t, k};
    return k;
  }

 private:
  struct Slot {
    const std::type_info* type = nullptr;
    uint16_t kinds = 0;
  };
  static constexpr size_t kSlots = 64;

  uint16_t find(const Component& c, const std::type_info* t) {
    for (const auto& [type, kinds] : seen_)
      if (type == t) return kinds;
    uint16_t k = 0;
    if (dynamic_cast<const Button*>(&c)) k |= kButtonKind;
    if (dynamic_cast<const Image*>(&c)) k |= kImageKind;
    if (dynamic_cast<const Slider*>(&c)) k |= kSliderKind;
    if (dynamic_cast<const ScrollBar*>(&c)) k |= kBarKind;
    if (dynamic_cast<const Label*>(&c)) k |= kLabelKind;
    if (dynamic_cast<const Canvas*>(&c)) k |= kCanvasKind;
    if (dynamic_cast<const UiRect*>(&c)) k |= kRectKind;
    if (dynamic_cast<const ButtonShortcut*>(&c)) k |= kShortcutKind;
    if (dynamic_cast<const RowList*>(&c)) k |= kRowListKind;
    if (dynamic_cast<const Fade*>(&c)) k |= kFadeKind;
    seen_.emplace_back(t, k);
    return k;
  }

  Slot slots_[kSlots];
  std::vector<std::pair<const std::type_info*, uint16_t>> seen_;
};

// The first live component of a widget type on an object (live ones are never being removed).
template <class T>
T* liveComponent(KindCache& kinds, const SceneObject& o) {
  for (const auto& c : o.components())
    if (c->live() && (kinds.of(*c) & kindBit<T>)) return static_cast<T*>(c.get());
  return nullptr;
}

// Each live component of a widget type, in order; no list is made.
template <class T, class F>
void eachLive(KindCache& kinds, const SceneObject& o, F&& f) {
  for (const auto& c : o.components())
    if (c->live() && (kinds.of(*c) & kindBit<T>)) f(*static_cast<T*>(c.get()));
}

}  // namespace ui_detail

// ---------------------------------------------------------------- state

struct UiModule::Impl {
  using Xform = ui_detail::Xform;
  using KindCache = ui_detail::KindCache;

  World* world;
  Translator translator;
  std::vector<Canvas*> canvases;  // live ones, in registration order
  float scale = 1;                // the player's interface scale over every canvas's own
  bool safeReticle = false;
  Ref<Button> focused;  // the gamepad's (or arrow keys') focus
  // The mouse pointer, for hovering: known once it moves, forgotten while fingers or aiming have it.
  Vec2 hoverAt{0};
  bool hoverKnown = false;
  bool pointerDown = false;
  // The last button pressed without the pointer, and until when (real time) it shows as pressed.
  Ref<Button> shownPressed;
  Button* hoveredNow = nullptr;  // worked out once per draw list
  double shownPressedUntil = 0;
  void showPressed(Button& b) {
    shownPressed = &b;
    shownPressedUntil = world->realTime() + UiModule::kPressShowSeconds;
  }
  Button* hovered() const { return hoverKnown && !pointerDown ? hitTest(hoverAt, true).button : nullptr; }

  // One laid-out object, in draw order.
  struct Node {
    SceneObject* obj;
    Canvas* canvas;
    Rect local;  // canvas units, in the node's own space
    Rect screen;
    Xform xf;
    uint16_t kinds;  // of all its components
    // From the Fades on it and above it.
    float alpha = 1;
    bool mouseThrough = false;
  };
  // What a node hands down to its children.
  struct Inherited {
    float alpha = 1;
    bool mouseThrough = false;
  };
  // Where a row list puts one child: the offset added to its local position, and its row.
  struct Row {
    Vec2 shift{0};
    Rect slot;
  };
  std::vector<Node> nodes;
  std::vector<Canvas*> roots;                  // reused by each layout
  std::vector<const SceneObject*> aloneChain;  // reused by placeAlone
  mutable KindCache kinds;
  Rect screen;  // of the last layout

  struct Hit {
    SceneObject* blocker = nullptr;  // the topmost blocking widget
    Button* button = nullptr;        // what the press reaches (at most one of the three)
    Slider* slider = nullptr;
    ScrollBar* bar = nullptr;
  };

  // Pointer state.
  Ref<Button> pressedButton;
  bool pressedOver = false;
  Ref<Slider> dragSlider;
  Ref<ScrollBar> dragBar;
  float barStartValue = 0;
  Vec2 barStartPointer{0};

  // The immediate-mode calls of a frame. The slots outlive a frame (only the counts are reset), so a
  // steady interface pass refills the same strings and lists without allocating.
  struct Area {
    Rect r;
    std::string text;
    float alpha = 1;
  };
  std::vector<Area> pendingAreas, shownAreas;
  size_t pendingAreaCount = 0, shownAreaCount = 0;
  std::vector<DrawItem> pendingItems, shownItems;
  size_t pendingItemCount = 0, shownItemCount = 0;
  std::vector<std::string> spareTexts;  // buffers of the previous draw list's texts
  struct Toast {
    std::string text;
    double until;
  };
  std::vector<Toast> toasts;

  std::unordered_set<uint64_t> warned;  // components whose bad setting was logged
  DrawList list;

  void warnOnce(const Component& c, const std::string& what) {
    if (warned.insert(c.creationOrder()).second) world->log().warning(objectPath(&c.object()) + ": " + what);
  }

  Direction directionOf(const Component& c, const std::string& s) {
    Direction d = Direction::LeftToRight;
    if (!ui_detail::parseDirection(s, &d)) warnOnce(c, "unknown direction \"" + s + "\", using leftToRight");
    return d;
  }

  void layout(int width, int height);
  void visit(SceneObject* o, Canvas* canvas, const Rect& parent, const Xform& xf, bool root, const Row* row,
             Inherited from);
  void visitRows(const SceneObject& list, const RowList& rows, Canvas* canvas, const Rect& local,
                 const Xform& xf, Inherited from);
  struct RowStep {
    Direction dir;
    float spacing;
  };
  RowStep rowStep(const RowList& rows);
  // The rectangle of an object the last layout passed over (a row list's child out of view), worked
  // out alone from its canvas down; false when it is not active under a live canvas.
  bool placeAlone(const SceneObject& o, Node* out);
  // The laid-out rectangle of an object, or the one placeAlone works out.
  bool screenRectOf(const SceneObject& o, Rect* out);
  // byMouse: the widgets under a Fade with mouseThrough are passed through.
  Hit hitTest(Vec2 p, bool byMouse) const;
  const Node* node(const SceneObject& o) const {
    for (const Node& n : nodes)
      if (n.obj == &o) return &n;
    return nullptr;
  }
  // Whether anything of r falls on the screen (touching its edge is not enough).
  bool onScreen(const Rect& r) const {
    return r.right() > screen.x && r.x < screen.right() && r.bottom() > screen.y && r.y < screen.bottom();
  }
  void assignText(DrawItem& d, const std::string& text) {
    if (!spareTexts.empty()) {
      d.text = std::move(spareTexts.back());
      spareTexts.pop_back();
    }
    d.text = text;
  }
  // Whether the focus (or a shortcut) can press the button: live, interactable, showing and on top.
  bool pressable(const Button& b) const;
  void moveFocus(Vec2 step);
  void runShortcuts(const InputModule& in);
  void dragSliderTo(Slider& s, Vec2 p);
  void dragBarTo(ScrollBar& b, Vec2 p);
  void emitNode(const Node& n);
  void emitWidgets(const Node& n);
};

}  // namespace rl
