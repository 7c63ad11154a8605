// platform/ado: reading 100,000 rows of 5 columns from SQLite through a forward-only
// Recordset against the same query through a plain QSqlQuery (goal: the Recordset at most 1.3
// times the plain query's time). The ratio is reported as the counter "ratio" of the Recordset
// run.
#include "ado/Connection.h"
#include "ado/Recordset.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <chrono>

using namespace qx::ado;

namespace {

constexpr int kRows = 100000;
const QString kQuery = QStringLiteral("SELECT Id, Name, Amount, Stamp, Payload FROM Items ORDER BY Id");

struct Fixture {
  QTemporaryDir dir;
  QString file;
  double plainSeconds = 0;

  Fixture() {
    file = dir.path() + QStringLiteral("/bench.db");
    auto c = Connection::open(QStringLiteral("Data Source=") + file + QStringLiteral(";Create=True"));
    c->execute(QStringLiteral("CREATE TABLE Items (Id INTEGER PRIMARY KEY, Name VARCHAR(40), Amount DOUBLE, "
                              "Stamp DATETIME, Payload TEXT)"));
    c->BeginTrans();
    const QDateTime base(QDate(2024, 1, 1), QTime(8, 0));
    for (int i = 0; i < kRows; ++i)
      c->execute(QStringLiteral("INSERT INTO Items VALUES (?, ?, ?, ?, ?)"),
                 {i, QStringLiteral("item %1").arg(i), i * 1.25, base.addSecs(i),
                  QStringLiteral("payload of row %1 with some text").arg(i)});
    c->CommitTrans();
    c->Close();
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void PlainQSqlQuery(benchmark::State& state) {
  Fixture& fx = fixture();
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain"));
    db.setDatabaseName(fx.file);
    db.open();
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      QSqlQuery q(db);
      q.setForwardOnly(true);
      q.exec(kQuery);
      qint64 n = 0;
      while (q.next()) {
        for (int i = 0; i < 5; ++i) benchmark::DoNotOptimize(q.value(i));
        ++n;
      }
      if (n != kRows) state.SkipWithError("wrong row count");
      total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      ++runs;
    }
    fx.plainSeconds = runs ? total / runs : 0;
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("plain"));
}

void RecordsetForwardOnly(benchmark::State& state) {
  Fixture& fx = fixture();
  auto c = Connection::open(QStringLiteral("Data Source=") + fx.file);
  double total = 0;
  int runs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    qx::com::Ptr<Recordset> rs = c->execute(kQuery);
    qint64 n = 0;
    while (!rs->isEOF()) {
      for (int i = 0; i < 5; ++i) benchmark::DoNotOptimize(rs->value(i));
      rs->MoveNext();
      ++n;
    }
    rs->Close();
    if (n != kRows) state.SkipWithError("wrong row count");
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++runs;
  }
  if (runs && fx.plainSeconds > 0) state.counters["ratio"] = (total / runs) / fx.plainSeconds;
  c->Close();
}

}  // namespace

BENCHMARK(PlainQSqlQuery)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(RecordsetForwardOnly)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
