// Opening and painting a large matrix: 1,000 row items x 1,000 column items with 20,000 related
// pairs loaded into the matrix grid (LoadMatrix2 over a source that holds the matrix in memory,
// so that the grid's own cost is measured, not the store's) and shown, against a plain
// QTableView over a QStandardItemModel of the same titles and marked cells. Goal: at most 2
// times the plain view's time, reported as "ratio" (the fastest pass of each, run in turns).
#include "platform/ui/MatrixGrid.h"

#include "bench/BenchSmoke.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>

namespace {

const qx::ui::MatrixData& matrix() {
  static const qx::ui::MatrixData m = [] {
    const int side = qx::bench::scaled(1000, 50);
    const int related = qx::bench::scaled(20000, 200);
    qx::ui::MatrixData d;
    d.id = 1;
    d.title = QStringLiteral("Large");
    for (int i = 0; i < side; ++i) {
      d.rows.append({1000 + i, QStringLiteral("Row item %1").arg(i)});
      d.columns.append({5000 + i, QStringLiteral("Column item %1").arg(i)});
    }
    std::mt19937 random(7);
    QSet<QPair<qint32, qint32>> pairs;
    while (pairs.size() < related) pairs.insert({1000 + int(random() % side), 5000 + int(random() % side)});
    d.cells = QList<QPair<qint32, qint32>>(pairs.begin(), pairs.end());
    return d;
  }();
  return m;
}

class MemorySource : public qx::ui::MatrixSource {
 public:
  bool load(qint32, qx::ui::MatrixData* m, QString*) override {
    *m = matrix();
    return true;
  }
  bool setRelated(qint32, qint32, qint32, bool, QString*) override { return true; }
  bool saveAs(qint32, const QString&, qint32*, QString*) override { return false; }
};

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void openMatrixGrid() {
  qx::ui::MatrixGrid grid;
  grid.resize(1000, 700);
  grid.show();
  QString doc = QStringLiteral("<QXFile QXMatrixDDID='1' />");
  QVariant id, readOnly = false;
  if (grid.LoadMatrix2(doc, {}, {}, {}, id, readOnly) != 0) std::abort();
  QApplication::processEvents();
  benchmark::DoNotOptimize(grid.grab());
}

void openStandardModel() {
  const qx::ui::MatrixData& m = matrix();
  QStandardItemModel model(int(m.rows.size()), int(m.columns.size()));
  QHash<qint32, int> rowAt, columnAt;
  QStringList rowTitles, columnTitles;
  for (int i = 0; i < m.rows.size(); ++i) {
    rowAt.insert(m.rows[i].id, i);
    rowTitles << m.rows[i].name;
  }
  for (int i = 0; i < m.columns.size(); ++i) {
    columnAt.insert(m.columns[i].id, i);
    columnTitles << m.columns[i].name;
  }
  model.setVerticalHeaderLabels(rowTitles);
  model.setHorizontalHeaderLabels(columnTitles);
  for (const auto& [row, column] : m.cells) model.setItem(rowAt.value(row), columnAt.value(column), new QStandardItem(QStringLiteral("X")));
  QTableView view;
  view.setModel(&model);
  view.resize(1000, 700);
  view.show();
  QApplication::processEvents();
  benchmark::DoNotOptimize(view.grab());
}

void OpenAndPaintMatrix(benchmark::State& state) {
  for (auto _ : state) openMatrixGrid();
}
BENCHMARK(OpenAndPaintMatrix)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(5));

void OpenAndPaintStandardModel(benchmark::State& state) {
  for (auto _ : state) openStandardModel();
}
BENCHMARK(OpenAndPaintStandardModel)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(5));

// Both in turns, so that the machine's load weighs on both alike.
void MatrixAgainstStandardModel(benchmark::State& state) {
  double bestPlain = 1e9, bestMatrix = 1e9;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    openStandardModel();
    bestPlain = std::min(bestPlain, seconds(start));
    start = std::chrono::steady_clock::now();
    openMatrixGrid();
    bestMatrix = std::min(bestMatrix, seconds(start));
  }
  state.counters["plain_ms"] = bestPlain * 1000;
  state.counters["matrix_ms"] = bestMatrix * 1000;
  state.counters["ratio"] = bestMatrix / bestPlain;
}
BENCHMARK(MatrixAgainstStandardModel)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(5));

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  qx::ui::setMatrixSourceFactory([] { return std::make_unique<MemorySource>(); });
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
