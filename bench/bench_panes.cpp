// The selection refresh of the panes: 10,000 selection notifications arrive between two ticks
// of the main window's timer, then the tick refreshes the properties pane once. The cost per
// notification (the refresh included) is measured against an empty Qt slot call in the same
// run. Goal: at most 5 times the empty slot call. The run fails when a tick refreshes more or
// less than once.
#include "main/commandbars/CommandBarsState.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/PaneInterfaces.h"
#include "main/shell/PaneNeighbours.h"
#include "main/shell/PendingSelection.h"
#include "main/infrastructure/ProgramState.h"

#include <QApplication>
#include <QObject>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int kNotifications = 10000;

// The properties pane: counts its refreshes.
class CountingDetail : public QWidget, public qx::main::DetailPane {
  Q_OBJECT
 public:
  int refreshes = 0;
  void ChangeDetail(qint32, qint32, qint32) override { ++refreshes; }
  void ClearDetail(const QString&) override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void RefreshPropertyEditor() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  QObject* propertyGrid1() const override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  QObject* frame1() const override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  QObject* ctlRTF() const override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  QObject* ctlImage() const override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
};

class DetailOnly : public qx::main::PaneNeighbours {
 public:
  CountingDetail* detail = nullptr;
  QWidget* NewForm(const QString&) override { return detail = new CountingDetail; }
};

// A signal with an empty slot: the cheapest notification Qt offers.
class Notifier : public QObject {
  Q_OBJECT
 signals:
  void selectionChanged(qint32 major, qint32 minor, qint32 id);
 public slots:
  void onSelectionChanged(qint32, qint32, qint32) {}
};

void NotificationsAgainstEmptySlot(benchmark::State& state) {
  qx::main::resetProgramState();
  auto neighbours = std::make_shared<DetailOnly>();
  qx::main::setPaneNeighbours(neighbours);
  qx::main::commandLineOptions().gUniformSelection = true;
  qx::main::commandBarsState().gPropertiesPaneOpen = true;
  Notifier notifier;
  QObject::connect(&notifier, &Notifier::selectionChanged, &notifier, &Notifier::onSelectionChanged);

  using Clock = std::chrono::steady_clock;
  double notifySeconds = 0;
  double slotSeconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < kNotifications; ++i) qx::main::SetPendingSelection(4, 12, i);
    qx::main::ProcessPendingSelection();  // the tick
    const auto t1 = Clock::now();
    for (int i = 0; i < kNotifications; ++i) emit notifier.selectionChanged(4, 12, i);
    const auto t2 = Clock::now();
    notifySeconds += std::chrono::duration<double>(t1 - t0).count();
    slotSeconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  if (!neighbours->detail || neighbours->detail->refreshes != int(state.iterations()))
    state.SkipWithError("a tick did not refresh exactly once");
  state.counters["ns_per_notification"] = notifySeconds * 1e9 / (double(state.iterations()) * kNotifications);
  state.counters["ns_per_empty_slot"] = slotSeconds * 1e9 / (double(state.iterations()) * kNotifications);
  state.counters["ratio"] = slotSeconds > 0 ? notifySeconds / slotSeconds : 0;
  state.SetItemsProcessed(state.iterations() * kNotifications);
  qx::main::setPaneNeighbours(nullptr);
  delete neighbours->detail;
  qx::main::resetProgramState();
}
BENCHMARK(NotificationsAgainstEmptySlot)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

#include "bench_panes.moc"
