// SPDX-License-Identifier: MIT
#include "platform/audio/sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "audio_fixture.h"

namespace rl {
namespace {

using test::TempContent;

std::vector<int16_t> synth(const char* json) {
  std::string err;
  auto r = parseRecipe(nlohmann::json::parse(json), &err);
  EXPECT_TRUE(r) << json << ": " << err;
  return r ? synthesize(*r) : std::vector<int16_t>{};
}

int crossings(const std::vector<int16_t>& s, size_t from, size_t to) {
  int n = 0;
  for (size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
  return n;
}

int peak(const std::vector<int16_t>& s, size_t from = 0, size_t to = SIZE_MAX) {
  int p = 0;
  for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::abs(int(s[i])));
  return p;
}

// ---------------------------------------------------------------- recipes

TEST(SoundRecipe, DurationGivesTheSampleCount) {
  const struct {
    const char* json;
    size_t samples;
  } cases[] = {
      {R"({"type": "tone", "duration": 1})", 44100},
      {R"({"type": "noise", "duration": 0.25})", 11025},
      {R"({"type": "sweep", "duration": 0.5, "frequency": 100, "frequencyEnd": 900})", 22050},
      {R"({"type": "click", "duration": 0.01})", 441},
      {R"({"type": "tone", "duration": 0.00001})", 0},  // shorter than half a sample
      {R"({"type": "tone", "duration": 0.3, "notes": [440, 550, 660]})", 13230},
  };
  for (const auto& c : cases) EXPECT_EQ(synth(c.json).size(), c.samples) << c.json;
}

TEST(SoundRecipe, SilentOutsideTheEnvelope) {
  // Attack 10 ms, decay 10 ms to a sustain of 0: nothing after 20 ms.
  auto s = synth(R"({"type": "noise", "duration": 0.1, "attack": 0.01, "decay": 0.01, "sustain": 0,
                     "release": 0, "seed": 3})");
  ASSERT_EQ(s.size(), 4410u);
  EXPECT_EQ(s.front(), 0) << "starts in silence";
  EXPECT_GT(peak(s, 0, 882), 10000) << "the burst itself is loud";
  EXPECT_EQ(peak(s, 883), 0) << "silent after attack + decay";

  // Release: the tail falls to silence, and the level just before the release is the sustain.
  auto t = synth(R"({"type": "tone", "duration": 0.2, "frequency": 1000, "attack": 0, "sustain": 0.5,
                     "release": 0.05})");
  EXPECT_EQ(t.back(), 0);
  EXPECT_NEAR(peak(t, 2205, 6600), 0.5 * 32767, 200);
  EXPECT_LT(peak(t, t.size() - 20), 600) << "the last samples are near silence";
}

TEST(SoundRecipe, VolumeAndPitchShowInTheSamples) {
  auto quiet = synth(R"({"type": "tone", "duration": 0.1, "frequency": 500, "volume": 0.25})");
  EXPECT_NEAR(peak(quiet), 0.25 * 32767, 100);
  // 500 Hz for 0.1 s: 50 cycles, 100 zero crossings.
  EXPECT_NEAR(crossings(quiet, 0, quiet.size()), 100, 2);

  auto up =
      synth(R"({"type": "sweep", "duration": 1, "frequency": 200, "frequencyEnd": 2000, "release": 0})");
  EXPECT_GT(crossings(up, 33075, 44100), 3 * crossings(up, 0, 11025)) << "the sweep rises";

  auto notes = synth(R"({"type": "tone", "duration": 0.2, "notes": [200, 800]})");
  EXPECT_GT(crossings(notes, 4410, 8820), 3 * crossings(notes, 0, 4410)) << "the second note is higher";
}

TEST(SoundRecipe, NoiseIsDeterministicBySeedAndFilterSmoothsIt) {
  const char* a = R"({"type": "noise", "duration": 0.05, "seed": 7})";
  EXPECT_EQ(synth(a), synth(a));
  EXPECT_NE(synth(a), synth(R"({"type": "noise", "duration": 0.05, "seed": 8})"));

  auto roughness = [](const std::vector<int16_t>& s) {
    double sum = 0;
    for (size_t i = 1; i < s.size(); ++i) sum += std::abs(double(s[i]) - s[i - 1]);
    return sum;
  };
  auto raw = synth(R"({"type": "noise", "duration": 0.05, "seed": 7})");
  auto smooth = synth(R"({"type": "noise", "duration": 0.05, "seed": 7, "filter": 0.9})");
  EXPECT_LT(roughness(smooth), roughness(raw) / 4);
  EXPECT_GT(peak(smooth), 30000) << "filtered noise is brought back to full level";
}

TEST(SoundRecipe, BadRecipesNameTheField) {
  const struct {
    const char* json;
    const char* error;
  } cases[] = {
      {R"([1, 2])", "/: "},
      {R"({"duration": 1})", "/type: missing"},
      {R"({"type": "square", "duration": 1})", "/type: must be"},
      {R"({"type": "tone"})", "/duration: missing"},
      {R"({"type": "tone", "duration": 0})", "/duration: must be above 0"},
      {R"({"type": "tone", "duration": 31})", "/duration: must be above 0 and at most 30"},
      {R"({"type": "tone", "duration": "1"})", "/duration: must be a number"},
      {R"({"type": "tone", "duration": 1, "volume": 1.5})", "/volume: "},
      {R"({"type": "tone", "duration": 1, "sustain": -0.1})", "/sustain: "},
      {R"({"type": "tone", "duration": 1, "frequency": 0})", "/frequency: "},
      {R"({"type": "tone", "duration": 1, "frequncy": 300})", "/frequncy: unknown field"},
      {R"({"type": "noise", "duration": 1, "notes": [300]})", "/notes: only a tone"},
      {R"({"type": "tone", "duration": 1, "notes": []})", "/notes: must be a non-empty"},
      {R"({"type": "tone", "duration": 1, "notes": [300, -2]})", "/notes/1: "},
      {R"({"type": "noise", "duration": 1, "seed": -1})", "/seed: "},
      {R"({"type": "noise", "duration": 1, "seed": 1.5})", "/seed: "},
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_FALSE(parseRecipe(nlohmann::json::parse(c.json), &err)) << c.json;
    EXPECT_EQ(err.rfind(c.error, 0), 0u) << c.json << " gave: " << err;
  }
}

// ---------------------------------------------------------------- WAV

// A WAV file built by hand, so each test can break one thing.
struct WavLayout {
  uint16_t format = 1, channels = 1, bits = 16;
  uint32_t rate = 22050;
  uint16_t blockAlign = 0;  // 0: channels * 2
  std::vector<int16_t> samples{1000, -1000, 2000, -2000};
  bool extraChunkFirst = false;  // an odd-sized "LIST" chunk before fmt (tests the padding)
  bool dataBeforeFmt = false;
};

std::vector<uint8_t> buildWav(const WavLayout& s) {
  std::vector<uint8_t> b{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  auto p32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  auto p16 = [&](uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
  };
  auto chunk = [&](const char* id) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(id[i]));
  };
  auto fmt = [&] {
    chunk("fmt ");
    p32(16);
    p16(s.format);
    p16(s.channels);
    p32(s.rate);
    p32(s.rate * s.channels * 2);
    p16(s.blockAlign ? s.blockAlign : uint16_t(s.channels * 2));
    p16(s.bits);
  };
  auto data = [&] {
    chunk("data");
    p32(uint32_t(s.samples.size() * 2));
    for (int16_t v : s.samples) p16(uint16_t(v));
  };
  if (s.extraChunkFirst) {
    chunk("LIST");
    p32(3);
    for (uint8_t c : {'a', 'b', 'c', '\0'}) b.push_back(c);  // 3 bytes and the pad byte
  }
  if (s.dataBeforeFmt) {
    data();
    fmt();
  } else {
    fmt();
    data();
  }
  const uint32_t riff = uint32_t(b.size() - 8);
  std::memcpy(b.data() + 4, &riff, 4);
  return b;
}

TEST(SoundWav, GoodFilesAreRead) {
  const struct {
    const char* name;
    WavLayout layout;
    std::vector<int16_t> samples;
    int rate;
  } cases[] = {
      {"mono", {}, {1000, -1000, 2000, -2000}, 22050},
      {"stereo is mixed down", {.channels = 2}, {0, 0}, 22050},
      {"chunks before fmt are skipped, with their pad byte",
       {.extraChunkFirst = true},
       {1000, -1000, 2000, -2000},
       22050},
      {"data before fmt", {.dataBeforeFmt = true}, {1000, -1000, 2000, -2000}, 22050},
      {"44.1 kHz", {.rate = 44100}, {1000, -1000, 2000, -2000}, 44100},
  };
  for (const auto& c : cases) {
    std::string err;
    auto clip = parseWav(buildWav(c.layout), &err);
    ASSERT_TRUE(clip) << c.name << ": " << err;
    EXPECT_EQ(clip->samples, c.samples) << c.name;
    EXPECT_EQ(clip->sampleRate, c.rate) << c.name;
  }
  // Stereo mix-down averages the two channels of each frame.
  auto st = parseWav(buildWav({.channels = 2, .samples = {1000, 3000, -200, -400}}), nullptr);
  ASSERT_TRUE(st);
  EXPECT_EQ(st->samples, (std::vector<int16_t>{2000, -300}));
  // What encodeWav writes, parseWav reads back.
  const std::vector<int16_t> s{1, -2, 32767, -32768};
  auto back = parseWav(encodeWav(s, 8000), nullptr);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->samples, s);
  EXPECT_EQ(back->sampleRate, 8000);
}

TEST(SoundWav, BadFilesAreRejectedWithAReason) {
  auto cut = [](std::vector<uint8_t> b, size_t n) {
    b.resize(n);
    return b;
  };
  const std::vector<uint8_t> good = buildWav({});
  std::vector<uint8_t> notRiff = good;
  std::memcpy(notRiff.data(), "RIFX", 4);
  std::vector<uint8_t> noData = cut(good, 36);  // header and fmt only
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* error;
  } cases[] = {
      {"empty", {}, "not a WAV file"},
      {"not RIFF", notRiff, "not a WAV file"},
      {"data cut short", cut(good, good.size() - 3), "truncated"},
      {"cut inside the fmt chunk", cut(good, 24), "truncated"},
      {"cut inside a chunk header", cut(good, 40), "truncated"},
      {"no data chunk", noData, "no \"data\" chunk"},
      {"8-bit", buildWav({.bits = 8}), "unsupported sample size: 8 bits"},
      {"float samples", buildWav({.format = 3, .bits = 32}), "unsupported encoding (format code 3)"},
      {"three channels", buildWav({.channels = 3}), "unsupported channel count 3"},
      {"rate 0", buildWav({.rate = 0}), "unsupported sample rate"},
      {"block size lies", buildWav({.blockAlign = 4}), "inconsistent block size"},
      {"no samples", buildWav({.samples = {}}), "the data chunk holds no samples"},
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_FALSE(parseWav(c.bytes, &err)) << c.name;
    EXPECT_NE(err.find(c.error), std::string::npos) << c.name << " gave: " << err;
  }
}

TEST(SoundWav, EveryTruncationIsRejectedWithoutACrash) {
  const std::vector<uint8_t> good = buildWav({.extraChunkFirst = true});
  for (size_t n = 0; n < good.size(); ++n) {
    std::string err;
    std::vector<uint8_t> prefix(good.begin(), good.begin() + n);
    EXPECT_FALSE(parseWav(prefix, &err)) << "accepted the first " << n << " bytes";
    EXPECT_FALSE(err.empty()) << n;
  }
}

// ---------------------------------------------------------------- the library

TEST(SoundLibrary, NamesThatLeaveTheFolderAreRefused) {
  const struct {
    const char* name;
    bool ok;
  } cases[] = {
      {"gunshot", true},      {"guns/bolt-start_2", true},
      {"v1.2", true},         {"", false},
      {"../secret", false},   {"guns/../../x", false},
      {"/etc/passwd", false}, {"a//b", false},
      {"a/./b", false},       {".hidden", false},
      {"a\\b", false},        {"a b", false},
      {"guns/", false},       {"x\ny", false},
  };
  for (const auto& c : cases) EXPECT_EQ(SoundLibrary::validName(c.name), c.ok) << "\"" << c.name << "\"";

  TempContent t;
  SoundLibrary lib(t.dir());
  std::string err;
  EXPECT_FALSE(lib.get("../sounds/x", &err));
  EXPECT_NE(err.find("not a valid sound name"), std::string::npos) << err;
}

TEST(SoundLibrary, SymlinksOutOfTheFolderAreRefused) {
  TempContent t;
  const auto outside = t.sounds().parent_path() / "outside.json";
  std::ofstream(outside) << R"({"type": "tone", "duration": 0.1})";
  std::filesystem::create_symlink(outside, t.sounds() / "sneaky.json");
  SoundLibrary lib(t.dir());
  std::string err;
  EXPECT_FALSE(lib.get("sneaky", &err));
  EXPECT_NE(err.find("outside the sounds folder"), std::string::npos) << err;
}

TEST(SoundLibrary, LoadsCachesAndReportsOnce) {
  TempContent t;
  t.write("beep.json", R"({"type": "tone", "duration": 0.5})");
  t.write("guns/shot.json", R"({"type": "noise", "duration": 0.1})");
  t.write("broken.json", R"({"type": "tone", "duration": 0.5,)");
  t.write("bad.json", R"({"type": "tone", "duration": -1})");
  t.writeBytes("both.wav", encodeWav(std::vector<int16_t>(10, 5)));
  t.write("both.json", R"({"type": "tone", "duration": 1})");
  t.writeBytes("cut.wav", std::vector<uint8_t>{'R', 'I', 'F', 'F', 9, 9});
  SoundLibrary lib(t.dir());

  ClipHandle beep = lib.get("beep");
  ASSERT_TRUE(beep);
  EXPECT_EQ(beep->name, "beep");
  EXPECT_EQ(beep->samples.size(), 22050u);
  EXPECT_EQ(lib.get("beep"), beep) << "cached";
  ASSERT_TRUE(lib.get("guns/shot"));
  EXPECT_EQ(lib.get("both")->samples.size(), 10u) << "a WAV file wins over a recipe of the same name";

  const struct {
    const char* name;
    const char* error;
  } bad[] = {
      {"broken", "sounds/broken.json: not valid JSON"},
      {"bad", "sounds/bad.json: /duration: must be above 0"},
      {"cut", "sounds/cut.wav: not a WAV file"},
      {"missing", "sound \"missing\": no sounds/missing.wav or sounds/missing.json"},
  };
  for (const auto& c : bad) {
    std::string err;
    EXPECT_FALSE(lib.get(c.name, &err)) << c.name;
    EXPECT_EQ(err.rfind(c.error, 0), 0u) << err;
  }
  EXPECT_EQ(lib.available(), (std::vector<std::string>{"bad", "beep", "both", "broken", "cut", "guns/shot"}));
  EXPECT_EQ(lib.loadAll().size(), 3u) << "bad, broken and cut";
}

TEST(SoundLibrary, NumbersTooLargeAreErrorsWithTheirPointer) {
  TempContent t;
  t.write("huge.json", R"({"type": "tone", "duration": 1e999})");
  t.write("notes.json", R"({"type": "tone", "duration": 1, "notes": [440, -1e999]})");
  SoundLibrary lib(t.dir());
  std::string err;
  EXPECT_FALSE(lib.get("huge", &err));
  EXPECT_EQ(err, "sounds/huge.json: /duration: number out of range: 1e999");
  EXPECT_FALSE(lib.get("notes", &err));
  EXPECT_EQ(err, "sounds/notes.json: /notes/1: number out of range: -1e999");
}

TEST(SoundLibrary, TheGamesSoundsAllLoad) {
  SoundLibrary lib(std::string(RL_SOURCE_DIR) + "/content");
  const auto names = lib.available();
  for (const char* needed : {"gunshot", "bolt_start", "bolt_end", "reload_start", "reload_end", "click",
                             "impact", "rocket", "music"})
    EXPECT_NE(std::find(names.begin(), names.end(), needed), names.end()) << needed;
  for (const std::string& e : lib.loadAll()) ADD_FAILURE() << e;
  for (const std::string& n : names) {
    ClipHandle c = lib.get(n);
    ASSERT_TRUE(c) << n;
    EXPECT_GT(peak(c->samples), 1000) << n << " is audible";
  }
}

}  // namespace
}  // namespace rl
