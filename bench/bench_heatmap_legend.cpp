// The heat-map legend on one open diagram of 2,000 symbols on the engine stand-in, one run each:
//   - CreateHeatMapLegend of one analytic with a fill colour: the frame looked for by name and
//     by property over every symbol, made and placed right of the right-most symbol (every
//     symbol's geometry read through the wrappers), the title measured, the row and the sample
//     made and placed;
//   - the geometry of the same symbols read once from the store (ModelStore::readDiagramSymbols).
// The goal: the legend costs at most 3 times the read.
#include "bench/BenchHeatMaps.h"
#include "bench/BenchRatio.h"
#include "bench/BenchSmoke.h"
#include "main/diagram/Diagram.h"
#include "main/diagram/Symbol.h"
#include "main/heatmaps/HeatMapLegend.h"

#include <memory>

#include <benchmark/benchmark.h>

namespace {

using namespace qx::bench::heatmaps;

const int kNodes = qx::bench::scaled(2000, 100);

struct Setup {
  QTemporaryDir dir;
  qint32 diagramId = 0;
  qx::com::Ptr<qx::main::Encyclopedia> ency;
  qx::com::Ptr<qx::main::Diagram> dgm;
  int logLines = 0;

  Setup() {
    diagramId = openDiagramOfEntities(dir, kNodes);
    qx::main::setQxdesignCalls(std::make_shared<LinkedQxdesign>());
    ency = startObjectModel(false);
    countLogLines(logLines);
  }

  // The diagram opened afresh, without a legend (a run's legend is never saved).
  void open() {
    qx::engine::Error err;
    if (dgm && dgm->Handle()) qx::engine::EngineState::instance().closeDiagram(dgm->Handle(), nullptr);
    const qint32 h = qx::engine::EngineState::instance().openDiagram(diagramId, false, 0, &err);
    if (!h) qFatal("open: %s", qPrintable(err.message));
    dgm = qx::com::makePtr<qx::main::Diagram>();
    dgm->SetDdId(diagramId);
    dgm->SetQXClass(1);
    dgm->SetEncyclopedia(qx::com::ObjectRef(ency));
    dgm->SetHandle(h);
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

void CreateTheLegend(benchmark::State& state) {
  Setup& s = setup();
  qx::main::heatmaps::Depictions depictions{QMap<QString, QString>{{QStringLiteral("2"), QStringLiteral("255")}}};
  for (auto _ : state) {
    state.PauseTiming();
    s.open();
    state.ResumeTiming();
    qx::main::heatmaps::CreateHeatMapLegend(*s.dgm, QStringLiteral("Cost"), depictions,
                                            qx::main::heatmaps::kDepictFillColor);
  }
  state.counters["symbols"] = kNodes;
  state.counters["failures"] = s.logLines;
}
BENCHMARK(CreateTheLegend)->Unit(benchmark::kMillisecond)->Iterations(1);

void ReadTheGeometryOnce(benchmark::State& state) {
  Setup& s = setup();
  for (auto _ : state) {
    qx::engine::ModelStore::DiagramSymbolRows rows;
    if (!qx::engine::EngineState::instance().encyclopedia()->store().readDiagramSymbols(s.diagramId, &rows))
      state.SkipWithError("read");
    benchmark::DoNotOptimize(rows.items.size());
  }
}
BENCHMARK(ReadTheGeometryOnce)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return qx::bench::runRatioBenchmark(argc, argv, "CreateTheLegend/iterations:1", "ReadTheGeometryOnce/iterations:1",
                                      "legend / geometry read", 3.0, [] {
                                        setup().dgm.reset();
                                        stopObjectModel();
                                      });
}
