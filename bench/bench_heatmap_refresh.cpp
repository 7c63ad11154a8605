// The heat-map manager's refresh for the active diagram on the engine stand-in, one run each:
//   - frmHMMgr::RefreshUI over 500 heat maps of the diagram's type with 5 analytics each (a
//     fill colour apiece): the heat-map list read, each heat map's analytics read to choose
//     its group, a results grid built per heat map (depiction, description and recorded choice
//     of every analytic), the report kinds looked up;
//   - the same attributes read through the IMF list members in a plain loop: the heat-map
//     list, each heat map's types, analytics and name, and each analytic's depiction and
//     description attributes.
// The goal: the refresh costs at most 2 times the plain reads.
#include "bench/BenchHeatMaps.h"
#include "bench/BenchRatio.h"
#include "bench/BenchSmoke.h"
#include "main/commandbars/CommandBarsState.h"
#include "main/heatmaps/frmHMMgr.h"
#include "main/objectmodel/ImfCall.h"
#include "main/objectmodel/QXUIServiceCalls.h"
#include "main/tests/StandInShell.h"

#include "platform/engine/Metamodel.h"

#include <QLibrary>
#include <QWidget>

#include <memory>

#include <benchmark/benchmark.h>

namespace {

using namespace qx::bench::heatmaps;

const int kHeatMaps = qx::bench::scaled(500, 20);
constexpr int kAnalyticsEach = 5;
constexpr qint32 kHeatMapType = 1266;
const QString kCrLf = QStringLiteral("\r\n");

// The utilities: no setting is set; names are quoted only when they hold a blank.
class QuotingUtilities : public Utilities {
  Q_OBJECT
 public:
  Q_INVOKABLE QString QXQuoteIfNeeded(const QString& text, bool) {
    return text.contains(u' ') ? u'"' + text + u'"' : text;
  }
};

// The diagram window the main window has active.
class FQXDgmWndBench : public QWidget {
  Q_OBJECT
};

class ActiveWindow : public qx::main::QXUIServiceCalls {
 public:
  QWidget* window = nullptr;
  QWidget* ActiveDiagramForm() override { return window; }
};

// The main window's command path: the command the refresh runs changes nothing here.
class Shell : public qx::main::test::StandInShell {
 public:
  void ExecuteMenuCommand(qint32&) override {}
};

struct Setup {
  QTemporaryDir dir;
  qint32 diagramId = 0;
  qx::com::Ptr<qx::main::Encyclopedia> ency;
  FQXDgmWndBench window;
  std::unique_ptr<qx::main::heatmaps::frmHMMgr> manager;
  int failures = 0;

  Setup() {
    // The object model loads the engine's libraries by name from the program's folder; the
    // benchmark lives beside it, so they are loaded here from there first.
    for (const char* name : {"qxedit", "qxdesign"}) {
      QLibrary library(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/") + QLatin1String(name));
      if (!library.load()) qFatal("%s: %s", name, qPrintable(library.errorString()));
    }
    // The diagram, and heat maps of its type with their analytics.
    diagramId = qx::bench::openDiagramOfNodes(
        dir, kDiagramType, QStringLiteral("Platform"), kEntity, 0, QString(), {}, [](qx::engine::Encyclopedia& made) {
          qx::engine::Error err;
          qx::engine::ModelStore& store = made.store();
          const QString typeName = made.metamodel().type(1, kDiagramType)->name;
          QList<qx::engine::ItemRecord> records;
          for (int h = 0; h < kHeatMaps; ++h) {
            QStringList analytics;
            for (int a = 0; a < kAnalyticsEach; ++a) {
              const QString name = QStringLiteral("Analytic %1-%2").arg(h).arg(a);
              qx::engine::ItemRecord r;
              if (!store.prepareNew(3, kAnalyticType, name, &r, &err)) qFatal("analytic: %s", qPrintable(err.message));
              r.properties.set(QStringLiteral("Fill Color"), QString::number(255 + a));
              r.properties.set(QStringLiteral("Description"), QStringLiteral("Colours by measure %1").arg(a));
              records << r;
              analytics << u'"' + name + u'"';
            }
            qx::engine::ItemRecord r;
            if (!store.prepareNew(3, kHeatMapType, QStringLiteral("Heat Map %1").arg(h), &r, &err))
              qFatal("heat map: %s", qPrintable(err.message));
            r.properties.set(QStringLiteral("Possible Diagram Types"), typeName);
            r.properties.set(QStringLiteral("Assoc Analytics"), analytics.join(kCrLf));
            records << r;
          }
          if (!store.saveAll(records, &err)) qFatal("save all: %s", qPrintable(err.message));
        });
    ency = startObjectModel<QuotingUtilities>(true);
    auto active = std::make_shared<ActiveWindow>();
    active->window = &window;
    qx::main::setQXUIServiceCalls(active);
    qx::main::setShellCalls(std::make_shared<Shell>());
    // The diagram open in the engine as its current one.
    qx::engine::Error err;
    const qint32 h = qx::engine::EngineState::instance().openDiagram(diagramId, false, 0, &err);
    if (!h) qFatal("open: %s", qPrintable(err.message));
    qx::engine::EngineState::instance().setCurrentDiagram(h);
    qx::main::heatmaps::setHeatMapLogSink([this](const QString& line) {
      if (line.contains(QStringLiteral("Error")) || qEnvironmentVariableIsSet("QX_BENCH_LOG")) {
        ++failures;
        std::fprintf(stderr, "%s\n", qPrintable(line));
      }
    });
    if (!ency->GetCurrentDiagram()) qFatal("no current diagram");
    qx::main::commandBarsState().bDVMOpen = true;
    manager = std::make_unique<qx::main::heatmaps::frmHMMgr>();
    manager->resize(360, 900);
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

void RefreshTheManager(benchmark::State& state) {
  Setup& s = setup();
  for (auto _ : state) s.manager->RefreshUI();
  state.counters["heatmaps"] = double(s.manager->m_colHeatMaps.size());
  state.counters["grids"] = s.manager->gridCount();
  state.counters["failures"] = s.failures;
  if (s.manager->gridCount() != kHeatMaps) state.SkipWithError("not every heat map got its grid");
}
BENCHMARK(RefreshTheManager)->Unit(benchmark::kMillisecond)->Iterations(1);

QString attribute(qint32 handle, const char* name, qint32 max) {
  QVariantList args{handle, QString::fromLatin1(name), QString(), max};
  qx::main::ImfCall("QXGetAttribute", args);
  return args[2].toString();
}

void ReadTheSameAttributes(benchmark::State& state) {
  setup();
  using qx::main::ImfCall;
  for (auto _ : state) {
    qint64 read = 0;
    QVariantList open{QString(), 3, kHeatMapType, 0, -1, -1, QString(), 0, 0, 0};
    ImfCall("QXOpenDefinitionList", open);
    const qint32 count = open[8].toInt(), list = open[9].toInt();
    for (qint32 i = 0; i < count; ++i) {
      QVariantList item{list, i, 0, 0};
      if (ImfCall("QXExtractDefinitionListItem", item) != 0) continue;
      const qint32 handle = item[3].toInt();
      read += attribute(handle, "Possible Diagram Types", 32765).size();
      const QString analytics = attribute(handle, "Assoc Analytics", 32765);
      QVariantList name{handle, QString(), 1024};
      ImfCall("QXGetDefinitionName", name);
      for (const QString& a : analytics.split(kCrLf)) {
        QVariantList find{0, QString(a).remove(u'"'), kAnalyticType, 0};
        ImfCall("QXFindDefinition", find);
        QVariantList def{0, find[3].toInt(), -1};
        ImfCall("QXOpenLockDefinition", def);
        const qint32 h = def[2].toInt();
        for (const char* n : {"Icon File to use", "Fill Color", "Font", "Pen", "Select Symbols", "Description"})
          read += attribute(h, n, 2000).size();
        QVariantList close{h};
        ImfCall("QXCloseDefinition", close);
      }
      QVariantList close{handle};
      ImfCall("QXCloseDefinition", close);
    }
    QVariantList closeList{list};
    ImfCall("QXCloseDefinitionList", closeList);
    benchmark::DoNotOptimize(read);
  }
}
BENCHMARK(ReadTheSameAttributes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return qx::bench::runRatioBenchmark(argc, argv, "RefreshTheManager/iterations:1",
                                      "ReadTheSameAttributes/iterations:1", "refresh / plain reads", 2.0, [] {
                                        Setup& s = setup();
                                        s.manager.reset();
                                        qx::main::setQXUIServiceCalls(nullptr);
                                        qx::main::setShellCalls(nullptr);
                                        stopObjectModel();
                                      });
}

#include "bench_heatmap_refresh.moc"
