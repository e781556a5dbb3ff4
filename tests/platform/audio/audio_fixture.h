// SPDX-License-Identifier: MIT
#pragma once
// A throwaway content folder with a few sound files, and a world that plays from it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace rl::test {

class TempContent {
 public:
  TempContent() {
    static std::atomic<int> n{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("rl-audio-" + std::to_string(getpid()) + "-" + std::to_string(n++));
    std::filesystem::create_directories(dir_ / "sounds");
  }
  ~TempContent() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string dir() const { return dir_.string(); }
  std::filesystem::path sounds() const { return dir_ / "sounds"; }
  void write(const std::string& rel, const std::string& text) const {
    auto p = sounds() / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  void writeBytes(const std::string& rel, const std::vector<uint8_t>& b) const {
    std::ofstream(sounds() / rel, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
  }

 private:
  std::filesystem::path dir_;
};

// beep: a 0.1 s tone; long: a 1 s tone; tick: a 0.02 s click.
class AudioWorld : public ::testing::Test {
 protected:
  AudioWorld() {
    content.write("beep.json", R"({"type": "tone", "duration": 0.1, "frequency": 880})");
    content.write("long.json", R"({"type": "tone", "duration": 1.0, "frequency": 220})");
    content.write("tick.json", R"({"type": "click", "duration": 0.02, "frequency": 2000})");
    WorldConfig cfg;
    cfg.contentDir = content.dir();
    world = std::make_unique<World>(cfg);
    log = std::make_shared<MemoryLogSink>();
    world->log().addSink(log);
    auto b = std::make_unique<NullAudioBackend>();
    backend = b.get();
    audio = &installAudio(*world, std::move(b));
  }
  AudioSource& source(const std::string& name, const std::string& clip = "beep") {
    auto& s = world->createObject(name).addComponent<AudioSource>();
    s.clip = SoundRef{clip};
    return s;
  }
  // Steps whole frames of 1/60 s until `seconds` have passed.
  void advance(double seconds) {
    for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i) world->step();
  }

  TempContent content;
  std::unique_ptr<World> world;
  std::shared_ptr<MemoryLogSink> log;
  NullAudioBackend* backend = nullptr;
  AudioModule* audio = nullptr;
};

}  // namespace rl::test
