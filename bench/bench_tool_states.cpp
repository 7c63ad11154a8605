// The pending-update pass over the main window's command bars loaded from the shipped toolbar
// file: every main tool marked for enabling and showing and for verification with the engine
// (which answers from memory: shown and enabled), then one ApplyPendingToolUpdates, against
// setting the same enabled and visible states directly on the same tools, in alternating turns
// of one run. Goal: the pass at most three times the direct cost. PassVersusDirect reports the
// ratio (the median over the turns); MarkAndPassVersusDirect includes the marking. Both also
// report the mean microseconds of the direct road, of the pass, and of the two command-bar calls
// the pass makes once, timed apart on settled bars: RecalcLayout (layout_us) and Update set True,
// which resumes the bars' periodic redraw (resume_us). The direct road writes two states per
// tool and shows nothing yet; the pass also asks the engine again about every tool it turned on
// (in one call for all its tools).
#include "main/shell/tests/MainWindowFixture.h"

#include "bench/BenchMedian.h"
#include "bench/BenchEngineAnswers.h"
#include "bench/BenchSmoke.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/ToolStates.h"
#include "main/infrastructure/ProgramState.h"
#include "main/menus/PendingToolUpdates.h"

#include "platform/engine/imf/generated/RecordingServicesEngine.h"
#include "testsupport/TestEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

using qx::main::QXToolbarTool;
using qx::main::state;

// The main window's tests' environment: the installed toolbar file, a loaded main window and a
// services engine answering every command query "shown and enabled".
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

std::vector<qx::com::Ptr<QXToolbarTool>> mainTools() {
  std::vector<qx::com::Ptr<QXToolbarTool>> tools;
  qx::main::QXToolbarTools* all = environment->atb()->Tools();
  for (qint32 i = 0; i < all->Count(); ++i)
    if (auto tool = all->itemAt(i)) tools.push_back(tool);
  return tools;
}

void markAll(const std::vector<qx::com::Ptr<QXToolbarTool>>& tools) {
  for (const auto& tool : tools) {
    qx::main::EnableTool(tool.get(), true);
    qx::main::ShowTool(environment->atb(), tool.get(), true);
    tool->setUpdateFlags(tool->UpdateFlags() | qx::main::kToolVerifyPending);
  }
}

void setDirectly(const std::vector<qx::com::Ptr<QXToolbarTool>>& tools, bool on) {
  for (const auto& tool : tools) {
    tool->setEnabled(on);
    tool->setVisible(on);
  }
}

// The views of the command bars laid out for every state change made so far, so that a timed
// road pays only for its own changes (the bars show them at their next layout either way).
void settleViews() {
  environment->atb()->RecalcLayout();
  QApplication::processEvents();
}

// Both roads start from every tool disabled and hidden, so each turn changes every control.
void compare(benchmark::State& bench, bool withMarking) {
  const auto tools = mainTools();
  std::vector<double> ratios;
  QElapsedTimer t;
  qint64 directTotal = 0, passTotal = 0, layoutTotal = 0, resumeTotal = 0;
  for (auto _ : bench) {
    // The command bars' own share of the pass: one layout of bars that have nothing new to show.
    settleViews();
    t.start();
    environment->atb()->RecalcLayout();
    layoutTotal += t.nsecsElapsed();
    t.start();
    environment->atb()->setUpdate(true);
    resumeTotal += t.nsecsElapsed();

    setDirectly(tools, false);
    settleViews();
    t.start();
    setDirectly(tools, true);
    const qint64 directNs = t.nsecsElapsed();

    setDirectly(tools, false);
    if (!withMarking) markAll(tools);
    settleViews();
    t.start();
    if (withMarking) markAll(tools);
    qx::main::ApplyPendingToolUpdates();
    const qint64 passNs = t.nsecsElapsed();
    environment->services->clear();
    directTotal += directNs;
    passTotal += passNs;
    ratios.push_back(double(passNs) / double(std::max<qint64>(directNs, 1)));
  }
  const double turns = double(std::max<std::int64_t>(bench.iterations(), 1));
  bench.counters["direct_us"] = double(directTotal) / turns / 1000.0;
  bench.counters["pass_us"] = double(passTotal) / turns / 1000.0;
  bench.counters["layout_us"] = double(layoutTotal) / turns / 1000.0;
  bench.counters["resume_us"] = double(resumeTotal) / turns / 1000.0;
  if (!tools.empty() && !tools.back()->Enabled()) bench.SkipWithError("the pass did not enable the tools");
  bench.counters["ratio"] = qx::bench::median(ratios);
  bench.counters["tools"] = double(tools.size());
}

void PassVersusDirect(benchmark::State& bench) { compare(bench, false); }
BENCHMARK(PassVersusDirect)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(20));

void MarkAndPassVersusDirect(benchmark::State& bench) { compare(bench, true); }
BENCHMARK(MarkAndPassVersusDirect)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(20));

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
