// platform/ado: reading 100,000 rows of 5 columns (integer, text, double, date, long text)
// from SQLite through a forward-only Recordset against the same query through a plain QSqlQuery
// (goal: the Recordset at most 1.3 times the plain query's time, reported as "ratio").
#include "bench/BenchSmoke.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <chrono>

using namespace qx::ado;

namespace {

const int kRows = qx::bench::scaled(100000, 2000);
const QString kQuery = QStringLiteral("SELECT Id, Name, Amount, Stamp, Payload FROM Items ORDER BY Id");

struct Fixture {
  QTemporaryDir dir;
  QString file;

  Fixture() {
    file = dir.path() + QStringLiteral("/bench.db");
    auto c = Connection::open(QStringLiteral("Data Source=") + file + QStringLiteral(";Create=True"));
    c->execute(QStringLiteral("CREATE TABLE Items (Id INTEGER PRIMARY KEY, Name VARCHAR(40), Amount DOUBLE, "
                              "Stamp DATETIME, Payload TEXT)"));
    // The rows are made by the engine itself: quick, and the same every run.
    c->execute(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
        "INSERT INTO Items SELECT i, 'item ' || i, i * 1.25, datetime('2024-01-01 08:00:00', '+' || i || ' seconds'), "
        "'payload of row ' || i || ' with some text' FROM n"),
               {kRows});
    c->Close();
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// One pass over the rows through a plain QSqlQuery.
qint64 plainPass(QSqlDatabase& db) {
  QSqlQuery q(db);
  q.setForwardOnly(true);
  q.exec(kQuery);
  qint64 n = 0;
  while (q.next()) {
    for (int i = 0; i < 5; ++i) benchmark::DoNotOptimize(q.value(i));
    ++n;
  }
  return n;
}

// The same pass through a forward-only Recordset, reading every field's automation value.
qint64 recordsetPass(Connection& c) {
  qx::com::Ptr<Recordset> rs = c.execute(kQuery);
  qint64 n = 0;
  while (!rs->isEOF()) {
    for (int i = 0; i < 5; ++i) benchmark::DoNotOptimize(rs->value(i));
    rs->MoveNext();
    ++n;
  }
  rs->Close();
  return n;
}

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Each iteration runs both passes one after the other, so that the load of the machine weighs
// on both alike; the ratio is taken between the fastest pass of each.
void RecordsetAgainstPlainQuery(benchmark::State& state) {
  Fixture& fx = fixture();
  double bestPlain = 1e9, bestRecordset = 1e9;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain"));
    db.setDatabaseName(fx.file);
    db.open();
    auto c = Connection::open(QStringLiteral("Data Source=") + fx.file);
    for (auto _ : state) {
      auto start = std::chrono::steady_clock::now();
      if (plainPass(db) != kRows) state.SkipWithError("wrong row count");
      bestPlain = std::min(bestPlain, seconds(start));
      start = std::chrono::steady_clock::now();
      if (recordsetPass(*c) != kRows) state.SkipWithError("wrong row count");
      bestRecordset = std::min(bestRecordset, seconds(start));
    }
    c->Close();
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("plain"));
  state.counters["plain_ms"] = bestPlain * 1000;
  state.counters["recordset_ms"] = bestRecordset * 1000;
  state.counters["ratio"] = bestRecordset / bestPlain;
}

}  // namespace

BENCHMARK(RecordsetAgainstPlainQuery)->Unit(benchmark::kMillisecond)->MinTime(qx::bench::minTime(3.0));

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
