// HistoryFilter's history query with properties, as a macro calls it, on a copy of the sample
// encyclopedia: 1,000 definitions saved five times make 5,000 history rows, which
// GetHistoryAsXML(True) answers with each record's workspace name and the stored properties of
// its version. Against it, in the same run: reading the same rows with ModelStore::history and
// writing the same records (their fields, the workspace name and the properties of the memo
// text) with QXmlStreamWriter. The goal: the query within 4 times the plain pass;
// FilterVersusPlainPass reports the ratio of their processor times (the query and the engine
// run on this thread).
#include "main/commands/CommandHandlers.h"
#include "main/history/HistoryFilter.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/ProgramState.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/startup/ProgramCommandHandlers.h"
#include "main/tests/MainTestSupport.h"

#include "bench/BenchSmoke.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/xml/Document.h"
#include "platform/xml/NodeList.h"
#include "testsupport/TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

namespace {

using namespace qx::engine;

constexpr qint32 kDefinitionClass = 3;
constexpr qint32 kType = 11;
constexpr int kSaves = 5;
const int kItems = qx::bench::scaled(1000, 20);

// The program's registration, state and string table, as the main program's tests have them.
class Environment : public qx::main::test::MainTest {
 public:
  void start() { SetUp(); }
  void stop() { TearDown(); }
  void TestBody() override {}
};

struct Fixture {
  QTemporaryDir dir;
  QList<qint32> ids;
  QString workspaceName;
  qx::com::Ptr<qx::main::Encyclopedia> ency;
  bool ok = false;

  Fixture() {
    const QString copy = dir.path() + QStringLiteral("/Sample.qxe");
    QFile::copy(sampleEncyclopediaPath(), copy);
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    OpenOptions options;
    options.auditId = "BENCH";
    Error err;
    if (!EngineState::instance().openEncyclopedia(copy, options, &err)) qFatal("open: %s", qPrintable(err.message));
    // The program finds the database library beside itself; this benchmark lives elsewhere, so
    // the program folder's library is loaded first and the program's look-up by name finds it.
    static QLibrary dbio(qx::main::test::binFolder() + QStringLiteral("/libqxdbio.so"));
    if (!dbio.load()) qFatal("qxdbio: %s", qPrintable(dbio.errorString()));
    qx::main::ProgramState& s = qx::main::state();
    s.gAppRunning = true;
    qx::main::commandLineOptions().gWorkspacesOn = true;
    qx::main::setCommandHandlers(std::make_shared<qx::main::ProgramCommandHandlers>());
    s.gServicesEngine = qx::main::NewServicesEngine();
    s.gImfEngine = qx::main::NewImfEngine();
    ency = qx::com::makePtr<qx::main::Encyclopedia>();
    ency->InitEncyclopedia();
    qx::main::objectModelState().gEncyclopedia = ency;
    qx::main::objectModelState().gApplication = qx::com::makePtr<qx::main::Application>(nullptr);
    workspaceName = ency->GetWorkspaceName();

    ModelStore& store = EngineState::instance().encyclopedia()->store();
    QList<ItemRecord> records;
    for (int i = 0; i < kItems; ++i) {
      ItemRecord rec;
      if (!store.prepareNew(kDefinitionClass, kType, QStringLiteral("Bench %1").arg(i, 5, 10, QLatin1Char('0')), &rec, &err))
        qFatal("prepare: %s", qPrintable(err.message));
      rec.properties.set(QStringLiteral("Description"), QStringLiteral("first & only\r\nline two of %1").arg(i));
      records << rec;
    }
    if (!store.saveAll(records, &err)) qFatal("save: %s", qPrintable(err.message));
    for (const ItemRecord& rec : records) ids << rec.item.ddId;
    for (int round = 1; round < kSaves; ++round) {
      QList<ItemRecord> changed;
      for (const qint32 id : ids) {
        ItemRecord rec;
        if (!store.read(id, &rec)) qFatal("read %d", id);
        rec.properties.set(QStringLiteral("Description"), QStringLiteral("<round %1> of %2").arg(round).arg(id));
        changed << rec;
      }
      if (!store.saveAll(changed, &err)) qFatal("save: %s", qPrintable(err.message));
    }
    ok = true;
  }
};

// The processor time of this thread, in seconds: other builds on the machine do not count.
double cpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The memo text's properties, as the record XML holds them.
void writeMemo(QXmlStreamWriter& w, const QString& memo) {
  const QString open = QStringLiteral("[[["), close = QStringLiteral("]]]");
  qsizetype at = memo.indexOf(open);
  while (at >= 0) {
    const qsizetype nameEnd = memo.indexOf(close, at + 3);
    if (nameEnd < 0) break;
    const QString name = memo.mid(at + 3, nameEnd - at - 3);
    qsizetype start = nameEnd + 3;
    if (memo.mid(start, 2) == QLatin1String("\r\n")) start += 2;
    const qsizetype next = memo.indexOf(open, start);
    QString value = memo.mid(start, (next < 0 ? memo.size() : next) - start);
    if (value.endsWith(QLatin1String("\r\n"))) value.chop(2);
    w.writeStartElement(QStringLiteral("QXProperty"));
    w.writeAttribute(QStringLiteral("QXPrpName"), name);
    w.writeAttribute(QStringLiteral("QXPrpValue"), value);
    w.writeEndElement();
    at = next;
  }
}

// The same records from ModelStore::history, written with QXmlStreamWriter.
qint64 plainPass(const Fixture& f, QString* out) {
  ModelStore& store = EngineState::instance().encyclopedia()->store();
  QXmlStreamWriter w(out);
  w.writeStartElement(QStringLiteral("History"));
  qint64 rows = 0;
  const auto field = [&w](const char* name, const QString& value) {
    w.writeStartElement(QStringLiteral("QXProperty"));
    w.writeAttribute(QStringLiteral("QXPrpName"), QLatin1String(name));
    w.writeAttribute(QStringLiteral("QXPrpValue"), value);
    w.writeEndElement();
  };
  for (const qint32 id : f.ids) {
    for (const HistoryEntry& h : store.history(id)) {
      w.writeStartElement(QStringLiteral("Record"));
      field("ID", QString::number(h.ddId));
      field("Class", QString::number(h.itemClass));
      field("Type", QString::number(h.type));
      field("Name", h.name);
      field("Workspace", QString::number(h.workspaceId));
      field("QXGUID", h.guid);
      field("Version", QString::number(h.version));
      field("ChangeKind", h.changeKind);
      field("Date", h.date);
      field("AuditID", h.auditId);
      field("ChangeRequestName", h.cr1);
      field("ChangeRequestLink", h.cr2);
      field("ChangeRequestID", h.cr3);
      field("WorkspaceName", f.workspaceName);
      writeMemo(w, h.memo);
      w.writeEndElement();
      ++rows;
    }
  }
  w.writeEndElement();
  return rows;
}

std::unique_ptr<Fixture> gFixture;

Fixture& fixture() {
  if (!gFixture) gFixture = std::make_unique<Fixture>();
  return *gFixture;
}

void FilterVersusPlainPass(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.ok) {
    state.SkipWithError("no encyclopedia");
    return;
  }
  const qx::com::Ptr<qx::com::Object> filter = qx::com::createObject(QStringLiteral("QXModeler.HistoryFilter"));
  qx::com::put(filter, "name", QStringLiteral("Bench *"));
  // QX_HISTORY_BENCH_LOG names a file for the filter's diagnostic log, to see why a run fails.
  if (qEnvironmentVariableIsSet("QX_HISTORY_BENCH_LOG")) {
    qx::com::put(filter, "LogFile", qEnvironmentVariable("QX_HISTORY_BENCH_LOG"));
    qx::com::put(filter, "Logging", true);
  }
  const qint64 expected = qint64(kItems) * kSaves;
  double query = 0, plain = 0;
  for (auto _ : state) {
    double t = cpuSeconds();
    const QString xml = qx::com::call(filter, "GetHistoryAsXML", {true}).toString();
    query = cpuSeconds() - t;
    QString plainXml;
    t = cpuSeconds();
    const qint64 rows = plainPass(f, &plainXml);
    plain = cpuSeconds() - t;
    benchmark::DoNotOptimize(plainXml);

    if (rows != expected) state.SkipWithError("the plain pass read another count");
    // Both sides answered every row, and the query's records carry their stored properties.
    qx::xml::Document answer = qx::xml::Document::create();
    const bool parsed = answer.loadXML(xml);
    const qint64 records = parsed ? answer.documentElement().childNodes().length() : 0;
    const qint64 described =
        parsed ? answer.selectNodes(QStringLiteral("/*/*/QXProperty[@QXPrpName='Description']")).length() : 0;
    if (records != expected || described != expected)
      state.SkipWithError(QStringLiteral("the query answered %1 records, %2 with stored properties, of %3: %4")
                              .arg(records)
                              .arg(described)
                              .arg(expected)
                              .arg(xml.left(600))
                              .toStdString()
                              .c_str());
  }
  state.counters["rows"] = double(expected);
  state.counters["query_ms"] = query * 1000;
  state.counters["plain_ms"] = plain * 1000;
  state.counters["ratio"] = query / plain;
}
BENCHMARK(FilterVersusPlainPass)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qx::test::isolateEnvironment();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Environment environment;
  environment.start();
  benchmark::RunSpecifiedBenchmarks();
  qx::main::objectModelState().gApplication.reset();
  qx::main::objectModelState().gEncyclopedia.reset();
  gFixture.reset();
  qx::main::setCommandHandlers(nullptr);
  EngineState::instance().closeEncyclopedia();
  environment.stop();
  benchmark::Shutdown();
  return 0;
}
