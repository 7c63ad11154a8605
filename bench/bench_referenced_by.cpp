// The menu control's reverse tree against a plain QStandardItemModel + QTreeView with the same
// rows: a definition referred to by 10,000 definitions; build the tree, show it and scroll to
// the last row. Goal: at most 2x.
#include "bench/BenchRatio.h"
#include "bench/BenchSmoke.h"
#include "platform/engine/controls/QXMenuCtrl.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"

#include <QApplication>
#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

using namespace qx::engine;

namespace {

constexpr qint32 kType = 11;

int itemCount() { return qx::bench::scaled(10000, 500); }

// Works on a copy of the sample encyclopedia in a temporary folder, so that the sample itself
// stays unchanged. The rows for the plain model are read back through the control's own
// reverseReferences, so both cases show the same referrers.
struct Fixture {
  QTemporaryDir dir;
  qint32 target = 0;
  QList<QStringList> rows;  // name, type, relation of each referring item
  Fixture() {
    const QString copy = dir.path() + "/Sample.qxe";
    QFile::copy(sampleEncyclopediaPath(), copy);
    // QFile::copy carries the source's permissions over, so a read-only sample would otherwise
    // give a copy that cannot take the new records.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    OpenOptions options;
    options.auditId = "BENCH";
    Error err;
    if (!EngineState::instance().openEncyclopedia(copy, options, &err)) qFatal("open: %s", qPrintable(err.message));
    ModelStore& store = EngineState::instance().encyclopedia()->store();
    QList<ItemRecord> records;
    // One record more than itemCount(): record 0 becomes the target and the others refer to it, so
    // 10,000 referrers take 10,001 records.
    for (int i = 0; i <= itemCount(); ++i) {
      ItemRecord rec;
      if (!store.prepareNew(3, kType, QStringLiteral("Referrer %1").arg(i, 6, 10, QLatin1Char('0')), &rec, &err))
        qFatal("prepare: %s", qPrintable(err.message));
      records << rec;
    }
    if (!store.saveAll(records, &err)) qFatal("save: %s", qPrintable(err.message));
    target = records.first().item.ddId;
    for (int i = 1; i < records.size(); ++i)
      if (!store.addRelation(kRelDefinedBy, records[i].item.ddId, target, &err))
        qFatal("relate: %s", qPrintable(err.message));
    QList<QXMenuCtrl::Reference> refs;
    QXMenuCtrl::reverseReferences(target, &refs);
    for (const auto& r : refs) rows << QStringList{r.name, r.typeName, r.relationName};
    // With another count the two cases would build trees of unequal size, and their ratio would
    // mean nothing.
    if (rows.size() != itemCount()) qFatal("expected %d referrers, found %d", itemCount(), int(rows.size()));
  }
};

// Built at the first call, which both cases make ahead of their timed loop, so neither time
// includes it.
Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_MenuCtrlReverseTree(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    auto ctl = qx::com::makePtr<QXMenuCtrl>();
    QWidget* w = ctl->controlWidget();
    w->resize(400, 600);
    w->show();
    qint32 id = f.target;
    // The control is given only the id, so its time includes finding the referrers, while the
    // plain model gets its texts ready from f.rows.
    const qint32 count = ctl->BuildReverseTree(id);
    ctl->tree()->scrollToBottom();
    QApplication::processEvents();
    benchmark::DoNotOptimize(count);
  }
  state.counters["rows"] = itemCount();
}

void BM_StandardModelTree(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    // Declared ahead of the view, so that at the end of the turn the view is destroyed first and
    // does not outlive its model.
    QStandardItemModel model;
    QTreeView view;
    view.setModel(&model);
    view.resize(400, 600);
    view.show();
    model.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Relation")});
    for (const QStringList& r : f.rows) {
      QList<QStandardItem*> row;
      for (const QString& text : r) row << new QStandardItem(text);
      model.appendRow(row);
    }
    view.scrollToBottom();
    QApplication::processEvents();
    benchmark::DoNotOptimize(model.rowCount());
  }
}

BENCHMARK(BM_MenuCtrlReverseTree)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(3));
BENCHMARK(BM_StandardModelTree)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(3));

}  // namespace

int main(int argc, char** argv) {
  using qx::bench::caseName;
  // The 3 must match the iterations(3) of the registrations, because the library puts the
  // iteration count into the case names. The lambda closes the encyclopedia that Fixture opened,
  // which has no destructor to do it.
  return qx::bench::runRatioBenchmark(argc, argv, caseName("BM_MenuCtrlReverseTree", 3), caseName("BM_StandardModelTree", 3),
                                      "reverse tree / standard model", 2, [] { EngineState::instance().closeEncyclopedia(); });
}
