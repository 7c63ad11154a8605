// Start-up of the program without user interface, from process start to its exit, against two
// minimal Qt programs in one run: one that only makes its QCoreApplication, and one that makes
// its QApplication and shows a main window (offscreen) until the window has painted. Each
// iteration starts the whole process and waits for it. The program runs with the sample
// encyclopedia in a registered installation of a temporary machine root. The goal: within 3x
// of the minimal program with the main window.
#include "bench/BenchSmoke.h"
#include <QDir>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include QX_BUILD_PATHS  // paths of this build (generated, see qx_build_paths)

namespace {

std::map<std::string, double>& milliseconds() {
  static std::map<std::string, double> m;
  return m;
}

// A machine root, home and temporary folder of the benchmark's own, with the program
// registered in it.
bool prepareInstallation() {
  static std::unique_ptr<QTemporaryDir> root;
  if (root) return true;
  root = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/bench_entry-XXXXXX"));
  const QString r = root->path();
  for (const auto& [var, sub] : {std::pair{"HOME", "home"}, std::pair{"XDG_CONFIG_HOME", "home/.config"},
                                 std::pair{"XDG_DATA_HOME", "home/.local/share"}, std::pair{"XDG_CACHE_HOME", "home/.cache"},
                                 std::pair{"XDG_STATE_HOME", "home/.local/state"}, std::pair{"TMPDIR", "tmp"},
                                 std::pair{"QX_MACHINE_ROOT", "machine"}}) {
    QDir().mkpath(r + u'/' + QLatin1String(sub));
    qputenv(var, QFile::encodeName(r + u'/' + QLatin1String(sub)));
  }
  qputenv("QX_EVENT_LOG", QFile::encodeName(r + QStringLiteral("/events.log")));
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QProcess registration;
  registration.start(QString::fromUtf8(QX_PROGRAM), {QStringLiteral("-regserver")});
  return registration.waitForFinished(120000) && registration.exitCode() == 0;
}

void runWhole(benchmark::State& state, const QString& program, const QStringList& arguments,
              int expectedExitCode = 0) {
  if (!prepareInstallation()) {
    state.SkipWithError("the program could not be registered");
    return;
  }
  for (auto _ : state) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() != expectedExitCode) {
      state.SkipWithError("the process did not end cleanly");
      return;
    }
  }
}

void BM_MinimalQtProgram(benchmark::State& state) { runWhole(state, QString::fromUtf8(QX_MINIMAL_PROGRAM), {}); }

void BM_MinimalQtWindowProgram(benchmark::State& state) {
  runWhole(state, QString::fromUtf8(QX_MINIMAL_WINDOW_PROGRAM), {});
}

void BM_QxmodelerWithoutUserInterface(benchmark::State& state) {
  runWhole(state, QString::fromUtf8(QX_PROGRAM),
           {QStringLiteral("-disableui"), QStringLiteral("-Encyclopedia"), QString::fromUtf8(QX_SAMPLE)},
           3);  // a run without user interface and without a planning-tool run ends with code 3
}

class Recorder : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred) milliseconds()[r.run_name.function_name] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

BENCHMARK(BM_MinimalQtProgram)->Iterations(qx::bench::iterations(20))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MinimalQtWindowProgram)->Iterations(qx::bench::iterations(20))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QxmodelerWithoutUserInterface)->Iterations(qx::bench::iterations(20))->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Recorder reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto& m = milliseconds();
  const char* program = "BM_QxmodelerWithoutUserInterface";
  if (m.count(program) && m.count("BM_MinimalQtProgram"))
    std::printf("start to exit: qxmodeler -disableui / minimal Qt program = %.2f\n",
                m.at(program) / m.at("BM_MinimalQtProgram"));
  if (m.count(program) && m.count("BM_MinimalQtWindowProgram"))
    std::printf("start to exit: qxmodeler -disableui / minimal Qt program with a main window = %.2f (goal <= 3.00)\n",
                m.at(program) / m.at("BM_MinimalQtWindowProgram"));
  return 0;
}
