// SPDX-License-Identifier: MIT
// The interface module's layout: every live widget of every live canvas in draw order, placed in canvas
// units and mapped to the screen; of a row list's children only those whose rows show.
#include <algorithm>
#include <cmath>

#include "platform/core/object.h"
#include "platform/ui/ui_internal.h"

namespace rl {

using namespace ui_detail;

namespace {

using Row = UiModule::Impl::Row;

// The first UiRect of an object (live or not) and the kinds of all its components.
const UiRect* rectAndKinds(KindCache& kinds, const SceneObject& o, uint16_t* mask) {
  const UiRect* rect = nullptr;
  *mask = 0;
  for (const auto& c : o.components()) {
    const uint16_t k = kinds.of(*c);
    if ((k & kRectKind) && !rect) rect = static_cast<const UiRect*>(c.get());
    *mask |= k;
  }
  return rect;
}

// Where an object sits in its parent's rectangle (canvas units) and its own mapping to the screen.
void place(const SceneObject& o, const UiRect* r, const Rect& parent, const Xform& xf, bool root,
           const Row* row, Rect* local, Xform* mine) {
  *local = row ? row->slot : parent;
  *mine = xf;
  if (root || !r) return;
  const Vec2 pmin(parent.x, parent.y), psize(parent.w, parent.h);
  const Vec2 amin = pmin + r->anchorMin * psize, amax = pmin + r->anchorMax * psize;
  const Vec2 size = (amax - amin) + r->size;
  const Vec3 lp = o.localPosition();
  Vec2 offset(lp.x, lp.y);
  if (row) offset += row->shift;
  const Vec2 pivotAt = amin + (amax - amin) * r->pivot + offset;
  const Vec2 pos = pivotAt - r->pivot * size;
  *local = {pos.x, pos.y, size.x, size.y};
  // Local scale about the pivot: q -> pivotAt + s * (q - pivotAt), then the parent's mapping.
  const Vec3 ls = o.localScale();
  const Vec2 s(ls.x, ls.y);
  mine->offset = xf.offset + xf.scale * (pivotAt * (Vec2(1) - s));
  mine->scale = xf.scale * s;
}

// Row i of a list whose rectangle is l: the shift of its local position and its row.
Row rowAt(UiModule::Impl::RowStep step, const Rect& l, size_t index) {
  const float spacing = step.spacing;
  const float k = static_cast<float>(index) * spacing;
  switch (step.dir) {
    case Direction::TopToBottom:
      return {{0, k}, {l.x, l.y + k, l.w, spacing}};
    case Direction::BottomToTop:
      return {{0, -k}, {l.x, l.bottom() - spacing - k, l.w, spacing}};
    case Direction::LeftToRight:
      return {{k, 0}, {l.x + k, l.y, spacing, l.h}};
    case Direction::RightToLeft:
      return {{-k, 0}, {l.right() - spacing - k, l.y, spacing, l.h}};
  }
  return {};
}

}  // namespace

UiModule::Impl::RowStep UiModule::Impl::rowStep(const RowList& rows) {
  float sp = rows.spacing;
  if (!(sp >= 0) || !std::isfinite(sp)) {
    warnOnce(rows, "spacing is not a length of 0 or more, using 0");
    sp = 0;
  }
  return {directionOf(rows, rows.direction), sp};
}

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
    const float s = c->scaleFor(float(width), float(height)) * scale;
    Xform xf{Vec2(0), Vec2(s)};
    visit(&c->object(), c, Rect{0, 0, width / s, height / s}, xf, true, nullptr, Inherited{});
  }
}

void UiModule::Impl::visit(SceneObject* o, Canvas* canvas, const Rect& parent, const Xform& xf, bool root,
                           const Row* row, Inherited from) {
  if (!o->active() || o->removing()) return;
  uint16_t mask = 0;
  const UiRect* rect = rectAndKinds(kinds, *o, &mask);
  Rect local;
  Xform mine;
  place(*o, rect, parent, xf, root, row, &local, &mine);
  if (mask & kFadeKind)
    eachLive<Fade>(kinds, *o, [&](const Fade& f) {
      from.alpha *= std::isnan(f.alpha) ? 1.0f : std::clamp(f.alpha, 0.0f, 1.0f);
      from.mouseThrough = from.mouseThrough || f.mouseThrough;
    });
  nodes.push_back({o, canvas, local, mine.apply(local), mine, mask, from.alpha, from.mouseThrough});
  if (mask & kRowListKind)
    if (const RowList* rows = liveComponent<RowList>(kinds, *o))
      return visitRows(*o, *rows, canvas, local, mine, from);
  for (SceneObject* ch : o->children()) visit(ch, canvas, local, mine, false, nullptr, from);
}

void UiModule::Impl::visitRows(const SceneObject& list, const RowList& rows, Canvas* canvas,
                               const Rect& local, const Xform& xf, Inherited from) {
  const std::vector<SceneObject*>& children = list.children();
  const size_t n = children.size();
  if (n == 0) return;
  // The rows are evenly spaced along one screen axis: the ones that may show are worked out from the
  // first row and the step, with a margin for rounding, and each of those is then checked on its own.
  size_t first = 0, last = n;
  const RowStep step = rowStep(rows);
  const bool across = horizontal(step.dir);
  const bool back = step.dir == Direction::RightToLeft || step.dir == Direction::BottomToTop;
  const Rect a = xf.apply(rowAt(step, local, 0).slot);
  const double start = across ? a.x : a.y, len = across ? a.w : a.h;
  const double scaleAlong = across ? xf.scale.x : xf.scale.y,
               offsetAlong = across ? xf.offset.x : xf.offset.y;
  const double base = across ? (back ? local.right() : local.x) : (back ? local.bottom() : local.y);
  // The step from the values themselves: a difference of two rounded positions far from the origin
  // would be off by their rounding, times the index.
  const double delta = scaleAlong * double(step.spacing) * (back ? -1 : 1);
  const double lo = across ? screen.x : screen.y, hi = across ? screen.right() : screen.bottom();
  // A row's rectangle in floats strays from start + i * delta by a few units in the last place of the
  // largest value its arithmetic passes through.
  const double largest = 1 + std::abs(offsetAlong) +
                         std::abs(scaleAlong) * (std::abs(base) + (double(n) + 1) * double(step.spacing)) +
                         std::abs(start) + len + std::abs(lo) + std::abs(hi);
  const double margin = 2 + std::ceil(1e-5 * largest / std::abs(delta));
  // Row i spans [start + i * delta, start + i * delta + len] and shows when that overlaps (lo, hi).
  double t0 = (lo - len - start) / delta, t1 = (hi - start) / delta;
  if (t0 > t1) std::swap(t0, t1);
  if (std::isfinite(margin) && margin < double(n) && std::isfinite(t0) && std::isfinite(t1)) {
    first = static_cast<size_t>(std::clamp(std::floor(t0) - margin, 0.0, double(n)));
    last = static_cast<size_t>(std::clamp(std::ceil(t1) + margin + 1, 0.0, double(n)));
  }
  for (size_t i = first; i < last; ++i) {
    const Row row = rowAt(step, local, i);
    if (onScreen(xf.apply(row.slot))) visit(children[i], canvas, local, xf, false, &row, from);
  }
}

bool UiModule::Impl::placeAlone(const SceneObject& o, Node* out) {
  std::vector<const SceneObject*>& chain = aloneChain;
  chain.clear();
  for (const SceneObject* p = &o; p; p = p->parent()) chain.push_back(p);
  // The outermost live canvas roots the tree, as in the layout.
  size_t top = chain.size();
  Canvas* canvas = nullptr;
  for (size_t i = chain.size(); i-- > 0 && !canvas;)
    if ((canvas = liveComponent<Canvas>(kinds, *chain[i]))) top = i;
  if (!canvas || std::find(canvases.begin(), canvases.end(), canvas) == canvases.end()) return false;
  for (size_t i = 0; i <= top; ++i)
    if (!chain[i]->active() || chain[i]->removing()) return false;
  const float s = canvas->scaleFor(screen.w, screen.h) * scale;
  Rect parent{0, 0, screen.w / s, screen.h / s};
  Xform xf{Vec2(0), Vec2(s)};
  for (size_t i = top + 1; i-- > 0;) {
    const SceneObject& cur = *chain[i];
    uint16_t mask = 0;
    const UiRect* r = rectAndKinds(kinds, cur, &mask);
    Row row;
    const Row* inRow = nullptr;
    if (i < top)
      if (const RowList* rows = liveComponent<RowList>(kinds, *chain[i + 1])) {
        const std::vector<SceneObject*>& sib = chain[i + 1]->children();
        row = rowAt(rowStep(*rows), parent, size_t(std::find(sib.begin(), sib.end(), &cur) - sib.begin()));
        inRow = &row;
      }
    Rect local;
    Xform mine;
    place(cur, r, parent, xf, i == top, inRow, &local, &mine);
    if (i == 0) *out = {const_cast<SceneObject*>(&o), canvas, local, mine.apply(local), mine, mask};
    parent = local;
    xf = mine;
  }
  return true;
}

bool UiModule::Impl::screenRectOf(const SceneObject& o, Rect* out) {
  if (const Node* n = node(o)) {
    if (out) *out = n->screen;
    return true;
  }
  Node alone{};
  if (!placeAlone(o, &alone)) return false;
  if (out) *out = alone.screen;
  return true;
}

}  // namespace rl
