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
#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"

#include "platform/com/ClassRegistry.h"
#include "platform/engine/DiagramDocument.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/engine/libs/qxdesign.h"
#include "platform/engine/imf/generated/ServicesEngine.h"

#include <QTemporaryDir>

#include <cstdio>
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

// The string table: style names and messages are looked up by id.
class Strings : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE QString GetLocalString(qint32 id) { return QStringLiteral("text %1").arg(id); }
};

// The utilities' settings: none is set (logging off, defaults everywhere).
class Utilities : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE qint32 QXGetSetting(const QString&, QVariant& value, qint32, const QString&) {
    value = QString();
    return 0;
  }
};

// qxdesign linked into the benchmark (the program loads it by name from its own folder).
class LinkedQxdesign : public qx::main::QxdesignCalls {
 public:
  qint32 hCreateNewFontInner(const QByteArray& face, qint32 height, qint32 flags, qint32& out, qint32 reserved) override {
    return ::hCreateNewFontInner(face.constData(), height, flags, &out, reserved);
  }
  qint32 iGetTextExtentXY(qint32 dc, qint32 font, const QByteArray& text, qint32 length, qint32& width,
                          qint32& height) override {
    return ::iGetTextExtentXY(dc, font, text.constData(), length, &width, &height);
  }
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
    qx::com::registerClass<Utilities>(QStringLiteral("QXUtils.QXUtilities"), {}, qx::com::Instancing::GlobalMultiUse);
    qx::com::registerClass<Strings>(QStringLiteral("QXXRes.Resource"), {}, qx::com::Instancing::GlobalMultiUse);
    qx::main::state().gImfEngine = qx::com::makePtr<qx::engine::ImfEngine>();
    // The metamodel objects create their own engine object by class id, as the program does.
    qx::com::registerClass(QString(), [] { return qx::com::Ptr<qx::com::Object>(new qx::engine::ImfEngine); },
                           QUuid::fromString(QLatin1String(qx::main::kImfEngineClassId)));
    qx::main::state().gAppRunning = true;
    qx::main::setQxdesignCalls(std::make_shared<LinkedQxdesign>());
    qx::main::state().gServicesEngine = qx::com::makePtr<qx::engine::ServicesEngine>();
    ency = qx::com::makePtr<qx::main::Encyclopedia>();
    ency->InitEncyclopedia();
    qx::main::objectModelState().gEncyclopedia = ency;
    qx::main::heatmaps::setHeatMapLogSink([this](const QString& line) {
      ++logLines;
      std::fprintf(stderr, "%s\n", qPrintable(line));
    });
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
                                        Setup& s = setup();
                                        s.dgm.reset();
                                        qx::main::objectModelState().gEncyclopedia.reset();
                                        qx::main::state().gImfEngine.reset();
                                        qx::main::state().gServicesEngine.reset();
                                      });
}

#include "bench_heatmap_legend.moc"
