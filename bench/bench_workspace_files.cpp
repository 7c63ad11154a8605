// The file manager's list of one workspace on an encyclopedia file, in one run: 10,000 stored
// files in the workspace (and as many in another), read through the per-workspace view that the
// view-names function names (the ado layer maps it to the file's tables), against the plain
// query on Files through QSqlQuery. The goal: the view within 1.5 times the plain query's
// time; ViewVersusPlainQuery reports the ratio of the fastest of each.
#include "bench/BenchSmoke.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/sql/FileWorkspaceObjects.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

using namespace qx::engine;

namespace {

const int kFiles = qx::bench::scaled(10000, 500);
const QString kPlain = QStringLiteral("SELECT Name, Date, Type, WID FROM Files WHERE WID = ?");

struct Fixture {
  QTemporaryDir dir;
  QString path;
  qint32 workspace = 0;
  bool ok = false;

  Fixture() {
    path = dir.path() + QStringLiteral("/files.qxe");
    Error err;
    auto ency = Encyclopedia::create(path, {}, &err);
    if (!ency) return;
    const qint32 top = ency->currentWorkspace();
    workspace = ency->createWorkspace(top, QStringLiteral("Work"), QString(), &err);
    ency.reset();
    if (workspace <= 0) return;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
    db.setDatabaseName(path);
    if (db.open()) {
      db.transaction();
      QSqlQuery q(db);
      q.prepare(QStringLiteral("INSERT INTO Files (Name, WID, Data, Type, Date, Version, Activity, Time32) "
                               "VALUES (?, ?, X'00', 'txt', '2026-01-01 10:00:00', 1, 'A', 0)"));
      for (const qint32 wid : {top, workspace})
        for (int i = 0; i < kFiles; ++i) {
          q.addBindValue(QStringLiteral("images\\file%1.txt").arg(i, 5, 10, QLatin1Char('0')));
          q.addBindValue(wid);
          q.exec();
        }
      ok = db.commit();
      db.close();
    }
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

qint64 viewPass(qx::ado::Connection& c, const QString& list) {
  qx::com::Ptr<qx::ado::Recordset> rs = c.execute(list);
  qint64 n = 0;
  while (!rs->isEOF()) {
    for (int i = 0; i < 4; ++i) benchmark::DoNotOptimize(rs->value(i));
    rs->MoveNext();
    ++n;
  }
  rs->Close();
  return n;
}

qint64 plainPass(QSqlDatabase& db, qint32 wid) {
  QSqlQuery q(db);
  q.setForwardOnly(true);
  q.prepare(kPlain);
  q.addBindValue(wid);
  if (!q.exec()) return -1;
  qint64 n = 0;
  while (q.next()) {
    for (int i = 0; i < 4; ++i) benchmark::DoNotOptimize(q.value(i));
    ++n;
  }
  return n;
}

void ViewVersusPlainQuery(benchmark::State& state) {
  schema::installFileWorkspaceObjects();
  Fixture& f = fixture();
  if (!f.ok) {
    state.SkipWithError("no encyclopedia");
    return;
  }
  auto c = qx::ado::Connection::open(QStringLiteral("Provider=SQLite;Data Source=") + f.path);
  // The list as the file manager reads it: the view's name first, then its rows.
  const QString view =
      c->execute(QStringLiteral("SELECT ViewName From dbo.QXSF_WorkspacesRetrieveViewNames(%1) WHERE TableName='Files'")
                     .arg(f.workspace))
          ->value(0)
          .toString();
  const QString list = QStringLiteral("SELECT Name, Date, Type, WID FROM %1 ORDER BY Name").arg(view);
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain"));
  db.setDatabaseName(f.path);
  db.open();
  double bestView = 1e9, bestPlain = 1e9;
  for (auto _ : state) {
    auto t = std::chrono::steady_clock::now();
    if (viewPass(*c, list) != kFiles) state.SkipWithError("the view listed another count");
    bestView = std::min(bestView, seconds(t));
    t = std::chrono::steady_clock::now();
    if (plainPass(db, f.workspace) != kFiles) state.SkipWithError("the plain query listed another count");
    bestPlain = std::min(bestPlain, seconds(t));
  }
  c->Close();
  db.close();
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("plain"));
  state.counters["view_ms"] = bestView * 1000;
  state.counters["plain_ms"] = bestPlain * 1000;
  state.counters["ratio"] = bestView / bestPlain;
}
BENCHMARK(ViewVersusPlainQuery)->Iterations(qx::bench::iterations(20))->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
