// The tree-browser control against a plain QStandardItemModel + QTreeView with the same names:
// 100,000 definitions of one type; open the type and scroll to the last row. Goal: at most 2x.
#include "bench/BenchSmoke.h"
#include "platform/engine/controls/QXTreeBrowser.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

using namespace qx::engine;

namespace {

constexpr qint32 kType = 11;

int itemCount() { return qx::bench::scaled(100000, 2000); }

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
    QList<ItemRecord> all;
    store.readAll(ItemFilter{3, kType, {}, 0}, &all);
    for (const ItemRecord& r : all) names << r.item.name;
    names.sort(Qt::CaseInsensitive);
    const auto colls = EngineState::instance().encyclopedia()->collections();
    for (qint16 i = 0; i < colls.size(); ++i)
      for (const auto& m : colls[i].members)
        if (m.itemClass == 3 && m.type == kType) collection = collection ? collection : i;
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_TreeBrowserExpandAndScrollToEnd(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    QXTreeBrowser tree;
    tree.resize(300, 600);
    tree.show();
    qint16 coll = f.collection;
    tree.LoadTree(coll);
    const QModelIndex type = tree.model()->typeIndex(3, kType);
    tree.view()->expand(type);
    while (tree.model()->canFetchMore(type)) tree.model()->fetchMore(type);
    tree.view()->scrollToBottom();
    QApplication::processEvents();
    benchmark::DoNotOptimize(tree.model()->rowCount(type));
  }
  state.counters["rows"] = itemCount();
}

void BM_StandardModelExpandAndScrollToEnd(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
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
    rows.reserve(f.names.size());
    for (const QString& n : f.names) rows << new QStandardItem(n);
    type->appendRows(rows);
    root->appendRow(type);
    model.appendRow(root);
    view.expand(root->index());
    view.expand(type->index());
    view.scrollToBottom();
    QApplication::processEvents();
    benchmark::DoNotOptimize(model.rowCount(type->index()));
  }
}

BENCHMARK(BM_TreeBrowserExpandAndScrollToEnd)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(3));
BENCHMARK(BM_StandardModelExpandAndScrollToEnd)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(3));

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
