#pragma once
// A console reporter that keeps each case's processor and wall-clock time per iteration, so
// that a benchmark can print the ratio of two cases at the end (in colour on a terminal only,
// as the library's own reporter). Needs Qt Core only: benchmarks without widgets use it with
// runRatios().
#include "bench/BenchSmoke.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace qx::bench {

// The name the library gives a case run a fixed number of times: "Case/iterations:<n>", with
// one iteration in a smoke run.
inline std::string caseName(const std::string& name, std::int64_t count) {
  return name + "/iterations:" + std::to_string(iterations(count));
}

class RatioRecorder : public benchmark::ConsoleReporter {
 public:
  RatioRecorder() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
  std::map<std::string, double> cpu;
  std::map<std::string, double> real;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred) {
        cpu[r.benchmark_name()] = r.GetAdjustedCPUTime();
        real[r.benchmark_name()] = r.GetAdjustedRealTime();
      }
    ConsoleReporter::ReportRuns(runs);
  }
  // Prints "<label> = <ratio> (goal <= <goal>)" when both cases ran; of processor times, or of
  // wall-clock times for a case that waits on another process or measures its own time.
  void printRatio(const std::string& measured, const std::string& baseline, const char* label, double goal,
                  bool wallClock = false) const {
    const auto& times = wallClock ? real : cpu;
    const auto m = times.find(measured), b = times.find(baseline);
    if (m != times.end() && b != times.end() && b->second > 0)
      std::printf("%s = %.2f (goal <= %.2f)\n", label, m->second / b->second, goal);
  }
};

// One ratio a benchmark prints: its two cases by their full names (caseName() for a case run a
// fixed number of times), the label and the goal.
struct Ratio {
  std::string measured;
  std::string baseline;
  const char* label;
  double goal;
  bool wallClock = false;
};

// Runs every case in the application already made, then prints each ratio.
inline int runRatios(int argc, char** argv, const std::vector<Ratio>& ratios) {
  benchmark::Initialize(&argc, argv);
  RatioRecorder reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (const Ratio& r : ratios) reporter.printRatio(r.measured, r.baseline, r.label, r.goal, r.wallClock);
  return 0;
}

}  // namespace qx::bench
