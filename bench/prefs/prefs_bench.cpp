// SPDX-License-Identifier: MIT
// What a read of the prefs store costs now that each read checks whether another copy committed: a
// read of a store on disk against one of the in-memory store (a map lookup), and a read right after
// another connection's commit (the table read again).
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "support/ratio_reporter.h"

namespace {

// A store file with the game's dozen keys, in a folder removed at exit.
struct StoreFile {
  StoreFile() {
    char tmpl[] = "/tmp/rl-prefs-bench-XXXXXX";
    dir = ::mkdtemp(tmpl) ? tmpl : ".";
    path = dir + "/prefs.db";
    auto p = rl::Prefs::open(path, log);
    for (int i = 0; i < 12; ++i) p->setInt("Key" + std::to_string(i), i);
  }
  ~StoreFile() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string dir, path;
  rl::Log log;
};

StoreFile& file() {
  static StoreFile f;
  return f;
}

void BM_ReadInMemory(benchmark::State& state) {
  auto p = rl::Prefs::inMemory();
  for (int i = 0; i < 12; ++i) p->setInt("Key" + std::to_string(i), i);
  const std::string key = "Key7";
  for (auto _ : state) benchmark::DoNotOptimize(p->getInt(key));
}
BENCHMARK(BM_ReadInMemory)->Unit(benchmark::kMicrosecond);

void BM_ReadOnDisk(benchmark::State& state) {
  auto p = rl::Prefs::open(file().path, file().log);
  const std::string key = "Key7";
  for (auto _ : state) benchmark::DoNotOptimize(p->getInt(key));
}
BENCHMARK(BM_ReadOnDisk)->Unit(benchmark::kMicrosecond);

void BM_ReadAfterAnotherCopysCommit(benchmark::State& state) {
  auto p = rl::Prefs::open(file().path, file().log);
  auto other = rl::Prefs::open(file().path, file().log);
  const std::string key = "Key7";
  int v = 0;
  for (auto _ : state) {
    state.PauseTiming();
    other->setInt("Key3", ++v);
    state.ResumeTiming();
    benchmark::DoNotOptimize(p->getInt(key));
  }
}
BENCHMARK(BM_ReadAfterAnotherCopysCommit)->Unit(benchmark::kMicrosecond);

const bench::Summary summary([](const bench::RunTimes& t) {
  const double mem = bench::timeOf(t, "BM_ReadInMemory"), disk = bench::timeOf(t, "BM_ReadOnDisk"),
               fresh = bench::timeOf(t, "BM_ReadAfterAnotherCopysCommit");
  if (mem > 0 && disk > 0) std::printf("a read of a store on disk costs %.1fx one in memory\n", disk / mem);
  if (disk > 0 && fresh > 0)
    std::printf("a read after another copy's commit costs %.1fx a plain one\n", fresh / disk);
});

}  // namespace

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv);
}
