#pragma once
// A console reporter that keeps each case's processor time per iteration, so that a benchmark
// can print the ratio of two cases at the end (in colour on a terminal only, as the library's
// own reporter), and the main of such a benchmark of Qt code.
#include "bench/BenchSmoke.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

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
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred) cpu[r.benchmark_name()] = r.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // Prints "<label> = <ratio> (goal <= <goal>)" when both cases ran.
  void printRatio(const std::string& measured, const std::string& baseline, const char* label, double goal) const {
    const auto m = cpu.find(measured), b = cpu.find(baseline);
    if (m != cpu.end() && b != cpu.end() && b->second > 0)
      std::printf("%s = %.2f (goal <= %.2f)\n", label, m->second / b->second, goal);
  }
};

// Runs every case offscreen (unless a platform is named), prints "<label> = <measured /
// baseline> (goal <= <goal>)", then cleans up while the application still exists.
inline int runRatioBenchmark(int argc, char** argv, const std::string& measured, const std::string& baseline,
                             const char* label, double goal, const std::function<void()>& cleanUp = {}) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioRecorder reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  reporter.printRatio(measured, baseline, label, goal);
  if (cleanUp) cleanUp();
  return 0;
}

}  // namespace qx::bench
