// SPDX-License-Identifier: MIT
#include "platform/paths/path_follower.h"

#include <algorithm>
#include <cmath>
#include <glm/gtx/norm.hpp>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/paths/paths.h"
#include "platform/physics/physics.h"

namespace rl {

// Moves an object along a WaypointPath, one segment after another. begin checks the settings and
// fills route_ with the waypoint indices of one pass, and enterSegment measures the segment at
// pos_. Each frame advance adds time and calls arrive when a segment is used up; arrive fires the
// waypoint's events and enters the next segment or has nextPass lay out a new route. place then
// turns the time into a position and a heading. Nothing moves until begin has succeeded and set
// ready_, and stopped_ or paused_ halts the motion.
LoopType parseLoopType(const std::string& s) {
  if (s == "none") return LoopType::None;
  if (s == "loop") return LoopType::Loop;
  if (s == "pingPong") return LoopType::PingPong;
  if (s == "random") return LoopType::Random;
  if (s == "yoyo") return LoopType::Yoyo;
  return LoopType::Invalid;
}

Easing parseEasing(const std::string& s) {
  if (s == "linear") return Easing::Linear;
  if (s == "easeIn") return Easing::EaseIn;
  if (s == "easeOut") return Easing::EaseOut;
  if (s == "easeInOut") return Easing::EaseInOut;
  return Easing::Invalid;
}

float ease(Easing e, float u) {
  // The clamp keeps time outside the segment from overshooting. Each curve maps 0 to 0 and 1 to 1,
  // so segments still meet at their waypoints; at 0.25, easeIn gives 0.0625, easeOut 0.4375 and
  // easeInOut about 0.156.
  u = std::clamp(u, 0.0f, 1.0f);
  switch (e) {
    case Easing::EaseIn:
      return u * u;
    case Easing::EaseOut:
      return 1 - (1 - u) * (1 - u);
    case Easing::EaseInOut:
      return u * u * (3 - 2 * u);
    default:
      return u;
  }
}

namespace {

std::string who(const PathFollower& f) {
  return "PathFollower on " + printable(f.object().path());
}

}  // namespace

void PathFollower::onStart() {
  begin();
}

void PathFollower::begin() {
  // The flags are set to halted first, so each error return below leaves a follower that advance
  // ignores.
  ready_ = false;
  stopped_ = true;
  ended_ = false;
  loop_ = parseLoopType(loopType);
  easing_ = parseEasing(easing);
  Log& log = world().log();
  if (loop_ == LoopType::Invalid) {
    log.error(who(*this) + ": unknown loop type \"" + printable(loopType) +
              "\" (none, loop, pingPong, random or yoyo); it stays where it is");
    return;
  }
  if (easing_ == Easing::Invalid) {
    log.error(who(*this) + ": unknown easing \"" + printable(easing) +
              "\" (linear, easeIn, easeOut or easeInOut); it stays where it is");
    return;
  }
  WaypointPath* p = path.get();
  if (!p) {
    log.error(who(*this) + ": no path; it stays where it is");
    return;
  }
  if (!p->usable()) {
    log.error(who(*this) + ": the path " + printable(p->object().path()) +
              " has fewer than two waypoints; it stays where it is");
    return;
  }
  const int n = p->count();
  const int start = std::clamp(startWaypoint, 0, n - 1);
  route_.clear();
  if (start == n - 1) {
    // Starting on the last waypoint: the first pass is already over.
    route_.push_back(start);
    pos_ = 0;
    from_ = to_ = start;
    stopped_ = false;
    ready_ = true;
    object().setPosition(p->point(start));
    nextPass();
    // Without a loop nextPass has already ended the follower, and the end action may have changed
    // it too, so the state is checked again.
    if (ready_ && !stopped_) place(true, 0);
    return;
  }
  // With 4 waypoints and start 1 the route is 1, 2, 3. The start is below the last waypoint here,
  // so there are at least the two entries enterSegment needs.
  for (int i = start; i < n; ++i) route_.push_back(i);
  pos_ = 0;
  facingBack_ = false;
  stopped_ = false;
  ready_ = true;
  enterSegment();
  place(true, 0);
}

// Fills table_ with the distance from the segment's start to each of kSamples evenly spaced curve
// parameters. Equal steps of the parameter need not cover equal distances, so place uses the table
// to keep the speed even. The length is a sum of straight chords. Requires pos_ + 1 to be inside
// route_.
void PathFollower::enterSegment() {
  from_ = route_[pos_];
  to_ = route_[pos_ + 1];
  const WaypointPath& p = *path;
  Vec3 prev = p.segmentPoint(from_, to_, 0, closed());
  table_[0] = 0;
  for (int k = 1; k <= kSamples; ++k) {
    const Vec3 q = p.segmentPoint(from_, to_, static_cast<float>(k) / kSamples, closed());
    table_[static_cast<size_t>(k)] = table_[static_cast<size_t>(k - 1)] + glm::length(q - prev);
    prev = q;
  }
  segLength_ = table_[kSamples];
  segTime_ = 0;
}

void PathFollower::onUpdate() {
  advance(static_cast<float>(world().deltaTime()));
}

void PathFollower::advance(float dt) {
  // Written as a negated comparison so that a NaN time step is refused along with zero and
  // negative ones.
  if (!ready_ || stopped_ || !(dt > 0)) return;
  if (!path) {
    world().log().error(who(*this) + ": its path is gone; it stops");
    stopped_ = true;
    return;
  }
  if (paused_) {
    if (!timedPause_) return;
    pauseLeft_ -= dt;
    if (pauseLeft_ > 0) return;
    paused_ = timedPause_ = false;
    // The part of the frame left after the pause is spent moving: with 0.01 s to wait and a frame
    // of 0.03 s, 0.02 s remain.
    dt = -pauseLeft_;
    pauseLeft_ = 0;
  }
  const float v = std::clamp(speed, 0.0f, kMaxSpeed);
  // Leaving here at zero speed also protects the division by v below.
  if (!(v > 0)) return;
  segTime_ += dt;
  // Each arrival starts a new segment; a path of zero-length segments must not spin here, so one
  // frame passes at most one lap of arrivals and drops the rest of its time.
  const int maxArrivals = path->count() + 2;
  for (int i = 0; i < maxArrivals && ready_ && !stopped_ && !paused_; ++i) {
    const float duration = segLength_ / v;
    if (segTime_ < duration) break;
    segTime_ -= duration;
    // arrive resets segTime_, so the surplus is saved and put back. A segment of length 1 at speed
    // 2 lasts 0.5 s; at 0.6 s, 0.1 s carries into the next. If the arrival stops or pauses the
    // follower, the surplus is dropped.
    const float carry = segTime_;
    arrive();
    if (!ready_ || stopped_ || paused_) break;
    segTime_ = carry;
    if (i == maxArrivals - 1) segTime_ = 0;
  }
  if (ready_ && path) place(false, dt);
}

void PathFollower::arrive() {
  ++arrivals_;
  const int wp = to_;
  ++pos_;
  // Until another segment is entered, from_ and to_ are both wp and the length is 0. If an event
  // stops the follower, place therefore sets it exactly on the waypoint.
  from_ = wp;
  segTime_ = 0;
  segLength_ = 0;
  fireEvent(wp);
  // An event may have stopped the follower or removed its path, so nothing found before the call
  // can be relied on.
  if (!ready_ || stopped_ || !path) return;
  if (pos_ + 1 < route_.size()) {
    enterSegment();
    return;
  }
  to_ = wp;
  nextPass();
}

void PathFollower::nextPass() {
  const int n = path->count();
  // Each new route begins where the last one ended, so the object does not jump. This must be read
  // before route_ is cleared.
  const int here = route_.empty() ? 0 : route_.back();
  route_.clear();
  switch (loop_) {
    case LoopType::Loop:
      // From the last waypoint round to the first, then along the whole path again.
      route_.push_back(here);
      // With 4 waypoints and here at 3, the route becomes 3, 0, 1, 2, 3.
      for (int i = (here + 1) % n, k = 0; k < n; i = (i + 1) % n, ++k) route_.push_back(i);
      break;
    case LoopType::PingPong:
    case LoopType::Yoyo: {
      // Back the other way: from here to whichever end it did not just come from.
      const bool atLast = here == n - 1;
      if (atLast)
        for (int i = n - 1; i >= 0; --i) route_.push_back(i);
      else
        for (int i = here; i < n; ++i) route_.push_back(i);
      // Both types walk the same route, but yoyo sets this flag so that place reverses the heading
      // and the object moves backwards on its return.
      if (loop_ == LoopType::Yoyo) facingBack_ = atLast;
      break;
    }
    case LoopType::Random: {
      route_.push_back(here);
      std::vector<int> rest;
      for (int i = 0; i < n; ++i)
        if (i != here) rest.push_back(i);
      // A Fisher-Yates shuffle from the back, which needs range to leave out its upper bound. The
      // current waypoint is not in rest, so the pass visits each other waypoint once and does not
      // begin by standing still.
      Random& r = world().random();
      for (size_t i = rest.size(); i > 1; --i)
        std::swap(rest[i - 1], rest[static_cast<size_t>(r.range(0, static_cast<int>(i)))]);
      route_.insert(route_.end(), rest.begin(), rest.end());
      break;
    }
    default: {
      route_.push_back(here);
      // The flags are set before the end action runs, so it sees a finished follower and may
      // restart it; the return leaves whatever it set untouched.
      ended_ = true;
      stopped_ = true;
      from_ = to_ = here;
      object().setPosition(path->point(here));
      if (PathEndAction* a = pathEndAction(world())) a->pathEnded(*this);
      return;
    }
  }
  pos_ = 0;
  enterSegment();
}

void PathFollower::fireEvent(int wp) {
  for (size_t i = 0; i < events.size(); ++i) {
    // An event without an entry in eventWaypoints belongs to the waypoint of its own index. With
    // three events and the single entry 4, they fire at waypoints 4, 1 and 2.
    const int at = i < eventWaypoints.size() ? eventWaypoints[i] : static_cast<int>(i);
    if (at != wp) continue;
    std::string why;
    if (!invoke(events[i], &why))
      world().log().warning(who(*this) + ": the event of waypoint " + std::to_string(wp) +
                            " did not run: " + printable(why));
  }
}

std::optional<float> PathFollower::groundBelow(const PhysicsModule& phys, Vec3 from) const {
  auto own = [this](const RayHit& h) {
    return h.object && (h.object.get() == &object() || h.object->isDescendantOf(&object()));
  };
  const float length = 2 * kProbe + kStepUp;
  // The single ray settles the usual case; all hits are collected only when the nearest is the
  // follower's own. Taking the first foreign hit then relies on raycastAll listing the nearest
  // first.
  auto first = phys.raycast(from, Vec3(0, -1, 0), length);
  if (!first) return std::nullopt;
  if (!own(*first)) return first->point.y;
  // Its own colliders (hit zones) are not ground: look past them.
  for (const RayHit& h : phys.raycastAll(from, Vec3(0, -1, 0), length))
    if (!own(h)) return h.point.y;
  return std::nullopt;
}

void PathFollower::place(bool turnAtOnce, float dt) {
  const WaypointPath& p = *path;
  float u = 1;
  float along = 0;
  if (segLength_ > 0) {
    const float v = std::clamp(speed, 0.0f, kMaxSpeed);
    const float duration = v > 0 ? segLength_ / v : 0;
    const float frac = duration > 0 ? ease(easing_, segTime_ / duration) : 1;
    along = frac * segLength_;
    // Arc length to curve parameter through the sampled table.
    size_t k = 1;
    while (k < kSamples && table_[k] < along) ++k;
    // Interpolates between the two samples around the distance: if table_[3] is 2, table_[4] is 4
    // and along is 3, w is 0.5 and u is 3.5 / kSamples. Equal samples would divide by zero, so w
    // is 1 there.
    const float a0 = table_[k - 1], a1 = table_[k];
    const float w = a1 > a0 ? (along - a0) / (a1 - a0) : 1;
    u = (static_cast<float>(k - 1) + std::clamp(w, 0.0f, 1.0f)) / kSamples;
  }
  Vec3 pos = from_ == to_ ? p.point(to_) : p.segmentPoint(from_, to_, u, closed());
  if (followGround) {
    if (auto* phys = world().module<PhysicsModule>()) {
      // From a step above where it stands now (so a roof overhead is not ground), else from high above
      // (the first frame, or ground far above the path).
      const float y0 = std::max(pos.y, object().position().y);
      // The first height with ground below it wins. If neither finds any, the object keeps the
      // height of the path.
      for (float above : {y0 + kStepUp, pos.y + kProbe}) {
        if (auto ground = groundBelow(*phys, Vec3(pos.x, above, pos.z))) {
          pos.y = *ground + groundOffset;
          break;
        }
      }
    }
  }
  object().setPosition(pos);
  if (!lookAlongPath || from_ == to_) return;
  constexpr float kStep = 1.0f / 64;
  // The heading comes from a short chord of the curve. Holding u0 back keeps its far end on the
  // segment: at u = 1 the chord runs from 63/64 to 1.
  const float u0 = std::min(u, 1 - kStep);
  Vec3 dir = p.segmentPoint(from_, to_, u0 + kStep, closed()) - p.segmentPoint(from_, to_, u0, closed());
  if (facingBack_) dir = -dir;
  if (upright) dir.y = 0;
  // A direction of no length, such as a vertical segment flattened by upright, cannot be
  // normalized, so the object keeps its rotation.
  if (glm::length2(dir) < 1e-12f) return;
  const Quat want = lookRotation(glm::normalize(dir));
  const Quat have = object().rotation();
  if (turnAtOnce || !(turnRate > 0)) {
    object().setRotation(want);
    return;
  }
  // The dot product of two unit quaternions is the cosine of half the angle between them. q and -q
  // are the same rotation, hence abs, and min keeps rounding from pushing acos out of its domain.
  const float cosHalf = std::min(1.0f, std::abs(glm::dot(have, want)));
  const float angle = glm::degrees(2 * std::acos(cosHalf));
  const float step = turnRate * dt;
  // At turnRate 90 a frame of 0.1 s allows 9 degrees, so a 45 degree turn is blended by 0.2.
  // Flipping the sign of want makes slerp take the shorter way round.
  object().setRotation(angle <= step || angle < 1e-4f
                           ? want
                           : glm::slerp(have, glm::dot(have, want) < 0 ? -want : want, step / angle));
}

void PathFollower::setLoopType(std::string type) {
  loopType = std::move(type);
  // Before the start the text is only stored; begin parses it later.
  if (!started() || !ready_) return;
  loop_ = parseLoopType(loopType);
  if (loop_ == LoopType::Invalid) {
    world().log().error(who(*this) + ": unknown loop type \"" + printable(loopType) +
                        "\" (none, loop, pingPong, random or yoyo); it stops");
    stopped_ = true;
    return;
  }
  if (loop_ != LoopType::Yoyo) facingBack_ = false;
  // The segment under way may change shape (a loop closes the curve): keep the time along it.
  if (!stopped_ && pos_ + 1 < route_.size()) {
    // enterSegment resets the time to 0, so it is saved around the call.
    const float t = segTime_;
    enterSegment();
    segTime_ = t;
  }
}

void PathFollower::setEasing(std::string e) {
  easing = std::move(e);
  if (!started() || !ready_) return;
  easing_ = parseEasing(easing);
  if (easing_ == Easing::Invalid) {
    world().log().error(who(*this) + ": unknown easing \"" + printable(easing) +
                        "\" (linear, easeIn, easeOut or easeInOut); it stops");
    stopped_ = true;
  }
}

void PathFollower::Pause(float seconds) {
  // Zero, negative, NaN or infinite seconds mean a pause without an end, which lasts until Resume
  // or Restart.
  if (!(seconds > 0) || !std::isfinite(seconds)) {
    paused_ = true;
    timedPause_ = false;
    pauseLeft_ = 0;
    return;
  }
  paused_ = true;
  timedPause_ = true;
  pauseLeft_ = seconds;
}

void PathFollower::Resume() {
  paused_ = timedPause_ = false;
  pauseLeft_ = 0;
}

void PathFollower::Restart() {
  // begin does not touch the pause, so it has to be cleared here or the restarted follower would
  // stand still.
  paused_ = timedPause_ = false;
  begin();
}

PathsModule& installPaths(World& w) {
  // An existing module is returned as it is, so installing again keeps the end action already set.
  if (auto* m = w.module<PathsModule>()) return *m;
  return w.addModule(std::make_unique<PathsModule>());
}

void setPathEndAction(World& w, std::unique_ptr<PathEndAction> action) {
  installPaths(w).endAction = std::move(action);
}

PathEndAction* pathEndAction(const World& w) {
  auto* m = w.module<PathsModule>();
  // Null when the module was never installed or no action is set; nextPass tests for it.
  return m ? m->endAction.get() : nullptr;
}

}  // namespace rl
