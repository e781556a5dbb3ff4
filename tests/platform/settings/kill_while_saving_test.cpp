// SPDX-License-Identifier: MIT
// The game killed at random moments while it saves its settings and prefs, many times: each time the
// settings file is whole (the old one or a new one, byte for byte) and the prefs store opens with a
// value that was written. A kill lands between system calls, so it tears a writer that truncates the
// file and then goes on working before its last write; a power cut is the rename's and fsync's part.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <thread>

#include "platform/prefs/prefs.h"
#include "platform/settings/settings.h"

extern char** environ;

namespace rl {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
  std::ifstream f(p);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

constexpr const char* kOriginal = "# the player's own settings\n[controls]\nmouse_sensitivity = 1.5 # mine\n";

TEST(KillWhileSaving, TheSettingsAndPrefsSurviveWhole) {
  const fs::path dir = fs::temp_directory_path() / ("rl-kill-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path settings = dir / "settings.toml", prefs = dir / "prefs.db", script = dir / "save.rlc";

  // The two files a save can leave, from the original text.
  Log quiet;
  std::ofstream(settings) << kOriginal;
  Settings two = readSettings(settings.string(), quiet), three = two;
  two.mouseSensitivity = 2;
  three.mouseSensitivity = 3;
  const std::string afterTwo = settingsWrittenInto(kOriginal, two);
  const std::string afterThree = settingsWrittenInto(afterTwo, three);
  ASSERT_EQ(settingsWrittenInto(afterThree, two), afterTwo) << "saves alternate between two texts";

  {
    std::ofstream s(script);
    // Mostly settings saves, so that most kills land in one; now and then a prefs write.
    for (int i = 0; i < 20000; ++i) {
      s << "settings controls.mouse_sensitivity " << (i % 2 ? 3 : 2) << "\nsettings save\n";
      if (i % 50 == 49) s << "setprefs Score " << (i % 100 == 99 ? 222 : 111) << "\n";
    }
  }
  const std::string bin = std::string(RL_BINARY_DIR) + "/ridgeline";
  const std::string content = std::string(RL_SOURCE_DIR) + "/tests/scenarios/content/basic";
  std::vector<std::string> args = {
      bin,       "--headless",   "--script",  script.string(), "--settings", settings.string(),
      "--prefs", prefs.string(), "--content", content};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::mt19937 random(15);
  std::uniform_int_distribution<int> delayUs(0, 3000);
  int killed = 0, changed = 0, leftBehind = 0;
  constexpr int kRounds = 60;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::ofstream(settings, std::ios::trunc) << kOriginal;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().rfind("prefs.db", 0) == 0) fs::remove(e.path());

    pid_t pid = 0;
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
    ASSERT_EQ(posix_spawn(&pid, bin.c_str(), &io, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&io);
    // Once the saving has begun (the file changed), at a random moment of it.
    const auto start = std::chrono::steady_clock::now();
    while (readAll(settings) == kOriginal &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (WIFSIGNALED(status)) ++killed;

    const std::string text = readAll(settings);
    EXPECT_TRUE(text == kOriginal || text == afterTwo || text == afterThree) << "a torn settings file:\n"
                                                                             << text;
    if (text != kOriginal) ++changed;

    Log log;
    auto sink = std::make_shared<MemoryLogSink>();
    log.addSink(sink);
    // The next start reads the settings: what the killed save left beside them goes.
    auto temporaries = [&] {
      int n = 0;
      for (const auto& e : fs::directory_iterator(dir))
        n += e.path().filename().string().rfind(".settings.toml.", 0) == 0;
      return n;
    };
    leftBehind += temporaries();
    readSettings(settings.string(), log);
    EXPECT_EQ(temporaries(), 0);
    auto store = Prefs::open(prefs.string(), log);
    const int score = store->getInt("Score");
    EXPECT_TRUE(score == 0 || score == 111 || score == 222) << score;
    EXPECT_FALSE(sink->contains("moved")) << "the prefs store was not readable after the kill";
  }
  // Not a test that cannot fail: the rounds must have caught the game in the middle of its saving.
  EXPECT_GT(killed, kRounds / 2);
  EXPECT_GT(changed, kRounds / 2);
  std::cout << "kills that left a temporary file: " << leftBehind << " of " << kRounds << "\n";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace rl
