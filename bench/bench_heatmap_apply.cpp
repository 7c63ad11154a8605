// Applying one report-based analytic to an open diagram of 2,000 symbols on the engine
// stand-in, one run each:
//   - the manager's apply run (command 1) with the analytic ticked on a diagram open read-only:
//     the engine modes and the read-only override switched around it, the analytic's definition found and its depiction
//     read, the report-analytic component run (here one that sets every symbol's fill colour
//     through the diagram operations, as the analytic's report would), the legend row made and
//     the diagram redrawn;
//   - the same fill colours set through the diagram operations directly.
// The goal: the run costs at most 2 times the colouring.
#include "bench/BenchRatio.h"
#include "bench/BenchSmoke.h"
#include "main/diagram/Diagram.h"
#include "main/diagram/Symbol.h"
#include "main/heatmaps/HeatMapLog.h"
#include "main/heatmaps/frmHMMgr.h"
#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"

#include "platform/com/ClassRegistry.h"
#include "platform/engine/DiagramDocument.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/engine/imf/generated/ServicesEngine.h"
#include "platform/engine/libs/qxdesign.h"

#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include <benchmark/benchmark.h>

namespace {

const int kNodes = qx::bench::scaled(2000, 100);
constexpr int kColumns = 50;
constexpr qint32 kDiagramType = 2, kEntity = 50, kAnalyticType = 798;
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
    qx::engine::ItemRecord analytic;
    if (!made->store().prepareNew(3, kAnalyticType, QStringLiteral("Cost"), &analytic, &err)) qFatal("analytic");
    analytic.properties.set(QStringLiteral("Analytic Type"), QStringLiteral("Report-based"));
    analytic.properties.set(QStringLiteral("Fill Color"), QString::number(kFill));
    if (!made->store().save(analytic, &err)) qFatal("analytic: %s", qPrintable(err.message));
    qx::engine::EngineState::instance().adoptEncyclopedia(std::move(made), &err);
    qx::com::registerClass<TempFiles>(QStringLiteral("QXUtils.QX_File_Utils"), {}, qx::com::Instancing::GlobalMultiUse);
    qx::com::registerClass<Utilities>(QStringLiteral("QXUtils.QXUtilities"), {}, qx::com::Instancing::GlobalMultiUse);
    qx::com::registerClass<Strings>(QStringLiteral("QXXRes.Resource"), {}, qx::com::Instancing::GlobalMultiUse);
    qx::com::registerClass<Runner>(QStringLiteral("ReportAnalyticRunner"));
    qx::main::state().gImfEngine = qx::com::makePtr<qx::engine::ImfEngine>();
    qx::com::registerClass(QString(), [] { return qx::com::Ptr<qx::com::Object>(new qx::engine::ImfEngine); },
                           QUuid::fromString(QLatin1String(qx::main::kImfEngineClassId)));
    qx::main::state().gAppRunning = true;
    qx::main::setQxdesignCalls(std::make_shared<LinkedQxdesign>());
    qx::main::state().gServicesEngine = qx::com::makePtr<qx::engine::ServicesEngine>();
    ency = qx::com::makePtr<qx::main::Encyclopedia>();
    ency->InitEncyclopedia();
    qx::main::objectModelState().gEncyclopedia = ency;
    qx::main::objectModelState().gApplication = qx::com::makePtr<qx::main::Application>();
    qx::main::heatmaps::setHeatMapLogSink([this](const QString& line) {
      ++logLines;
      std::fprintf(stderr, "%s\n", qPrintable(line));
    });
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
                                        Setup& s = setup();
                                        s.manager.reset();
                                        qx::main::objectModelState().gApplication.reset();
                                        qx::main::objectModelState().gEncyclopedia.reset();
                                        qx::main::state().gImfEngine.reset();
                                        qx::main::state().gServicesEngine.reset();
                                      });
}

#include "bench_heatmap_apply.moc"
