// Filling and showing a large grid: 100,000 rows x 6 columns put through TextMatrix with Redraw
// off, then shown, against a QStandardItemModel in a QTableView filled with the same texts and
// shown. Goal: at most 1.5 times the plain model's cost. Both windows are shown (offscreen).
#include "bench/BenchRatio.h"
#include "platform/ui/grid/GridView.h"

#include "bench/BenchSmoke.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>

#include <benchmark/benchmark.h>

namespace {

constexpr int kCols = 6;

// Texts run row by row, so row r, column c sits at r * kCols + c: row 2, column 3 is entry 15.
// Both benchmarks read them back with one running index and must keep this loop order.
QStringList texts(int rows) {
  QStringList out;
  out.reserve(qsizetype(rows) * kCols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < kCols; ++c) out << QStringLiteral("Row %1 column %2").arg(r).arg(c);
  return out;
}

// The texts are built before the timed loop, so formatting them is not measured; creating and
// destroying the grid and view is.
void FillAndShowGrid(benchmark::State& state) {
  const int rows = qx::bench::scaled(100000, 200);
  const QStringList t = texts(rows);
  for (auto _ : state) {
    auto grid = qx::com::makePtr<qx::ui::Grid>();
    qx::ui::GridView view(grid.get());
    view.resize(800, 600);
    view.show();
    grid->setRedraw(false);
    grid->setCols(kCols);
    // One row more than the data: filling starts at row 1, and row 0 gets no text.
    grid->setRows(rows + 1);
    qsizetype i = 0;
    for (int r = 1; r <= rows; ++r)
      for (int c = 0; c < kCols; ++c) grid->put_TextMatrix(r, c, t[i++]);
    grid->setRedraw(true);
    QApplication::processEvents();
    // Grabbing renders the view into a pixmap, so painting counts towards the time.
    benchmark::DoNotOptimize(view.grab());
  }
  // Items are cells: 100,000 rows give 600,000 per iteration.
  state.SetItemsProcessed(state.iterations() * rows * kCols);
}
BENCHMARK(FillAndShowGrid)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(5));

void FillAndShowStandardModel(benchmark::State& state) {
  const int rows = qx::bench::scaled(100000, 200);
  const QStringList t = texts(rows);
  for (auto _ : state) {
    QStandardItemModel model(rows, kCols);
    qsizetype i = 0;
    // The model takes ownership of each item and deletes it at the end of the iteration, within
    // the timing.
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < kCols; ++c) model.setItem(r, c, new QStandardItem(t[i++]));
    // Declared after the model, so the view is destroyed first.
    QTableView view;
    view.setModel(&model);
    view.resize(800, 600);
    view.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(view.grab());
  }
  state.SetItemsProcessed(state.iterations() * rows * kCols);
}
BENCHMARK(FillAndShowStandardModel)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(5));

}  // namespace

int main(int argc, char** argv) {
  using qx::bench::caseName;
  // The names and the 5 repeat the registrations above and must change with them.
  return qx::bench::runRatioBenchmark(argc, argv, caseName("FillAndShowGrid", 5), caseName("FillAndShowStandardModel", 5),
                                      "grid / standard model", 1.5);
}
