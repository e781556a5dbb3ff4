// SPDX-License-Identifier: MIT
#include "platform/audio/audio.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/core/object.h"
#include "platform/core/view.h"

namespace rl {

namespace {
constexpr float kMinPitch = 0.01f;

// "a/b/c" written into out in place, so a string that has held a path before needs no new buffer.
void assignPath(std::string& out, const SceneObject& o) {
  size_t length = o.name().size();
  for (const SceneObject* p = o.parent(); p; p = p->parent()) length += p->name().size() + 1;
  out.resize(length);
  size_t end = length;
  for (const SceneObject* p = &o; p; p = p->parent()) {
    const std::string& n = p->name();
    end -= n.size();
    n.copy(out.data() + end, n.size());
    if (end > 0) out[--end] = '/';
  }
}
}  // namespace

// ---------------------------------------------------------------- the null back end

VoiceId NullAudioBackend::play(const VoiceRequest& r) {
  const VoiceId id = next_++;
  const double length = r.clip ? r.clip->duration() : 0;
  voices_.push_back({id, length, 0, r.volume, r.pitch, r.loop, r.position});
  // Filled field by field: a reused slot keeps its strings' buffers.
  Play& p = plays_.add();
  if (r.clip)
    p.clip = r.clip->name;
  else
    p.clip.clear();
  p.volume = r.volume;
  p.pitch = r.pitch;
  p.loop = r.loop;
  p.spatial = r.spatial;
  p.position = r.position;
  p.time = r.time;
  p.source = r.source;
  p.sourcePath = r.sourcePath;
  p.voice = id;
  return id;
}

void NullAudioBackend::stop(VoiceId v) {
  std::erase_if(voices_, [v](const Voice& x) { return x.id == v; });
}

const NullAudioBackend::Voice* NullAudioBackend::find(VoiceId v) const {
  for (const Voice& x : voices_)
    if (x.id == v) return &x;
  return nullptr;
}

bool NullAudioBackend::playing(VoiceId v) const {
  return v != 0 && find(v) != nullptr;
}

void NullAudioBackend::updateVoice(VoiceId v, float volume, float pitch, Vec3 position) {
  for (Voice& x : voices_)
    if (x.id == v) {
      x.volume = volume;
      x.pitch = pitch;
      x.position = position;
    }
}

void NullAudioBackend::setListener(Vec3 position, Quat rotation) {
  listenerPos_ = position;
  listenerRot_ = rotation;
}

void NullAudioBackend::update(double realDt) {
  if (paused_) return;
  for (Voice& x : voices_) x.played += realDt * x.pitch;
  std::erase_if(voices_, [](const Voice& x) { return !x.loop && x.played >= x.length; });
}

size_t NullAudioBackend::voicesPlaying() const {
  return voices_.size();
}

float NullAudioBackend::voicePitch(VoiceId v) const {
  const Voice* x = find(v);
  return x ? x->pitch : 0;
}

Vec3 NullAudioBackend::voicePosition(VoiceId v) const {
  const Voice* x = find(v);
  return x ? x->position : Vec3(0);
}

// ---------------------------------------------------------------- sources

void AudioSource::play() {
  AudioModule* m = live() ? world().module<AudioModule>() : nullptr;
  if (!m) return;
  if (main_) m->backend().stop(main_);
  main_ = clip.empty() ? 0 : m->startVoice(*this, clip, 1, loop);
}

void AudioSource::playOneShot(const SoundRef& c, float volumeScale) {
  AudioModule* m = live() ? world().module<AudioModule>() : nullptr;
  if (!m || c.empty()) return;
  if (VoiceId v = m->startVoice(*this, c, volumeScale, false)) oneShots_.push_back({v, volumeScale});
}

void AudioSource::stop() {
  AudioModule* m = world().module<AudioModule>();
  if (m) {
    if (main_) m->backend().stop(main_);
    for (const Shot& s : oneShots_) m->backend().stop(s.voice);
  }
  main_ = 0;
  oneShots_.clear();
}

bool AudioSource::isPlaying() const {
  AudioModule* m = world().module<AudioModule>();
  if (!m) return false;
  if (main_ && m->backend().playing(main_)) return true;
  for (const Shot& s : oneShots_)
    if (m->backend().playing(s.voice)) return true;
  return false;
}

void AudioSource::onLive() {
  AudioModule* m = world().module<AudioModule>();
  if (!m) return;
  m->addSource(*this);
  if (playOnStart) play();
}

void AudioSource::onNotLive() {
  stop();
  if (AudioModule* m = world().module<AudioModule>()) m->removeSource(*this);
}

// ---------------------------------------------------------------- the module

AudioModule::AudioModule(World& w, std::unique_ptr<AudioBackend> backend)
    : world_(w), library_(w.contentDir()), backend_(std::move(backend)) {
  if (!backend_) backend_ = std::make_unique<NullAudioBackend>();
  backend_->setMasterVolume(master_);
}

void AudioModule::addSource(AudioSource& s) {
  if (std::find(sources_.begin(), sources_.end(), &s) != sources_.end()) return;
  auto at = std::upper_bound(
      sources_.begin(), sources_.end(), &s,
      [](const AudioSource* a, const AudioSource* b) { return a->creationOrder() < b->creationOrder(); });
  sources_.insert(at, &s);
}

void AudioModule::removeSource(AudioSource& s) {
  std::erase(sources_, &s);
}

std::vector<AudioSource*> AudioModule::allActiveSources() const {
  return sources_;
}

void AudioModule::setMasterVolume(float v) {
  master_ = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
  backend_->setMasterVolume(master_);
}

void AudioModule::setGroupVolumes(float music, float effects) {
  auto level = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; };
  music_ = level(music);
  effects_ = level(effects);
}

float AudioModule::groupVolume(const AudioSource& s) const {
  return s.music ? music_ : effects_;
}

float AudioModule::effectivePitch(const AudioSource& s) const {
  return std::isfinite(s.pitch) ? std::max(kMinPitch, s.pitch) : 1.0f;
}

VoiceId AudioModule::startVoice(AudioSource& s, const SoundRef& clip, float volumeScale, bool loop) {
  library_.setContentDir(world_.contentDir());
  std::string err;
  ClipHandle h = library_.get(clip.name, &err);
  if (!h) {
    if (std::find(warned_.begin(), warned_.end(), clip.name) == warned_.end()) {
      warned_.push_back(clip.name);
      world_.log().warning("cannot play " + err);
    }
    return 0;
  }
  VoiceRequest& r = request_;
  r.clip = h;
  r.volume = std::clamp(s.volume * volumeScale * groupVolume(s), 0.0f, 1.0f);
  if (!std::isfinite(r.volume)) r.volume = 0;
  r.pitch = effectivePitch(s);
  r.loop = loop;
  r.spatial = s.spatial;
  r.position = s.object().position();
  r.time = world_.time();
  r.source = Ref<SceneObject>(&s.object());
  assignPath(r.sourcePath, s.object());
  const VoiceId v = backend_->play(r);
  r.clip.reset();
  r.source.reset();
  if (v) {
    PlayedSound& p = played_.add();
    p.clip = h->name;
    p.volume = r.volume;
    p.pitch = r.pitch;
    p.position = r.position;
    p.spatial = r.spatial;
    p.time = r.time;
    p.source = r.sourcePath;
  }
  return v;
}

SceneObject* AudioModule::playAt(const SoundRef& clip, Vec3 point, float volume, double removeAfter) {
  if (clip.empty()) return nullptr;
  library_.setContentDir(world_.contentDir());
  std::string err;
  if (!library_.get(clip.name, &err)) {
    if (std::find(warned_.begin(), warned_.end(), clip.name) == warned_.end()) {
      warned_.push_back(clip.name);
      world_.log().warning("cannot play " + err);
    }
    return nullptr;
  }
  SceneObject& o = world_.createObject("Sound " + clip.name);
  o.setPosition(point);
  auto& src = o.addComponent<AudioSource>();
  src.clip = clip;
  src.volume = volume;
  src.spatial = true;
  src.play();
  world_.remove(&o, removeAfter);
  return &o;
}

std::vector<PlayedSound> AudioModule::takePlayed() {
  std::vector<PlayedSound> out(played_.begin(), played_.end());
  played_.clear();
  return out;
}

void AudioModule::frameStart(World& w) {
  if (w.heldFrame() != paused_) {
    paused_ = w.heldFrame();
    backend_->setPaused(paused_);
  }
  backend_->update(w.unscaledDeltaTime());
}

void AudioModule::frameEnd(World& w) {
  // Voices follow their sources: position, level and rate.
  for (AudioSource* s : sources_) {
    const Vec3 pos = s->object().position();
    const float pitch = effectivePitch(*s);
    if (s->main_) {
      if (!backend_->playing(s->main_))
        s->main_ = 0;
      else
        backend_->updateVoice(s->main_, std::clamp(s->volume * groupVolume(*s), 0.0f, 1.0f), pitch, pos);
    }
    std::erase_if(s->oneShots_, [&](const AudioSource::Shot& sh) { return !backend_->playing(sh.voice); });
    for (const AudioSource::Shot& sh : s->oneShots_)
      backend_->updateVoice(sh.voice, std::clamp(s->volume * sh.volumeScale * groupVolume(*s), 0.0f, 1.0f),
                            pitch, pos);
  }
  // The listener is on the main camera.
  if (const Camera* main = mainCamera(w))
    backend_->setListener(main->object().position(), main->object().rotation());
}

void AudioModule::quit(World&) {
  for (AudioSource* s : sources_) s->stop();
}

AudioModule& installAudio(World& w, std::unique_ptr<AudioBackend> backend) {
  if (auto* m = w.module<AudioModule>()) return *m;
  return w.addModule(std::make_unique<AudioModule>(w, std::move(backend)));
}

}  // namespace rl
