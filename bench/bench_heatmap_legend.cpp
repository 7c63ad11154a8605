// The heat-map legend on one open diagram of 2,000 symbols on the engine stand-in, one run each:
//   - CreateHeatMapLegend of one analytic with a fill colour: the frame looked for by name and
//     by property over every symbol, made and placed right of the right-most symbol (every
//     symbol's geometry read through the wrappers), the title measured, the row and the sample
//     made and placed;
//   - the geometry of the same symbols read once from the store (ModelStore::readDiagramSymbols).
// The goal: the legend costs at most 3 times the read.
#include "bench/BenchRatio.h"
#include "bench/BenchSmoke.h"
#include "main/diagram/Diagram.h"
#include "main/diagram/Symbol.h"
#include "main/heatmaps/HeatMapLegend.h"
#include "main/heatmaps/HeatMapLog.h"
#include "main/infrastructure/ProgramState.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"

#include "platform/com/ClassRegistry.h"
#include "platform/engine/DiagramDocument.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/imf/generated/ImfEngine.h"

#include <QTemporaryDir>

#include <memory>

#include <benchmark/benchmark.h>

namespace {

const int kNodes = qx::bench::scaled(2000, 100);
constexpr int kColumns = 50;
constexpr qint32 kDiagramType = 2, kEntity = 50;

// The file utilities the Encyclopedia creates; nothing of them is used here.
class TempFiles : public qx::com::Object {
  Q_OBJECT
};

struct Setup {
  QTemporaryDir dir;
  qint32 diagramId = 0;
  qx::com::Ptr<qx::main::Encyclopedia> ency;
  qx::com::Ptr<qx::main::Diagram> dgm;
  int logLines = 0;

  Setup() {
    qx::engine::CreateOptions options;
    options.auditId = QStringLiteral("BENCH");
    qx::engine::Error err;
    auto made = qx::engine::Encyclopedia::create(dir.filePath(QStringLiteral("bench.qxe")), options, &err);
    if (!made) qFatal("create: %s", qPrintable(err.message));
    qx::engine::DiagramDocument doc;
    doc.create(made->store(), kDiagramType, QStringLiteral("Large"), &err);
    for (int i = 0; i < kNodes; ++i) {
      qx::engine::DiagramSymbol* s = doc.addSymbol(made->store(), kEntity, QStringLiteral("Entity %1").arg(i), &err);
      if (!s) qFatal("add: %s", qPrintable(err.message));
      qx::engine::setSymbolRect(s->data, QRect((i % kColumns) * 220 + 40, (i / kColumns) * 170 + 40, 160, 110));
    }
    if (!doc.save(made->store(), &err)) qFatal("save: %s", qPrintable(err.message));
    diagramId = doc.ddId();
    qx::engine::EngineState::instance().adoptEncyclopedia(std::move(made), &err);
    qx::com::registerClass<TempFiles>(QStringLiteral("QXUtils.QX_File_Utils"), {}, qx::com::Instancing::GlobalMultiUse);
    qx::main::state().gImfEngine = qx::com::makePtr<qx::engine::ImfEngine>();
    ency = qx::com::makePtr<qx::main::Encyclopedia>();
    ency->InitEncyclopedia();
    qx::main::objectModelState().gEncyclopedia = ency;
    qx::main::objectModelState().gApplication = qx::com::makePtr<qx::main::Application>();
    qx::main::heatmaps::setHeatMapLogSink([this](const QString&) { ++logLines; });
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
  return qx::bench::runRatioBenchmark(argc, argv, "CreateTheLegend", "ReadTheGeometryOnce",
                                      "legend / geometry read", 3.0, [] {
                                        Setup& s = setup();
                                        s.dgm.reset();
                                        qx::main::objectModelState().gApplication.reset();
                                        qx::main::objectModelState().gEncyclopedia.reset();
                                        qx::main::state().gImfEngine.reset();
                                      });
}

#include "bench_heatmap_legend.moc"
