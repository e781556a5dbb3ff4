// SPDX-License-Identifier: MIT
// The mixer: states, time, fades and the blended pose.
#include <algorithm>
#include <cmath>

#include "platform/anim/anim.h"
#include "platform/core/object.h"

namespace rl {

namespace {

// Weights this close to their target count as there: a fade of n equal frame steps must end on its
// n-th frame despite rounding.
constexpr double kWeightEpsilon = 1e-6;
// Likewise a "once" clip of n frames ends on its n-th frame.
constexpr double kEndEpsilon = 1e-6;

enum Prop { kPos = 0, kRot = 1, kScale = 2, kProps = 3 };

}  // namespace

bool ClipMixer::addState(const std::string& name, std::shared_ptr<const AnimClip> clip, int layer) {
  if (!clip || !(clip->duration > 0)) return false;
  State s;
  s.name = name;
  s.clip = std::move(clip);
  s.layer = layer;
  if (int i = find(name); i >= 0)
    states_[i] = std::move(s);
  else
    states_.push_back(std::move(s));
  // Layer slots: highest layer first.
  layers_.clear();
  for (const auto& st : states_) layers_.push_back(st.layer);
  std::sort(layers_.begin(), layers_.end(), std::greater<>());
  layers_.erase(std::unique(layers_.begin(), layers_.end()), layers_.end());
  for (auto& st : states_)
    st.slot = static_cast<int>(std::find(layers_.begin(), layers_.end(), st.layer) - layers_.begin());
  bound_ = false;
  return true;
}

int ClipMixer::find(std::string_view name) const {
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return static_cast<int>(i);
  return -1;
}

void ClipMixer::stopState(State& s) {
  s.playing = false;
  s.time = s.prevTime = 0;
  s.weight = s.target = 0;
  s.fadeRate = 0;
  s.endReached = false;
}

void ClipMixer::play(std::string_view name) {
  const int i = find(name);
  if (i < 0) return;
  for (size_t k = 0; k < states_.size(); ++k)
    if (static_cast<int>(k) != i) stopState(states_[k]);
  State& s = states_[i];
  if (!s.playing) {
    stopState(s);
    s.playing = true;
  }
  s.weight = s.target = 1;
  s.fadeRate = 0;
}

void ClipMixer::crossFade(std::string_view name, float seconds, FadeMode mode) {
  const int i = find(name);
  if (i < 0) return;
  State& s = states_[i];
  if (!(seconds > 0)) {
    if (mode == FadeMode::StopAll) return play(name);
    for (size_t k = 0; k < states_.size(); ++k)
      if (static_cast<int>(k) != i && states_[k].layer == s.layer) stopState(states_[k]);
    if (!s.playing) {
      stopState(s);
      s.playing = true;
    }
    s.weight = s.target = 1;
    s.fadeRate = 0;
    return;
  }
  const double rate = 1.0 / seconds;
  for (size_t k = 0; k < states_.size(); ++k) {
    State& o = states_[k];
    if (static_cast<int>(k) == i || !o.playing) continue;
    if (mode == FadeMode::StopSameLayer && o.layer != s.layer) continue;
    o.target = 0;
    o.fadeRate = rate;
  }
  if (!s.playing) {
    stopState(s);
    s.playing = true;
  }
  s.target = 1;
  s.fadeRate = s.weight < 1 ? rate : 0;
}

void ClipMixer::stop() {
  for (auto& s : states_) stopState(s);
}

void ClipMixer::stop(std::string_view name) {
  if (int i = find(name); i >= 0) stopState(states_[i]);
}

bool ClipMixer::isPlaying(std::string_view name) const {
  const int i = find(name);
  return i >= 0 && states_[i].playing;
}

float ClipMixer::normalizedTime(std::string_view name) const {
  const int i = find(name);
  if (i < 0 || !states_[i].playing) return 0;
  return static_cast<float>(states_[i].time / states_[i].clip->duration);
}

float ClipMixer::weight(std::string_view name) const {
  const int i = find(name);
  return i < 0 ? 0.0f : static_cast<float>(states_[i].weight);
}

void ClipMixer::setSpeed(std::string_view name, float speed) {
  if (int i = find(name); i >= 0) states_[i].speed = speed < 0 ? 0 : speed;
}

std::string ClipMixer::currentState() const {
  const State* best = nullptr;
  for (const auto& s : states_)
    if (s.playing && (!best || s.weight > best->weight)) best = &s;
  return best ? best->name : std::string();
}

void ClipMixer::bind(SceneObject& root) {
  std::vector<std::string> paths;
  for (const auto& s : states_)
    for (const auto& t : s.clip->tracks)
      if (std::find(paths.begin(), paths.end(), t.path) == paths.end()) paths.push_back(t.path);
  std::vector<Target> targets(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    SceneObject* o = paths[i].empty() ? &root : root.findChild(paths[i]);
    // A target bound before keeps its rest pose: the current one may be mid-animation.
    auto old = std::find(targetPaths_.begin(), targetPaths_.end(), paths[i]);
    if (o && old != targetPaths_.end() && targets_[old - targetPaths_.begin()].object.get() == o) {
      targets[i] = targets_[old - targetPaths_.begin()];
      continue;
    }
    if (!o) continue;
    targets[i].object = Ref<SceneObject>(o);
    targets[i].restPos = o->localPosition();
    targets[i].restRot = o->localRotation();
    targets[i].restScale = o->localScale();
  }
  targetPaths_ = std::move(paths);
  targets_ = std::move(targets);
  for (auto& s : states_) {
    s.trackTarget.clear();
    s.cursors.assign(s.clip->tracks.size(), {});
    for (const auto& t : s.clip->tracks) {
      const int idx = static_cast<int>(std::find(targetPaths_.begin(), targetPaths_.end(), t.path) -
                                       targetPaths_.begin());
      s.trackTarget.push_back(targets_[idx].object ? idx : -1);
    }
    s.byTarget.clear();
    for (size_t k = 0; k < s.trackTarget.size(); ++k)
      if (s.trackTarget[k] >= 0) s.byTarget.push_back(static_cast<int>(k));
    std::stable_sort(s.byTarget.begin(), s.byTarget.end(),
                     [&](int a, int b) { return s.trackTarget[a] < s.trackTarget[b]; });
    s.distinctTargets = std::adjacent_find(s.byTarget.begin(), s.byTarget.end(), [&](int a, int b) {
                          return s.trackTarget[a] == s.trackTarget[b];
                        }) == s.byTarget.end();
  }
  bound_ = true;
}

void ClipMixer::update(SceneObject& root, double dt, bool rootMotion) {
  if (!bound_) bind(root);
  if (!(dt > 0)) dt = 0;
  // 1. time
  for (auto& s : states_) {
    if (!s.playing) continue;
    s.prevTime = s.time;
    s.time += dt * s.speed;
    if (s.clip->wrap == WrapMode::Once && s.time >= s.clip->duration - kEndEpsilon) s.endReached = true;
  }
  // 2. weights
  for (auto& s : states_) {
    if (!s.playing || s.fadeRate <= 0) continue;
    const double step = s.fadeRate * dt;
    s.weight =
        s.weight < s.target ? std::min(s.weight + step, s.target) : std::max(s.weight - step, s.target);
    if (std::abs(s.weight - s.target) <= kWeightEpsilon) {
      s.weight = s.target;
      s.fadeRate = 0;
      if (s.target <= 0) stopState(s);
    }
  }
  // 3. pose
  applyPose(root, rootMotion);
  // 4. "once" states that reached their end
  for (auto& s : states_)
    if (s.playing && s.endReached) stopState(s);
}

namespace {

// Position of the root track with the loops unrolled, so that a walk cycle keeps walking.
Vec3 unrolledRoot(const AnimClip& clip, const std::vector<Vec3Key>& keys, double elapsed) {
  if (clip.wrap != WrapMode::Loop || elapsed < clip.duration)
    return AnimTrack::sample(keys, clip.clipTime(elapsed));
  const double cycles = std::floor(elapsed / clip.duration);
  const Vec3 perCycle = AnimTrack::sample(keys, clip.duration) - AnimTrack::sample(keys, 0);
  return perCycle * static_cast<float>(cycles) + AnimTrack::sample(keys, clip.clipTime(elapsed));
}

}  // namespace

void ClipMixer::applySole(State& s, bool rootMotion) {
  // What the blend below works out for one state alone: every property it animates takes the same
  // share, and the same arithmetic gives the same values.
  const float w = static_cast<float>(s.weight);
  const float take = 1.0f * std::min(w, 1.0f);
  const float share = w * (take / w);
  const float rest = 1 - take;
  const float ct = s.clip->clipTime(s.time);
  pose_.resize(s.byTarget.size());
  // Every value first, then onto the objects.
  for (size_t i = 0; i < s.byTarget.size(); ++i) {
    const int k = s.byTarget[i];
    const AnimTrack& tr = s.clip->tracks[k];
    const Target& tg = targets_[s.trackTarget[k]];
    State::TrackCursors& cur = s.cursors[k];
    TrackPose& p = pose_[i];
    p.hasPos = !tr.position.empty() && !(rootMotion && tr.path.empty());
    if (p.hasPos)
      p.pos = Vec3(Vec4(0) + Vec4(AnimTrack::sample(tr.position, ct, cur.position), 0) * share) +
              tg.restPos * rest;
    p.hasRot = !tr.rotation.empty();
    if (p.hasRot) p.rot = AnimTrack::sample(tr.rotation, ct, cur.rotation);
    p.hasScale = !tr.scale.empty();
    if (p.hasScale)
      p.scale =
          Vec3(Vec4(0) + Vec4(AnimTrack::sample(tr.scale, ct, cur.scale), 0) * share) + tg.restScale * rest;
  }
  // The rotations in a pass of their own, without calls: the bones' square roots and divisions overlap.
  for (size_t i = 0; i < s.byTarget.size(); ++i) {
    TrackPose& p = pose_[i];
    if (!p.hasRot) continue;
    const Quat& r = targets_[s.trackTarget[s.byTarget[i]]].restRot;
    Quat q = p.rot;
    if (glm::dot(q, r) < 0) q = -q;
    const Vec4 a = (Vec4(0) + Vec4(q.x, q.y, q.z, q.w) * share) + Vec4(r.x, r.y, r.z, r.w) * rest;
    const float len = glm::length(a);
    p.hasRot = len > 1e-8f;
    if (p.hasRot) p.rot = normalizeQuat(Quat(a.w / len, a.x / len, a.y / len, a.z / len));
  }
  for (size_t i = 0; i < s.byTarget.size(); ++i) {
    SceneObject* o = targets_[s.trackTarget[s.byTarget[i]]].object.get();
    if (!o) continue;
    const TrackPose& p = pose_[i];
    if (p.hasPos) o->setLocalPosition(p.pos);
    if (p.hasRot) o->setNormalizedLocalRotation(p.rot);
    if (p.hasScale) o->setLocalScale(p.scale);
  }
}

void ClipMixer::applyPose(SceneObject& root, bool rootMotion) {
  if (targets_.empty()) return;
  State* sole = nullptr;
  int weighted = 0;
  for (auto& s : states_)
    if (s.playing && s.weight > 0) {
      sole = &s;
      ++weighted;
    }
  // A weight too small for a float takes no share in the blend (and would divide 0 by 0 here).
  if (weighted == 1 && sole->distinctTargets && static_cast<float>(sole->weight) > 0) {
    applySole(*sole, rootMotion);
  } else {
    applyBlend(rootMotion);
  }
  if (rootMotion) applyRootMotion(root);
}

void ClipMixer::applyBlend(bool rootMotion) {
  const size_t nt = targets_.size();
  const size_t nl = std::max<size_t>(layers_.size(), 1);
  sums_.assign(nt * kProps * nl, 0.0f);
  takes_.assign(nt * kProps * nl, 0.0f);
  acc_.assign(nt * kProps, Vec4(0));
  // The root's position track drives root motion instead of the pose.
  auto skipped = [&](const AnimTrack& t) { return rootMotion && t.path.empty(); };

  // Total weight of each layer, per target and property.
  for (const auto& s : states_) {
    if (!s.playing || s.weight <= 0) continue;
    const float w = static_cast<float>(s.weight);
    for (size_t k = 0; k < s.trackTarget.size(); ++k) {
      const int t = s.trackTarget[k];
      if (t < 0) continue;
      const AnimTrack& tr = s.clip->tracks[k];
      const size_t base = static_cast<size_t>(t) * kProps * nl + s.slot;
      if (!tr.position.empty() && !skipped(tr)) sums_[base + kPos * nl] += w;
      if (!tr.rotation.empty()) sums_[base + kRot * nl] += w;
      if (!tr.scale.empty()) sums_[base + kScale * nl] += w;
    }
  }
  // What each layer takes, as a factor per unit of state weight, and the rest pose's share (-1 when
  // nothing animates the property).
  rest_.assign(nt * kProps, -1.0f);
  for (size_t tp = 0; tp < nt * kProps; ++tp) {
    float remaining = 1;
    bool any = false;
    for (size_t l = 0; l < nl; ++l) {
      const float s = sums_[tp * nl + l];
      if (s <= 0) continue;
      any = true;
      const float take = remaining * std::min(s, 1.0f);
      takes_[tp * nl + l] = take / s;
      remaining -= take;
    }
    if (any) rest_[tp] = remaining;
  }
  // Weighted samples.
  for (auto& s : states_) {
    if (!s.playing || s.weight <= 0) continue;
    const float w = static_cast<float>(s.weight);
    const float ct = s.clip->clipTime(s.time);
    for (size_t k = 0; k < s.trackTarget.size(); ++k) {
      const int t = s.trackTarget[k];
      if (t < 0) continue;
      const AnimTrack& tr = s.clip->tracks[k];
      State::TrackCursors& cur = s.cursors[k];
      const size_t tp = static_cast<size_t>(t) * kProps;
      if (!tr.position.empty() && !skipped(tr))
        acc_[tp + kPos] += Vec4(AnimTrack::sample(tr.position, ct, cur.position), 0) *
                           (w * takes_[(tp + kPos) * nl + s.slot]);
      if (!tr.rotation.empty()) {
        Quat q = AnimTrack::sample(tr.rotation, ct, cur.rotation);
        if (glm::dot(q, targets_[t].restRot) < 0) q = -q;
        acc_[tp + kRot] += Vec4(q.x, q.y, q.z, q.w) * (w * takes_[(tp + kRot) * nl + s.slot]);
      }
      if (!tr.scale.empty())
        acc_[tp + kScale] +=
            Vec4(AnimTrack::sample(tr.scale, ct, cur.scale), 0) * (w * takes_[(tp + kScale) * nl + s.slot]);
    }
  }
  // Onto the targets.
  for (size_t t = 0; t < nt; ++t) {
    Target& tg = targets_[t];
    SceneObject* o = tg.object.get();
    if (!o) continue;
    const size_t tp = t * kProps;
    if (const float r = rest_[tp + kPos]; r >= 0) o->setLocalPosition(Vec3(acc_[tp + kPos]) + tg.restPos * r);
    if (const float r = rest_[tp + kRot]; r >= 0) {
      const Vec4 a = acc_[tp + kRot] + Vec4(tg.restRot.x, tg.restRot.y, tg.restRot.z, tg.restRot.w) * r;
      const float len = glm::length(a);
      if (len > 1e-8f) o->setLocalRotation(Quat(a.w / len, a.x / len, a.y / len, a.z / len));
    }
    if (const float r = rest_[tp + kScale]; r >= 0)
      o->setLocalScale(Vec3(acc_[tp + kScale]) + tg.restScale * r);
  }
}

void ClipMixer::applyRootMotion(SceneObject& root) {
  // Root motion: the weighted change of the root track over this frame moves the root.
  Vec3 delta(0);
  float total = 0;
  for (const auto& s : states_) {
    if (!s.playing || s.weight <= 0) continue;
    const AnimTrack* tr = s.clip->track("");
    if (!tr || tr->position.empty()) continue;
    const float w = static_cast<float>(s.weight);
    delta +=
        (unrolledRoot(*s.clip, tr->position, s.time) - unrolledRoot(*s.clip, tr->position, s.prevTime)) * w;
    total += w;
  }
  if (total > 1) delta /= total;
  if (total > 0) root.setLocalPosition(root.localPosition() + root.localRotation() * delta);
}

}  // namespace rl
