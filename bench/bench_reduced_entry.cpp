// Start-up of the reduced shell qxmodelercd, from process start until it is idle with its main
// window (its Application answers Visible = True to an automation client), against the minimal
// Qt program that shows a main window until it has painted. One run each; the program runs on
// a private session bus in a temporary home. The goal: within 3x of the minimal program.
#include "bench/BenchSmoke.h"

#include "platform/com/Dispatch.h"
#include "platform/com/remote/Endpoint.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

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

// A home and temporary folder of the benchmark's own.
void prepareHome() {
  static std::unique_ptr<QTemporaryDir> root;
  if (root) return;
  root = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/bench_reduced-XXXXXX"));
  const QString r = root->path();
  for (const auto& [var, sub] : {std::pair{"HOME", "home"}, std::pair{"XDG_CONFIG_HOME", "home/.config"},
                                 std::pair{"XDG_DATA_HOME", "home/.local/share"}, std::pair{"XDG_CACHE_HOME", "home/.cache"},
                                 std::pair{"XDG_STATE_HOME", "home/.local/state"}, std::pair{"TMPDIR", "tmp"},
                                 std::pair{"QX_MACHINE_ROOT", "machine"}}) {
    QDir().mkpath(r + u'/' + QLatin1String(sub));
    qputenv(var, QFile::encodeName(r + u'/' + QLatin1String(sub)));
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
}

void BM_MinimalQtWindowProgram(benchmark::State& state) {
  prepareHome();
  for (auto _ : state) {
    QProcess p;
    p.start(QString::fromUtf8(QX_MINIMAL_WINDOW_PROGRAM), {});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
      state.SkipWithError("the process did not end cleanly");
      return;
    }
  }
}

// Until the program's Application says it is visible; its end (hidden by the client) is not timed.
void BM_ReducedShellToIdle(benchmark::State& state) {
  prepareHome();
  // A private session bus of the benchmark's own.
  const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
  if (daemon.isEmpty()) {
    state.SkipWithError("dbus-daemon is not installed: no private session bus");
    return;
  }
  QProcess busDaemon;
  busDaemon.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                           QStringLiteral("--address=unix:path=") + QDir::tempPath() + QStringLiteral("/bench-bus")});
  busDaemon.waitForReadyRead(10000);
  const QString address = QString::fromUtf8(busDaemon.readLine()).trimmed();
  if (address.isEmpty()) {
    state.SkipWithError("the private session bus did not start");
    return;
  }
  const QString name = QStringLiteral("QXModelerCD.Application");
  for (auto _ : state) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    p.setProcessEnvironment(env);
    p.start(QString::fromUtf8(QX_REDUCED_PROGRAM), {});
    const QDBusConnection watcher = QDBusConnection::connectToBus(address, QStringLiteral("bench-watcher"));
    qx::com::remote::Endpoint client(QDBusConnection::connectToBus(address, QStringLiteral("bench-client")));
    qx::com::ObjectRef app;
    bool visible = false;
    const QDeadlineTimer deadline(120000);
    while (!visible && !deadline.hasExpired() && p.state() != QProcess::NotRunning) {
      if (!app && watcher.interface()->isServiceRegistered(name).value())
        app = client.createObject(name, QStringLiteral("QXModeler.Application"));
      if (app) visible = qx::com::get(app, "Visible").toBool();
      if (!visible) QThread::msleep(2);
    }
    state.PauseTiming();
    if (!visible) {
      state.SkipWithError("the program did not become idle");
      p.kill();
      p.waitForFinished(10000);
      return;
    }
    qx::com::put(app, "Visible", false);
    app = nullptr;
    if (!p.waitForFinished(60000)) p.kill();
    state.ResumeTiming();
  }
  busDaemon.terminate();
  busDaemon.waitForFinished(5000);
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

BENCHMARK(BM_MinimalQtWindowProgram)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReducedShellToIdle)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Recorder reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto& m = milliseconds();
  if (m.count("BM_ReducedShellToIdle") && m.count("BM_MinimalQtWindowProgram"))
    std::printf("start to idle: qxmodelercd / minimal Qt program with a main window = %.2f (goal <= 3.00)\n",
                m.at("BM_ReducedShellToIdle") / m.at("BM_MinimalQtWindowProgram"));
  return 0;
}
