// SPDX-License-Identifier: MIT
#pragma once
// Sound in the world: audio sources on scene objects, the module that plays them through a back end,
// and the listener that follows the main camera.
//
// The module owns a SoundLibrary (clips by name from the content folder) and an AudioBackend. The
// window's back end plays through the sound device; NullAudioBackend plays nothing, keeps time so that
// sources stop "playing" when their clip would have ended, and records the recent plays for tests.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/sound.h"
#include "platform/core/component.h"
#include "platform/core/folder.h"
#include "platform/core/math.h"
#include "platform/core/recent.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/values.h"
#include "platform/core/world.h"

namespace rl {

class SceneObject;

using VoiceId = uint64_t;  // 0: no voice

// What a back end is asked to play.
struct VoiceRequest {
  ClipHandle clip;   // never null
  float volume = 1;  // source volume times the one-shot volume, 0..1 (master volume is separate)
  float pitch = 1;   // playback rate, > 0
  bool loop = false;
  bool spatial = false;  // positioned at `position`; otherwise heard at full level everywhere
  Vec3 position{0};
  // For records and debugging.
  double time = 0;          // world time (scaled) when asked
  Ref<SceneObject> source;  // the object of the source
  std::string sourcePath;   // its path at the time
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Starts a voice; 0 when it can't (no free voice, device lost).
  virtual VoiceId play(const VoiceRequest& r) = 0;
  virtual void stop(VoiceId v) = 0;
  // False once the voice ended (a non-looping clip played out) or was stopped.
  virtual bool playing(VoiceId v) const = 0;
  // Moves a voice and changes its level and rate (sources move and change pitch while they play).
  virtual void updateVoice(VoiceId v, float volume, float pitch, Vec3 position) = 0;
  virtual void setListener(Vec3 position, Quat rotation) = 0;
  virtual void setMasterVolume(float volume) = 0;
  // Once a frame, at its start, with the real seconds since the previous frame.
  virtual void update(double realDt) = 0;
  // Every voice stands where it is (the game is held under an ad), new ones too, until let go.
  // A paused voice is still playing.
  virtual void setPaused(bool paused) = 0;
};

// Plays nothing; keeps each voice's play time so it ends when its clip would have (duration / pitch),
// and records the most recent plays (a long run keeps a fixed amount) and counts them all.
class NullAudioBackend : public AudioBackend {
 public:
  static constexpr size_t kPlaysKept = 1024;
  struct Play {
    std::string clip;
    float volume = 1, pitch = 1;
    bool loop = false, spatial = false;
    Vec3 position{0};
    double time = 0;
    Ref<SceneObject> source;
    std::string sourcePath;
    VoiceId voice = 0;
  };
  explicit NullAudioBackend(size_t playsKept = kPlaysKept) : plays_(playsKept) {}
  VoiceId play(const VoiceRequest& r) override;
  void stop(VoiceId v) override;
  bool playing(VoiceId v) const override;
  void updateVoice(VoiceId v, float volume, float pitch, Vec3 position) override;
  void setListener(Vec3 position, Quat rotation) override;
  void setMasterVolume(float volume) override { master_ = volume; }
  void update(double realDt) override;
  void setPaused(bool paused) override { paused_ = paused; }
  bool paused() const { return paused_; }

  // The most recent plays, oldest first (at most playsKept of them).
  const RecentList<Play>& plays() const { return plays_; }
  // Every play since the back end was made, including those no longer kept.
  uint64_t playCount() const { return plays_.total(); }
  void clearPlays() { plays_.clear(); }
  size_t voicesPlaying() const;
  Vec3 listenerPosition() const { return listenerPos_; }
  Quat listenerRotation() const { return listenerRot_; }
  float masterVolume() const { return master_; }
  // The current pitch and position of a playing voice (after updateVoice).
  float voicePitch(VoiceId v) const;
  Vec3 voicePosition(VoiceId v) const;

 private:
  struct Voice {
    VoiceId id;
    double length;  // seconds of clip
    double played = 0;
    float volume, pitch;
    bool loop;
    Vec3 position;
  };
  const Voice* find(VoiceId v) const;
  RecentList<Play> plays_;
  std::vector<Voice> voices_;
  VoiceId next_ = 1;
  Vec3 listenerPos_{0};
  Quat listenerRot_{1, 0, 0, 0};
  float master_ = 1;
  bool paused_ = false;
};

// A sound emitter on a scene object. It plays only while live (created, enabled, object active); when
// it stops being live its voices stop.
class AudioSource : public Component {
 public:
  SoundRef clip;
  float volume = 1;  // 0..1
  float pitch = 1;   // playback rate; the back end gets at least 0.01
  bool loop = false;
  bool playOnStart = false;  // play `clip` each time the source becomes live
  bool spatial = false;      // heard from the object's position (else everywhere alike)
  bool music = false;        // at the music level, else at the effects level

  // Plays `clip` on the source's main voice, restarting it if it was playing.
  void play();
  // Plays a clip once on a voice of its own, over whatever else plays (volume scales the source's).
  void playOneShot(const SoundRef& c, float volumeScale = 1);
  // The source's own clip as a one-shot (the button-click operation).
  void playClipOnce() { playOneShot(clip); }
  // Stops the main voice and every one-shot.
  void stop();
  // Whether the main voice or any one-shot is still sounding.
  bool isPlaying() const;
  float getPitch() const { return pitch; }
  // Applies to voices already playing too.
  void setPitch(float p) { pitch = p; }

  void onLive() override;
  void onNotLive() override;

 private:
  friend class AudioModule;
  struct Shot {
    VoiceId voice;
    float volumeScale;
  };
  VoiceId main_ = 0;
  std::vector<Shot> oneShots_;
};

// One line of the play record (`played`).
struct PlayedSound {
  std::string clip;
  float volume = 1, pitch = 1;
  Vec3 position{0};
  bool spatial = false;
  double time = 0;
  std::string source;  // object path
};

class AudioModule : public Module {
 public:
  // Clips come from the world's content folder; a null back end is replaced by a NullAudioBackend.
  AudioModule(World& w, std::unique_ptr<AudioBackend> backend);

  SoundLibrary& library() { return library_; }
  AudioBackend& backend() { return *backend_; }

  // Plays a clip once at a point, on a new object with a spatial source that is removed `removeAfter`
  // seconds (scaled) later. Returns the object, or null (and a warning) when the clip can't be loaded.
  SceneObject* playAt(const SoundRef& clip, Vec3 point, float volume = 1, double removeAfter = 3);
  // Every live source, in creation order.
  std::vector<AudioSource*> allActiveSources() const;
  void setMasterVolume(float v);  // clamped to 0..1
  float masterVolume() const { return master_; }
  // The player's levels for music sources and for every other source, 0..1, under the master volume.
  void setGroupVolumes(float music, float effects);
  float musicVolume() const { return music_; }
  float effectsVolume() const { return effects_; }

  static constexpr size_t kPlayedKept = 4096;
  // Sounds started since the previous call (at most the last kPlayedKept).
  std::vector<PlayedSound> takePlayed();
  // Every sound started, including those no longer kept.
  uint64_t playedCount() const { return played_.total(); }

  // Sources join while live.
  void addSource(AudioSource& s);
  void removeSource(AudioSource& s);
  // Starts a voice for a source; 0 when the clip is missing (warned once per clip) or the back end
  // refuses.
  VoiceId startVoice(AudioSource& s, const SoundRef& clip, float volumeScale, bool loop);

  void frameStart(World& w) override;
  void frameEnd(World& w) override;
  void quit(World& w) override;
  void contentChanged(World&) override { library_.clear(); }

 private:
  float effectivePitch(const AudioSource& s) const;
  float groupVolume(const AudioSource& s) const;
  World& world_;
  SoundLibrary library_;
  std::unique_ptr<AudioBackend> backend_;
  std::vector<AudioSource*> sources_;  // creation order
  RecentList<PlayedSound> played_{kPlayedKept};
  VoiceRequest request_;  // reused, so that starting a voice makes no new strings
  std::vector<std::string> warned_;
  float master_ = 1;
  float music_ = 1, effects_ = 1;
  bool paused_ = false;  // the game is held: its sound stands with it
};

// Adds the audio module; null back end: a NullAudioBackend.
AudioModule& installAudio(World& w, std::unique_ptr<AudioBackend> backend = nullptr);

// AudioSource (settings clip, volume, pitch, loop, playOnStart, spatial; operations Play, Stop,
// PlayOneShot). Safe to call more than once.
void registerAudioComponents(Registry& r);
// The audio folder: AudioSource and the command played.
const Folder& audioFolder();

}  // namespace rl
