// The log window: 20,000 QXDisplay.LogText calls (each lets the message loop run once) into a
// shown, docked-less log window, against the same lines inserted into a plain QTextEdit with
// one processEvents per line, in the same run. Goal: at most 1.5 times the plain inserts.
#include "main/display/DisplayCalls.h"
#include "main/display/QXDisplay.h"
#include "main/display/frmDisplay.h"

#include "bench/BenchSmoke.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"

#include <QApplication>
#include <QTextCursor>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace qx::main;

// No main window: the log is started owned (not docked), so only the view's work is measured.
class NoDockCalls : public DisplayCalls {
 public:
  qint32 DoubleByteVersion() override { return 0; }
  qx::ui::ImageManagerIcons* MainIcons() override { return nullptr; }
};

// The program's string library is not registered in a benchmark: a small one stands in.
class BenchStrings : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE QString GetLocalString(qint32 id) { return QStringLiteral("Text %1").arg(id); }
};

void LogTextAgainstTextEdit(benchmark::State& state) {
  qx::com::registerClass(QStringLiteral("QXXRes.Resource"), [] { return qx::com::Ptr<qx::com::Object>(new BenchStrings); },
                         {}, qx::com::Instancing::GlobalMultiUse);
  const int lines = qx::bench::scaled(20000, 50);
  auto previous = setDisplayCalls(std::make_shared<NoDockCalls>());
  using Clock = std::chrono::steady_clock;
  double logSeconds = 0, editSeconds = 0;
  for (auto _ : state) {
    auto display = qx::com::makePtr<QXDisplay>();
    frmDisplay* form = nullptr;
    try {
      frmDisplay probe;
    } catch (const qx::com::ComError& e) {
      state.SkipWithError(e.description().toStdString().c_str());
      break;
    }
    if (display->StartLog(QStringLiteral("Bench"), QString(), 0, -1, 1) != 0 || !(form = display->currentWindow())) {
      state.SkipWithError("the log window could not be started");
      break;
    }
    form->resize(500, 400);
    form->show();
    QTextEdit edit;
    edit.resize(500, 400);
    edit.show();
    QCoreApplication::processEvents();
    const auto t0 = Clock::now();
    for (int n = 0; n < lines; ++n) display->LogText(QStringLiteral("Line %1 of the log\r\n").arg(n));
    const auto t1 = Clock::now();
    for (int n = 0; n < lines; ++n) {
      QTextCursor cursor(edit.document());
      cursor.movePosition(QTextCursor::End);
      cursor.insertText(QStringLiteral("Line %1 of the log\n").arg(n));
      QCoreApplication::processEvents();
    }
    const auto t2 = Clock::now();
    logSeconds += std::chrono::duration<double>(t1 - t0).count();
    editSeconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    display->StopLog(0);
  }
  state.counters["ms_logtext"] = logSeconds * 1e3 / double(state.iterations());
  state.counters["ms_textedit"] = editSeconds * 1e3 / double(state.iterations());
  state.counters["ratio"] = editSeconds > 0 ? logSeconds / editSeconds : 0;
  setDisplayCalls(previous);
}
BENCHMARK(LogTextAgainstTextEdit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

#include "bench_display.moc"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
