// Where Used and Impact Analysis over an encyclopedia of 2,000 definitions and 3,000 relations
// between them: the walk of ItemRelations (usedBy, and impact five steps deep) for 200 items,
// against the same walk written as one recursive SQL query per item on the store (the rows that
// end at an item back to their start, and a symbol to its diagram, with each item's class, type
// and name). The goal: the walk within 2 times the query; each case reports the ratio. The two
// must reach the same items at the same levels.
#include "bench/BenchSmoke.h"
#include "platform/engine/EncyConnection.h"
#include "platform/engine/EncyTransaction.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/ItemRelations.h"
#include "platform/engine/ModelStore.h"

#include <QMap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace qx::engine;

namespace {

const int kDefinitions = qx::bench::scaled(2000, 200);
const int kRelations = qx::bench::scaled(3000, 300);
const int kStarts = qx::bench::scaled(200, 20);
constexpr qint32 kLinkedTo = 52;

struct Fixture {
  QTemporaryDir dir;
  std::unique_ptr<Encyclopedia> ency;
  QList<qint32> ids;
  bool ok = false;

  Fixture() {
    Error err;
    ency = Encyclopedia::create(dir.path() + QStringLiteral("/relations.qxe"), {}, &err);
    if (!ency) return;
    ModelStore& store = ency->store();
    QList<ItemRecord> records;
    for (int i = 0; i < kDefinitions; ++i) {
      ItemRecord r;
      if (!store.prepareNew(kDefinitionClass, 40, QStringLiteral("Application %1").arg(i), &r, &err)) return;
      records << r;
    }
    if (!store.saveAll(records, &err)) return;
    for (const ItemRecord& r : records) ids << r.item.ddId;
    // A fixed pseudo-random graph: each relation from one definition to another.
    EncyConnection& c = ency->connection();
    EncyTransaction tx(c);
    quint32 seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % quint32(kDefinitions); };
    for (int i = 0; i < kRelations; ++i) {
      const qint32 a = ids[next()], b = ids[next()];
      if (!c.exec(QStringLiteral("INSERT INTO Relationship (WID, RelType, Id1, Id2, Seq) VALUES (?, ?, ?, ?, ?) "
                                 "ON CONFLICT (WID, RelType, Id1, Id2) DO NOTHING"),
                  {store.workspaceId(), kLinkedTo, a, b, i}, &err))
        return;
    }
    ok = tx.commit(&err);
  }
};

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The walk as one recursive query: item -> the level it is first reached at, with its name read.
QMap<qint32, qint32> recursiveQuery(Encyclopedia& ency, qint32 start, qint32 depth, QStringList* names) {
  const qint32 wid = ency.store().workspaceId();
  SqlQuery q = ency.connection().query(
      QStringLiteral("WITH RECURSIVE walk(id, depth) AS ("
                     " SELECT ?, 0"
                     " UNION SELECT r.Id1, w.depth + 1 FROM walk w JOIN Relationship r ON r.WID = ? AND r.Id2 = w.id"
                     "   WHERE w.depth < ?"
                     " UNION SELECT e.DiagramId, w.depth + 1 FROM walk w JOIN Entity e ON e.WID = ? AND e.ddId = w.id"
                     "   WHERE e.Class = 2 AND e.DiagramId IS NOT NULL AND w.depth < ?)"
                     " SELECT w.id, MIN(w.depth), e.Class, e.Type, e.Name FROM walk w"
                     " JOIN Entity e ON e.WID = ? AND e.ddId = w.id AND e.Deleted = 0"
                     " WHERE w.id <> ? GROUP BY w.id"),
      {start, wid, depth, wid, depth, wid, start});
  QMap<qint32, qint32> reached;
  while (q.next()) {
    reached.insert(q.int32(0), q.int32(1));
    names->append(q.text(4));
  }
  return reached;
}

void compare(benchmark::State& state, qint32 depth) {
  static Fixture f;
  if (!f.ok) {
    state.SkipWithError("no encyclopedia");
    return;
  }
  double walk = 0, query = 0;
  qint64 items = 0;
  for (auto _ : state) {
    ItemRelations relations(f.ency->store());
    QList<QMap<qint32, qint32>> walked;
    auto t = std::chrono::steady_clock::now();
    for (int s = 0; s < kStarts; ++s) {
      QList<RelatedItem> found;
      const bool ok = depth == 1 ? relations.usedBy(f.ids[s * 7 % kDefinitions], &found)
                                 : relations.impact(f.ids[s * 7 % kDefinitions], depth, &found);
      if (!ok) state.SkipWithError("the walk failed");
      QMap<qint32, qint32> levels;
      for (const RelatedItem& r : found) levels.insert(r.ddId, r.level);
      walked << levels;
    }
    walk = seconds(t);
    QList<QMap<qint32, qint32>> queried;
    t = std::chrono::steady_clock::now();
    for (int s = 0; s < kStarts; ++s) {
      QStringList names;
      queried << recursiveQuery(*f.ency, f.ids[s * 7 % kDefinitions], depth, &names);
    }
    query = seconds(t);
    if (walked != queried) state.SkipWithError("the walk and the query reached different items");
    items = 0;
    for (const auto& m : walked) items += m.size();
  }
  state.counters["walk_ms"] = walk * 1000;
  state.counters["query_ms"] = query * 1000;
  state.counters["ratio"] = walk / query;
  state.counters["items"] = double(items);
}

void WhereUsedVersusRecursiveQuery(benchmark::State& state) { compare(state, 1); }
void ImpactDepth5VersusRecursiveQuery(benchmark::State& state) { compare(state, 5); }
BENCHMARK(WhereUsedVersusRecursiveQuery)->Iterations(qx::bench::iterations(5))->Unit(benchmark::kMillisecond);
BENCHMARK(ImpactDepth5VersusRecursiveQuery)->Iterations(qx::bench::iterations(5))->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
