// platform/engine/libs: qxdesign's MergeWS of 5,000 definitions from one workspace into
// another (every one listed in the change file, each taken as a new version with a history
// row), against copying the same rows with one INSERT ... SELECT per table in one transaction
// through the SQLite library directly. One run each; the goal: at most 3 times. The ratio is
// of the thread's processor time (the commit's wait for the disk is not counted on either side).
#include "bench/BenchClock.h"
#include "bench/BenchItems.h"
#include "bench/BenchSmoke.h"
#include "bench/BenchSqlite.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/libs/qxdesign.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>

using namespace qx::engine;

namespace {

const int kDefinitions = qx::bench::scaled(5000, 100);
// The SQL in plainOnce() spells these ids out as the literals 2 and 3, so a change here must be
// made there too. filled() checks that createWorkspace really hands out these numbers.
constexpr qint32 kFrom = 2, kInto = 3;  // two children of the top workspace

QString folder() {
  // Being static, the path is drawn and the folder made on the first call only. Later calls return
  // the same path, so the source, both copies and the change file meet in one place, while another
  // run gets a folder of its own.
  static const QString f = [] {
    const QString path =
        QDir::tempPath() + QStringLiteral("/bench_merge_workspaces_%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    QDir().mkpath(path);
    return path;
  }();
  return f;
}

// An encyclopedia with the definitions and two copies of the top workspace, made once and
// copied for each side; the change file listing every definition.
QString filled(const QString& name) {
  static const QString source = [] {
    const QString path = folder() + QStringLiteral("/source.qxe");
    CreateOptions options;
    options.auditId = QStringLiteral("BENCH");
    Error err;
    auto ency = Encyclopedia::create(path, options, &err);
    if (!ency) {
      std::fprintf(stderr, "create: %s\n", qPrintable(err.message));
      return path;
    }
    // The definitions go into workspace 1 before its two children are created, so that both
    // children start out holding them.
    qx::bench::addEntities(*ency, kDefinitions);
    if (ency->createWorkspace(1, QStringLiteral("From"), QString(), &err) != kFrom ||
        ency->createWorkspace(1, QStringLiteral("Into"), QString(), &err) != kInto)
      std::fprintf(stderr, "workspaces: %s\n", qPrintable(err.message));
    QFile changes(folder() + QStringLiteral("/changes.txt"));
    changes.open(QIODevice::WriteOnly);
    changes.write("Class, Type, Identity, Name, Flag\r\n");
    SqlQuery q = ency->connection().query(QStringLiteral("SELECT Class, Type, ddId, Name FROM Entity WHERE WID = 1"));
    while (q.next())
      changes.write(QStringLiteral("%1, %2, %3, %4, N\r\n").arg(q.integer(0)).arg(q.integer(1)).arg(q.integer(2)).arg(q.text(3)).toUtf8());
    // Leaving the lambda destroys the QFile, which flushes and closes the change file before
    // MergeWS is given its path.
    return path;
  }();
  const QString path = folder() + QLatin1Char('/') + name;
  // QFile::copy refuses to overwrite, and plain.qxe and merge.qxe are each asked for by two
  // benchmarks, so the old file goes first. Its SQLite side files, such as merge.qxe-wal, go with
  // it, since a leftover log must not be paired with a fresh database.
  for (const char* s : {"", "-wal", "-shm"}) QFile::remove(path + QLatin1String(s));
  QFile::copy(source, path);
  return path;
}

// Returns the nanoseconds spent in MergeWS alone, or -1 if the open or the merge fails. Copying,
// opening and closing stay outside the measured span, though Google Benchmark's own time per
// iteration includes them.
qint64 mergeOnce() {
  const QString path = filled(QStringLiteral("merge.qxe"));
  OpenOptions options;
  options.auditId = QStringLiteral("BENCH");
  // MergeWS is passed only the target, kInto; the source workspace is set here, by the one the
  // encyclopedia is opened in.
  options.workspaceId = kFrom;
  Error err;
  if (!EngineState::instance().openEncyclopedia(path, options, &err)) {
    std::fprintf(stderr, "open: %s\n", qPrintable(err.message));
    return -1;
  }
  // Both byte arrays are named locals because MergeWS takes raw pointers into them, which must
  // stay valid for the whole call.
  const QByteArray changes = QFile::encodeName(folder() + QStringLiteral("/changes.txt"));
  const QByteArray log = QFile::encodeName(folder() + QStringLiteral("/merge.log"));
  const qint64 start = qx::bench::threadNanos();
  const int32_t rc = MergeWS(kInto, changes.constData(), "", log.constData(), 0);
  const qint64 spent = qx::bench::threadNanos() - start;
  EngineState::instance().closeEncyclopedia();
  if (rc != 0) std::fprintf(stderr, "MergeWS: %d\n", rc);
  return rc == 0 ? spent : -1;
}

qint64 plainOnce() {
  const QString path = filled(QStringLiteral("plain.qxe"));
  sqlite3* db = qx::bench::openAsTheStore(path);
  // Workspace 3 already holds its own copy of the rows, so it is cleared before the inserts. The
  // single transaction gives one commit for all tables instead of one per statement.
  const char* const statements[] = {
      "BEGIN IMMEDIATE",
      "DELETE FROM Relationship WHERE WID = 3",
      "DELETE FROM Entity WHERE WID = 3",
      "INSERT INTO Entity (WID, ddId, Class, Type, Name, NameKey, GUID, AuditId, UpdateDate, UpdateTime, Version, FrozenBy, "
      "CheckedOutBy, Deleted, DiagramId, ParentSymbol, ChildDiagram, ZOrder) SELECT 3, ddId, Class, Type, Name, NameKey, GUID, "
      "AuditId, UpdateDate, UpdateTime, Version, FrozenBy, CheckedOutBy, Deleted, DiagramId, ParentSymbol, ChildDiagram, ZOrder "
      "FROM Entity WHERE WID = 2",
      "INSERT INTO Properties (WID, ddId, Name, Value, Seq) SELECT 3, ddId, Name, Value, Seq FROM Properties WHERE WID = 2",
      "INSERT INTO DiagramData (WID, ddId, FieldId, Value) SELECT 3, ddId, FieldId, Value FROM DiagramData WHERE WID = 2",
      "INSERT INTO SymbolField (WID, ddId, FieldId, Value) SELECT 3, ddId, FieldId, Value FROM SymbolField WHERE WID = 2",
      "INSERT INTO LinePoint (WID, ddId, Seq, X, Y, SegType) SELECT 3, ddId, Seq, X, Y, SegType FROM LinePoint WHERE WID = 2",
      "INSERT INTO Relationship (WID, RelType, Id1, Id2, Seq, ConnectPos) SELECT 3, RelType, Id1, Id2, Seq, ConnectPos "
      "FROM Relationship WHERE WID = 2",
      "COMMIT",
  };
  bool ok = true;
  const qint64 start = qx::bench::threadNanos();
  // After the first failure the remaining statements, COMMIT included, are skipped. sqlite3_errmsg
  // below therefore still describes the statement that failed, and closing the connection rolls
  // the open transaction back.
  for (const char* sql : statements)
    if (ok && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) ok = false;
  const qint64 spent = qx::bench::threadNanos() - start;
  if (!ok) std::fprintf(stderr, "plain: %s\n", sqlite3_errmsg(db));
  sqlite3_close_v2(db);
  return ok ? spent : -1;
}

void Plain(benchmark::State& state) {
  for (auto _ : state)
    if (plainOnce() < 0) state.SkipWithError("the plain copy failed");
}
BENCHMARK(Plain)->Unit(benchmark::kMillisecond)->Iterations(1);

void MergeWorkspaces(benchmark::State& state) {
  for (auto _ : state)
    if (mergeOnce() < 0) state.SkipWithError("the merge failed");
}
BENCHMARK(MergeWorkspaces)->Unit(benchmark::kMillisecond)->Iterations(1);

void MergeVersusPlain(benchmark::State& state) {
  for (auto _ : state) {
    const qint64 plain = plainOnce(), merged = mergeOnce();
    // A plain time of 0 is refused as well as -1, because it is the divisor below; a merge time of
    // 0 would merely give a ratio of 0.
    if (plain <= 0 || merged < 0) {
      state.SkipWithError("a side failed");
      return;
    }
    // For example, 40 ms plain and 100 ms merged give 2.5, which is within the goal. The goal is
    // only reported beside the ratio; nothing here compares the two.
    state.counters["ratio"] = double(merged) / double(plain);
    state.counters["goal"] = 3;
  }
}
BENCHMARK(MergeVersusPlain)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // This has to follow the last benchmark, since the static source path is never rebuilt once its
  // file is gone.
  QDir(folder()).removeRecursively();
  return 0;
}
