// The services engine's simple search against one LIKE query, in one run: 10,000 definitions,
// the search for a text that about a third of the names contain (the report document built for
// every match), against a single query through the ado layer on the same database that reads the
// same rows. The goal: the search within 3 times the query's time. SearchVersusQuery reports the
// ratio of the fastest of each in processor time of the thread (the machine may be busy with
// other work: elapsed time would count the waits); SimpleSearch and LikeQuery time each alone.
#include "bench/BenchClock.h"
#include "bench/BenchSmoke.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/services/ReportScript.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace qx::engine;

namespace {

const int kItems = qx::bench::scaled(10000, 500);
const QString kText = QStringLiteral("7");
const QString kQuery = QStringLiteral(
    "SELECT ddId, Name, AuditId, UpdateDate, Type, Class FROM Entity WHERE WID = ? AND NameKey LIKE ? ORDER BY ddId");

struct Fixture {
  QTemporaryDir dir;
  QString path;
  std::unique_ptr<Encyclopedia> ency;
  QString connection;

  Fixture() {
    path = dir.path() + QStringLiteral("/search.qxe");
    Error err;
    ency = Encyclopedia::create(path, {}, &err);
    if (!ency) return;
    QList<ItemRecord> records;
    const qint32 types[] = {16, 17, 18, 30, 41};
    for (int i = 0; i < kItems; ++i) {
      ItemRecord rec;
      if (!ency->store().prepareNew(kDefinitionClass, types[i % 5], QStringLiteral("Definition %1").arg(i), &rec, &err)) return;
      records << rec;
    }
    if (!ency->store().saveAll(records, &err)) ency.reset();
    if (ency) connection = ency->connectionString().section(QLatin1Char('|'), 1);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// Processor time of this thread in seconds.
double cpuSeconds() { return double(qx::bench::threadNanos()) / 1e9; }

qint64 searchPass(Encyclopedia& ency) {
  QString document;
  if (runSimpleSearch(ency, kText, 0, &document) != 0) return -1;
  return document.size();
}

qint64 queryPass(qx::ado::Connection& c, qint32 wid) {
  qx::com::Ptr<qx::ado::Recordset> rs = c.execute(kQuery, {wid, QStringLiteral("%") + kText + QStringLiteral("%")});
  qint64 n = 0;
  while (!rs->isEOF()) {
    for (int i = 0; i < 6; ++i) benchmark::DoNotOptimize(rs->value(i));
    rs->MoveNext();
    ++n;
  }
  rs->Close();
  return n;
}

void SearchVersusQuery(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.ency) {
    state.SkipWithError("no encyclopedia");
    return;
  }
  auto c = qx::ado::Connection::open(f.connection);
  const qint32 wid = f.ency->currentWorkspace();
  double bestSearch = 1e9, bestQuery = 1e9;
  for (auto _ : state) {
    double t = cpuSeconds();
    if (searchPass(*f.ency) < 0) state.SkipWithError("search failed");
    bestSearch = std::min(bestSearch, cpuSeconds() - t);
    t = cpuSeconds();
    if (queryPass(*c, wid) <= 0) state.SkipWithError("query found nothing");
    bestQuery = std::min(bestQuery, cpuSeconds() - t);
  }
  c->Close();
  state.counters["search_ms"] = bestSearch * 1000;
  state.counters["query_ms"] = bestQuery * 1000;
  state.counters["ratio"] = bestSearch / bestQuery;
}
BENCHMARK(SearchVersusQuery)->Iterations(qx::bench::iterations(20))->Unit(benchmark::kMillisecond);

void SimpleSearch(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.ency) {
    state.SkipWithError("no encyclopedia");
    return;
  }
  for (auto _ : state)
    if (searchPass(*f.ency) < 0) state.SkipWithError("search failed");
}
BENCHMARK(SimpleSearch)->Iterations(qx::bench::iterations(20))->Unit(benchmark::kMillisecond);

void LikeQuery(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.ency) {
    state.SkipWithError("no encyclopedia");
    return;
  }
  auto c = qx::ado::Connection::open(f.connection);
  const qint32 wid = f.ency->currentWorkspace();
  for (auto _ : state)
    if (queryPass(*c, wid) <= 0) state.SkipWithError("query found nothing");
  c->Close();
}
BENCHMARK(LikeQuery)->Iterations(qx::bench::iterations(20))->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
