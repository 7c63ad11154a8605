// Both explorers' tree controls against a plain QStandardItemModel + QTreeView with the same
// names: 100,000 definitions of one type; open the type and scroll its rows to the last one, the
// explorer reading its pages as they come into sight. Goal: at most 2x (the ratio counter).
#include "bench/BenchSmoke.h"
#include "platform/com/ClassRegistry.h"
#include "platform/engine/controls/QXTreeBrowser.h"
#include "platform/engine/controls/QXViewBrowser.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace qx::engine;

namespace {

constexpr qint32 kType = 11;

int itemCount() { return qx::bench::scaled(100000, 2000); }

double standardModelSeconds(const QStringList& names);

struct Fixture {
  QTemporaryDir dir;
  QStringList names;
  qint16 collection = 0;
  Fixture() {
    const QString copy = dir.path() + "/Sample.qxe";
    QFile::copy(sampleEncyclopediaPath(), copy);
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    OpenOptions options;
    options.auditId = "BENCH";
    Error err;
    if (!EngineState::instance().openEncyclopedia(copy, options, &err)) qFatal("open: %s", qPrintable(err.message));
    ModelStore& store = EngineState::instance().encyclopedia()->store();
    QList<ItemRecord> records;
    for (int i = 0; i < itemCount(); ++i) {
      ItemRecord rec;
      if (!store.prepareNew(3, kType, QStringLiteral("Definition %1").arg(i, 6, 10, QLatin1Char('0')), &rec, &err))
        qFatal("prepare: %s", qPrintable(err.message));
      records << rec;
    }
    if (!store.saveAll(records, &err)) qFatal("save: %s", qPrintable(err.message));
    // The fixture's records are let go before the warm-up below, whose allocations then tidy
    // the heap of them: left to the end, their release fell on the explorer's first timed pass.
    records = {};
    // Opened again, as a user opens a file written earlier (the writes are no longer in the
    // journal).
    EngineState::instance().closeEncyclopedia();
    if (!EngineState::instance().openEncyclopedia(copy, options, &err)) qFatal("open: %s", qPrintable(err.message));
    QList<ItemRecord> all;
    EngineState::instance().encyclopedia()->store().readAll(ItemFilter{3, kType, {}, 0}, &all);
    for (const ItemRecord& r : all) names << r.item.name;
    all = {};
    names.sort(Qt::CaseInsensitive);
    const auto colls = EngineState::instance().encyclopedia()->collections();
    for (qint16 i = 0; i < colls.size(); ++i)
      for (const auto& m : colls[i].members)
        if (m.itemClass == 3 && m.type == kType) collection = collection ? collection : i;
    // Qt's first tree view of the process loads fonts and the style: paid once here, so that
    // neither side's first pass pays it.
    standardModelSeconds(names);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// The user opens the type and scrolls its rows to the end; the tree reads its pages as the last
// read row comes into sight.
qint64 scrollTypeToEnd(QTreeView* view, TreeBrowserModel* model, const QModelIndex& type) {
  view->expand(type);
  QApplication::processEvents();
  int rows = -1;
  while (model->rowCount(type) != rows) {
    rows = model->rowCount(type);
    view->scrollTo(model->index(rows - 1, 0, type), QAbstractItemView::PositionAtBottom);
    QApplication::processEvents();
  }
  return rows;
}

// The plain QTreeView over a QStandardItemModel of the same names, opened and scrolled to the end
// (the time ends there: closing the view is not timed).
double standardModelSeconds(const QStringList& names) {
  QElapsedTimer clock;
  clock.start();
  QStandardItemModel model;
  QTreeView view;
  view.setUniformRowHeights(true);
  view.setHeaderHidden(true);
  view.setModel(&model);
  view.resize(300, 600);
  view.show();
  auto* root = new QStandardItem(QStringLiteral("Collection"));
  auto* type = new QStandardItem(QStringLiteral("Task"));
  QList<QStandardItem*> rows;
  rows.reserve(names.size());
  for (const QString& n : names) rows << new QStandardItem(n);
  type->appendRows(rows);
  root->appendRow(type);
  model.appendRow(root);
  view.expand(root->index());
  view.expand(type->index());
  view.scrollToBottom();
  QApplication::processEvents();
  benchmark::DoNotOptimize(model.rowCount(type->index()));
  return double(clock.nsecsElapsed()) / 1e9;
}

void report(benchmark::State& state, const char* what, double control, double standard, qint64 rows) {
  const double n = double(state.iterations());
  state.counters["ms_explorer"] = control * 1e3 / n;
  state.counters["ms_standard_model"] = standard * 1e3 / n;
  state.counters["ratio"] = standard > 0 ? control / standard : 0;  // goal: at most 2
  state.counters["rows"] = double(rows);
  std::printf("%s: explorer %.0f ms, standard model %.0f ms, ratio %.2f (goal: at most 2)\n", what,
              control * 1e3 / n, standard * 1e3 / n, standard > 0 ? control / standard : 0);
}

// The classic explorer's tree control.
void BM_ClassicExplorerScrolledToEndAgainstStandardModel(benchmark::State& state) {
  Fixture& f = fixture();
  double control = 0, standard = 0;
  qint64 rows = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    {
      QXTreeBrowser tree;
      tree.resize(300, 600);
      tree.show();
      qint16 coll = f.collection;
      tree.LoadTree(coll);
      rows = scrollTypeToEnd(tree.view(), tree.model(), tree.model()->typeIndex(3, kType));
      control += double(clock.nsecsElapsed()) / 1e9;  // closing is not timed, as for the standard model
    }
    standard += standardModelSeconds(f.names);
  }
  if (rows != f.names.size()) state.SkipWithError("the explorer did not show every item");
  report(state, "classic explorer", control, standard, rows);
}

// The views explorer's control: the collection row and the type opened under it.
void BM_ViewsExplorerScrolledToEndAgainstStandardModel(benchmark::State& state) {
  Fixture& f = fixture();
  double control = 0, standard = 0;
  qint64 rows = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    {
      auto views = qx::com::createObject<QXViewBrowser>(QStringLiteral("QXViewBrowser.uctViewBrowser"));
      QWidget* w = views->controlWidget();
      w->resize(300, 600);
      w->show();
      views->InitBrowser();
      const QModelIndex type = views->model()->typeIndex(3, kType);
      views->view()->expand(views->model()->parent(type));
      rows = scrollTypeToEnd(views->view(), views->model(), type);
      control += double(clock.nsecsElapsed()) / 1e9;
    }
    standard += standardModelSeconds(f.names);
  }
  if (rows != f.names.size()) state.SkipWithError("the explorer did not show every item");
  report(state, "views explorer", control, standard, rows);
}

BENCHMARK(BM_ClassicExplorerScrolledToEndAgainstStandardModel)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(3));
BENCHMARK(BM_ViewsExplorerScrolledToEndAgainstStandardModel)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(3));

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  EngineState::instance().closeEncyclopedia();
  return 0;
}
