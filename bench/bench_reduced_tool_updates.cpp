// The reduced shell's pending-update pass over 2,000 tools on 40 shown toolbars, each tool
// marked in turn for enabling and checking (the pass then asks the state query, which answers
// nothing here, and disables and hides it) and for disabling and unchecking, against setting the
// same states in the same order directly on 2,000 checkable QActions in 40 QToolBars (as
// bench_commandbars does). Goal: the pass at most twice the direct cost. Both windows are shown
// (offscreen).
#include "main/shell/tests/MainWindowFixture.h"
#include "reduced/ReducedMainWindow.h"
#include "reduced/ReducedMenus.h"

#include "bench/BenchRatio.h"
#include "bench/BenchSmoke.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/ToolStates.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/ShellVariant.h"
#include "main/menus/MenusState.h"

#include "testsupport/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QToolBar>

#include <memory>
#include <vector>

namespace {

using qx::com::Ptr;
using qx::main::QXToolbarTool;
using qx::main::state;

constexpr int kBars = 40;
constexpr int kToolsPerBar = 50;
constexpr qint32 kMarkOn = qx::main::kToolEnablePending | qx::main::kToolCheckPending;
constexpr qint32 kMarkOff = qx::main::kToolDisablePending | qx::main::kToolUncheckPending;

// The main window's tests' environment: the program's libraries and folders, with the
// recording neighbours installed.
class Environment : public qx::main::test::MainWindowTest {
 public:
  void start() { SetUp(); }
  void stop() { TearDown(); }
  void TestBody() override {}
};

// The reduced window with its command-bar objects and nothing loaded.
class BenchWindow : public qx::main::reduced::ReducedMainWindow {
 public:
  void makeToolbarObjects() { CreateToolbarObjects(); }
};

std::unique_ptr<BenchWindow> window;
std::vector<Ptr<QXToolbarTool>> tools;

void buildWindow() {
  qx::main::setShellVariant(qx::main::ShellVariant::Reduced);
  window = std::make_unique<BenchWindow>();
  window->makeToolbarObjects();
  state().gMainForm = window.get();
  qx::main::QXToolbar* atb = window->ATB();
  for (int b = 0; b < kBars; ++b) {
    qx::main::QXToolbarBand* band = atb->Bands()->Add(QStringLiteral("Bar %1").arg(b), 0);
    for (int t = 0; t < kToolsPerBar; ++t) {
      const qint32 id = 70000 + b * kToolsPerBar + t;
      Ptr<QXToolbarTool> tool = atb->Tools()->AddWithCaption(id, QStringLiteral("QXIDM_%1").arg(id),
                                                             QStringLiteral("T%1").arg(t), 0);
      band->Tools()->Insert(-1, tool.get());
      tools.push_back(tool);
    }
  }
  atb->RecalcLayout();
  window->show();
  QApplication::processEvents();
}

void ReducedPassOverPendingTools(benchmark::State& bench) {
  bool on = false;
  for (auto _ : bench) {
    bench.PauseTiming();
    on = !on;
    for (const auto& tool : tools) tool->setUpdateFlags(on ? kMarkOn : kMarkOff);
    qx::main::menusState().gMenusDue = true;
    bench.ResumeTiming();
    qx::main::reduced::ApplyPendingToolUpdates();
  }
  if (tools.back()->UpdateFlags() != 0 || tools.back()->Checked() != on) bench.SkipWithError("the pass did not run");
  bench.SetItemsProcessed(bench.iterations() * std::int64_t(tools.size()));
}
BENCHMARK(ReducedPassOverPendingTools)->Unit(benchmark::kMicrosecond)->MinTime(qx::bench::minTime(0.5));

void SameStatesOnQActionsDirectly(benchmark::State& bench) {
  QMainWindow direct;
  QList<QAction*> actions;
  for (int b = 0; b < kBars; ++b) {
    auto* toolbar = direct.addToolBar(QStringLiteral("Bar %1").arg(b));
    direct.addToolBarBreak();
    for (int t = 0; t < kToolsPerBar; ++t) {
      QAction* a = toolbar->addAction(QStringLiteral("T%1").arg(t));
      a->setCheckable(true);
      actions << a;
    }
  }
  direct.show();
  QApplication::processEvents();
  bool on = false;
  for (auto _ : bench) {
    on = !on;
    for (QAction* a : actions) {
      if (on) {
        a->setEnabled(true);
        a->setChecked(true);
        a->setEnabled(false);
        a->setVisible(false);
      } else {
        a->setEnabled(false);
        a->setChecked(false);
      }
    }
  }
  bench.SetItemsProcessed(bench.iterations() * std::int64_t(actions.size()));
}
BENCHMARK(SameStatesOnQActionsDirectly)->Unit(benchmark::kMicrosecond)->MinTime(qx::bench::minTime(0.5));

}  // namespace

int main(int argc, char** argv) {
  qx::test::isolateEnvironment();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Environment env;
  env.start();
  buildWindow();
  benchmark::Initialize(&argc, argv);
  qx::bench::RatioRecorder reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // The cases' names carry their minimum time.
  std::string pass, direct;
  for (const auto& [name, cpu] : reporter.cpu) {
    if (name.rfind("ReducedPassOverPendingTools", 0) == 0) pass = name;
    if (name.rfind("SameStatesOnQActionsDirectly", 0) == 0) direct = name;
  }
  reporter.printRatio(pass, direct, "reduced pass / QActions", 2.0);
  tools.clear();
  state().gMainForm = nullptr;
  window.reset();
  qx::main::setShellVariant(qx::main::ShellVariant::Main);
  env.stop();
  return 0;
}
