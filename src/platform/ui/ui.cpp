// The interface module: layout of the live widgets, pointer handling and the draw list.
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <unordered_set>

#include "platform/core/object.h"
#include "platform/input/input.h"

namespace rl {

namespace {

constexpr float kRefWidth = 1280, kRefHeight = 720;

enum class Shape { Rect, Circle, Ring, Vignette, Reticle, Triangle };

bool parseShape(std::string_view s, Shape* out) {
  static const std::pair<const char*, Shape> names[] = {
      {"rect", Shape::Rect},         {"circle", Shape::Circle},   {"ring", Shape::Ring},
      {"vignette", Shape::Vignette}, {"reticle", Shape::Reticle}, {"triangle", Shape::Triangle}};
  for (auto& [n, v] : names)
    if (s == n) return *out = v, true;
  return false;
}

bool parseAlign(std::string_view s, TextAlign* out) {
  if (s == "left") return *out = TextAlign::Left, true;
  if (s == "center") return *out = TextAlign::Center, true;
  if (s == "right") return *out = TextAlign::Right, true;
  return false;
}

bool parseVAlign(std::string_view s, TextVAlign* out) {
  if (s == "top") return *out = TextVAlign::Top, true;
  if (s == "middle") return *out = TextVAlign::Middle, true;
  if (s == "bottom") return *out = TextVAlign::Bottom, true;
  return false;
}

bool parseDirection(std::string_view s, Direction* out) {
  if (s == "leftToRight") return *out = Direction::LeftToRight, true;
  if (s == "rightToLeft") return *out = Direction::RightToLeft, true;
  if (s == "bottomToTop") return *out = Direction::BottomToTop, true;
  if (s == "topToBottom") return *out = Direction::TopToBottom, true;
  return false;
}

bool horizontal(Direction d) {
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
Rect alongTrack(const Rect& r, Direction d, float t0, float t1) {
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
float trackFraction(const Rect& r, Direction d, Vec2 p) {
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

enum : uint8_t {
  kButtonKind = 1,
  kImageKind = 2,
  kSliderKind = 4,
  kBarKind = 8,
  kLabelKind = 16,
  kCanvasKind = 32,
  kRectKind = 64,
};
template <class T>
constexpr uint8_t kindBit = 0;
template <>
constexpr uint8_t kindBit<Button> = kButtonKind;
template <>
constexpr uint8_t kindBit<Image> = kImageKind;
template <>
constexpr uint8_t kindBit<Slider> = kSliderKind;
template <>
constexpr uint8_t kindBit<ScrollBar> = kBarKind;
template <>
constexpr uint8_t kindBit<Label> = kLabelKind;
template <>
constexpr uint8_t kindBit<Canvas> = kCanvasKind;
template <>
constexpr uint8_t kindBit<UiRect> = kRectKind;

// Which widget kinds a component is, worked out once per component type: a frame looks at every
// component of every widget for each kind, and a dynamic_cast each time costs more than the layout.
class KindCache {
 public:
  uint8_t of(const Component& c) {
    const std::type_info* t = &typeid(c);
    Slot& slot = slots_[(reinterpret_cast<uintptr_t>(t) >> 4) % kSlots];
    if (slot.type == t) return slot.kinds;
    const uint8_t k = find(c, t);
    slot = {t, k};
    return k;
  }

 private:
  struct Slot {
    const std::type_info* type = nullptr;
    uint8_t kinds = 0;
  };
  static constexpr size_t kSlots = 64;

  uint8_t find(const Component& c, const std::type_info* t) {
    for (const auto& [type, kinds] : seen_)
      if (type == t) return kinds;
    uint8_t k = 0;
    if (dynamic_cast<const Button*>(&c)) k |= kButtonKind;
    if (dynamic_cast<const Image*>(&c)) k |= kImageKind;
    if (dynamic_cast<const Slider*>(&c)) k |= kSliderKind;
    if (dynamic_cast<const ScrollBar*>(&c)) k |= kBarKind;
    if (dynamic_cast<const Label*>(&c)) k |= kLabelKind;
    if (dynamic_cast<const Canvas*>(&c)) k |= kCanvasKind;
    if (dynamic_cast<const UiRect*>(&c)) k |= kRectKind;
    seen_.emplace_back(t, k);
    return k;
  }

  Slot slots_[kSlots];
  std::vector<std::pair<const std::type_info*, uint8_t>> seen_;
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

Rect grown(const Rect& r, float dx, float dy) {
  return {r.x - dx, r.y - dy, r.w + 2 * dx, r.h + 2 * dy};
}

Rect bounds(const Rect& a, const Rect& b) {
  const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  return {x0, y0, std::max(a.right(), b.right()) - x0, std::max(a.bottom(), b.bottom()) - y0};
}

// Where a label's text can reach on the screen, for its alignment: every glyph is at most one font
// size wide and each line one font size high; wrapping may break at any character. Text overflows its
// rectangle freely, so a label just off the screen may still show.
Rect textReach(const Rect& r, const std::string& text, float fontSize, bool wrap, TextAlign align,
               TextVAlign valign) {
  const float chars = static_cast<float>(text.size());
  const float lines = wrap ? chars : 1 + static_cast<float>(std::count(text.begin(), text.end(), '\n'));
  const float w = (wrap ? r.w : chars * fontSize) + 2, h = lines * fontSize + 2;  // 2: pixel rounding
  Rect t{r.x - 1, r.y - 1, w, h};
  if (align == TextAlign::Center) t.x = r.x + (r.w - w) / 2;
  if (align == TextAlign::Right) t.x = r.right() - w + 1;
  if (valign == TextVAlign::Middle) t.y = r.y + (r.h - h) / 2;
  if (valign == TextVAlign::Bottom) t.y = r.bottom() - h + 1;
  return t;
}

}  // namespace

// ---------------------------------------------------------------- state

struct UiModule::Impl {
  World* world;
  std::vector<Canvas*> canvases;  // live ones, in registration order

  // One laid-out object, in draw order.
  struct Node {
    SceneObject* obj;
    Canvas* canvas;
    Rect local;  // canvas units, in the node's own space
    Rect screen;
    Xform xf;
    uint8_t kinds;  // of all its components
  };
  std::vector<Node> nodes;
  std::vector<Canvas*> roots;  // reused by each layout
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
    if (!parseDirection(s, &d)) warnOnce(c, "unknown direction \"" + s + "\", using leftToRight");
    return d;
  }

  void layout(int width, int height);
  void visit(SceneObject* o, Canvas* canvas, const Rect& parent, const Xform& xf, bool root);
  Hit hitTest(Vec2 p) const;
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
  void dragSliderTo(Slider& s, Vec2 p);
  void dragBarTo(ScrollBar& b, Vec2 p);
  void emitNode(const Node& n);
};

void UiModule::Impl::layout(int width, int height) {
  nodes.clear();
  roots.clear();
  screen = {0, 0, float(width), float(height)};
  for (Canvas* c : canvases) {
    if (!c->live()) continue;
    bool nested = false;
    for (SceneObject* p = c->object().parent(); p && !nested; p = p->parent())
      nested = liveComponent<Canvas>(kinds, *p) != nullptr;
    if (!nested) roots.push_back(c);
  }
  std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
    if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
    return a->creationOrder() < b->creationOrder();
  });
  for (Canvas* c : roots) {
    const float s = c->scaleFor(float(width), float(height));
    Xform xf{Vec2(0), Vec2(s)};
    visit(&c->object(), c, Rect{0, 0, width / s, height / s}, xf, true);
  }
}

void UiModule::Impl::visit(SceneObject* o, Canvas* canvas, const Rect& parent, const Xform& xf, bool root) {
  if (!o->active() || o->removing()) return;
  Rect local = parent;
  Xform mine = xf;
  uint8_t mask = 0;
  const UiRect* rect = nullptr;
  for (const auto& c : o->components()) {
    const uint8_t k = kinds.of(*c);
    if ((k & kRectKind) && !rect) rect = static_cast<const UiRect*>(c.get());
    mask |= k;
  }
  if (!root)
    if (const UiRect* r = rect) {
      const Vec2 pmin(parent.x, parent.y), psize(parent.w, parent.h);
      const Vec2 amin = pmin + r->anchorMin * psize, amax = pmin + r->anchorMax * psize;
      const Vec2 size = (amax - amin) + r->size;
      const Vec3 lp = o->localPosition();
      const Vec2 pivotAt = amin + (amax - amin) * r->pivot + Vec2(lp.x, lp.y);
      const Vec2 pos = pivotAt - r->pivot * size;
      local = {pos.x, pos.y, size.x, size.y};
      // Local scale about the pivot: q -> pivotAt + s * (q - pivotAt), then the parent's mapping.
      const Vec3 ls = o->localScale();
      const Vec2 s(ls.x, ls.y);
      mine.offset = xf.offset + xf.scale * (pivotAt * (Vec2(1) - s));
      mine.scale = xf.scale * s;
    }
  nodes.push_back({o, canvas, local, mine.apply(local), mine, mask});
  for (SceneObject* ch : o->children()) visit(ch, canvas, local, mine, false);
}

UiModule::Impl::Hit UiModule::Impl::hitTest(Vec2 p) const {
  Hit hit;
  // Nothing off the screen takes the pointer: a widget scrolled out of view cannot be pressed.
  if (!screen.contains(p)) return hit;
  const Node* top = nullptr;
  for (auto it = nodes.rbegin(); it != nodes.rend() && !top; ++it) {
    const SceneObject& o = *it->obj;
    if (!it->screen.contains(p)) continue;
    bool blocks = liveComponent<Slider>(kinds, o) || liveComponent<ScrollBar>(kinds, o);
    if (!blocks) eachLive<Button>(kinds, o, [&](const Button& b) { blocks = blocks || b.blocksPointer; });
    if (!blocks) eachLive<Image>(kinds, o, [&](const Image& im) { blocks = blocks || im.blocksPointer; });
    if (blocks) top = &*it;
  }
  if (!top) return hit;
  hit.blocker = top->obj;
  // The press goes to the nearest widget that handles it, from the blocker up to its canvas: the icon
  // or the label inside a button presses the button.
  const SceneObject* canvasObj = &top->canvas->object();
  for (SceneObject* o = top->obj; o; o = o == canvasObj ? nullptr : o->parent()) {
    if ((hit.button = liveComponent<Button>(kinds, *o))) break;
    if ((hit.slider = liveComponent<Slider>(kinds, *o))) break;
    if ((hit.bar = liveComponent<ScrollBar>(kinds, *o))) break;
  }
  return hit;
}

void UiModule::Impl::dragSliderTo(Slider& s, Vec2 p) {
  const Node* n = node(s.object());
  if (!n) return;
  const float t = std::clamp(trackFraction(n->screen, directionOf(s, s.direction), p), 0.0f, 1.0f);
  s.setValue(s.minValue + t * (s.maxValue - s.minValue));
}

void UiModule::Impl::dragBarTo(ScrollBar& b, Vec2 p) {
  const Node* n = node(b.object());
  if (!n) return;
  const Direction d = directionOf(b, b.direction);
  const float free = 1 - std::clamp(b.handleSize, 0.0f, 1.0f);
  if (free <= 0) return;
  const float moved = trackFraction(n->screen, d, p) - trackFraction(n->screen, d, barStartPointer);
  b.setValue(barStartValue + moved / free);
}

// ---------------------------------------------------------------- the module

UiModule::UiModule(World& w) : impl_(std::make_unique<Impl>()) {
  impl_->world = &w;
}
UiModule::~UiModule() = default;

UiModule& installUi(World& w) {
  if (auto* m = w.module<UiModule>()) return *m;
  UiModule& m = w.addModule(std::make_unique<UiModule>(w));
  // Canvases that went live before the module existed never told it.
  for (Canvas* c : w.findComponents<Canvas>())
    if (c->live()) m.addCanvas(c);
  return m;
}

void UiModule::setScreenSize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

void UiModule::addCanvas(Canvas* c) {
  if (std::find(impl_->canvases.begin(), impl_->canvases.end(), c) == impl_->canvases.end())
    impl_->canvases.push_back(c);
}

void UiModule::removeCanvas(Canvas* c) {
  auto& v = impl_->canvases;
  v.erase(std::remove(v.begin(), v.end(), c), v.end());
}

float UiModule::canvasScale(const Canvas* c) const {
  if (c) return c->scaleFor(float(width_), float(height_));
  return std::min(width_ / kRefWidth, height_ / kRefHeight);
}

Vec2 UiModule::screenToCanvas(Vec2 screen, const Canvas* c) const {
  return screen / canvasScale(c);
}
Vec2 UiModule::canvasToScreen(Vec2 canvas, const Canvas* c) const {
  return canvas * canvasScale(c);
}

bool UiModule::textArea(Rect r, std::string_view text) {
  if (!inInterface_) return false;
  Impl& m = *impl_;
  if (m.pendingAreaCount == m.pendingAreas.size()) m.pendingAreas.emplace_back();
  Impl::Area& a = m.pendingAreas[m.pendingAreaCount++];
  a.r = r;
  a.text.assign(text);
  return true;
}

bool UiModule::drawImmediate(DrawItem item) {
  if (!inInterface_) return false;
  Impl& m = *impl_;
  if (m.pendingItemCount == m.pendingItems.size()) m.pendingItems.emplace_back();
  m.pendingItems[m.pendingItemCount++] = std::move(item);
  return true;
}

void UiModule::toast(std::string text, double seconds) {
  if (!(seconds > 0)) return;
  impl_->toasts.push_back({std::move(text), impl_->world->realTime() + seconds});
}

bool UiModule::screenRect(const SceneObject& o, Rect* out) {
  impl_->layout(width_, height_);
  const Impl::Node* n = impl_->node(o);
  if (!n) return false;
  if (out) *out = n->screen;
  return true;
}

SceneObject* UiModule::widgetAt(Vec2 screen) {
  impl_->layout(width_, height_);
  return impl_->hitTest(screen).blocker;
}

bool UiModule::click(Button& b, std::string* why) {
  auto fail = [&](std::string m) {
    if (why) *why = std::move(m);
    return false;
  };
  const std::string name = objectPath(&b.object());
  if (!b.object().active()) return fail(name + " is inactive");
  if (!b.live()) return fail(name + ": its button is disabled");
  if (!b.interactable) return fail(name + " is not interactable");
  impl_->layout(width_, height_);
  const Impl::Node* n = impl_->node(b.object());
  if (!n) return fail(name + " is not on a live canvas");
  if (n->screen.w <= 0 || n->screen.h <= 0) return fail(name + " has no area on the screen");
  // The press lands in the middle of the part that shows.
  const Rect& sc = impl_->screen;
  const float x0 = std::max(n->screen.x, sc.x), y0 = std::max(n->screen.y, sc.y);
  const float x1 = std::min(n->screen.right(), sc.right()), y1 = std::min(n->screen.bottom(), sc.bottom());
  if (x1 <= x0 || y1 <= y0) return fail(name + " is out of view");
  const Impl::Hit hit = impl_->hitTest({(x0 + x1) / 2, (y0 + y1) / 2});
  if (hit.button != &b) {
    if (!hit.blocker) return fail(name + " does not take the pointer");
    return fail(name + " is covered by " + objectPath(hit.blocker));
  }
  b.fireClick();
  return true;
}

void UiModule::frameStart(World& w) {
  const InputModule* in = w.module<InputModule>();
  if (!in) return;
  struct {
    Vec2 position;
    bool held, pressed, released;
  } p{in->pointerPosition(), in->pointerHeld(), in->pointerPressed(), in->pointerReleased()};
  Impl& m = *impl_;
  const bool busy = p.pressed || p.released || m.pressedButton || m.dragSlider || m.dragBar;
  if (!busy) return;
  m.layout(width_, height_);

  if (p.pressed) {
    m.pressedButton.reset();
    m.dragSlider.reset();
    m.dragBar.reset();
    const Impl::Hit hit = m.hitTest(p.position);
    pressOnWidget_ = hit.blocker != nullptr;
    if (hit.button && hit.button->interactable) {
      m.pressedButton = hit.button;
    } else if (hit.slider && hit.slider->interactable) {
      m.dragSlider = hit.slider;
      m.dragSliderTo(*hit.slider, p.position);
    } else if (hit.bar && hit.bar->interactable) {
      m.dragBar = hit.bar;
      m.barStartValue = hit.bar->value;
      m.barStartPointer = p.position;
    }
  } else if (p.held) {
    // A value-changed binding may have rearranged the widgets: lay out again only when it matters.
    if (Slider* s = m.dragSlider.get(); s && s->live() && s->interactable) m.dragSliderTo(*s, p.position);
    if (ScrollBar* b = m.dragBar.get(); b && b->live() && b->interactable) m.dragBarTo(*b, p.position);
  }

  m.pressedOver = false;
  if (Button* b = m.pressedButton.get()) m.pressedOver = m.hitTest(p.position).button == b;

  if (p.released || !p.held) {
    Button* b = m.pressedButton.get();
    const bool click = p.released && b && b->live() && b->interactable && m.pressedOver;
    m.pressedButton.reset();
    m.dragSlider.reset();
    m.dragBar.reset();
    m.pressedOver = false;
    pressOnWidget_ = false;
    if (click) b->fireClick();
  }
}

void UiModule::interfaceStart(World&) {
  inInterface_ = true;
  impl_->pendingAreaCount = 0;
  impl_->pendingItemCount = 0;
}

void UiModule::interfaceEnd(World&) {
  inInterface_ = false;
  Impl& m = *impl_;
  std::swap(m.shownAreas, m.pendingAreas);
  m.shownAreaCount = std::exchange(m.pendingAreaCount, 0);
  std::swap(m.shownItems, m.pendingItems);
  m.shownItemCount = std::exchange(m.pendingItemCount, 0);
}

void UiModule::frameEnd(World& w) {
  const double now = w.realTime();
  auto& t = impl_->toasts;
  t.erase(std::remove_if(t.begin(), t.end(), [&](const Impl::Toast& x) { return x.until <= now; }), t.end());
}

void UiModule::sceneClosed(World&) {
  impl_->pressedButton.reset();
  impl_->dragSlider.reset();
  impl_->dragBar.reset();
  impl_->pendingAreaCount = impl_->shownAreaCount = 0;
  impl_->pendingItemCount = impl_->shownItemCount = 0;
  pressOnWidget_ = false;
  activity_ = false;
}

// ---------------------------------------------------------------- the draw list

void UiModule::Impl::emitNode(const Node& n) {
  const SceneObject& o = *n.obj;
  const float fontScale = std::abs(n.xf.scale.y);
  const float lineScale = std::min(std::abs(n.xf.scale.x), std::abs(n.xf.scale.y));
  auto item = [&](DrawKind k) {
    DrawItem d;
    d.kind = k;
    d.objectId = o.id();
    d.rect = n.screen;
    return d;
  };

  // Only what can show is drawn: a widget off the screen (a list row scrolled out of view) adds nothing.
  // Only texts, images and slider handles reach past their rectangle.
  const bool rectShows = onScreen(n.screen);
  if (!(n.kinds & (rectShows ? 0xff : kLabelKind | kImageKind | kSliderKind))) return;
  eachLive<Button>(kinds, o, [&](Button& b) {
    const Color c = !b.interactable                        ? b.disabledColor
                    : (pressedButton == &b && pressedOver) ? b.pressedColor
                                                           : b.normalColor;
    if (c.a <= 0 || !rectShows) return;
    DrawItem d = item(DrawKind::Rect);
    d.color = c;
    d.radius = b.cornerRadius * lineScale;
    list.items.push_back(std::move(d));
  });

  eachLive<Image>(kinds, o, [&](Image& image) {
    Image* im = &image;
    Shape shape = Shape::Rect;
    if (!parseShape(im->shape, &shape))
      warnOnce(*im, "unknown image shape \"" + im->shape + "\", drawing a rect");
    const float thick = std::max(0.0f, im->thickness) * lineScale;
    // A turned triangle reaches the circle about its rectangle; a ring's line may overhang by its width.
    const float turn = shape == Shape::Triangle ? std::hypot(n.screen.w, n.screen.h) / 2 : 0;
    if (!onScreen(grown(n.screen, thick + turn, thick + turn))) return;
    if (shape == Shape::Reticle) {
      const Vec2 c = n.screen.center();
      DrawItem h = item(DrawKind::Line);
      h.color = im->color;
      h.thickness = thick;
      DrawItem v = h;
      h.from = {n.screen.x, c.y};
      h.to = {n.screen.right(), c.y};
      v.from = {c.x, n.screen.y};
      v.to = {c.x, n.screen.bottom()};
      list.items.push_back(std::move(h));
      list.items.push_back(std::move(v));
      return;
    }
    DrawItem d = item(DrawKind::Image);
    d.color = im->color;
    d.shape = shape == Shape::Circle     ? ImageShape::Circle
              : shape == Shape::Ring     ? ImageShape::Ring
              : shape == Shape::Vignette ? ImageShape::Vignette
              : shape == Shape::Triangle ? ImageShape::Triangle
                                         : ImageShape::Rect;
    d.fill = std::isnan(im->fillAmount) ? 0.0f : std::clamp(im->fillAmount, 0.0f, 1.0f);
    d.clip = n.screen;
    d.clip.w = n.screen.w * d.fill;
    d.thickness = thick;
    d.angle = im->angle;
    list.items.push_back(std::move(d));
  });

  if (Slider* s = liveComponent<Slider>(kinds, o)) {
    const Direction dir = directionOf(*s, s->direction);
    const float t = s->normalized();
    DrawItem d = item(DrawKind::Slider);
    d.trackColor = s->trackColor;
    d.fillColor = s->fillColor;
    d.handleColor = s->handleColor;
    d.fillRect = alongTrack(n.screen, dir, 0, t);
    // A square handle as thick as the track, centred on the value's point.
    const float side = horizontal(dir) ? n.screen.h : n.screen.w;
    const Rect at = alongTrack(n.screen, dir, t, t);
    const Vec2 c = at.center();
    d.handleRect = {c.x - side / 2, c.y - side / 2, side, side};
    if (onScreen(bounds(n.screen, d.handleRect))) list.items.push_back(std::move(d));
  }

  if (ScrollBar* b = liveComponent<ScrollBar>(kinds, o)) {
    const Direction dir = directionOf(*b, b->direction);
    const float hs = std::clamp(b->handleSize, 0.0f, 1.0f);
    const float start = std::clamp(b->value, 0.0f, 1.0f) * (1 - hs);
    DrawItem d = item(DrawKind::ScrollBar);
    d.trackColor = b->trackColor;
    d.handleColor = b->handleColor;
    d.handleRect = alongTrack(n.screen, dir, start, start + hs);
    d.radius = 4 * lineScale;
    if (rectShows) list.items.push_back(std::move(d));
  }

  eachLive<Label>(kinds, o, [&](Label& label) {
    Label* l = &label;
    if (l->text.empty()) return;
    const float fontSize = std::max(0.0f, l->fontSize) * fontScale;
    TextAlign align = TextAlign::Left;
    TextVAlign valign = TextVAlign::Middle;
    if (!parseAlign(l->alignment, &align)) warnOnce(*l, "unknown alignment \"" + l->alignment + "\"");
    if (!parseVAlign(l->verticalAlignment, &valign))
      warnOnce(*l, "unknown vertical alignment \"" + l->verticalAlignment + "\"");
    if (!onScreen(textReach(n.screen, l->text, fontSize, l->wrap, align, valign))) return;
    DrawItem d = item(DrawKind::Text);
    assignText(d, l->text);
    d.color = l->color;
    d.fontSize = fontSize;
    d.align = align;
    d.valign = valign;
    d.wrapWidth = l->wrap ? n.screen.w : 0;
    list.items.push_back(std::move(d));
  });
}

const DrawList& UiModule::drawList() {
  Impl& m = *impl_;
  m.layout(width_, height_);
  m.list.screenWidth = width_;
  m.list.screenHeight = height_;
  // The texts of the last list keep their buffers for this one.
  for (DrawItem& d : m.list.items)
    if (d.text.capacity() > 15) m.spareTexts.push_back(std::move(d.text));
  m.list.items.clear();
  for (const Impl::Node& n : m.nodes) m.emitNode(n);

  // The immediate-mode pass draws over the widgets, in reference pixels scaled like a canvas.
  const float s = canvasScale(nullptr);
  for (size_t i = 0; i < m.shownAreaCount; ++i) {
    const Impl::Area& a = m.shownAreas[i];
    DrawItem box;
    box.kind = DrawKind::Rect;
    box.rect = {a.r.x * s, a.r.y * s, a.r.w * s, a.r.h * s};
    box.color = {0.05f, 0.05f, 0.05f, 0.75f};
    box.radius = 4 * s;
    const float pad = 6 * s;
    DrawItem text;
    text.kind = DrawKind::Text;
    text.rect = {box.rect.x + pad, box.rect.y + pad, std::max(0.0f, box.rect.w - 2 * pad),
                 std::max(0.0f, box.rect.h - 2 * pad)};
    m.assignText(text, a.text);
    text.color = {1, 1, 1, 1};
    text.fontSize = 16 * s;
    text.align = TextAlign::Left;
    text.valign = TextVAlign::Top;
    text.wrapWidth = text.rect.w;
    m.list.items.push_back(std::move(box));
    m.list.items.push_back(std::move(text));
  }
  for (size_t i = 0; i < m.shownItemCount; ++i) m.list.items.push_back(m.shownItems[i]);

  // Toasts stack upwards from near the bottom edge, newest lowest.
  float y = height_ - 90 * s;
  for (auto it = m.toasts.rbegin(); it != m.toasts.rend(); ++it) {
    DrawItem t;
    t.kind = DrawKind::Text;
    t.rect = {0, y, float(width_), 30 * s};
    m.assignText(t, it->text);
    t.color = {1, 1, 1, 1};
    t.fontSize = 20 * s;
    t.align = TextAlign::Center;
    t.valign = TextVAlign::Middle;
    t.wrapWidth = width_ * 0.8f;
    t.background = {0.1f, 0.1f, 0.1f, 0.85f};
    t.radius = 10 * s;
    m.list.items.push_back(std::move(t));
    y -= 50 * s;
  }

  // The activity indicator: a ring of dots, one bright dot walking round ten times a second.
  if (activity_) {
    constexpr int kDots = 8;
    const Vec2 c(width_ * 0.5f, height_ * 0.5f);
    const float ring = 28 * s, dot = 10 * s;
    const int lit = int(std::fmod(m.world->realTime() * 10, kDots));
    for (int i = 0; i < kDots; ++i) {
      const float a = float(i) / kDots * 6.2831853f;
      const int age = (lit - i + kDots) % kDots;
      DrawItem d;
      d.kind = DrawKind::Image;
      d.shape = ImageShape::Circle;
      d.rect = {c.x + ring * std::sin(a) - dot / 2, c.y - ring * std::cos(a) - dot / 2, dot, dot};
      d.clip = d.rect;
      d.color = {1, 1, 1, 1.0f - 0.1f * age};
      m.list.items.push_back(std::move(d));
    }
  }
  return m.list;
}

}  // namespace rl
