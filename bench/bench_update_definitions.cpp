// platform/engine/libs: qxdesign's bUpdateAllDefinition (the definition step of the repository
// conversions) over 5,000 definitions, against saving the same rows again through the SQLite
// library directly in one transaction: every definition and its properties read, its row
// written at the next version with the session's stamp, and a history row with the properties'
// memo. The goal: at most 2 times. UpdateVersusPlain reports the median ratio of the thread's
// processor time over five runs of each side (the commit's wait for the disk is not counted on
// either side), with the median times of both sides.
#include "bench/BenchClock.h"
#include "bench/BenchItems.h"
#include "bench/BenchMedian.h"
#include "bench/BenchSmoke.h"
#include "bench/BenchSqlite.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/libs/qxdesign.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace qx::engine;
using qx::bench::bindText;
using qx::bench::columnText;
using qx::bench::step;

namespace {

const int kDefinitions = qx::bench::scaled(5000, 100);

// One folder for the whole process, made at the first call. The random part of its name keeps runs
// at the same time apart, and main removes it at the end.
QString folder() {
  static const QString f = [] {
    const QString path =
        QDir::tempPath() + QStringLiteral("/bench_update_definitions_%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    QDir().mkpath(path);
    return path;
  }();
  return f;
}

// An encyclopedia with the definitions, made once and copied for each side.
QString filled(const QString& name) {
  // The filled file is made only once. The encyclopedia object goes out of scope before the path
  // is returned, and so before the first copy is taken.
  static const QString source = [] {
    const QString path = folder() + QStringLiteral("/source.qxe");
    CreateOptions options;
    options.auditId = QStringLiteral("BENCH");
    Error err;
    auto ency = Encyclopedia::create(path, options, &err);
    if (!ency) std::fprintf(stderr, "create: %s\n", qPrintable(err.message));
    else qx::bench::addEntities(*ency, kDefinitions);
    return path;
  }();
  const QString path = folder() + QLatin1Char('/') + name;
  // QFile::copy does not overwrite, so the copy of the run before has to go first. SQLite's -wal
  // and -shm files go with it, since they belong to the old database and not to the new copy.
  for (const char* s : {"", "-wal", "-shm"}) QFile::remove(path + QLatin1String(s));
  QFile::copy(source, path);
  return path;
}

// Gives the nanoseconds spent in the update alone, or -1 on failure. Copying, opening and closing
// the encyclopedia lie outside the measured span.
qint64 updateOnce() {
  const QString path = filled(QStringLiteral("update.qxe"));
  OpenOptions options;
  options.auditId = QStringLiteral("BENCH");
  Error err;
  if (!EngineState::instance().openEncyclopedia(path, options, &err)) {
    std::fprintf(stderr, "open: %s\n", qPrintable(err.message));
    return -1;
  }
  const qint64 start = qx::bench::threadNanos();
  const int32_t ok = bUpdateAllDefinition(0, 1);
  const qint64 spent = qx::bench::threadNanos() - start;
  EngineState::instance().closeEncyclopedia();
  return ok ? spent : -1;
}

// The plain counterpart of updateOnce, with the same result: nanoseconds, or -1. The statements
// are prepared before the clock starts, so compiling the SQL is not counted.
qint64 plainOnce() {
  const QString path = filled(QStringLiteral("plain.qxe"));
  sqlite3* db = qx::bench::openAsTheStore(path);
  const auto prepare = [db](const char* sql) { return qx::bench::prepare(db, sql); };
  // This cursor stays open while the loop updates the same table. The update changes neither the
  // columns filtered on nor ddId, so a row does not move within the walk.
  sqlite3_stmt* items = prepare("SELECT ddId, Type, Name, GUID, Version FROM Entity WHERE WID = 1 AND Class = 3 ORDER BY ddId");
  // The order by Seq matters, as the memo of a definition is joined together in the order its rows
  // arrive.
  sqlite3_stmt* properties = prepare(
      "SELECT p.ddId, p.Name, p.Value FROM Properties p JOIN Entity e ON e.ddId = p.ddId AND e.WID = p.WID "
      "WHERE e.WID = 1 AND e.Class = 3 ORDER BY p.ddId, p.Seq");
  sqlite3_stmt* entity = prepare(
      "UPDATE Entity SET AuditId = 'BENCH', UpdateDate = ?, UpdateTime = ?, Version = ? WHERE ddId = ? AND WID = 1 AND Version = ?");
  // The fixed values take no placeholder, so the seven numbers bound below stand for ddId, Type,
  // Name, GUID, Version, Date and Memo.
  sqlite3_stmt* history = prepare(
      "INSERT INTO History (ddId, WID, Class, Type, Name, GUID, Version, ChangeKind, Date, AuditId, Memo) "
      "VALUES (?, 1, 3, ?, ?, ?, ?, 'C', ?, 'BENCH', ?)");
  bool ok = true;
  const qint64 start = qx::bench::threadNanos();
  // Takes the write lock at once and puts all the rows into a single commit.
  sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  // All memos are put together before the first row is written. A property Size with the value 10
  // adds "[[[Size]]]", a line end, "10" and a line end. A definition without properties finds no
  // entry and gets an empty memo.
  QHash<qint32, QString> memos;
  while (sqlite3_step(properties) == SQLITE_ROW)
    memos[sqlite3_column_int(properties, 0)] +=
        QStringLiteral("[[[") + columnText(properties, 1) + QStringLiteral("]]]\r\n") + columnText(properties, 2) + QStringLiteral("\r\n");
  // Read once, so all rows of the run carry the same stamp.
  const QDateTime now = QDateTime::currentDateTime();
  const QString date = now.toString(QStringLiteral("yyyyMMdd")), time = now.toString(QStringLiteral("HHmmss")),
                full = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  while (ok && sqlite3_step(items) == SQLITE_ROW) {
    const qint32 id = sqlite3_column_int(items, 0), version = sqlite3_column_int(items, 4);
    bindText(entity, 1, date);
    bindText(entity, 2, time);
    // The row is written at the next version only if it still has the version that was read: one
    // read at 3 is set to 4 where Version is 3.
    sqlite3_bind_int(entity, 3, version + 1);
    sqlite3_bind_int(entity, 4, id);
    sqlite3_bind_int(entity, 5, version);
    // An update that matches no row is no error to SQLite, so the number of changed rows is
    // checked too. It has to be read before the history insert, which would replace it.
    ok = step(entity) && sqlite3_changes(db) == 1;
    sqlite3_bind_int(history, 1, id);
    sqlite3_bind_int(history, 2, sqlite3_column_int(items, 1));
    bindText(history, 3, columnText(items, 2));
    bindText(history, 4, columnText(items, 3));
    sqlite3_bind_int(history, 5, version + 1);
    bindText(history, 6, full);
    bindText(history, 7, memos.value(id));
    ok = ok && step(history);
  }
  // COMMIT stands first in the condition so that it is run even after a row has failed. The other
  // way round, the && would skip it.
  ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
  const qint64 spent = qx::bench::threadNanos() - start;
  for (sqlite3_stmt* s : {items, properties, entity, history}) sqlite3_finalize(s);
  if (!ok) std::fprintf(stderr, "plain: %s\n", sqlite3_errmsg(db));
  sqlite3_close_v2(db);
  return ok ? spent : -1;
}

void Plain(benchmark::State& state) {
  for (auto _ : state)
    if (plainOnce() < 0) state.SkipWithError("the plain save failed");
}
BENCHMARK(Plain)->Unit(benchmark::kMillisecond)->Iterations(1);

// The time printed for this case and for Plain covers the whole call, the file copy included. The
// spans without it are in the counters of UpdateVersusPlain.
void UpdateAllDefinition(benchmark::State& state) {
  for (auto _ : state)
    if (updateOnce() < 0) state.SkipWithError("the update failed");
}
BENCHMARK(UpdateAllDefinition)->Unit(benchmark::kMillisecond)->Iterations(1);

void UpdateVersusPlain(benchmark::State& state) {
  std::vector<double> ratios, plainMs, updateMs;
  for (auto _ : state) {
    const qint64 plain = plainOnce(), updated = updateOnce();
    // Zero is refused for the plain side because it is the divisor, while for the update only the
    // failure value is.
    if (plain <= 0 || updated < 0) {
      state.SkipWithError("a side failed");
      return;
    }
    ratios.push_back(double(updated) / double(plain));
    plainMs.push_back(plain / 1e6);
    updateMs.push_back(updated / 1e6);
  }
  // The median of the ratios of single runs, not the ratio of the two medians below. Plain times
  // of 10, 20 and 30 against 10, 50 and 30 give ratios of 1, 2.5 and 1, so 1 is reported, though
  // the medians are 20 and 30.
  state.counters["ratio"] = qx::bench::median(ratios);
  state.counters["plain_ms"] = qx::bench::median(plainMs);
  state.counters["update_ms"] = qx::bench::median(updateMs);
  // Shown beside the ratio for the reader. The exit code is 0 whatever the ratio is.
  state.counters["goal"] = 2;
}
BENCHMARK(UpdateVersusPlain)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(5));

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Comes after the last case, when both sides have closed their copies.
  QDir(folder()).removeRecursively();
  return 0;
}
