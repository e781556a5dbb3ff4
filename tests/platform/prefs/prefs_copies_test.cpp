// SPDX-License-Identifier: MIT
// Two copies of the game starting together on one store: neither loses a write that had returned,
// on a new store and on an existing one, whether they quit or are killed.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <random>

#include "prefs_fixtures.h"

namespace rl {
namespace {

using namespace prefs_test;

enum class Said : int32_t { Wrote, NotSaved, CouldNotOpen, Warnings, Errors };

struct Report {
  int32_t copy;
  Said what;
  int32_t value;  // the value written, or how many lines the copy logged while opening
};

std::string keyOf(int copy) {
  return "Copy" + std::to_string(copy);
}

// One copy of the game: waits for the start, opens the store, then writes its own key (once, or
// ever larger values until it is killed), telling the parent after each write returns whether it
// said it was saved.
[[noreturn]] void runCopy(const std::string& path, int start, int out, int copy, int value, bool storm) {
  char go;
  (void)!::read(start, &go, 1);
  auto sink = std::make_shared<MemoryLogSink>();
  Log log;
  log.addSink(sink);
  auto p = Prefs::open(path, log);
  auto tell = [&](Said what, int32_t v) {
    Report r{copy, what, v};
    if (::write(out, &r, sizeof r) != static_cast<ssize_t>(sizeof r)) ::_exit(4);
  };
  int warnings = 0, errors = 0;
  for (const auto& l : sink->lines()) (l.level == LogLevel::Error ? errors : warnings) += 1;
  tell(Said::Warnings, warnings);
  tell(Said::Errors, errors);
  if (!p->persistent()) {
    tell(Said::CouldNotOpen, 0);
    ::_exit(3);
  }
  if (!storm) {
    tell(p->setInt(keyOf(copy), value) ? Said::Wrote : Said::NotSaved, value);
    p.reset();  // the quit
    ::_exit(0);
  }
  for (int v = value;; ++v) {
    tell(p->setInt(keyOf(copy), v) ? Said::Wrote : Said::NotSaved, v);
    if (v % 53 == 0) p->flush();
  }
}

struct Tally {
  long long rounds = 0, acknowledged = 0, notSaved = 0, lost = 0;
};

// One round: two copies start at once; with `kill`, both are killed after a random moment. Returns
// how many warnings the two logged while opening.
int playRound(const std::string& path, bool kill, int round, std::mt19937& gen, Tally& t) {
  int reports[2], start[2];
  EXPECT_EQ(::pipe(reports), 0);
  EXPECT_EQ(::pipe(start), 0);
  std::array<pid_t, 2> pids{};
  for (int copy = 0; copy < 2; ++copy) {
    pids[copy] = ::fork();
    if (pids[copy] < 0) ADD_FAILURE() << "fork failed";
    if (pids[copy] == 0) {
      ::close(reports[0]);
      ::close(start[1]);
      runCopy(path, start[0], reports[1], copy, kill ? 1 + round * 1'000'000 : round + 1, kill);
    }
  }
  ::close(reports[1]);
  ::close(start[0]);
  ::close(start[1]);  // both copies go at once

  std::array<int, 2> acked{};
  int warnings = 0;
  std::string pending;
  std::vector<std::string> problems;
  auto drain = [&](int timeoutMs) {
    pollfd pfd{reports[0], POLLIN, 0};
    if (::poll(&pfd, 1, timeoutMs) <= 0) return false;
    char buf[4096];
    const ssize_t n = ::read(reports[0], buf, sizeof buf);
    if (n <= 0) return false;
    pending.append(buf, static_cast<size_t>(n));
    const size_t whole = pending.size() / sizeof(Report) * sizeof(Report);
    for (size_t i = 0; i < whole; i += sizeof(Report)) {
      Report r;
      std::memcpy(&r, pending.data() + i, sizeof r);
      if (r.what == Said::CouldNotOpen) problems.push_back(keyOf(r.copy) + " ran without a store on disk");
      if (r.what == Said::Errors && r.value > 0) problems.push_back(keyOf(r.copy) + " logged an error");
      if (r.what == Said::Warnings) warnings += r.value;
      if (r.what == Said::NotSaved) ++t.notSaved;
      if (r.what != Said::Wrote) continue;
      acked[static_cast<size_t>(r.copy)] = std::max(acked[static_cast<size_t>(r.copy)], r.value);
      ++t.acknowledged;
    }
    pending.erase(0, whole);
    return true;
  };
  if (kill) {
    const auto killAt = std::chrono::steady_clock::now() +
                        std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30'000)(gen));
    while (std::chrono::steady_clock::now() < killAt) drain(1);
    for (pid_t pid : pids) ::kill(pid, SIGKILL);
  }
  while (drain(5000)) {
  }
  ::close(reports[0]);
  for (pid_t pid : pids) {
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    if (!kill) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
  }
  ++t.rounds;
  for (const auto& p : problems) ADD_FAILURE() << p;

  CapturedLog log;
  auto p = Prefs::open(path, log.log);
  EXPECT_TRUE(p->persistent());
  for (const auto& l : log.sink->lines()) ADD_FAILURE() << "reopening: " << l.text;
  for (int copy = 0; copy < 2; ++copy) {
    if (acked[copy] == 0) continue;
    if (p->getInt(keyOf(copy)) < acked[copy]) {
      ++t.lost;
      ADD_FAILURE() << keyOf(copy) << " lost a write that had returned: " << acked[copy] << ", stored "
                    << p->getInt(keyOf(copy));
    }
  }
  return warnings;
}

struct Start {
  const char* what;
  bool kill;
  // Made before every round (a new store: nothing at all), or once before the first when `once`.
  std::function<void(const std::string& path)> make;
  bool once;
};

const std::vector<Start> kStarts = {
    {"new store, both quit", false,
     [](const std::string& p) {
       for (const char* s : {"", "-wal", "-shm", "-journal", ".lock"}) fs::remove(p + s);
     },
     false},
    {"new store, both killed", true,
     [](const std::string& p) {
       for (const char* s : {"", "-wal", "-shm", "-journal", ".lock"}) fs::remove(p + s);
     },
     false},
    {"existing store, both quit", false,
     [](const std::string& p) {
       CapturedLog l;
       Prefs::open(p, l.log)->setInt("Score", 5);
     },
     true},
    {"existing store, both killed", true,
     [](const std::string& p) {
       CapturedLog l;
       Prefs::open(p, l.log)->setInt("Score", 5);
     },
     true},
    // Both find a file that is not a store: one moves it aside, and both use the fresh store.
    {"a text file in its place, both quit", false,
     [](const std::string& p) {
       for (const char* s : {"-wal", "-shm"}) fs::remove(p + s);
       writeBytes(p, "volume = 0.8\n");
     },
     false},
};

// RL_PREFS_COPIES_ROUNDS runs more rounds of each kind by hand.
TEST(PrefsTwoCopies, NeitherLosesAWriteThatHadReturned) {
  const char* more = std::getenv("RL_PREFS_COPIES_ROUNDS");
  const int rounds = more ? std::max(1, std::atoi(more)) : 12;
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 gen(seed);

  for (const Start& start : kStarts) {
    SCOPED_TRACE(start.what);
    ScratchDir dir;
    const std::string path = dir.path("prefs.db");
    const bool badFile = std::string(start.what).find("text file") != std::string::npos;
    Tally t;
    if (start.once) start.make(path);
    for (int round = 0; round < rounds; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      if (!start.once) start.make(path);
      const int warnings = playRound(path, start.kill, round, gen, t);
      EXPECT_EQ(warnings, badFile ? 1 : 0) << "warnings while opening";
      EXPECT_EQ(filesStartingWith(dir.dir(), "prefs.db.corrupt-").size(),
                badFile ? static_cast<size_t>(round + 1) : 0u)
          << "stores moved aside";
      if (HasFailure()) break;
    }
    if (start.once) {
      CapturedLog log;
      EXPECT_EQ(Prefs::open(path, log.log)->getInt("Score"), 5);
    }
    std::cout << start.what << ": " << t.rounds << " rounds, " << t.acknowledged << " acknowledged writes, "
              << t.lost << " lost, " << t.notSaved << " said not saved\n";
  }
}

}  // namespace
}  // namespace rl
