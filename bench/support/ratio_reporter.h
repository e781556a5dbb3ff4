// SPDX-License-Identifier: MIT
#pragma once
// The closing summary several benchmark programs print: the usual table, then lines that set the
// figures of a run against a baseline of the same run. Each program registers its lines with
// bench::Summary and starts from bench::runBenchmarks.
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// CPU time of the benchmark's thread per iteration in microseconds, by run name ("BM_Close/16000"):
// the single run, or the mean when repetitions are asked for. CPU time, so that other work on a shared
// machine does not count. A run's counters are there too, as "BM_Open/1:longest".
using RunTimes = std::map<std::string, double>;
using SummaryLine = std::function<void(const RunTimes&)>;

inline std::vector<SummaryLine>& summaryLines() {
  static std::vector<SummaryLine> l;
  return l;
}

// Registers a summary at static initialisation: `const bench::Summary s([](const RunTimes& t){...});`
struct Summary {
  explicit Summary(SummaryLine line) { summaryLines().push_back(std::move(line)); }
};

// The time of a run, or a negative value when the run was filtered out.
inline double timeOf(const RunTimes& t, const std::string& name) {
  auto it = t.find(name);
  return it == t.end() ? -1 : it->second;
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const bool mean = r.run_type == Run::RT_Aggregate && r.aggregate_name == "mean";
      if ((r.run_type == Run::RT_Iteration && r.iterations > 0) || mean) {
        const std::string name =
            r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
        times_[name] = r.GetAdjustedCPUTime() * toMicroseconds(r.time_unit);
        for (const auto& [counter, value] : r.counters) times_[name + ":" + counter] = value;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (auto& l : summaryLines()) l(times_);
  }

 private:
  static double toMicroseconds(benchmark::TimeUnit u) {
    switch (u) {
      case benchmark::kNanosecond:
        return 1e-3;
      case benchmark::kMicrosecond:
        return 1;
      case benchmark::kMillisecond:
        return 1e3;
      case benchmark::kSecond:
        return 1e6;
    }
    return 1;
  }
  RunTimes times_;
};

// A benchmark program's main: reads the command line, calls beforeRuns (when given), runs the
// benchmarks asked for and prints the summary lines at the end.
inline int runBenchmarks(int argc, char** argv, const std::function<void()>& beforeRuns = {}) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (beforeRuns) beforeRuns();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
