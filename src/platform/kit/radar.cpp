// SPDX-License-Identifier: MIT
#include <cmath>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/kit/kit.h"
#include "platform/ui/ui.h"

namespace rl {

std::vector<Vec2> Radar::dots() const {
  std::vector<Vec2> out;
  dots(out);
  return out;
}

void Radar::dots(std::vector<Vec2>& out) const {
  out.clear();
  if (!(range > 0)) return;
  SceneObject& me = object();
  const Vec3 centre = me.position();
  // The radar turns with the player: straight ahead is up on the screen.
  Vec3 f = me.forward();
  f.y = 0;
  if (glm::dot(f, f) < 1e-10f) {
    // Looking straight down (or up): the top of the head points ahead (or behind).
    f = me.up() * (me.forward().y < 0 ? 1.0f : -1.0f);
    f.y = 0;
  }
  if (glm::dot(f, f) < 1e-10f) f = kForward;
  f = glm::normalize(f);
  const Vec2 ahead{f.x, f.z}, right{-f.z, f.x};
  const SceneObject* self = me.root();
  world().findAllWithTag(enemyTag, tagged_);
  for (SceneObject* e : tagged_) {
    if (e == self || e->isDescendantOf(self)) continue;  // the player never shows on its own radar
    const Vec3 d3 = e->position() - centre;
    const Vec2 d{d3.x, d3.z};
    if (glm::dot(d, d) > range * range) continue;
    // Screen axes: x right, y down.
    out.push_back(Vec2(glm::dot(d, right), -glm::dot(d, ahead)) / range);
  }
}

void Radar::onInterface() {
  UiModule* ui = world().module<UiModule>();
  if (!ui) return;
  // The area is in pixels of the reference resolution, scaled like the text areas.
  const float s = ui->canvasScale(nullptr);
  const Rect box{area.x * s, area.y * s, area.z * s, area.w * s};
  const Vec2 c = box.center();
  const float r = std::min(box.w, box.h) * 0.5f;

  DrawItem ring;
  ring.kind = DrawKind::Image;
  ring.shape = ImageShape::Ring;
  ring.rect = {c.x - r, c.y - r, 2 * r, 2 * r};
  ring.clip = ring.rect;
  ring.color = {0.6f, 1.0f, 0.6f, 0.8f};
  ring.thickness = 2 * s;
  ring.objectId = object().id();
  ui->drawImmediate(ring);

  DrawItem me = ring;
  me.shape = ImageShape::Circle;
  me.color = {0.6f, 1.0f, 0.6f, 1};
  const float mr = 3 * s;
  me.rect = {c.x - mr, c.y - mr, 2 * mr, 2 * mr};
  me.clip = me.rect;
  ui->drawImmediate(me);

  const float dr = 4 * s;
  dots(dots_);
  for (Vec2 d : dots_) {
    DrawItem dot = me;
    dot.color = {1.0f, 0.25f, 0.2f, 1};
    const Vec2 p = c + d * r;
    dot.rect = {p.x - dr, p.y - dr, 2 * dr, 2 * dr};
    dot.clip = dot.rect;
    ui->drawImmediate(dot);
  }
}

}  // namespace rl
