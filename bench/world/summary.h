#pragma once
// The world-cost benchmarks share one program; each file adds a line to the closing summary that
// sets its figures against the baseline of the same run.
#include <functional>
#include <map>
#include <string>

namespace bench {

// Real time per iteration in microseconds, by run name ("BM_Close/16000").
using RunTimes = std::map<std::string, double>;
using SummaryLine = std::function<void(const RunTimes&)>;

// Registers a summary at static initialisation: `const bench::Summary s([](const RunTimes& t){...});`
struct Summary {
  explicit Summary(SummaryLine line);
};

// The time of a run, or a negative value when the run was filtered out.
double timeOf(const RunTimes& t, const std::string& name);

}  // namespace bench
