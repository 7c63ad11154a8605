// Grouping a large list: 100,000 rows x 6 columns filled through the grouping grid, which groups
// them by two columns (sorted on both, header rows added by Update), against a
// QStandardItemModel in a QTableView filled with the same texts and sorted by the same two
// columns. Goal: at most 3 times the plain model's cost. Both windows are shown (offscreen).
// Measured: about 5 s against about 110 s for the model (QStandardItemModel::sort dominates).
#include "bench/BenchRatio.h"
#include "main/display/vsfGroup.h"

#include "platform/ui/grid/Grid.h"

#include "bench/BenchSmoke.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>

#include <benchmark/benchmark.h>

namespace {

constexpr int kCols = 6;

QStringList texts(int rows) {
  QStringList out;
  out.reserve(qsizetype(rows) * kCols);
  for (int r = 0; r < rows; ++r) {
    out << QStringLiteral("Group %1").arg((r * 7919) % 10) << QStringLiteral("Kind %1").arg((r * 104729) % 7);
    for (int c = 2; c < kCols; ++c) out << QStringLiteral("Row %1 column %2").arg(r).arg(c);
  }
  return out;
}

// A header drag of a column dropped at the band's right end, through the control's handlers.
void groupBy(qx::main::vsfGroup& control, int col) {
  qx::ui::Grid* g = control.grid();
  g->setMouseCell(0, col);
  bool cancel = false;
  control.fgBeforeMouseDown(1, 0, float(g->ColPos(col)) + 10, 10, cancel);
  qx::main::vsfGroupBox* box = control.groupBox(control.GroupCount() - 1);
  control.boxMouseMove(box->index(), 1, 0, float(10 + 6000 - box->left), float(10 - box->top));
  control.boxMouseUp(box->index(), 1, 0, 10, 0);
}

void GroupInControl(benchmark::State& state) {
  const int rows = qx::bench::scaled(100000, 200);
  const QStringList t = texts(rows);
  for (auto _ : state) {
    qx::main::vsfGroup control;
    control.resize(800, 600);
    control.show();
    control.setCols(kCols);
    groupBy(control, 0);
    groupBy(control, 1);
    control.setRedraw(0);
    control.setrows(rows + 1);
    qsizetype i = 0;
    // The grouped columns stand first, in the order of the texts.
    for (int r = 1; r <= rows; ++r)
      for (int c = 0; c < kCols; ++c) control.put_TextMatrix(r, c, t[i++]);
    control.put_Sort(10);
    control.Update(false);
    control.setRedraw(1);
    QApplication::processEvents();
    benchmark::DoNotOptimize(control.grab());
  }
  state.SetItemsProcessed(state.iterations() * rows * kCols);
}
BENCHMARK(GroupInControl)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(3));

void SortStandardModel(benchmark::State& state) {
  const int rows = qx::bench::scaled(100000, 200);
  const QStringList t = texts(rows);
  for (auto _ : state) {
    QStandardItemModel model(rows, kCols);
    qsizetype i = 0;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < kCols; ++c) model.setItem(r, c, new QStandardItem(t[i++]));
    // By the inner column, then stably by the outer one.
    model.sort(1);
    model.sort(0);
    QTableView view;
    view.setModel(&model);
    view.resize(800, 600);
    view.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(view.grab());
  }
  state.SetItemsProcessed(state.iterations() * rows * kCols);
}
// The model's sort of 100,000 rows takes far longer than the control's whole road: one run.
BENCHMARK(SortStandardModel)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return qx::bench::runRatioBenchmark(argc, argv, qx::bench::caseName("GroupInControl", 3), "SortStandardModel/iterations:1",
                                      "group in control / sorted model", 3);
}
