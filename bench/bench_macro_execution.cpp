// A macro run through ExecuteMacro against the macro host's own run of the same procedure: an
// empty procedure with 20 by-reference arguments, called with one 21-element array (the result
// slot and the arguments) 10,000 times on each road in one run. ExecuteMacro adds the
// permission query, the project and procedure lookups, the argument text and copy-back, the
// lock-count check and the log line. The goal: at most 3 times the host's road. The string and
// utilities libraries and the services engine are small stand-ins, as in the other benchmarks.
// MacroRunVersusHostRun reports the ratio.
#include "bench/BenchMedian.h"
#include "bench/BenchSmoke.h"
#include "main/commands/ToolStates.h"
#include "main/infrastructure/ProgramState.h"
#include "main/macros/MacroExecution.h"
#include "main/macros/MacroProject.h"
#include "main/macros/ProgramMacroHost.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"
#include "platform/vba/Host.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

using qx::com::SafeArray;

QString emptyProcedure() {
  QString params;
  for (int i = 1; i <= 20; ++i) params += (i > 1 ? QStringLiteral(", a") : QStringLiteral("a")) + QString::number(i);
  return QStringLiteral("Public Sub Empty20(") + params + QStringLiteral(")\nEnd Sub\n");
}

// The program's string library is not registered in a benchmark: a small one stands in.
class BenchStrings : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE QString GetLocalString(qint32 id) { return QStringLiteral("Text %1").arg(id); }
};

// The program's utilities library is not registered either: its stand-in reads the log switch
// as off (the default), without the settings file behind it.
class BenchUtilities : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE bool QXGetSetting(const QString&, QString& Value, qint32, const QString& = QString()) {
    Value.clear();
    return false;
  }
};

// The services engine grants every macro (bit 0x80 of the command state).
class BenchServices : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE qint32 QueryCommandState(qint32, const QString&, qint32& flags) {
    flags = qx::main::kCommandStateMacroEnabled;
    return 0;
  }
};

// The program's macro host with the project Bench (module Main), and a services engine that
// lets every macro run.
qx::vba::VBProject* prepare() {
  static qx::vba::VBProject* project = [] {
    qx::com::registerClass(QStringLiteral("QXXRes.Resource"),
                           [] { return qx::com::Ptr<qx::com::Object>(new BenchStrings); }, {},
                           qx::com::Instancing::GlobalMultiUse);
    qx::com::registerClass(QStringLiteral("QXUtils.QXUtilities"),
                           [] { return qx::com::Ptr<qx::com::Object>(new BenchUtilities); }, {},
                           qx::com::Instancing::GlobalMultiUse);
    qx::main::macros::installProgramMacroHost();
    qx::main::state().gServicesEngine = qx::com::makePtr<BenchServices>();
    qx::main::macroHost().StartHost(0, QStringLiteral("Bench"), qx::com::ObjectRef());
    auto* host = qobject_cast<qx::vba::Host*>(qx::main::macros::containerHost().get());
    qx::vba::VBProject* p = host->projects()->add(0, QStringLiteral("Bench"));
    p->addItem(QStringLiteral("Main"), qx::vba::StandardModule, emptyProcedure(), false);
    return p;
  }();
  return project;
}

QVariantList twentyOne() {
  QVariantList values{QVariant()};
  for (int i = 1; i <= 20; ++i) values << i;
  return values;
}

void HostRun(benchmark::State& state) {
  qx::vba::VBProject* p = prepare();
  for (auto _ : state) {
    QVariant args = QVariant::fromValue(SafeArray(twentyOne().mid(1), 0)), result;
    p->Run(QStringLiteral("Main"), QStringLiteral("Empty20"), args, result);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(HostRun)->Iterations(qx::bench::iterations(10'000));

void ExecuteMacroRun(benchmark::State& state) {
  prepare();
  for (auto _ : state) {
    QVariant argument = QVariant::fromValue(SafeArray(twentyOne(), 0));
    benchmark::DoNotOptimize(qx::main::macros::ExecuteMacro(QStringLiteral("MAC_BENCH.MAIN.EMPTY20"), &argument));
  }
}
BENCHMARK(ExecuteMacroRun)->Iterations(qx::bench::iterations(10'000));

// Both roads timed in short turns, so that both see the same machine state; 200 turns of 50
// runs make 10,000 runs on each. The counter is the median over the turns of ExecuteMacro's
// time over the host's.
void MacroRunVersusHostRun(benchmark::State& state) {
  qx::vba::VBProject* p = prepare();
  const QVariantList all = twentyOne();
  const QVariantList arguments = all.mid(1);
  constexpr int kBatch = 50;
  std::vector<double> ratios;
  QElapsedTimer t;
  for (auto _ : state) {
    t.start();
    for (int i = 0; i < kBatch; ++i) {
      QVariant args = QVariant::fromValue(SafeArray(arguments, 0)), result;
      p->Run(QStringLiteral("Main"), QStringLiteral("Empty20"), args, result);
      benchmark::DoNotOptimize(result);
    }
    const qint64 hostNs = t.nsecsElapsed();
    t.start();
    for (int i = 0; i < kBatch; ++i) {
      QVariant argument = QVariant::fromValue(SafeArray(all, 0));
      if (!qx::main::macros::ExecuteMacro(QStringLiteral("MAC_BENCH.MAIN.EMPTY20"), &argument))
        state.SkipWithError("the macro did not run");
    }
    const qint64 macroNs = t.nsecsElapsed();
    if (hostNs > 0) ratios.push_back(double(macroNs) / double(hostNs));
  }
  state.counters["execute_over_host"] = qx::bench::median(ratios);
}
BENCHMARK(MacroRunVersusHostRun)->Iterations(qx::bench::iterations(200));

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

#include "bench_macro_execution.moc"
