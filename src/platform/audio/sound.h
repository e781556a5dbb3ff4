// SPDX-License-Identifier: MIT
#pragma once
// Sound clips: mono 16-bit samples, synthesized from short recipes or read from 16-bit PCM WAV files,
// and the library that loads them by name from the content folder's sounds/ directory.
//
// A recipe, content/sounds/<name>.json (every field but "type" and "duration" optional):
//   {"type": "noise" | "tone" | "sweep" | "click",
//    "duration": seconds (0 < d <= 30),
//    "frequency": hz (tone, sweep start, click; default 440), "frequencyEnd": hz (sweep end; default
//    frequency), "notes": [hz, ...] (tone only: the duration split evenly between the notes, each with
//    its own envelope),
//    "volume": 0..1 (default 1),
//    "attack": s (default 0.002), "decay": s (default 0), "sustain": 0..1 (default 1),
//    "release": s (default 0.005),
//    "filter": 0..1 (noise only: low-pass amount, 0 none; default 0),
//    "seed": integer >= 0 (noise only; default 1)}
// The envelope rises from 0 to 1 over attack, falls to sustain over decay, holds, and falls to 0 over
// the last `release` seconds, so the clip starts and ends in silence. The same recipe always gives the
// same samples.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace rl {

inline constexpr int kSoundRate = 44100;

struct SoundClip {
  std::string name;
  int sampleRate = kSoundRate;
  std::vector<int16_t> samples;  // mono
  double duration() const { return sampleRate > 0 ? double(samples.size()) / sampleRate : 0; }
};
using ClipHandle = std::shared_ptr<const SoundClip>;

struct SoundRecipe {
  enum class Type { Noise, Tone, Sweep, Click } type = Type::Tone;
  double duration = 0.1;
  double frequency = 440, frequencyEnd = 440;
  std::vector<double> notes;
  double volume = 1;
  double attack = 0.002, decay = 0, sustain = 1, release = 0.005;
  double filter = 0;
  uint64_t seed = 1;
};

// Reads and checks a recipe; on failure returns nothing and sets *error to "/field: what is wrong".
// Unknown fields are errors (a misspelt field would otherwise be silently ignored).
std::optional<SoundRecipe> parseRecipe(const nlohmann::json& j, std::string* error);
// round(duration * rate) samples.
std::vector<int16_t> synthesize(const SoundRecipe& r, int sampleRate = kSoundRate);

// Reads a RIFF/WAVE file of 16-bit PCM (format 1, or extensible with the PCM sub-format), 1 or 2
// channels (stereo is mixed down to mono), any rate from 4000 to 192000 Hz. Chunks other than "fmt "
// and "data" are skipped. Anything else, or a file cut short, gives nothing and a clear *error.
std::optional<SoundClip> parseWav(std::span<const uint8_t> bytes, std::string* error);
// A 16-bit mono PCM WAV file of the samples (tests and tools write fixtures with it).
std::vector<uint8_t> encodeWav(std::span<const int16_t> samples, int sampleRate = kSoundRate);

// Clips by name from <contentDir>/sounds/: "<name>.wav" if there is one, else "<name>.json".
// A name is one or more path segments of letters, digits, '_', '-' and '.', separated by '/'; it may
// not start with '/', hold "." or ".." segments or otherwise lead outside the folder. Loaded clips
// and failures are both cached, so a bad clip is reported once.
class SoundLibrary {
 public:
  explicit SoundLibrary(std::string contentDir = {}) : dir_(std::move(contentDir)) {}
  void setContentDir(const std::string& dir);
  const std::string& contentDir() const { return dir_; }

  // The clip, or null with *error set ("sounds/x.json: /duration: must be above 0").
  ClipHandle get(const std::string& name, std::string* error = nullptr);
  // Loads every recipe and WAV file in the folder (start-up synthesis); returns the errors.
  std::vector<std::string> loadAll();
  // Names of the sounds in the folder, sorted.
  std::vector<std::string> available() const;
  void clear() { cache_.clear(); }

  static bool validName(const std::string& name);

 private:
  struct Entry {
    ClipHandle clip;
    std::string error;
  };
  Entry load(const std::string& name) const;
  std::string dir_;
  std::map<std::string, Entry> cache_;
};

}  // namespace rl
