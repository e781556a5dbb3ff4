// SPDX-License-Identifier: MIT
#include "platform/render/openal_backend.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>

namespace rl {

OpenAlBackend::OpenAlBackend(ALCdevice_struct* device, const int* attributes, int voices) : device_(device) {
  if (!device_) return;
  context_ = alcCreateContext(device_, attributes);
  if (!context_ || !alcMakeContextCurrent(context_)) {
    if (context_) alcDestroyContext(context_);
    context_ = nullptr;
    return;
  }
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  for (int i = 0; i < voices; ++i) {
    ALuint s = 0;
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR) break;
    // Heard at full level within a few metres, fading with distance beyond.
    alSourcef(s, AL_REFERENCE_DISTANCE, 4.0f);
    alSourcef(s, AL_ROLLOFF_FACTOR, 1.0f);
    voices_.push_back({s, 0});
  }
}

OpenAlBackend::~OpenAlBackend() {
  if (context_) {
    alcMakeContextCurrent(context_);
    for (auto& v : voices_) {
      alSourceStop(v.source);
      alDeleteSources(1, &v.source);
    }
    for (auto& [clip, entry] : buffers_) alDeleteBuffers(1, &entry.second);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
  }
  if (device_) alcCloseDevice(device_);
}

unsigned OpenAlBackend::bufferFor(const ClipHandle& clip) {
  if (auto it = buffers_.find(clip.get()); it != buffers_.end()) return it->second.second;
  ALuint b = 0;
  alGenBuffers(1, &b);
  alBufferData(b, AL_FORMAT_MONO16, clip->samples.data(),
               static_cast<ALsizei>(clip->samples.size() * sizeof(int16_t)), clip->sampleRate);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &b);
    return 0;
  }
  buffers_[clip.get()] = {clip, b};
  return b;
}

const OpenAlBackend::Voice* OpenAlBackend::find(VoiceId v) const {
  if (v == 0) return nullptr;
  for (const Voice& x : voices_)
    if (x.id == v) return &x;
  return nullptr;
}

VoiceId OpenAlBackend::play(const VoiceRequest& r) {
  if (!context_ || !r.clip || r.clip->samples.empty()) return 0;
  update(0);
  auto free = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.id == 0; });
  if (free == voices_.end()) return 0;
  const unsigned buffer = bufferFor(r.clip);
  if (!buffer) return 0;
  const ALuint s = free->source;
  alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcef(s, AL_GAIN, std::clamp(r.volume, 0.0f, 1.0f));
  alSourcef(s, AL_PITCH, std::max(r.pitch, 0.01f));
  alSourcei(s, AL_LOOPING, r.loop ? AL_TRUE : AL_FALSE);
  // A sound that is not placed plays at the listener.
  alSourcei(s, AL_SOURCE_RELATIVE, r.spatial ? AL_FALSE : AL_TRUE);
  const Vec3 p = r.spatial ? r.position : Vec3(0);
  alSource3f(s, AL_POSITION, p.x, p.y, p.z);
  alSourcePlay(s);
  if (paused_) alSourcePause(s);
  if (alGetError() != AL_NO_ERROR) return 0;
  free->id = next_++;
  return free->id;
}

void OpenAlBackend::stop(VoiceId v) {
  if (const Voice* x = find(v)) {
    alSourceStop(x->source);
    alSourcei(x->source, AL_BUFFER, 0);
    const_cast<Voice*>(x)->id = 0;
  }
}

bool OpenAlBackend::playing(VoiceId v) const {
  const Voice* x = find(v);
  if (!x) return false;
  ALint state = 0;
  alGetSourcei(x->source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING || state == AL_PAUSED;
}

void OpenAlBackend::setPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  for (const Voice& v : voices_) {
    if (v.id == 0) continue;
    ALint state = 0;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    if (paused && state == AL_PLAYING) alSourcePause(v.source);
    if (!paused && state == AL_PAUSED) alSourcePlay(v.source);
  }
}

void OpenAlBackend::updateVoice(VoiceId v, float volume, float pitch, Vec3 position) {
  const Voice* x = find(v);
  if (!x) return;
  alSourcef(x->source, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
  alSourcef(x->source, AL_PITCH, std::max(pitch, 0.01f));
  ALint relative = AL_FALSE;
  alGetSourcei(x->source, AL_SOURCE_RELATIVE, &relative);
  if (!relative) alSource3f(x->source, AL_POSITION, position.x, position.y, position.z);
}

void OpenAlBackend::setListener(Vec3 position, Quat rotation) {
  if (!context_) return;
  const Vec3 f = rotation * Vec3(0, 0, -1), u = rotation * Vec3(0, 1, 0);
  const float orientation[6] = {f.x, f.y, f.z, u.x, u.y, u.z};
  alListener3f(AL_POSITION, position.x, position.y, position.z);
  alListenerfv(AL_ORIENTATION, orientation);
}

void OpenAlBackend::setMasterVolume(float volume) {
  if (context_) alListenerf(AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
}

void OpenAlBackend::update(double) {
  // Voices whose clip played out go back to the pool.
  for (Voice& v : voices_) {
    if (v.id == 0) continue;
    ALint state = 0;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED) {
      alSourcei(v.source, AL_BUFFER, 0);
      v.id = 0;
    }
  }
}

size_t OpenAlBackend::voicesInUse() const {
  return static_cast<size_t>(
      std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.id != 0; }));
}

std::unique_ptr<AudioBackend> makeOpenAlBackend(Log& log) {
  ALCdevice* dev = alcOpenDevice(nullptr);
  if (!dev) {
    log.info("audio: no sound device; the game runs silent");
    return nullptr;
  }
  auto b = std::make_unique<OpenAlBackend>(dev);
  if (!b->ok()) {
    log.info("audio: the sound device gave no context; the game runs silent");
    return nullptr;
  }
  return b;
}

}  // namespace rl
