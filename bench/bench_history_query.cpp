// The object-history query on an encyclopedia file, in one run: 50,000 history rows answered
// as history XML for a filter that selects them all, against reading the same rows with one
// SELECT through the store's SQL backend and writing the same records with QXmlStreamWriter.
// The goal: the query within 2 times the plain pass; QueryVersusPlainPass reports the ratio.
#include "bench/BenchSmoke.h"
#include "platform/engine/EncyConnection.h"
#include "platform/engine/EncyTransaction.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/HistoryQuery.h"

#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace qx::engine;

namespace {

// Builds a temporary encyclopedia once, fills its History table inside one transaction, and times
// two ways of turning those rows into XML over the same open connection. The fixture sets its ok
// flag only from the result of the final commit, so a failed creation or insert leaves it false
// and the benchmark skips. Each iteration runs historyXml first and plainPass second, each into a
// fresh string, and the elapsed wall-clock seconds end up in the counters.
const int kRows = qx::bench::scaled(50000, 500);

struct Fixture {
  // Declared before ency because members are destroyed in reverse order: the encyclopedia goes
  // first, and the folder holding its file is removed after it.
  QTemporaryDir dir;
  std::unique_ptr<Encyclopedia> ency;
  bool ok = false;

  Fixture() {
    Error err;
    ency = Encyclopedia::create(dir.path() + QStringLiteral("/history.qxe"), {}, &err);
    if (!ency) return;
    EncyConnection& c = ency->connection();
    EncyTransaction tx(c);
    for (int i = 0; i < kRows; ++i) {
      // Rows are one minute apart, so no two share a date. Five consecutive rows form one entity:
      // i = 7 gives ddId 2, Entity 1, version 3 and the time 00:07:00.
      const QString date = QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(i * 60).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
      if (!c.exec(QStringLiteral("INSERT INTO History (ddId, WID, Class, Type, Name, GUID, Version, ChangeKind, Date, AuditId, "
                                 "CR1, CR2, CR3, Memo) VALUES (?, 1, 3, 30, ?, ?, ?, 'C', ?, 'ALICE', 'CR-1', '', '', ?)"),
                  {i / 5 + 1, QStringLiteral("Entity %1").arg(i / 5), QStringLiteral("{GUID-%1}").arg(i / 5), i % 5 + 1, date,
                   QStringLiteral("[[[Description]]]\r\nrow %1\r\n").arg(i)},
                  &err))
        return;
    }
    ok = tx.commit(&err);
  }
};

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The same records written from one plain SELECT.
qint64 plainPass(EncyConnection& c, QString* out) {
  QXmlStreamWriter w(out);
  w.writeStartElement(QStringLiteral("History"));
  SqlQuery q = c.query(QStringLiteral("SELECT h.ddId, h.Class, h.Type, h.Name, h.WID, h.GUID, h.Version, h.ChangeKind, "
                                      "h.Date, h.AuditId, h.CR1, h.CR2, h.CR3 FROM History h ORDER BY h.Date DESC, h.HistId DESC"));
  // The order must follow the SELECT list, since the loop below pairs names[i] with column i; a
  // column added to one needs the same place in the other and a new loop bound.
  static const char* const names[] = {"ID", "Class", "Type", "Name", "Workspace", "QXGUID", "Version", "ChangeKind",
                                      "Date", "AuditID", "ChangeRequestName", "ChangeRequestLink", "ChangeRequestID"};
  qint64 n = 0;
  while (q.next()) {
    w.writeStartElement(QStringLiteral("Record"));
    for (int i = 0; i < 13; ++i) {
      const QString v = q.text(i);
      w.writeStartElement(QStringLiteral("Column"));
      w.writeAttribute(QStringLiteral("Name"), QLatin1String(names[i]));
      w.writeAttribute(QStringLiteral("Value"), v);
      w.writeAttribute(QStringLiteral("InternalValue"), v);
      w.writeEndElement();
    }
    w.writeEndElement();
    ++n;
  }
  w.writeEndElement();
  return n;
}

void QueryVersusPlainPass(benchmark::State& state) {
  static Fixture f;
  if (!f.ok) {
    state.SkipWithError("no encyclopedia");
    return;
  }
  const QString filter = QStringLiteral("<Filters><Filter Name='DataSet' Value='0'/></Filters>");
  double query = 0, plain = 0;
  for (auto _ : state) {
    QString xml;
    auto t = std::chrono::steady_clock::now();
    if (!historyXml(*f.ency, filter, &xml)) state.SkipWithError("the query failed");
    query = seconds(t);
    benchmark::DoNotOptimize(xml);
    QString plainXml;
    t = std::chrono::steady_clock::now();
    // Comparing the count with kRows makes sure that the time belongs to a pass over the whole
    // table.
    if (plainPass(f.ency->connection(), &plainXml) != kRows) state.SkipWithError("the plain pass read another count");
    plain = seconds(t);
    benchmark::DoNotOptimize(plainXml);
  }
  state.counters["query_ms"] = query * 1000;
  state.counters["plain_ms"] = plain * 1000;
  state.counters["ratio"] = query / plain;
}
BENCHMARK(QueryVersusPlainPass)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
