// One update pass of the command bars with views attached: 2,000 controls on 40 toolbars, the
// Update handler changing every control's enabled and checked state, against setting the same
// states directly on 2,000 checkable QActions in 40 QToolBars. Goal: at most twice the direct
// cost. Both windows are shown (offscreen).
#include "bench/BenchRatio.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/commandbars/CommandBarsFrame.h"

#include "platform/com/Events.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QToolBar>

#include <benchmark/benchmark.h>

namespace {

constexpr int kBars = 40;
constexpr int kControlsPerBar = 50;

void UpdatePassThroughCommandBars(benchmark::State& state) {
  QMainWindow window;
  auto bars = qx::com::makePtr<qx::ui::CommandBars>();
  bars->Options()->setUpdatePeriod(600000);  // the passes below are the only ones
  for (int b = 0; b < kBars; ++b) {
    qx::ui::CommandBar* bar = bars->Add(QStringLiteral("Bar %1").arg(b));
    for (int c = 0; c < kControlsPerBar; ++c)
      bar->Controls()->Add(qx::ui::ControlButton, b * kControlsPerBar + c + 1, QStringLiteral("C%1").arg(c));
  }
  bars->attach(&window);
  bars->RecalcLayout();
  window.show();
  QApplication::processEvents();
  bool on = false;
  qx::com::connectEvent(bars.get(), &qx::ui::CommandBars::Update, &window, [&on](qx::com::ObjectRef r) {
    auto* control = static_cast<qx::ui::CommandBarControl*>(r.object());
    control->setEnabled(on);
    control->setChecked(!on);
  });
  for (auto _ : state) {
    on = !on;
    bars->runUpdatePass();
  }
  if (bars->Item(2)->controls()[0]->Enabled() != on) state.SkipWithError("the pass did not run");
  state.SetItemsProcessed(state.iterations() * kBars * kControlsPerBar);
}
BENCHMARK(UpdatePassThroughCommandBars)->Unit(benchmark::kMicrosecond);

void SameStatesOnQActionsDirectly(benchmark::State& state) {
  QMainWindow window;
  QList<QAction*> actions;
  for (int b = 0; b < kBars; ++b) {
    auto* toolbar = window.addToolBar(QStringLiteral("Bar %1").arg(b));
    window.addToolBarBreak();
    for (int c = 0; c < kControlsPerBar; ++c) {
      QAction* a = toolbar->addAction(QStringLiteral("C%1").arg(c));
      a->setCheckable(true);
      actions << a;
    }
  }
  window.show();
  QApplication::processEvents();
  bool on = false;
  for (auto _ : state) {
    on = !on;
    for (QAction* a : actions) {
      a->setEnabled(on);
      a->setChecked(!on);
    }
  }
  state.SetItemsProcessed(state.iterations() * kBars * kControlsPerBar);
}
BENCHMARK(SameStatesOnQActionsDirectly)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return qx::bench::runRatioBenchmark(argc, argv, "UpdatePassThroughCommandBars", "SameStatesOnQActionsDirectly",
                                      "command bars' pass / QActions", 2);
}
