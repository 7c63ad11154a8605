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

// Prints "<label> = <ratio> (goal <= <goal>)": two decimals, or three significant digits for a
// ratio below 0.1, which two decimals would round to nothing.
inline void printRatioLine(const char* label, double ratio, double goal) {
  if (ratio > 0 && ratio < 0.1) std::printf("%s = %.3g (goal <= %.2f)\n", label, ratio, goal);
  else std::printf("%s = %.2f (goal <= %.2f)\n", label, ratio, goal);
}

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
      printRatioLine(label, m->second / b->second, goal);
  }
};

// A reporter for benchmarks whose paired case works out its ratio itself: keeps the "ratio"
// and "goal" counters of each case and prints them at the end.
class CounterRatioRecorder : public RatioRecorder {
 public:
  std::map<std::string, std::pair<double, double>> ratios;  // case -> (ratio, goal)
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const auto ratio = r.counters.find("ratio"), goal = r.counters.find("goal");
      if (!r.error_occurred && ratio != r.counters.end() && goal != r.counters.end())
        ratios[r.run_name.function_name] = {ratio->second.value, goal->second.value};
    }
    RatioRecorder::ReportRuns(runs);
  }
  void printRatio(const std::string& name, const char* label) const {
    const auto it = ratios.find(name);
    if (it != ratios.end()) printRatioLine(label, it->second.first, it->second.second);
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
