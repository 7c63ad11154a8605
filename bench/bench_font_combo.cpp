// main/commands: the font combo's screen-font list (FillFontCombo's read and sort, once per
// run as the program does it) against QFontDatabase::families() sorted with std::sort, in one
// run (goal: at most 1.5 times the plain read and sort, reported as "ratio").
#include "bench/BenchSmoke.h"
#include "main/commands/SymbolStyleCombos.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFontDatabase>

#include <algorithm>
#include <chrono>

namespace {

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The list is a few dozen to a few thousand names, read in microseconds: the run takes the
// fastest of a number of alternating passes of each, so that one interruption of the machine
// does not decide the ratio.
void ScreenFontListAgainstPlainSort(benchmark::State& state) {
  const int passes = qx::bench::smokeRun() ? 1 : 25;
  double plain = 1e9, combo = 1e9;
  qsizetype count = 0;
  for (auto _ : state) {
    for (int pass = 0; pass < passes; ++pass) {
      auto start = std::chrono::steady_clock::now();
      QStringList families = QFontDatabase::families();
      std::sort(families.begin(), families.end());
      plain = std::min(plain, seconds(start));
      start = std::chrono::steady_clock::now();
      const QStringList fonts = qx::main::ReadSortedScreenFonts();
      combo = std::min(combo, seconds(start));
      count = fonts.size();
      if (fonts != families) state.SkipWithError("different font lists");
      benchmark::DoNotOptimize(fonts);
    }
  }
  state.counters["fonts"] = double(count);
  state.counters["plain_ms"] = plain * 1000;
  state.counters["combo_ms"] = combo * 1000;
  state.counters["ratio"] = plain > 0 ? combo / plain : 0;
}

}  // namespace

// One run: the list is read once per run of the program.
BENCHMARK(ScreenFontListAgainstPlainSort)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The font database is read on first use: the first read, not the measured ones, pays it.
  benchmark::DoNotOptimize(QFontDatabase::families());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
