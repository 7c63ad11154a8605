// Mirroring an engine main menu of 20 popups of 50 commands each (made in the menu table) into a
// band of the main window loaded from the shipped toolbar file, with AddMenuItem and a services
// engine answering every command state from memory, against building the same 20 QMenus of 50
// QActions, in alternating turns of one run. Each turn mirrors a menu of new command ids, so
// every tool is created and placed. Goal: the mirror at most five times the QMenu cost.
// MirrorVersusQMenus reports the ratio (the median over the turns) and the mean milliseconds of
// each road.
#include "main/shell/tests/MainWindowFixture.h"

#include "bench/BenchMedian.h"
#include "bench/BenchEngineAnswers.h"
#include "bench/BenchSmoke.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commands/ToolStates.h"
#include "main/infrastructure/ProgramState.h"
#include "main/menus/MenuMirror.h"

#include "platform/engine/imf/generated/RecordingServicesEngine.h"
#include "platform/win/Menus.h"
#include "testsupport/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>

#include <algorithm>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

using qx::main::state;
namespace win = qx::win;

constexpr int kPopups = 20;
constexpr int kItems = 50;
constexpr int kFirstId = 17000;  // plain command ids, clear of the shell's and the macros' ranges

class Environment : public qx::main::test::MainWindowTest {
 public:
  void start() {
    SetUp();
    services = qx::com::makePtr<qx::engine::RecordingServicesEngine>();
    state().gServicesEngine = services;
    qx::bench::answerEveryCommandShownAndEnabled(*services);
    loadWindow();
  }
  void stop() { TearDown(); }
  void TestBody() override {}
  qx::main::QXToolbar* atb() const { return form->ATB(); }

  qx::com::Ptr<qx::engine::RecordingServicesEngine> services;
};

Environment* environment = nullptr;

QString itemText(int popup, int item) { return QStringLiteral("Command %1.%2").arg(popup).arg(item); }

// The engine's menu of one turn: popups "T<turn>P<p>" of commands with ids new to this turn.
win::HMENU engineMenu(int turn) {
  const win::HMENU root = win::CreateMenu();
  for (int p = 0; p < kPopups; ++p) {
    const win::HMENU popup = win::CreatePopupMenu();
    for (int i = 0; i < kItems; ++i)
      win::AppendMenu(popup, win::MF_STRING, win::UINT(kFirstId + (turn * kPopups + p) * kItems + i), itemText(p, i));
    win::AppendMenu(root, win::MF_POPUP, popup, QStringLiteral("T%1P%2").arg(turn).arg(p));
  }
  return root;
}

void MirrorVersusQMenus(benchmark::State& bench) {
  std::vector<double> ratios;
  qint64 mirrorTotal = 0, menusTotal = 0;
  QElapsedTimer t;
  int turn = 0;
  for (auto _ : bench) {
    const win::HMENU root = engineMenu(turn);
    const QString bandName = QStringLiteral("Mirror%1").arg(turn);
    environment->atb()->Bands()->Add(bandName, 0);
    t.start();
    qx::main::AddMenuItem(environment->atb(), bandName, qint32(root));
    const qint64 mirrorNs = t.nsecsElapsed();

    t.start();
    std::vector<std::unique_ptr<QMenu>> built;
    for (int p = 0; p < kPopups; ++p) {
      auto menu = std::make_unique<QMenu>(QStringLiteral("T%1P%2").arg(turn).arg(p));
      for (int i = 0; i < kItems; ++i) menu->addAction(itemText(p, i));
      built.push_back(std::move(menu));
    }
    const qint64 menusNs = t.nsecsElapsed();
    built.clear();
    win::DestroyMenu(root);
    environment->services->clear();
    mirrorTotal += mirrorNs;
    menusTotal += menusNs;
    ratios.push_back(double(mirrorNs) / double(std::max<qint64>(menusNs, 1)));
    ++turn;
  }
  const double turns = double(std::max<std::int64_t>(bench.iterations(), 1));
  bench.counters["mirror_ms"] = double(mirrorTotal) / turns / 1e6;
  bench.counters["qmenus_ms"] = double(menusTotal) / turns / 1e6;
  bench.counters["ratio"] = qx::bench::median(ratios);
}
BENCHMARK(MirrorVersusQMenus)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(8));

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
