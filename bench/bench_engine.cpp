// The model store against plain SQLite, in one run: create 100,000 definitions with five
// properties each (one batch), then read them back by id and by type. The plain side writes
// and reads the same rows (items, properties, history) into the same schema through the
// SQLite library directly. The goal: the store within 2x of plain SQLite on each.
#include "bench/BenchSmoke.h"
#include "bench/BenchSqlite.h"
#include "platform/engine/EncyTransaction.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <string>

using namespace qx::engine;

namespace {

// Measures creating and reading items on two files of the same schema, store.qxe through
// ModelStore and plain.qxe through SQLite calls. The read cases open the file that their side's
// create case left in the temporary folder, so the creates have to run first, which the order of
// registration at the end provides. Recorder puts the time of each finished run into the map
// behind seconds(), and main divides the pairs by name, prints the ratios and removes the folder.
const int kItems = qx::bench::scaled(100000, 2000);
// Both sides also use this as an index: the last property of an item is at kProperties - 1, and
// the read by type expects exactly this many per item.
constexpr int kProperties = 5;
// Definition types of the default metamodel without default properties, so that both sides
// write exactly five properties per item.
const qint32 kTypes[] = {16, 17, 18, 30, 41, 43, 265};

// Seconds per iteration under the full benchmark name; written by Recorder, read by main after the
// runs.
std::map<std::string, double>& seconds() {
  static std::map<std::string, double> s;
  return s;
}

// The folder is made on the first call and has a fresh UUID in its name, so two runs at the same
// time do not share files.
QString folder() {
  static const QString f = [] {
    const QString path = QDir::tempPath() + QStringLiteral("/bench_engine_%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    QDir().mkpath(path);
    return path;
  }();
  return f;
}

QString propertyName(int p) { return QStringLiteral("Property %1").arg(p); }
QString propertyValue(int i, int p) { return QStringLiteral("Value %1 of definition %2").arg(p).arg(i); }
QString itemName(int i) { return QStringLiteral("Definition %1").arg(i); }
// The Memo text of a plain history row: for each property its name in triple brackets and its
// value, each ended by CR LF, so the first line is "[[[Property 0]]]". It is built inside the
// timed loop and counts as work of the plain side.
QString memo(int i) {
  QString m;
  for (int p = 0; p < kProperties; ++p) m += QStringLiteral("[[[") + propertyName(p) + QStringLiteral("]]]\r\n") + propertyValue(i, p) + QStringLiteral("\r\n");
  return m;
}

// An empty encyclopedia with the store's schema (and its metamodel) for either side.
QString emptyEncyclopedia(const QString& name) {
  const QString path = folder() + QLatin1Char('/') + name;
  // The -wal and -shm files belong to the database beside them and must not outlive it, or SQLite
  // could take them for part of the new file. Removing a file that is not there just returns
  // false.
  for (const char* s : {"", "-wal", "-shm"}) QFile::remove(path + QLatin1String(s));
  Error err;
  // The returned object is a temporary that is destroyed once the condition is evaluated, so the
  // caller can open the path afresh.
  if (!Encyclopedia::create(path, {}, &err)) std::fprintf(stderr, "create: %s\n", qPrintable(err.message));
  return path;
}

// ---- the store --------------------------------------------------------------------------------

void BM_StoreCreate(benchmark::State& state) {
  for (auto _ : state) {
    // Creating and opening the empty file is left out of the time, as on the plain side.
    state.PauseTiming();
    const QString path = emptyEncyclopedia(QStringLiteral("store.qxe"));
    auto ency = Encyclopedia::open(path);
    ModelStore& store = ency->store();
    state.ResumeTiming();
    // One change, as an import makes it: the items are prepared (names checked, ids given)
    // and stored together.
    QList<ItemRecord> records;
    records.reserve(kItems);
    for (int i = 0; i < kItems; ++i) {
      ItemRecord rec;
      // 7 is the number of entries in kTypes and has to change with it. Item 0 gets type 16, item
      // 6 gets 265, and item 7 starts again at 16.
      if (!store.prepareNew(kDefinitionClass, kTypes[i % 7], itemName(i), &rec)) state.SkipWithError("prepareNew");
      for (int p = 0; p < kProperties; ++p) rec.properties.set(propertyName(p), propertyValue(i, p));
      records.append(std::move(rec));
    }
    Error err;
    if (!store.saveAll(records, &err)) state.SkipWithError(qPrintable(err.message));
    state.PauseTiming();
    // Destroys the encyclopedia while the clock is stopped; store refers into it and must not be
    // used after this. The clock has to run again before the iteration ends, because the library
    // stops it itself after the last one.
    ency.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}

// Works only after BM_StoreCreate in the same process, as folder() differs from run to run.
std::unique_ptr<Encyclopedia> storeFile() {
  return Encyclopedia::open(folder() + QStringLiteral("/store.qxe"));
}

void BM_StoreReadById(benchmark::State& state) {
  auto ency = storeFile();
  ModelStore& store = ency->store();
  // The ids were given out by prepareNew, so they are looked up here, before the timed loop. The
  // plain side numbers its rows itself and can simply count.
  const QList<qint32> ids = store.find({kDefinitionClass, 0, {}, 0});
  qint64 chars = 0;
  for (auto _ : state) {
    for (qint32 id : ids) {
      ItemRecord rec;
      if (!store.read(id, &rec)) state.SkipWithError("read");
      // Summing the lengths makes use of what was read, and DoNotOptimize below keeps the sum
      // alive. The index needs at least kProperties properties in each record.
      chars += rec.item.name.size() + rec.properties.at(kProperties - 1).value.size();
    }
  }
  benchmark::DoNotOptimize(chars);
  state.SetItemsProcessed(state.iterations() * ids.size());
}

void BM_StoreReadByType(benchmark::State& state) {
  auto ency = storeFile();
  ModelStore& store = ency->store();
  qint64 n = 0;
  for (auto _ : state) {
    for (qint32 type : kTypes) {
      QList<ItemRecord> records;
      if (!store.readAll({kDefinitionClass, type, {}, 0}, &records)) state.SkipWithError("readAll");
      for (const ItemRecord& r : records) n += r.properties.size();
    }
  }
  // n runs over all iterations: 100,000 items with 5 properties read 5 times must give 2,500,000.
  // A type that returned too few or too many items would show here.
  if (n != qint64(state.iterations()) * kItems * kProperties) state.SkipWithError("wrong count");
  state.SetItemsProcessed(state.iterations() * kItems);
}

// ---- plain SQLite -------------------------------------------------------------------------------

struct Plain {
  sqlite3* db = nullptr;
  explicit Plain(const QString& path) : db(qx::bench::openAsTheStore(path)) {}
  // sqlite3_close_v2 accepts a null handle, and with statements still open it puts off the closing
  // until they are finalized.
  ~Plain() { sqlite3_close_v2(db); }
  sqlite3_stmt* prepare(const char* sql) { return qx::bench::prepare(db, sql); }
};

using qx::bench::bindText;
using qx::bench::columnText;

void BM_PlainCreate(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const QString path = emptyEncyclopedia(QStringLiteral("plain.qxe"));
    Plain plain(path);
    sqlite3_stmt* entity = plain.prepare(
        "INSERT INTO Entity (ddId, WID, Class, Type, Name, NameKey, GUID, AuditId, UpdateDate, UpdateTime, Version) "
        "VALUES (?, 1, 3, ?, ?, ?, ?, 'user', '20240101', '120000', 1)");
    sqlite3_stmt* property = plain.prepare("INSERT INTO Properties (ddId, WID, Name, Value, Seq) VALUES (?, 1, ?, ?, ?)");
    sqlite3_stmt* history = plain.prepare(
        "INSERT INTO History (ddId, WID, Class, Type, Name, GUID, Version, ChangeKind, Date, AuditId, Memo) "
        "VALUES (?, 1, 3, ?, ?, ?, 1, 'A', '2024-01-01 12:00:00', 'user', ?)");
    state.ResumeTiming();
    // One transaction around all rows; without it each insert would be committed on its own.
    // IMMEDIATE takes the write lock at the start instead of at the first insert.
    sqlite3_exec(plain.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (int i = 0; i < kItems; ++i) {
      const QString name = itemName(i);
      const QString guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
      // Ids run from 1 to kItems without gaps, which BM_PlainReadById relies on.
      sqlite3_bind_int(entity, 1, i + 1);
      sqlite3_bind_int(entity, 2, kTypes[i % 7]);
      bindText(entity, 3, name);
      bindText(entity, 4, name.toCaseFolded());
      bindText(entity, 5, guid);
      if (sqlite3_step(entity) != SQLITE_DONE) state.SkipWithError("entity");
      // A statement that was stepped must be reset before its parameters can be bound again for
      // the next row.
      sqlite3_reset(entity);
      for (int p = 0; p < kProperties; ++p) {
        sqlite3_bind_int(property, 1, i + 1);
        bindText(property, 2, propertyName(p));
        bindText(property, 3, propertyValue(i, p));
        sqlite3_bind_int(property, 4, p);
        if (sqlite3_step(property) != SQLITE_DONE) state.SkipWithError("property");
        sqlite3_reset(property);
      }
      sqlite3_bind_int(history, 1, i + 1);
      sqlite3_bind_int(history, 2, kTypes[i % 7]);
      bindText(history, 3, name);
      bindText(history, 4, guid);
      bindText(history, 5, memo(i));
      if (sqlite3_step(history) != SQLITE_DONE) state.SkipWithError("history");
      sqlite3_reset(history);
    }
    // The commit is inside the timed part, so writing the transaction out is counted.
    sqlite3_exec(plain.db, "COMMIT", nullptr, nullptr, nullptr);
    state.PauseTiming();
    // Finalized before plain goes out of scope, so that its destructor can close the database at
    // once.
    for (sqlite3_stmt* s : {entity, property, history}) sqlite3_finalize(s);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}

void BM_PlainReadById(benchmark::State& state) {
  Plain plain(folder() + QStringLiteral("/plain.qxe"));
  sqlite3_stmt* entity = plain.prepare(
      "SELECT ddId, WID, Class, Type, Name, GUID, AuditId, UpdateDate, UpdateTime, Version, LockedBy, FrozenBy, "
      "CheckedOutBy, DiagramId, ParentSymbol, ChildDiagram, ZOrder FROM Entity WHERE ddId = ? AND WID = 1");
  // Ordered by Seq, which BM_PlainCreate set to the property's number, so the last entry of the
  // list below is property 4.
  sqlite3_stmt* properties = plain.prepare("SELECT Name, Value, Seq FROM Properties WHERE ddId = ? AND WID = 1 ORDER BY Seq, Name");
  qint64 chars = 0;
  for (auto _ : state) {
    for (int id = 1; id <= kItems; ++id) {
      sqlite3_bind_int(entity, 1, id);
      while (sqlite3_step(entity) == SQLITE_ROW) chars += columnText(entity, 4).size() + columnText(entity, 5).size();
      sqlite3_reset(entity);
      sqlite3_bind_int(properties, 1, id);
      QList<QPair<QString, QString>> props;
      while (sqlite3_step(properties) == SQLITE_ROW) props.append({columnText(properties, 0), columnText(properties, 1)});
      sqlite3_reset(properties);
      // value() gives an empty pair when the list is too short, so a missing property adds nothing
      // instead of reading past the end.
      chars += props.value(kProperties - 1).second.size();
    }
  }
  benchmark::DoNotOptimize(chars);
  for (sqlite3_stmt* s : {entity, properties}) sqlite3_finalize(s);
  state.SetItemsProcessed(state.iterations() * kItems);
}

void BM_PlainReadByType(benchmark::State& state) {
  Plain plain(folder() + QStringLiteral("/plain.qxe"));
  sqlite3_stmt* entities = plain.prepare(
      "SELECT ddId, WID, Class, Type, Name, GUID, AuditId, UpdateDate, UpdateTime, Version, LockedBy, FrozenBy, "
      "CheckedOutBy, DiagramId, ParentSymbol, ChildDiagram, ZOrder FROM Entity WHERE WID = 1 AND Class = 3 AND Type = ? "
      "ORDER BY ddId");
  sqlite3_stmt* properties = plain.prepare(
      "SELECT p.ddId, p.Name, p.Value, p.Seq FROM Properties p JOIN Entity e ON e.ddId = p.ddId AND e.WID = p.WID "
      "WHERE e.WID = 1 AND e.Class = 3 AND e.Type = ? ORDER BY p.ddId, p.Seq, p.Name");
  qint64 n = 0;
  for (auto _ : state) {
    for (qint32 type : kTypes) {
      struct Row {
        qint32 id;
        QString name, guid;
        QList<QPair<QString, QString>> props;
      };
      QList<Row> rows;
      // Position in rows by item id, so that the second query's properties find their item without
      // a search.
      QHash<qint32, qsizetype> at;
      sqlite3_bind_int(entities, 1, type);
      while (sqlite3_step(entities) == SQLITE_ROW) {
        // The size before the append is the index the new row will get. For type 16 the ids are 1,
        // 8, 15 and so on, at positions 0, 1, 2.
        at.insert(sqlite3_column_int(entities, 0), rows.size());
        rows.append(Row{sqlite3_column_int(entities, 0), columnText(entities, 4), columnText(entities, 5), {}});
      }
      sqlite3_reset(entities);
      sqlite3_bind_int(properties, 1, type);
      // Both queries filter on the same workspace, class and type, so each property's item is
      // already in the map; an unknown id would fall to position 0.
      while (sqlite3_step(properties) == SQLITE_ROW)
        rows[at.value(sqlite3_column_int(properties, 0))].props.append({columnText(properties, 1), columnText(properties, 2)});
      sqlite3_reset(properties);
      for (const Row& r : rows) n += r.props.size();
    }
  }
  if (n != qint64(state.iterations()) * kItems * kProperties) state.SkipWithError("wrong count");
  for (sqlite3_stmt* s : {entities, properties}) sqlite3_finalize(s);
  state.SetItemsProcessed(state.iterations() * kItems);
}

// Records each benchmark's time per iteration, to print the ratios at the end.
class Recorder : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // Failed runs are left out, so main finds no entry for them and prints no ratio.
    for (const Run& r : runs)
      if (!r.error_occurred) seconds()[r.benchmark_name()] = r.GetAdjustedRealTime() / 1e3;  // reported in ms
    // The base class still prints its usual table.
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

// Iterations and UseRealTime add "/iterations:N" and "/real_time" to the benchmark's name. The
// names looked up in main contain both, so a changed count here needs the same change there.
BENCHMARK(BM_PlainCreate)->Iterations(qx::bench::iterations(1))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StoreCreate)->Iterations(qx::bench::iterations(1))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainReadById)->Iterations(qx::bench::iterations(3))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StoreReadById)->Iterations(qx::bench::iterations(3))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainReadByType)->Iterations(qx::bench::iterations(5))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StoreReadByType)->Iterations(qx::bench::iterations(5))->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Recorder reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // Prints nothing when either side has no time, for example because a filter left it out. 6 s for
  // the store and 4 s for plain SQLite print 1.50.
  auto ratio = [](const char* what, const char* store, const char* plain) {
    const auto& s = seconds();
    if (!s.count(store) || !s.count(plain)) return;
    std::printf("%-14s store / plain SQLite = %.2f (goal <= 2.00)\n", what, s.at(store) / s.at(plain));
  };
  ratio("create", "BM_StoreCreate/iterations:1/real_time", "BM_PlainCreate/iterations:1/real_time");
  ratio("read by id", "BM_StoreReadById/iterations:3/real_time", "BM_PlainReadById/iterations:3/real_time");
  ratio("read by type", "BM_StoreReadByType/iterations:5/real_time", "BM_PlainReadByType/iterations:5/real_time");
  // Comes after the last run, as the read cases still need the files the create cases wrote.
  QDir(folder()).removeRecursively();
  return 0;
}
