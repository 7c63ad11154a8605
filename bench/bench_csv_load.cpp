// platform/engine/imf: the CSV load of 100,000 entity definitions (a name and a description per
// row) into an empty encyclopedia, through the engine's QXLoadCSVFormat, against reading the same
// file line by line with QTextStream and inserting the same rows (each definition's item, its
// properties and its history row) through the SQLite library directly, one prepared statement
// per table, in one transaction. The goal: at most 3 times. The load checks every name against
// the names before it in the file, so a check that walks them makes this quadratic.
// CsvVersusInsert reports the ratio of the thread's processor time.
#include "bench/BenchClock.h"
#include "bench/BenchMedian.h"
#include "bench/BenchSmoke.h"
#include "bench/BenchSqlite.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ImfCodes.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/imf/generated/ImfEngine.h"

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <vector>

using namespace qx::engine;
using qx::bench::bindText;
using qx::bench::step;

namespace {

const int kRows = qx::bench::scaled(100000, 500);
constexpr qint32 kEntityDefinition = 30;

QString folder() {
  static const QString f = [] {
    const QString path = QDir::tempPath() + QStringLiteral("/bench_csv_load_%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    QDir().mkpath(path);
    return path;
  }();
  return f;
}

// The file: a header, then one row per definition.
const QString& csvFile() {
  static const QString path = [] {
    const QString p = folder() + QStringLiteral("/entities.csv");
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly)) std::fprintf(stderr, "cannot write %s\n", qPrintable(p));
    QTextStream out(&f);
    out << "Name,Description\r\n";
    for (int i = 1; i <= kRows; ++i) out << "Entity " << i << ",The entity numbered " << i << "\r\n";
    return p;
  }();
  return path;
}

QString emptyEncyclopedia(const QString& name) {
  const QString path = folder() + QLatin1Char('/') + name;
  for (const char* s : {"", "-wal", "-shm"}) QFile::remove(path + QLatin1String(s));
  CreateOptions options;
  options.auditId = QStringLiteral("BENCH");
  Error err;
  if (!Encyclopedia::create(path, options, &err)) std::fprintf(stderr, "create: %s\n", qPrintable(err.message));
  return path;
}

// The load, timed from the call to its return.
qint64 loadOnce() {
  const QString file = csvFile();
  const QString path = emptyEncyclopedia(QStringLiteral("load.qxe"));
  OpenOptions options;
  options.auditId = QStringLiteral("BENCH");
  Error err;
  if (!EngineState::instance().openEncyclopedia(path, options, &err)) {
    std::fprintf(stderr, "open: %s\n", qPrintable(err.message));
    return -1;
  }
  ImfEngine imf;
  const qint64 start = qx::bench::threadNanos();
  const qint32 result = imf.QXLoadCSVFormat(file, kDefinitionClass, kEntityDefinition, 0, false, false);
  const qint64 spent = qx::bench::threadNanos() - start;
  const qint64 stored =
      EngineState::instance().encyclopedia()->store().find({kDefinitionClass, kEntityDefinition, {}, 0}).size();
  EngineState::instance().closeEncyclopedia();
  if (result != IME_OK || stored != kRows) {
    std::fprintf(stderr, "load: result %d, %lld definitions stored\n", int(result), static_cast<long long>(stored));
    return -1;
  }
  return spent;
}

// The same file read with QTextStream and its rows inserted through SQLite directly, timed from
// the file's opening to the commit.
qint64 insertOnce() {
  const QString file = csvFile();
  const QString path = emptyEncyclopedia(QStringLiteral("plain.qxe"));
  QList<QPair<QString, QString>> defaults;  // what the store gives each new definition
  {
    auto ency = Encyclopedia::open(path);
    for (const MetaProperty& p : ency->metamodel().type(kDefinitionClass, kEntityDefinition)->properties)
      if (p.hasDefault() && p.name != QLatin1String("Description")) defaults.append({p.name, p.defaultValue});
  }
  sqlite3* db = qx::bench::openAsTheStore(path);
  const auto prepare = [db](const char* sql) { return qx::bench::prepare(db, sql); };
  sqlite3_stmt* entity = prepare(
      "INSERT INTO Entity (ddId, WID, Class, Type, Name, NameKey, GUID, AuditId, UpdateDate, UpdateTime, Version) "
      "VALUES (?, 1, 3, ?, ?, ?, ?, 'BENCH', '20240101', '120000', 1)");
  sqlite3_stmt* property = prepare("INSERT INTO Properties (ddId, WID, Name, Value, Seq) VALUES (?, 1, ?, ?, ?)");
  sqlite3_stmt* history = prepare(
      "INSERT INTO History (ddId, WID, Class, Type, Name, GUID, Version, ChangeKind, Date, AuditId, Memo) "
      "VALUES (?, 1, 3, ?, ?, ?, 1, 'A', '2024-01-01 12:00:00', 'BENCH', ?)");
  QString memo;
  for (const auto& [name, value] : defaults) memo += QStringLiteral("[[[") + name + QStringLiteral("]]]\r\n") + value + QStringLiteral("\r\n");
  bool ok = true;
  int rows = 0;
  const qint64 start = qx::bench::threadNanos();
  QFile f(file);
  ok = f.open(QIODevice::ReadOnly);
  QTextStream in(&f);
  sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  in.readLine();  // the header
  QString line;
  for (int id = 1000; ok && in.readLineInto(&line); ++id) {
    const qsizetype comma = line.indexOf(u',');
    const QString name = line.left(comma), description = line.mid(comma + 1);
    const QString guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    sqlite3_bind_int(entity, 1, id);
    sqlite3_bind_int(entity, 2, kEntityDefinition);
    bindText(entity, 3, name);
    bindText(entity, 4, name.toCaseFolded());
    bindText(entity, 5, guid);
    ok = step(entity);
    for (int p = 0; p <= defaults.size() && ok; ++p) {
      sqlite3_bind_int(property, 1, id);
      bindText(property, 2, p < defaults.size() ? defaults[p].first : QStringLiteral("Description"));
      bindText(property, 3, p < defaults.size() ? defaults[p].second : description);
      sqlite3_bind_int(property, 4, p);
      ok = step(property);
    }
    sqlite3_bind_int(history, 1, id);
    sqlite3_bind_int(history, 2, kEntityDefinition);
    bindText(history, 3, name);
    bindText(history, 4, guid);
    bindText(history, 5, memo + QStringLiteral("[[[Description]]]\r\n") + description + QStringLiteral("\r\n"));
    ok = ok && step(history);
    ++rows;
  }
  ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok && rows == kRows;
  const qint64 spent = qx::bench::threadNanos() - start;
  for (sqlite3_stmt* s : {entity, property, history}) sqlite3_finalize(s);
  if (!ok) std::fprintf(stderr, "insert: %s (%d rows)\n", sqlite3_errmsg(db), rows);
  sqlite3_close_v2(db);
  return ok ? spent : -1;
}

void Insert(benchmark::State& state) {
  for (auto _ : state)
    if (insertOnce() < 0) state.SkipWithError("the insert failed");
}
BENCHMARK(Insert)->Unit(benchmark::kMillisecond)->Iterations(1);

void CsvLoad(benchmark::State& state) {
  for (auto _ : state)
    if (loadOnce() < 0) state.SkipWithError("the load failed");
}
BENCHMARK(CsvLoad)->Unit(benchmark::kMillisecond)->Iterations(1);

void CsvVersusInsert(benchmark::State& state) {
  std::vector<double> ratios;
  for (auto _ : state) {
    const qint64 plain = insertOnce(), loaded = loadOnce();
    if (plain <= 0 || loaded < 0) {
      state.SkipWithError("a side failed");
      return;
    }
    ratios.push_back(double(loaded) / double(plain));
  }
  state.counters["ratio"] = qx::bench::median(ratios);
  state.counters["goal"] = 3;
}
BENCHMARK(CsvVersusInsert)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(3));

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  QDir(folder()).removeRecursively();
  return 0;
}
