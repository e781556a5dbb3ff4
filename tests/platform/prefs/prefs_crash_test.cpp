// SPDX-License-Identifier: MIT
// A killed process keeps every write that had returned.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <random>

#include "prefs_fixtures.h"

namespace rl {
namespace {

using namespace prefs_test;

const std::array<std::string, 3> kKeys = {"Score", "BaseProgress", "CityProgress"};

struct Report {
  int32_t key;  // index into kKeys; -1: the child could not open a persistent store; -2: its first value
  int32_t value;
};

// The child: writes ever-larger values round the keys, telling the parent after each write returns.
[[noreturn]] void writeStorm(const std::string& path, int out) {
  Log log;
  auto p = Prefs::open(path, log);
  if (!p->persistent()) {
    Report r{-1, 0};
    (void)!::write(out, &r, sizeof r);
    ::_exit(3);
  }
  int start = 0;
  for (const auto& k : kKeys) start = std::max(start, p->getInt(k));
  Report first{-2, start + 1};
  if (::write(out, &first, sizeof first) != static_cast<ssize_t>(sizeof first)) ::_exit(4);
  for (int v = start + 1; v < start + 10'000'000; ++v) {
    for (int32_t k = 0; k < static_cast<int32_t>(kKeys.size()); ++k) {
      if (!p->setInt(kKeys[k], v)) continue;  // not saved: not acknowledged either
      Report r{k, v};
      if (::write(out, &r, sizeof r) != static_cast<ssize_t>(sizeof r)) ::_exit(4);
    }
    if (v % 97 == 0) p->flush();  // some kills land inside a flush
  }
  ::_exit(0);
}

TEST(PrefsCrash, EveryReturnedWriteSurvivesSigkill) {
  ScratchDir dir;
  const std::string path = dir.path("prefs.db");
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> delayUs(0, 40'000);

  constexpr int kRounds = 36;
  std::array<int, kKeys.size()> known{};  // highest value reported as written, over all rounds
  int ceiling = 0;  // highest value any child may have written (one past its last report)
  long long reportsTotal = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    if (round % 6 == 0) {
      // Start over now and then so that some kills land while the file is being made.
      for (const char* s : {"", "-wal", "-shm"}) fs::remove(path + s);
      known.fill(0);
      ceiling = 0;
    }
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      writeStorm(path, fds[1]);
    }
    ::close(fds[1]);

    std::string pending;
    bool childFailed = false;
    auto drain = [&](int timeoutMs) {
      pollfd pfd{fds[0], POLLIN, 0};
      if (::poll(&pfd, 1, timeoutMs) <= 0) return false;
      char buf[4096];
      ssize_t n = ::read(fds[0], buf, sizeof buf);
      if (n <= 0) return false;
      pending.append(buf, static_cast<size_t>(n));
      size_t whole = pending.size() / sizeof(Report) * sizeof(Report);
      for (size_t i = 0; i < whole; i += sizeof(Report)) {
        Report r;
        std::memcpy(&r, pending.data() + i, sizeof r);
        if (r.key == -2) {
          ceiling = std::max(ceiling, r.value);
          continue;
        }
        if (r.key < 0) {
          childFailed = true;
          continue;
        }
        ceiling = std::max(ceiling, r.value + 1);
        known[static_cast<size_t>(r.key)] = std::max(known[static_cast<size_t>(r.key)], r.value);
        ++reportsTotal;
      }
      pending.erase(0, whole);
      return true;
    };

    const auto killAt = std::chrono::steady_clock::now() + std::chrono::microseconds(delayUs(gen));
    while (std::chrono::steady_clock::now() < killAt) {
      auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(killAt - std::chrono::steady_clock::now());
      drain(static_cast<int>(std::max<long long>(0, left.count())));
    }
    ::kill(pid, SIGKILL);
    while (drain(1000)) {
    }
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_FALSE(childFailed) << "the child could not open the store";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own, status " << status;

    CapturedLog log;
    auto p = Prefs::open(path, log.log);
    ASSERT_TRUE(p->persistent());
    ASSERT_TRUE(log.sink->lines().empty()) << log.sink->lines()[0].text;
    for (size_t k = 0; k < kKeys.size(); ++k) {
      const int stored = p->getInt(kKeys[k]);
      EXPECT_GE(stored, known[k]) << kKeys[k] << ": a write that had returned was lost";
      EXPECT_LE(stored, ceiling) << kKeys[k] << ": a value no write made";
    }
  }
  EXPECT_GT(reportsTotal, 0) << "no kill came late enough for a write to return";
}

}  // namespace
}  // namespace rl
