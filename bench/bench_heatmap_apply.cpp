// Applying one report-based analytic to an open diagram of 2,000 symbols on the engine
// stand-in, one run each:
//   - the manager's apply run (command 1) with the analytic ticked on a diagram open read-only:
//     the engine modes and the read-only override switched around it, the analytic's definition found and its depiction
//     read, the report-analytic component run (here one that sets every symbol's fill colour
//     through the diagram operations, as the analytic's report would), the legend row made and
//     the diagram redrawn;
//   - the same fill colours set through the diagram operations directly.
// The goal: the run costs at most 2 times the colouring.
#include "bench/BenchHeatMaps.h"
#include "bench/BenchRatio.h"
#include "bench/BenchSmoke.h"
#include "main/heatmaps/frmHMMgr.h"

#include "platform/engine/diagram/DiagramOps.h"

#include <memory>

#include <benchmark/benchmark.h>

namespace {

using namespace qx::bench::heatmaps;

const int kNodes = qx::bench::scaled(2000, 100);
constexpr qint32 kFill = 0x3355FF;

// Every symbol of the current diagram given the fill colour, as one change.
bool colourAll() {
  qx::engine::EngineState& s = qx::engine::EngineState::instance();
  const qint32 h = s.currentDiagram();
  qx::engine::OpenDiagram* d = s.diagram(h);
  if (!d) return false;
  QList<qint32> handles;
  for (const qx::engine::DiagramSymbol& symbol : d->document.symbols()) handles << symbol.handle;
  return qx::engine::DiagramOps::changeSymbols(
      h, handles,
      [](qx::engine::DiagramSymbol& symbol, qx::engine::Error*) {
        symbol.data.fill = {true, kFill};
        return true;
      },
      QStringLiteral("Analytic"));
}

// The report-analytic component: the analytic's report reaches every symbol of the diagram.
class Runner : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE qint32 ApplyReportAnalytic(qint32) { return colourAll() ? kNodes : -999; }
};

// The manager with the analytic ticked in its first grid.
class Manager : public qx::main::heatmaps::frmHMMgr {
 public:
  QList<CheckedAnalytic> CheckedAnalytics() const override { return {{0, 0, QStringLiteral("Cost"), 0}}; }
  void run() { ApplyCheckedAnalytics(); }
};

struct Setup {
  QTemporaryDir dir;
  qint32 diagramId = 0;
  qx::com::Ptr<qx::main::Encyclopedia> ency;
  qint32 handle = 0;
  int logLines = 0;
  std::unique_ptr<Manager> manager;

  Setup() {
    diagramId = openDiagramOfEntities(dir, kNodes, [](qx::engine::Encyclopedia& made) {
      qx::engine::Error err;
      qx::engine::ItemRecord analytic;
      if (!made.store().prepareNew(3, kAnalyticType, QStringLiteral("Cost"), &analytic, &err)) qFatal("analytic");
      analytic.properties.set(QStringLiteral("Analytic Type"), QStringLiteral("Report-based"));
      analytic.properties.set(QStringLiteral("Fill Color"), QString::number(kFill));
      if (!made.store().save(analytic, &err)) qFatal("analytic: %s", qPrintable(err.message));
    });
    qx::com::registerClass<Runner>(QStringLiteral("ReportAnalyticRunner"));
    qx::main::setQxdesignCalls(std::make_shared<LinkedQxdesign>());
    ency = startObjectModel(true);
    countLogLines(logLines);
    manager = std::make_unique<Manager>();
  }

  // The diagram opened afresh as the current one (without the colours or legend of a run).
  void open() {
    qx::engine::EngineState& s = qx::engine::EngineState::instance();
    qx::engine::Error err;
    if (handle) s.closeDiagram(handle, nullptr);
    handle = s.openDiagram(diagramId, false, 0, &err);
    if (!handle) qFatal("open: %s", qPrintable(err.message));
    // Open read-only, as a diagram shown for viewing: the run's override lets the analytic
    // colour it.
    s.diagram(handle)->viewOnly = true;
    s.setCurrentDiagram(handle);
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

void ApplyTheAnalytic(benchmark::State& state) {
  Setup& s = setup();
  for (auto _ : state) {
    state.PauseTiming();
    s.open();
    s.logLines = 0;
    state.ResumeTiming();
    s.manager->run();
  }
  qint32 coloured = 0;
  for (const qx::engine::DiagramSymbol& symbol : qx::engine::EngineState::instance().diagram(s.handle)->document.symbols())
    if (symbol.data.fill.value == kFill) ++coloured;
  if (coloured < kNodes) state.SkipWithError("not every symbol was coloured");
  state.counters["symbols"] = kNodes;
  state.counters["log lines"] = s.logLines;
}
BENCHMARK(ApplyTheAnalytic)->Unit(benchmark::kMillisecond)->Iterations(1);

void ColourTheSymbolsDirectly(benchmark::State& state) {
  Setup& s = setup();
  for (auto _ : state) {
    state.PauseTiming();
    s.open();
    state.ResumeTiming();
    qx::engine::EngineState::instance().diagram(s.handle)->viewOnly = false;
    if (!colourAll()) state.SkipWithError("colour");
  }
}
BENCHMARK(ColourTheSymbolsDirectly)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return qx::bench::runRatioBenchmark(argc, argv, "ApplyTheAnalytic/iterations:1",
                                      "ColourTheSymbolsDirectly/iterations:1", "apply run / colouring", 2.0, [] {
                                        setup().manager.reset();
                                        stopObjectModel();
                                      });
}

#include "bench_heatmap_apply.moc"
