// SPDX-License-Identifier: MIT
#include "platform/audio/sound.h"
#include "platform/core/json_read.h"
#include "platform/core/log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <set>

namespace rl {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- recipes

namespace {

// Also the upper limit for attack, decay and release. At 44100 Hz it bounds a synthesized clip to
// 1,323,000 samples.
constexpr double kMaxDuration = 30;
// The error text for /notes writes this limit out as 20000, so change both together.
constexpr double kMaxFrequency = 20000;

// Returns nothing, so that callers can write `return fail(...), false` or `, std::nullopt`; a null
// error drops the text.
void fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// A number field within [lo, hi] (loOpen: above lo). Absent: leaves *out alone.
bool readNumber(const nlohmann::json& j, const char* key, double lo, double hi, bool loOpen, double* out,
                std::string* error) {
  auto it = j.find(key);
  if (it == j.end()) return true;
  const std::string where = std::string("/") + key + ": ";
  if (!it->is_number()) return fail(error, where + "must be a number"), false;
  const double v = it->get<double>();
  // The bound loOpen picks is also named in the message: a duration of 0 fails with "must be above
  // 0 and at most 30, got 0", while a volume of 0 passes.
  if (!std::isfinite(v) || (loOpen ? v <= lo : v < lo) || v > hi) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "must be %s %g and at most %g, got %g", loOpen ? "above" : "at least", lo,
                  hi, v);
    return fail(error, where + buf), false;
  }
  *out = v;
  return true;
}

// splitmix64: tiny, and the same on every platform (the standard distributions are not).
struct Noise {
  uint64_t state;
  double next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits fit a double exactly. Dividing by 2^53 gives [0, 1), which is then stretched
    // to [-1, 1): z = 0 gives -1 and z = 2^63 gives 0.
    return double(z >> 11) * (1.0 / 9007199254740992.0) * 2 - 1;
  }
};

// Envelope level at sample i of a segment of n samples.
double envelope(const SoundRecipe& r, size_t i, size_t n, int rate) {
  // Without this a single sample would have end = 0 and fall into the release as silence, and n =
  // 0 would wrap n - 1 around.
  if (n < 2) return 1;
  const double t = double(i) / rate;
  const double end = double(n - 1) / rate;
  // Level before any release. A zero attack or decay fails its `<` test, so neither division sees
  // a zero. With sustain 0.4, halfway through the decay the level is 0.7.
  auto ads = [&](double x) {
    if (x < r.attack) return x / r.attack;
    x -= r.attack;
    if (x < r.decay) return 1 - (1 - r.sustain) * (x / r.decay);
    return r.sustain;
  };
  const double releaseStart = std::max(0.0, end - r.release);
  // The release starts from whatever level ads had reached, so one that cuts into the attack at
  // level 0.5 falls from 0.5 without a jump. The last sample has t = end and comes out as exactly
  // 0.
  if (r.release > 0 && t >= releaseStart) {
    const double span = end - releaseStart;
    return span > 0 ? ads(releaseStart) * (end - t) / span : 0;
  }
  return ads(t);
}

}  // namespace

std::optional<SoundRecipe> parseRecipe(const nlohmann::json& j, std::string* error) {
  if (!j.is_object()) return fail(error, "/: a sound recipe must be a JSON object"), std::nullopt;
  // A new field must be added here, in the message below and in the reading code further down.
  static const std::set<std::string> kKnown = {"type",    "duration", "frequency", "frequencyEnd",
                                               "notes",   "volume",   "attack",    "decay",
                                               "sustain", "release",  "filter",    "seed"};
  for (auto it = j.begin(); it != j.end(); ++it)
    if (!kKnown.count(it.key()))
      return fail(error, "/" + it.key() +
                             ": unknown field (known: type, duration, frequency, frequencyEnd, "
                             "notes, volume, attack, decay, sustain, release, filter, seed)"),
             std::nullopt;

  SoundRecipe r;
  auto type = j.find("type");
  if (type == j.end()) return fail(error, "/type: missing (noise, tone, sweep or click)"), std::nullopt;
  // A type that is not a string becomes "" and ends in the same error as an unknown word.
  const std::string t = type->is_string() ? type->get<std::string>() : "";
  if (t == "noise")
    r.type = SoundRecipe::Type::Noise;
  else if (t == "tone")
    r.type = SoundRecipe::Type::Tone;
  else if (t == "sweep")
    r.type = SoundRecipe::Type::Sweep;
  else if (t == "click")
    r.type = SoundRecipe::Type::Click;
  else
    return fail(error, "/type: must be \"noise\", \"tone\", \"sweep\" or \"click\""), std::nullopt;

  if (!j.contains("duration")) return fail(error, "/duration: missing"), std::nullopt;
  // The && chain stops at the first bad field, so *error keeps that field's message.
  bool ok = readNumber(j, "duration", 0, kMaxDuration, true, &r.duration, error) &&
            readNumber(j, "frequency", 0, kMaxFrequency, true, &r.frequency, error);
  // Must sit between the two reads: a sweep giving only "frequency": 880 then stays at 880 instead
  // of sliding to the struct's default of 440.
  r.frequencyEnd = r.frequency;
  ok = ok && readNumber(j, "frequencyEnd", 0, kMaxFrequency, true, &r.frequencyEnd, error) &&
       readNumber(j, "volume", 0, 1, false, &r.volume, error) &&
       readNumber(j, "attack", 0, kMaxDuration, false, &r.attack, error) &&
       readNumber(j, "decay", 0, kMaxDuration, false, &r.decay, error) &&
       readNumber(j, "sustain", 0, 1, false, &r.sustain, error) &&
       readNumber(j, "release", 0, kMaxDuration, false, &r.release, error) &&
       readNumber(j, "filter", 0, 1, false, &r.filter, error);
  if (!ok) return std::nullopt;

  if (auto s = j.find("seed"); s != j.end()) {
    // A negative number or one written as a fraction, even 1.0, is refused.
    if (!s->is_number_unsigned())
      return fail(error, "/seed: must be a whole number of at least 0"), std::nullopt;
    r.seed = s->get<uint64_t>();
  }
  if (auto n = j.find("notes"); n != j.end()) {
    if (r.type != SoundRecipe::Type::Tone) return fail(error, "/notes: only a tone has notes"), std::nullopt;
    if (!n->is_array() || n->empty())
      return fail(error, "/notes: must be a non-empty array of frequencies"), std::nullopt;
    for (size_t i = 0; i < n->size(); ++i) {
      const auto& e = (*n)[i];
      // Anything but a number becomes -1 and fails the range test below, which is written in the
      // negative so that NaN fails too.
      const double f = e.is_number() ? e.get<double>() : -1;
      if (!(f > 0 && f <= kMaxFrequency))
        return fail(error, "/notes/" + std::to_string(i) + ": must be a frequency above 0 and at most 20000"),
               std::nullopt;
      r.notes.push_back(f);
    }
  }
  return r;
}

std::vector<int16_t> synthesize(const SoundRecipe& r, int rate) {
  // 0.1 s at 44100 Hz gives 4410 samples. A duration under half a sample gives none, and every
  // loop below then does nothing.
  const size_t n = static_cast<size_t>(std::llround(r.duration * rate));
  std::vector<double> v(n, 0.0);
  constexpr double kTau = 2 * std::numbers::pi;

  switch (r.type) {
    case SoundRecipe::Type::Noise: {
      Noise gen{r.seed};
      // Share of the gap to the new noise value that y closes per sample: 1 at filter 0, which
      // leaves the noise unchanged, and 0.01 at filter 1. The factor 0.99 keeps it above zero,
      // where y would never move.
      const double alpha = 1 - r.filter * 0.99;
      double y = 0, peak = 0;
      for (size_t i = 0; i < n; ++i) {
        y += alpha * (gen.next() - y);
        v[i] = y;
        peak = std::max(peak, std::abs(y));
      }
      // The low-pass takes level away; bring the peak back to full so `volume` means the same for all.
      if (peak > 0)
        for (double& x : v) x /= peak;
      // Applied after the scaling, so the peak is measured on the noise alone and not on the faded
      // result.
      for (size_t i = 0; i < n; ++i) v[i] *= envelope(r, i, n, rate);
      break;
    }
    case SoundRecipe::Type::Tone: {
      const std::vector<double> notes = r.notes.empty() ? std::vector<double>{r.frequency} : r.notes;
      const size_t k = notes.size();
      for (size_t note = 0; note < k; ++note) {
        // Multiplying before dividing leaves no gap or overlap: 10 samples over 3 notes split as
        // 0-3, 3-6 and 6-10. With more notes than samples some ranges are empty. Time counts from
        // `from`, so each note starts its sine and its envelope afresh.
        const size_t from = n * note / k, to = n * (note + 1) / k;
        for (size_t i = from; i < to; ++i)
          v[i] =
              std::sin(kTau * notes[note] * double(i - from) / rate) * envelope(r, i - from, to - from, rate);
      }
      break;
    }
    case SoundRecipe::Type::Sweep: {
      // The phase is summed step by step because sin(kTau * f * t) with a changing f runs ahead: a
      // sweep from 440 to 880 Hz would really end near 1320 Hz.
      double phase = 0;
      for (size_t i = 0; i < n; ++i) {
        const double f =
            r.frequency + (r.frequencyEnd - r.frequency) * (n > 1 ? double(i) / double(n - 1) : 0);
        v[i] = std::sin(phase) * envelope(r, i, n, rate);
        // Advanced after the sample is written, so the first sample is sin(0). Wrapping at a full
        // turn keeps the phase small and its precision even over a long clip.
        phase = std::fmod(phase + kTau * f / rate, kTau);
      }
      break;
    }
    case SoundRecipe::Type::Click: {
      // A square wave that dies away fast: a sharp mechanical tick.
      const double tau = r.duration / 6;
      // tau is a sixth of the duration, so the decay alone brings the level down to e^-6, about
      // 0.0025, by the end.
      for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        // The fraction of the current period: the first half is high, the second low. At 440 Hz
        // and 44100 samples per second a period is about 100 samples.
        const double sq = std::fmod(t * r.frequency, 1.0) < 0.5 ? 1 : -1;
        v[i] = sq * std::exp(-t / tau) * envelope(r, i, n, rate);
      }
      break;
    }
  }

  // Scaling by 32767 keeps +1.0 inside int16_t, where 32768 would not fit; -1.0 becomes -32767.
  // The clamp comes first, so the narrowing cannot overflow.
  std::vector<int16_t> out(n);
  for (size_t i = 0; i < n; ++i)
    out[i] = static_cast<int16_t>(std::lround(std::clamp(v[i] * r.volume, -1.0, 1.0) * 32767));
  return out;
}

// ---------------------------------------------------------------- WAV

namespace {

// Built from single bytes, so neither the host's byte order nor the pointer's alignment matters.
// The caller must have checked that four bytes are there.
uint32_t u32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t u16(const uint8_t* p) {
  return uint16_t(p[0] | p[1] << 8);
}
// Low byte first, the reverse of u32: 44100 (0xAC44) is written as 44 AC 00 00.
void put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}

}  // namespace

// First walks the chunks and notes where "fmt " and "data" lie, then checks them, so their order
// in the file does not matter. The size in the RIFF header is not consulted; the length of b sets
// the limit.
std::optional<SoundClip> parseWav(std::span<const uint8_t> b, std::string* error) {
  auto bad = [&](std::string why) -> std::optional<SoundClip> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (b.size() < 12) return bad("not a WAV file: " + std::to_string(b.size()) + " bytes is too short");
  if (std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return bad("not a WAV file: no RIFF/WAVE header");

  // fmt and data point into b and copy nothing; the clip gets its own samples at the end.
  const uint8_t* fmt = nullptr;
  uint32_t fmtSize = 0;
  std::span<const uint8_t> data;
  bool haveData = false;
  size_t pos = 12;
  while (pos + 8 <= b.size()) {
    const uint8_t* h = b.data() + pos;
    const uint32_t size = u32(h + 4);
    const size_t body = pos + 8;
    const std::string id(reinterpret_cast<const char*>(h), 4);
    // The loop condition guarantees body <= b.size(), so the subtraction cannot wrap, whereas body
    // + size could where size_t has 32 bits.
    if (size > b.size() - body)
      return bad("truncated: the \"" + printable(id) + "\" chunk needs " + std::to_string(size) +
                 " bytes, the file has " + std::to_string(b.size() - body) + " left");
    if (id == "fmt ") {
      fmt = b.data() + body;
      fmtSize = size;
    } else if (id == "data" && !haveData) {
      // The first "data" chunk wins, while a later "fmt " replaces an earlier one. haveData tells
      // a missing chunk from an empty one, which get different errors.
      data = b.subspan(body, size);
      haveData = true;
    }
    // A body at 20 with 5 bytes puts the next header at 26. If the last chunk lacks its pad byte,
    // pos lands one past the end, which the next check accepts.
    pos = body + size + (size & 1);  // chunks are padded to an even length
  }
  if (pos < b.size() && pos + 8 > b.size()) return bad("truncated: a chunk header is cut short");
  if (!fmt) return bad("no \"fmt \" chunk");
  // The fixed fields end with the sample size at bytes 14 and 15, so this check must come before
  // the reads below.
  if (fmtSize < 16)
    return bad("the \"fmt \" chunk is " + std::to_string(fmtSize) + " bytes, at least 16 needed");

  uint16_t format = u16(fmt);
  const uint16_t channels = u16(fmt + 2);
  const uint32_t rate = u32(fmt + 4);
  const uint16_t blockAlign = u16(fmt + 12);
  const uint16_t bits = u16(fmt + 14);
  if (format == 0xFFFE) {
    if (fmtSize < 40) return bad("extensible format with a short \"fmt \" chunk");
    format = u16(fmt + 24);  // the first two bytes of the sub-format GUID hold the format code
  }
  if (format != 1)
    return bad("unsupported encoding (format code " + std::to_string(format) + "): only PCM is read");
  if (bits != 16)
    return bad("unsupported sample size: " + std::to_string(bits) + " bits, only 16-bit PCM is read");
  if (channels != 1 && channels != 2)
    return bad("unsupported channel count " + std::to_string(channels) + ": only mono and stereo are read");
  if (rate < 4000 || rate > 192000) return bad("unsupported sample rate " + std::to_string(rate) + " Hz");
  // Leaves blockAlign as 2 or 4, so the remainder and division below cannot meet a zero.
  if (blockAlign != channels * 2)
    return bad("inconsistent block size " + std::to_string(blockAlign) + " for " + std::to_string(channels) +
               " channel(s) of 16 bits");
  if (!haveData) return bad("no \"data\" chunk");
  if (data.size() % blockAlign != 0) return bad("truncated: the data chunk ends inside a sample frame");
  if (data.empty()) return bad("the data chunk holds no samples");

  SoundClip clip;
  clip.sampleRate = static_cast<int>(rate);
  const size_t frames = data.size() / blockAlign;
  clip.samples.resize(frames);
  for (size_t i = 0; i < frames; ++i) {
    const uint8_t* f = data.data() + i * blockAlign;
    if (channels == 1) {
      clip.samples[i] = static_cast<int16_t>(u16(f));
    } else {
      // Widened to int so that the sum cannot overflow: 32767 + 32767 halves back to 32767. Odd
      // sums round toward zero.
      const int l = static_cast<int16_t>(u16(f)), r = static_cast<int16_t>(u16(f + 2));
      clip.samples[i] = static_cast<int16_t>((l + r) / 2);
    }
  }
  return clip;
}

std::vector<uint8_t> encodeWav(std::span<const int16_t> samples, int rate) {
  std::vector<uint8_t> b;
  const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the "fmt " chunk, 8 for
  // the "data" header, then the samples. 100 samples give 236 here and a file of 244 bytes.
  put32(b, 36 + dataSize);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(b, 16);
  put16(b, 1);
  put16(b, 1);
  put32(b, static_cast<uint32_t>(rate));
  // Bytes per second, then bytes per frame: one channel of two bytes. The data size is always
  // even, so no pad byte follows.
  put32(b, static_cast<uint32_t>(rate) * 2);
  put16(b, 2);
  put16(b, 16);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put32(b, dataSize);
  for (int16_t s : samples) put16(b, static_cast<uint16_t>(s));
  return b;
}

// ---------------------------------------------------------------- the library

namespace {

constexpr uintmax_t kMaxWavBytes = 64u << 20;

bool readFile(const fs::path& p, std::vector<uint8_t>* out, std::string* error) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(p, ec);
  if (ec) return fail(error, "cannot read: " + ec.message()), false;
  if (size > kMaxWavBytes) return fail(error, "too large (" + std::to_string(size) + " bytes)"), false;
  std::ifstream in(p, std::ios::binary);
  if (!in) return fail(error, "cannot open"), false;
  out->resize(static_cast<size_t>(size));
  in.read(reinterpret_cast<char*>(out->data()), static_cast<std::streamsize>(size));
  // A file that shrank after its size was taken yields fewer bytes and fails here, so the caller
  // does not parse a zero-filled tail.
  if (in.gcount() != static_cast<std::streamsize>(size)) return fail(error, "cannot read"), false;
  return true;
}

// Whether p lies strictly below base once symbolic links are resolved, which a check of the name
// alone cannot tell. Comparing whole path components keeps "sounds2" from passing as being under
// "sounds".
bool inside(const fs::path& base, const fs::path& p) {
  std::error_code ec;
  const fs::path b = fs::weakly_canonical(base, ec);
  if (ec) return false;
  const fs::path q = fs::weakly_canonical(p, ec);
  if (ec) return false;
  auto bi = b.begin(), qi = q.begin();
  for (; bi != b.end(); ++bi, ++qi)
    if (qi == q.end() || *bi != *qi) return false;
  return qi != q.end();
}

}  // namespace

void SoundLibrary::setContentDir(const std::string& dir) {
  // Setting the same folder again keeps the cache, so changed files are picked up only after
  // clear().
  if (dir == dir_) return;
  dir_ = dir;
  cache_.clear();
}

bool SoundLibrary::validName(const std::string& name) {
  if (name.empty() || name.size() > 200) return false;
  size_t start = 0;
  // The <= gives a trailing slash one more round: for "a/" start equals the size, the segment is
  // empty and the name is refused.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    if (end == start || name[start] == '.') return false;  // empty, ".", ".." or hidden
    for (size_t i = start; i < end; ++i) {
      const char c = name[i];
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
    }
    start = end + 1;
  }
  return true;
}

SoundLibrary::Entry SoundLibrary::load(const std::string& name) const {
  Entry e;
  if (!validName(name)) {
    e.error = "sound \"" + printable(name) +
              "\": not a valid sound name (letters, digits, '_', '-', '.', folders separated by '/', "
              "nothing outside sounds/)";
    return e;
  }
  if (dir_.empty()) {
    e.error = "sound \"" + name + "\": no content folder";
    return e;
  }
  const fs::path folder = fs::path(dir_) / "sounds";
  // The extension is appended, not replaced, so "a.b" looks for "a.b.wav".
  const fs::path wav = folder / (name + ".wav");
  const fs::path json = folder / (name + ".json");
  std::error_code ec;
  const bool hasWav = fs::is_regular_file(wav, ec);
  const bool hasJson = !hasWav && fs::is_regular_file(json, ec);
  if (!hasWav && !hasJson) {
    e.error = "sound \"" + name + "\": no sounds/" + name + ".wav or sounds/" + name + ".json";
    return e;
  }
  const fs::path file = hasWav ? wav : json;
  const std::string shown = "sounds/" + name + (hasWav ? ".wav" : ".json");
  if (!inside(folder, file)) {
    e.error = shown + ": leads outside the sounds folder";
    return e;
  }
  std::vector<uint8_t> bytes;
  std::string why;
  if (!readFile(file, &bytes, &why)) {
    e.error = shown + ": " + why;
    return e;
  }
  auto clip = std::make_shared<SoundClip>();
  if (hasWav) {
    auto parsed = parseWav(bytes, &why);
    if (!parsed) {
      e.error = shown + ": " + why;
      return e;
    }
    *clip = std::move(*parsed);
  } else {
    JsonError bad;
    auto j = parseJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &bad);
    if (!j) {
      e.error = bad.pointer.empty() ? shown + ": not valid JSON: " + bad.what
                                    : fileError(shown, bad.pointer, bad.what);
      return e;
    }
    auto recipe = parseRecipe(*j, &why);
    if (!recipe) {
      // The message can quote an unknown field name straight from the file, hence printable.
      e.error = shown + ": " + printable(why);
      return e;
    }
    // Uses the default rate, which is also SoundClip's default sampleRate; passing another rate
    // here means setting clip->sampleRate as well.
    clip->samples = synthesize(*recipe);
  }
  clip->name = name;
  e.clip = std::move(clip);
  return e;
}

// The handle shares ownership with the cache, so a clip in use outlives clear() and
// setContentDir().
ClipHandle SoundLibrary::get(const std::string& name, std::string* error) {
  auto it = cache_.find(name);
  if (it == cache_.end()) {
    Entry e;
    // An exception is turned into a cached failure like any other, so the next call does not try
    // the load again.
    try {
      e = load(name);
    } catch (const std::exception& ex) {
      e = {nullptr, "sound \"" + name + "\": cannot load: " + ex.what()};
    }
    it = cache_.emplace(name, std::move(e)).first;
  }
  // *error is left untouched on success, so callers should test the handle and not the text.
  if (!it->second.clip && error) *error = it->second.error;
  return it->second.clip;
}

std::vector<std::string> SoundLibrary::available() const {
  std::set<std::string> names;
  if (dir_.empty()) return {};
  const fs::path folder = fs::path(dir_) / "sounds";
  std::error_code ec;
  // A missing folder sets ec at once, so the loop is skipped and the list is empty.
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const fs::path& p = it->path();
    if (p.extension() != ".wav" && p.extension() != ".json") continue;
    // sounds/ui/click.wav becomes "ui/click", the form that get() takes. Having both a .wav and a
    // .json yields one name, thanks to the set.
    fs::path rel = p.lexically_relative(folder);
    rel.replace_extension();
    names.insert(rel.generic_string());
  }
  return {names.begin(), names.end()};
}

std::vector<std::string> SoundLibrary::loadAll() {
  std::vector<std::string> errors;
  // Goes through get(), so the clips stay cached for later calls, and files whose names validName
  // refuses are reported too.
  for (const std::string& n : available()) {
    std::string err;
    if (!get(n, &err)) errors.push_back(err);
  }
  return errors;
}

}  // namespace rl
