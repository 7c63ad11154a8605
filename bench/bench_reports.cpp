// The services engine's ExecuteReport of an items-by-type report (every definition with its
// type name, name and description, sorted by type and name, written to a file) over 50,000
// definitions, against one SELECT through the ado layer on the same database that reads the same
// rows (sorted by type number: the database does not know type names) and writes the same
// document with QXmlStreamWriter. The goal: the report
// within 2 times the query's time. ReportVersusQuery reports the ratio of the fastest of each in
// processor time of the thread (elapsed time would count the machine's other work);
// ExecuteReport and SelectAndWrite time each alone.
#include "bench/BenchClock.h"
#include "bench/BenchSmoke.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/imf/generated/ServicesEngine.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace qx::engine;

namespace {

const int kItems = qx::bench::scaled(50000, 500);
const QString kReportName = QStringLiteral("Items by Type");
// The left join keeps definitions without a description: of 50,000 items the 16,667 whose number
// divides by 3 have none, and an inner join would drop them and fail the row count checks.
// queryPass reads the columns by position (0 ddId, 1 Class, 2 Type, 3 Name, 4 description), so the
// select list and those indexes change together.
const QString kQuery = QStringLiteral(
    "SELECT e.ddId, e.Class, e.Type, e.Name, p.Value FROM Entity e LEFT JOIN Properties p "
    "ON p.ddId = e.ddId AND p.WID = e.WID AND p.Name = 'Description' WHERE e.WID = ? AND e.Class = 3 "
    "ORDER BY e.Type, e.NameKey, e.ddId");

// The constructor returns at the first step that fails and leaves ready false, so each benchmark
// has to check ready before it uses the engine or the connection string. Members are destroyed in
// reverse order, so dir, declared first, removes the folder last.
struct Fixture {
  QTemporaryDir dir;
  QString reportFile, reportOut, queryOut, connection;
  qx::com::Ptr<ServicesEngine> engine;
  bool ready = false;

  Fixture() {
    const QString path = dir.path() + QStringLiteral("/reports.qxe");
    reportFile = dir.path() + QStringLiteral("/items.qxr");
    reportOut = dir.path() + QStringLiteral("/report.xml");
    queryOut = dir.path() + QStringLiteral("/query.xml");
    Error err;
    {
      // The encyclopedia lives only in this block: its unique_ptr closes it before
      // openEncyclopedia opens the same path below.
      std::unique_ptr<Encyclopedia> ency = Encyclopedia::create(path, {}, &err);
      if (!ency) return;
      QList<ItemRecord> records;
      // The types take turns by i % 5, so item 7 gets types[2] = 30 and each type ends up with a
      // fifth of the items. Neighbouring rows thus differ in type, and both sides have real
      // sorting to do.
      const qint32 types[] = {10, 11, 30, 40, 44};
      for (int i = 0; i < kItems; ++i) {
        ItemRecord rec;
        if (!ency->store().prepareNew(kDefinitionClass, types[i % 5], QStringLiteral("Definition %1").arg(i), &rec, &err))
          return;
        // Items 0, 3, 6 and so on get no description, so the document also has rows where that
        // value is missing.
        if (i % 3) rec.properties.set(QStringLiteral("Description"), QStringLiteral("What definition %1 is for").arg(i));
        records << rec;
      }
      if (!ency->store().saveAll(records, &err)) return;
      // Keeps everything after the first '|' of the connection string, further bars included:
      // "a|b|c" would give "b|c". It is copied out here because the encyclopedia is gone after the
      // block.
      connection = ency->connectionString().section(QLatin1Char('|'), 1);
    }
    QFile file(reportFile);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write("<QXReportDefinitions><QXReportDefinition Name=\"Items by Type\" OrderBy=\"Type, Name\">"
               "<Query>TABULAR 1 { SELECT \"Type\", \"Name\", \"Description\" WHERE CLASS = Definition }</Query>"
               "</QXReportDefinition></QXReportDefinitions>");
    // Closing flushes the definition to disk before ExecuteReport is given its path.
    file.close();
    if (!EngineState::instance().openEncyclopedia(path, OpenOptions{}, &err)) return;
    engine = qx::com::makePtr<ServicesEngine>();
    ready = true;
  }
};

// Built on the first call and shared by the three benchmarks, which call it ahead of their timed
// loops, so the filling is not measured. A fixture that failed is not built again.
Fixture& fixture() {
  static Fixture f;
  return f;
}

double cpuSeconds() { return double(qx::bench::threadNanos()) / 1e9; }

// Calls the method by name through the dispatch layer, so that cost is part of the report's time.
// A result of 0 counts as success.
bool reportPass(Fixture& f) {
  return qx::com::call(f.engine, "ExecuteReport", {f.reportOut, f.reportFile, kReportName, true, QString(), QString()})
             .toInt() == 0;
}

// The same document from one SELECT: the schema, then an item per row with its three values.
qint64 queryPass(Fixture& f, qx::ado::Connection& c, qint32 wid) {
  const Metamodel& mm = EngineState::instance().encyclopedia()->metamodel();
  // Starts empty on each pass, so every pass pays for its own metamodel lookups: one per distinct
  // type, five with the fixture's data, instead of one per row.
  QHash<qint32, QString> typeNames;
  // QSaveFile writes to a temporary file and replaces the target only in commit(), so a pass that
  // returns early leaves the previous output as it was.
  QSaveFile file(f.queryOut);
  if (!file.open(QIODevice::WriteOnly)) return -1;
  QXmlStreamWriter w(&file);
  w.writeStartElement(QStringLiteral("QXReport"));
  w.writeStartElement(QStringLiteral("QXReportDefinition"));
  w.writeAttribute(QStringLiteral("Name"), kReportName);
  w.writeStartElement(QStringLiteral("QXSchema"));
  w.writeStartElement(QStringLiteral("QXSchemaLevel"));
  w.writeAttribute(QStringLiteral("Number"), QStringLiteral("1"));
  for (const char* column : {"Type", "Name", "Description"}) {
    // The attribute written next still belongs to this empty element; the writer completes the tag
    // when the following element starts.
    w.writeEmptyElement(QStringLiteral("QXColumn"));
    w.writeAttribute(QStringLiteral("Name"), QLatin1String(column));
  }
  // These three calls close QXSchemaLevel, QXSchema and QXReportDefinition. QXReport stays open
  // for the header and the rows.
  w.writeEndElement();
  w.writeEndElement();
  w.writeEndElement();
  w.writeEmptyElement(QStringLiteral("QXReportHeader"));
  w.writeAttribute(QStringLiteral("Name"), kReportName);
  w.writeStartElement(QStringLiteral("QXLevel"));
  w.writeAttribute(QStringLiteral("Number"), QStringLiteral("1"));
  qx::com::Ptr<qx::ado::Recordset> rs = c.execute(kQuery, {wid});
  qint64 n = 0;
  auto property = [&](const QString& name, const QString& value) {
    w.writeEmptyElement(QStringLiteral("QXProperty"));
    w.writeAttribute(QStringLiteral("QXPrpName"), name);
    w.writeAttribute(QStringLiteral("QXPrpValue"), value);
  };
  while (!rs->isEOF()) {
    const qint32 type = rs->value(2).toInt();
    auto name = typeNames.constFind(type);
    // A type the metamodel does not know is written as its number. insert() returns the new
    // entry's iterator, so name points at a valid entry on both paths.
    if (name == typeNames.cend()) {
      const MetaType* t = mm.type(kDefinitionClass, type);
      name = typeNames.insert(type, t ? t->name : QString::number(type));
    }
    w.writeStartElement(QStringLiteral("QXItem"));
    w.writeAttribute(QStringLiteral("DDID"), rs->value(0).toString());
    w.writeAttribute(QStringLiteral("Class"), rs->value(1).toString());
    w.writeAttribute(QStringLiteral("Type"), QString::number(type));
    property(QStringLiteral("Type"), *name);
    property(QStringLiteral("Name"), rs->value(3).toString());
    property(QStringLiteral("Description"), rs->value(4).toString());
    w.writeEndElement();
    rs->MoveNext();
    ++n;
  }
  rs->Close();
  // Closes QXLevel, then QXReport.
  w.writeEndElement();
  w.writeEndElement();
  // commit() also fails if an earlier write failed, so one check covers the whole document. The -1
  // can never equal kItems, and the callers report it as an error.
  return file.commit() ? n : -1;
}

// Each iteration runs one report pass and then one query pass, so both sides meet similar
// conditions. The counters keep the fastest pass of each, which a single slow iteration cannot
// distort.
void ReportVersusQuery(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.ready) {
    state.SkipWithError("no encyclopedia");
    return;
  }
  // Opened once outside the loop: the query's time covers execution, reading and writing, not
  // connecting.
  auto c = qx::ado::Connection::open(f.connection);
  const qint32 wid = EngineState::instance().encyclopedia()->currentWorkspace();
  // The start values are in seconds and far above any real pass, so the first measurement replaces
  // them.
  double bestReport = 1e9, bestQuery = 1e9;
  for (auto _ : state) {
    double t = cpuSeconds();
    if (!reportPass(f)) state.SkipWithError("the report failed");
    bestReport = std::min(bestReport, cpuSeconds() - t);
    t = cpuSeconds();
    // The row count is compared with the number of items created, so a query that loses or repeats
    // rows does not pass as a fast one.
    if (queryPass(f, *c, wid) != kItems) state.SkipWithError("the query read other rows");
    bestQuery = std::min(bestQuery, cpuSeconds() - t);
  }
  c->Close();
  state.counters["report_ms"] = bestReport * 1000;
  state.counters["query_ms"] = bestQuery * 1000;
  // A best report of 600 ms against a best query of 400 ms gives 1.5, within the goal of 2.
  state.counters["ratio"] = bestReport / bestQuery;
}
BENCHMARK(ReportVersusQuery)->Iterations(qx::bench::iterations(5))->Unit(benchmark::kMillisecond);

void ExecuteReport(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.ready) {
    state.SkipWithError("no encyclopedia");
    return;
  }
  for (auto _ : state)
    if (!reportPass(f)) state.SkipWithError("the report failed");
}
BENCHMARK(ExecuteReport)->Iterations(qx::bench::iterations(5))->Unit(benchmark::kMillisecond);

// Connects and checks rows as ReportVersusQuery does, but leaves the timing to the benchmark
// library.
void SelectAndWrite(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.ready) {
    state.SkipWithError("no encyclopedia");
    return;
  }
  auto c = qx::ado::Connection::open(f.connection);
  const qint32 wid = EngineState::instance().encyclopedia()->currentWorkspace();
  for (auto _ : state)
    if (queryPass(f, *c, wid) != kItems) state.SkipWithError("the query read other rows");
  c->Close();
}
BENCHMARK(SelectAndWrite)->Iterations(qx::bench::iterations(5))->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
