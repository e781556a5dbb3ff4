// SPDX-License-Identifier: MIT
#pragma once
// The audio module's back end on OpenAL: a pool of sources, one buffer per clip, the listener's
// position, turn and gain.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/log.h"

struct ALCdevice_struct;
struct ALCcontext_struct;

namespace rl {

class OpenAlBackend : public AudioBackend {
 public:
  // Takes the device (opened by the caller) and makes a context on it with the given attribute list
  // (null: the device's defaults). ok() tells whether it worked.
  explicit OpenAlBackend(ALCdevice_struct* device, const int* contextAttributes = nullptr, int voices = 32);
  ~OpenAlBackend() override;
  bool ok() const { return context_ != nullptr; }

  VoiceId play(const VoiceRequest& r) override;
  void stop(VoiceId v) override;
  bool playing(VoiceId v) const override;
  void updateVoice(VoiceId v, float volume, float pitch, Vec3 position) override;
  void setListener(Vec3 position, Quat rotation) override;
  void setMasterVolume(float volume) override;
  void update(double realDt) override;
  void setPaused(bool paused) override;

  size_t voicesInUse() const;

 private:
  struct Voice {
    unsigned source = 0;
    VoiceId id = 0;  // 0: free
  };
  unsigned bufferFor(const ClipHandle& clip);
  const Voice* find(VoiceId v) const;
  ALCdevice_struct* device_;
  ALCcontext_struct* context_ = nullptr;
  std::vector<Voice> voices_;
  // Keeps each clip alive while its buffer exists, so a freed clip's address is never mistaken for it.
  std::map<const SoundClip*, std::pair<ClipHandle, unsigned>> buffers_;
  VoiceId next_ = 1;
  bool paused_ = false;
};

// The default sound device's back end, or null with one log line when there is no device (the game
// then runs silent on the audio module's null back end).
std::unique_ptr<AudioBackend> makeOpenAlBackend(Log& log);

}  // namespace rl
