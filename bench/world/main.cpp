// Costs that must grow with what changes in the world, not with what exists: the main-camera lookup,
// a frame of animated enemies with colliders on their bones, creating and removing objects among
// many, and closing a scene. Each benchmark sets its sizes against its smallest size (or a bare
// baseline) of the same run; the summary at the end prints those ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "summary.h"

namespace bench {

namespace {
std::vector<SummaryLine>& lines() {
  static std::vector<SummaryLine> l;
  return l;
}
}  // namespace

Summary::Summary(SummaryLine line) {
  lines().push_back(std::move(line));
}

double timeOf(const RunTimes& t, const std::string& name) {
  auto it = t.find(name);
  return it == t.end() ? -1 : it->second;
}

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // Single runs, or the mean when repetitions are asked for.
    for (const Run& r : runs) {
      const bool mean = r.run_type == Run::RT_Aggregate && r.aggregate_name == "mean";
      if ((r.run_type == Run::RT_Iteration && r.iterations > 0) || mean)
        times_[r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args)] =
            r.GetAdjustedRealTime() * multiplier(r.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (auto& l : lines()) l(times_);
  }

 private:
  static double multiplier(benchmark::TimeUnit u) {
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

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
