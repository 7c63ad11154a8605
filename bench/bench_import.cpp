// platform/engine/params: the classes XML import of 100,000 tasks (task definitions, as a BPMN
// import brings them in) into an empty encyclopedia, through the parameter bag's ImportXML,
// against inserting the same rows (each task's item, its default properties and its history
// row) into an empty encyclopedia of the same schema through the SQLite library directly, one
// prepared statement per table, in one transaction. The goal: at most 3 times. The import
// checks every name against the items stored before it, so a name lookup that walks the
// items of the type makes this quadratic. ImportVersusInsert reports the ratio of the thread's
// processor time (the commit's wait for the disk is not counted on either side).
#include "bench/BenchClock.h"
#include "bench/BenchMedian.h"
#include "bench/BenchSmoke.h"
#include "bench/BenchSqlite.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ImfCodes.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/params/ParamBag.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <QXmlStreamWriter>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace qx::engine;
using qx::bench::bindText;
using qx::bench::step;

namespace {

const int kTasks = qx::bench::scaled(100000, 500);
constexpr qint32 kTaskDefinition = 11;

QString folder() {
  static const QString f = [] {
    const QString path = QDir::tempPath() + QStringLiteral("/bench_import_%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    QDir().mkpath(path);
    return path;
  }();
  return f;
}

QString taskName(int i) { return QStringLiteral("Task %1").arg(i); }

// The document: one QXItem per task.
const QString& document() {
  static const QString xml = [] {
    QString out;
    QXmlStreamWriter w(&out);
    w.writeStartElement(QStringLiteral("QXRepository"));
    for (int i = 1; i <= kTasks; ++i) {
      w.writeEmptyElement(QStringLiteral("QXItem"));
      w.writeAttribute(QStringLiteral("DDID"), QString::number(i));
      w.writeAttribute(QStringLiteral("Class"), QString::number(kDefinitionClass));
      w.writeAttribute(QStringLiteral("Type"), QString::number(kTaskDefinition));
      w.writeAttribute(QStringLiteral("Name"), taskName(i));
    }
    w.writeEndElement();
    return out;
  }();
  return xml;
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

// The import, timed from the call to its return.
qint64 importOnce() {
  const QString path = emptyEncyclopedia(QStringLiteral("import.qxe"));
  OpenOptions options;
  options.auditId = QStringLiteral("BENCH");
  Error err;
  if (!EngineState::instance().openEncyclopedia(path, options, &err)) {
    std::fprintf(stderr, "open: %s\n", qPrintable(err.message));
    return -1;
  }
  ParamBag bag;
  QString xml = document();
  qint32 collision = 0, result = -1;
  bool fromFile = false, validate = true;
  const qint64 start = qx::bench::threadNanos();
  bag.ImportXML(xml, collision, fromFile, validate, result);
  const qint64 spent = qx::bench::threadNanos() - start;
  const qint64 stored = EngineState::instance().encyclopedia()->store().find({kDefinitionClass, kTaskDefinition, {}, 0}).size();
  EngineState::instance().closeEncyclopedia();
  if (result != IME_OK || stored != kTasks) {
    std::fprintf(stderr, "import: result %d, %lld tasks stored\n", int(result), static_cast<long long>(stored));
    return -1;
  }
  return spent;
}

// The same rows through SQLite directly, timed from the first statement to the commit.
qint64 insertOnce() {
  const QString path = emptyEncyclopedia(QStringLiteral("plain.qxe"));
  QList<QPair<QString, QString>> defaults;  // what the store gives each new task
  {
    auto ency = Encyclopedia::open(path);
    for (const MetaProperty& p : ency->metamodel().type(kDefinitionClass, kTaskDefinition)->properties)
      if (p.hasDefault()) defaults.append({p.name, p.defaultValue});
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
  const qint64 start = qx::bench::threadNanos();
  sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  for (int i = 1; i <= kTasks && ok; ++i) {
    const QString name = taskName(i);
    const QString guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    sqlite3_bind_int(entity, 1, 1000 + i);
    sqlite3_bind_int(entity, 2, kTaskDefinition);
    bindText(entity, 3, name);
    bindText(entity, 4, name.toCaseFolded());
    bindText(entity, 5, guid);
    ok = step(entity);
    for (int p = 0; p < defaults.size() && ok; ++p) {
      sqlite3_bind_int(property, 1, 1000 + i);
      bindText(property, 2, defaults[p].first);
      bindText(property, 3, defaults[p].second);
      sqlite3_bind_int(property, 4, p);
      ok = step(property);
    }
    sqlite3_bind_int(history, 1, 1000 + i);
    sqlite3_bind_int(history, 2, kTaskDefinition);
    bindText(history, 3, name);
    bindText(history, 4, guid);
    bindText(history, 5, memo);
    ok = ok && step(history);
  }
  ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
  const qint64 spent = qx::bench::threadNanos() - start;
  for (sqlite3_stmt* s : {entity, property, history}) sqlite3_finalize(s);
  if (!ok) std::fprintf(stderr, "insert: %s\n", sqlite3_errmsg(db));
  sqlite3_close_v2(db);
  return ok ? spent : -1;
}

void Insert(benchmark::State& state) {
  for (auto _ : state)
    if (insertOnce() < 0) state.SkipWithError("the insert failed");
}
BENCHMARK(Insert)->Unit(benchmark::kMillisecond)->Iterations(1);

void Import(benchmark::State& state) {
  for (auto _ : state)
    if (importOnce() < 0) state.SkipWithError("the import failed");
}
BENCHMARK(Import)->Unit(benchmark::kMillisecond)->Iterations(1);

void ImportVersusInsert(benchmark::State& state) {
  std::vector<double> ratios;
  for (auto _ : state) {
    const qint64 plain = insertOnce(), imported = importOnce();
    if (plain <= 0 || imported < 0) {
      state.SkipWithError("a side failed");
      return;
    }
    ratios.push_back(double(imported) / double(plain));
  }
  state.counters["ratio"] = qx::bench::median(ratios);
  state.counters["goal"] = 3;
}
BENCHMARK(ImportVersusInsert)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(3));

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  QDir(folder()).removeRecursively();
  return 0;
}
