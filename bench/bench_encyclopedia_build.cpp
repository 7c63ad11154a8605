// platform/engine: an encyclopedia built from a model source document (what qxencybuild runs)
// with 100,000 definitions, each with one property, against inserting the same rows (entity,
// property and history row per definition) through the SQLite library with one prepared
// statement per table in one transaction. The goal: at most 3 times, in processor time of the
// thread (the commit's wait for the disk is not counted on either side). The build's side
// includes reading and checking the source document against its schema.
#include "bench/BenchClock.h"
#include "bench/BenchMedian.h"
#include "bench/BenchSmoke.h"
#include "bench/BenchSqlite.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/SampleBuilder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace qx::engine;
using qx::bench::bindText;
using qx::bench::step;

namespace {

const int kDefinitions = qx::bench::scaled(100000, 200);

QString folder() {
  static const QString f = [] {
    const QString path =
        QDir::tempPath() + QStringLiteral("/bench_encyclopedia_build_%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    QDir().mkpath(path);
    return path;
  }();
  return f;
}

QString definitionName(int i) { return QStringLiteral("Entity %1").arg(i, 6, 10, QLatin1Char('0')); }
QString description(int i) { return QStringLiteral("Entity number %1").arg(i); }

// The source document with its schema beside it, written once.
QString source() {
  static const QString path = [] {
    const QString file = folder() + QStringLiteral("/model.xml");
    QFile::copy(QFileInfo(sampleSourcePath()).dir().filePath(QStringLiteral("sample.xsd")),
                folder() + QStringLiteral("/sample.xsd"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    out.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<Encyclopedia xmlns=\"urn:qxmodeler:sample\" name=\"Bench\" user=\"BENCH\">\n<Workspace name=\"Master\">\n");
    for (int i = 0; i < kDefinitions; ++i)
      out.write(QStringLiteral("<Definition type=\"Entity\" name=\"%1\"><Property name=\"Description\">%2</Property></Definition>\n")
                    .arg(definitionName(i), description(i))
                    .toUtf8());
    out.write("</Workspace>\n</Encyclopedia>\n");
    return file;
  }();
  return path;
}

void removeDatabase(const QString& path) {
  for (const char* s : {"", "-wal", "-shm", "-journal"}) QFile::remove(path + QLatin1String(s));
}

qint64 buildOnce() {
  const QString path = folder() + QStringLiteral("/built.qxe");
  const QString from = source();
  removeDatabase(path);
  Error err;
  const qint64 start = qx::bench::threadNanos();
  const bool ok = buildEncyclopediaAt(from, path, &err);
  const qint64 spent = qx::bench::threadNanos() - start;
  if (!ok) std::fprintf(stderr, "build: %s\n", qPrintable(err.message));
  return ok ? spent : -1;
}

qint64 plainOnce() {
  const QString path = folder() + QStringLiteral("/plain.qxe");
  removeDatabase(path);
  qint32 type = 0;
  {
    CreateOptions options;
    options.auditId = QStringLiteral("BENCH");
    Error err;
    auto ency = Encyclopedia::create(path, options, &err);
    if (!ency) {
      std::fprintf(stderr, "create: %s\n", qPrintable(err.message));
      return -1;
    }
    const MetaType* t = ency->metamodel().typeByName(kDefinitionClass, QStringLiteral("Entity"));
    type = t ? t->number : 0;
  }
  sqlite3* db = qx::bench::openAsTheStore(path);
  const auto prepare = [db](const char* sql) { return qx::bench::prepare(db, sql); };
  const qint64 start = qx::bench::threadNanos();
  sqlite3_stmt* entity = prepare(
      "INSERT INTO Entity (ddId, WID, Class, Type, Name, NameKey, GUID, AuditId, UpdateDate, UpdateTime, Version) "
      "VALUES (?, 1, 3, ?, ?, ?, ?, 'BENCH', ?, ?, 1)");
  sqlite3_stmt* property = prepare("INSERT INTO Properties (ddId, WID, Name, Value, Seq) VALUES (?, 1, 'Description', ?, 0)");
  sqlite3_stmt* history = prepare(
      "INSERT INTO History (ddId, WID, Class, Type, Name, GUID, Version, ChangeKind, Date, AuditId, Memo) "
      "VALUES (?, 1, 3, ?, ?, ?, 1, 'A', ?, 'BENCH', ?)");
  bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  const QDateTime now = QDateTime::currentDateTime();
  const QString date = now.toString(QStringLiteral("yyyyMMdd")), time = now.toString(QStringLiteral("HHmmss")),
                full = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  for (int i = 0; ok && i < kDefinitions; ++i) {
    const qint32 id = 100 + i;
    const QString name = definitionName(i), text = description(i);
    const QString guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    sqlite3_bind_int(entity, 1, id);
    sqlite3_bind_int(entity, 2, type);
    bindText(entity, 3, name);
    bindText(entity, 4, name.toLower());
    bindText(entity, 5, guid);
    bindText(entity, 6, date);
    bindText(entity, 7, time);
    ok = step(entity);
    sqlite3_bind_int(property, 1, id);
    bindText(property, 2, text);
    ok = ok && step(property);
    sqlite3_bind_int(history, 1, id);
    sqlite3_bind_int(history, 2, type);
    bindText(history, 3, name);
    bindText(history, 4, guid);
    bindText(history, 5, full);
    bindText(history, 6, QStringLiteral("[[[Description]]]\r\n") + text + QStringLiteral("\r\n"));
    ok = ok && step(history);
  }
  ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
  for (sqlite3_stmt* s : {entity, property, history}) sqlite3_finalize(s);
  const qint64 spent = qx::bench::threadNanos() - start;
  if (!ok) std::fprintf(stderr, "plain: %s\n", sqlite3_errmsg(db));
  sqlite3_close_v2(db);
  return ok ? spent : -1;
}

void Plain(benchmark::State& state) {
  for (auto _ : state)
    if (plainOnce() < 0) state.SkipWithError("the plain insert failed");
}
BENCHMARK(Plain)->Unit(benchmark::kMillisecond)->Iterations(1);

void Build(benchmark::State& state) {
  for (auto _ : state)
    if (buildOnce() < 0) state.SkipWithError("the build failed");
}
BENCHMARK(Build)->Unit(benchmark::kMillisecond)->Iterations(1);

void BuildVersusPlain(benchmark::State& state) {
  std::vector<double> ratios;
  for (auto _ : state) {
    const qint64 plain = plainOnce(), built = buildOnce();
    if (plain <= 0 || built < 0) {
      state.SkipWithError("a side failed");
      return;
    }
    ratios.push_back(double(built) / double(plain));
  }
  state.counters["definitions"] = kDefinitions;
  state.counters["ratio"] = qx::bench::median(ratios);
  state.counters["goal"] = 3;
}
BENCHMARK(BuildVersusPlain)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(3));

}  // namespace

int main(int argc, char** argv) {
  // The build draws the pictures of diagrams as it saves them; this source has none.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  QDir(folder()).removeRecursively();
  return 0;
}
