#pragma once
// The main of a benchmark of Qt code that prints the ratio of two of its cases at the end (the
// reporter is in BenchRatioRecorder.h).
#include "bench/BenchRatioRecorder.h"
#include "bench/BenchSmoke.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include <unistd.h>

namespace qx::bench {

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

// The same with several ratios, printed in their order.
inline int runRatioBenchmark(int argc, char** argv, const std::vector<Ratio>& ratios,
                             const std::function<void()>& cleanUp = {}) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  runRatios(argc, argv, ratios);
  if (cleanUp) cleanUp();
  return 0;
}

}  // namespace qx::bench
