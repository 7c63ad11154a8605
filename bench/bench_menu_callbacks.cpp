// The engine's menu callbacks and the draw-menu cache on the main window loaded from the shipped
// toolbar file, with a services engine answering every command state from memory, in one run:
//
// - EnableVersusMarking: 1,000 EnableMenuProc calls (each enabling or graying one command of an
//   engine menu of 1,000 mirrored commands) and a pending-update pass, against EnableTool on the
//   same tools and a pass making the same change from the same state (enabling after enabling,
//   graying after graying: the two cost differently), in alternating turns. Goal: the callbacks
//   at most twice the marking.
// - RestoreVersusRebuild: restoring a cached draw menu of 300 tools in 20 stereotype groups
//   (RestoreDrawMenu with the kept menu's handle), against building the same 300 tools again
//   through RebuildDrawMenu, in alternating turns. Goal: the restore at most 1/5 of the rebuild.
//
// Each reports the ratio (the median over the turns) and the mean milliseconds of each road.
#include "main/shell/tests/MainWindowFixture.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"

#include "bench/BenchMedian.h"
#include "bench/BenchSmoke.h"
#include "main/commandbars/CommandBarsState.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/ToolStates.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/menus/DrawBands.h"
#include "main/menus/DrawMenuCache.h"
#include "main/menus/DrawMenuState.h"
#include "main/menus/MenuCallbacks.h"
#include "main/menus/MenuMirror.h"
#include "main/menus/MenuPrc.h"
#include "main/menus/MenusState.h"
#include "main/menus/PendingToolUpdates.h"

#include "platform/engine/imf/generated/RecordingServicesEngine.h"
#include "platform/win/Menus.h"
#include "testsupport/TestEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

using qx::main::objectModelState;
using qx::main::state;
namespace win = qx::win;

constexpr int kCommands = 1000;
constexpr int kFirstId = 17000;  // plain command ids, clear of the shell's and the macros' ranges
constexpr int kDrawTools = 300;
constexpr int kGroups = 20;
constexpr int kFirstDrawId = 11001;

class DiagramType : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qint32 QXType READ QXType)
 public:
  qint32 QXType() const { return 12; }
};

class BenchEncyclopedia : public qx::main::Encyclopedia {
  Q_OBJECT
 public:
  Q_INVOKABLE qx::com::ObjectRef GetActiveDiagram() { return qx::com::ObjectRef(diagram); }
  qx::com::Ptr<DiagramType> diagram = qx::com::makePtr<DiagramType>();
};

class Environment : public qx::main::test::MainWindowTest {
 public:
  void start() {
    SetUp();
    services = qx::com::makePtr<qx::engine::RecordingServicesEngine>();
    state().gServicesEngine = services;
    services->answer("QueryCommandState", [](QVariantList& a) {
      a[2] = qx::main::kCommandStateShown | qx::main::kCommandStateEnabled;
      return 0;
    });
    loadWindow();
    qx::main::MenusState& s = qx::main::menusState();
    qx::main::objectModelState().gEncyclopedia = qx::com::makePtr<BenchEncyclopedia>();
    s.gDrawMenuBand = QStringLiteral("id_Draw");
    s.gDrawToolbarBand = QStringLiteral("Draw");
    s.gShowDrawToolbox = true;
  }
  void stop() {
    qx::main::objectModelState().gEncyclopedia = nullptr;
    TearDown();
  }
  void TestBody() override {}
  qx::main::QXToolbar* atb() const { return form->ATB(); }

  qx::com::Ptr<qx::engine::RecordingServicesEngine> services;
};

Environment* environment = nullptr;

void EnableVersusMarking(benchmark::State& bench) {
  // The engine's main menu with one popup of the commands, mirrored once.
  const win::HMENU root = win::CreateMenu(), popup = win::CreatePopupMenu();
  for (int i = 0; i < kCommands; ++i)
    win::AppendMenu(popup, win::MF_STRING, win::UINT(kFirstId + i), QStringLiteral("Command %1").arg(i));
  win::AppendMenu(root, win::MF_POPUP, popup, QStringLiteral("Bench"));
  qx::main::menusState().gEngineMainMenu = qint32(root);
  qx::main::Insert_Menu_Proc(qint32(root), 0, win::MF_BYPOSITION | win::MF_POPUP, qint32(popup),
                             QStringLiteral("Bench"));
  std::vector<qx::com::Ptr<qx::main::QXToolbarTool>> tools;
  for (int i = 0; i < kCommands; ++i) tools.push_back(qx::main::MainTool(QStringLiteral("QXIDM_%1").arg(kFirstId + i)));
  qx::main::ApplyPendingToolUpdates();

  std::vector<double> ratios;
  qint64 callbacksTotal = 0, markingTotal = 0;
  QElapsedTimer t;
  int turn = 0;
  for (auto _ : bench) {
    const bool enable = turn % 2 == 0;
    t.start();
    for (int i = 0; i < kCommands; ++i)
      qx::main::Enable_Menu_Proc(qint32(popup), i, win::MF_BYPOSITION | (enable ? 0 : win::MF_GRAYED));
    qx::main::ApplyPendingToolUpdates();
    const qint64 callbacksNs = t.nsecsElapsed();
    // The marking road makes the same change: from the state the callbacks started from.
    for (const auto& tool : tools) qx::main::EnableTool(tool.get(), !enable);
    qx::main::commandBarsState().gMenusDirty = true;
    qx::main::ApplyPendingToolUpdates();
    t.start();
    for (const auto& tool : tools) qx::main::EnableTool(tool.get(), enable);
    qx::main::commandBarsState().gMenusDirty = true;
    qx::main::ApplyPendingToolUpdates();
    const qint64 markingNs = t.nsecsElapsed();
    environment->services->clear();
    callbacksTotal += callbacksNs;
    markingTotal += markingNs;
    ratios.push_back(double(callbacksNs) / double(std::max<qint64>(markingNs, 1)));
    ++turn;
  }
  qx::main::menusState().gEngineMainMenu = 0;
  win::DestroyMenu(root);
  const double turns = double(std::max<std::int64_t>(bench.iterations(), 1));
  bench.counters["callbacks_ms"] = double(callbacksTotal) / turns / 1e6;
  bench.counters["marking_ms"] = double(markingTotal) / turns / 1e6;
  bench.counters["ratio"] = qx::bench::median(ratios);
}
BENCHMARK(EnableVersusMarking)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(8));

// The draw tools in the toolbox: 20 groups of 15 (a top command and 14 variants).
void buildDrawTools() {
  qx::main::DrawMenuState& d = qx::main::drawMenuState();
  d.gDrawSubBand.clear();
  for (int i = 0; i < kDrawTools; ++i) {
    const qint32 id = kFirstDrawId + i;
    const QString name = QStringLiteral("QXIDM_%1").arg(id);
    if (!qx::main::MainTool(name)) environment->atb()->Tools()->add(id, name);
    const bool variant = i % (kDrawTools / kGroups) != 0;
    qx::main::RebuildDrawMenu(qx::main::menusState().gDrawToolbarBand, id, false, false, variant);
  }
}

void RestoreVersusRebuild(benchmark::State& bench) {
  qx::main::MenusState& s = qx::main::menusState();
  s.gCacheDrawMenus = true;
  qx::main::CreateDrawBands();
  qx::main::SetDrawMenuCaption(12, qx::main::GetSelectedModeText());
  buildDrawTools();
  const win::HMENU kept = win::CreatePopupMenu();
  qx::main::StoreDrawMenu(12, qx::main::GetSelectedModeText(), qint32(kept), 0);

  std::vector<double> ratios;
  qint64 restoreTotal = 0, rebuildTotal = 0;
  QElapsedTimer t;
  for (auto _ : bench) {
    environment->atb()->Bands()->Item(s.gDrawToolbarBand)->Tools()->RemoveAll();
    qint32 handle = qint32(kept), xml = 0;
    t.start();
    qx::main::RestoreDrawMenu(12, qx::main::GetSelectedModeText(), handle, xml);
    const qint64 restoreNs = t.nsecsElapsed();
    environment->atb()->Bands()->Item(s.gDrawToolbarBand)->Tools()->RemoveAll();
    t.start();
    buildDrawTools();
    const qint64 rebuildNs = t.nsecsElapsed();
    restoreTotal += restoreNs;
    rebuildTotal += rebuildNs;
    ratios.push_back(double(restoreNs) / double(std::max<qint64>(rebuildNs, 1)));
  }
  qx::main::ClearDrawMenuCache();
  const double turns = double(std::max<std::int64_t>(bench.iterations(), 1));
  bench.counters["restore_ms"] = double(restoreTotal) / turns / 1e6;
  bench.counters["rebuild_ms"] = double(rebuildTotal) / turns / 1e6;
  bench.counters["ratio"] = qx::bench::median(ratios);
}
BENCHMARK(RestoreVersusRebuild)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(8));

}  // namespace

int main(int argc, char** argv) {
  qx::test::isolateEnvironment();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Environment env;
  env.start();
  environment = &env;
  benchmark::RunSpecifiedBenchmarks();
  environment = nullptr;
  env.stop();
  benchmark::Shutdown();
  return 0;
}

#include "bench_menu_callbacks.moc"
