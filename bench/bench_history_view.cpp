// The object-history pane's fill: LoadHistoryView over 20,000 history records that a small
// services engine answers, with the pane's real conversions (class and type names, workspace
// names from the tree, change kinds in words, change-request links), against a plain
// QStandardItemModel in a QTableView filled with the same texts the pane's grid ended with.
// On a copy of the sample encyclopedia, after a warm-up fill of each side, the pane's Refresh
// and the plain fill run alternately a few rounds and each side's least processor time (of this
// thread) counts. The goal: the pane within 3 times the plain fill. pane_first_ms is the pane's
// warm-up (first) fill, parse_ms the time of loading the same answer into a document alone (the
// pane reads a plain answer straight into its grid and builds no document of it).
#include "main/commands/CommandHandlers.h"
#include "main/display/vsfGroup.h"
#include "main/history/HistoryColumnLayout.h"
#include "main/history/frmObjectHistory.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/ProgramState.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/startup/ProgramCommandHandlers.h"
#include "main/tests/MainTestSupport.h"

#include "bench/BenchClock.h"
#include "bench/BenchSmoke.h"
#include "platform/com/Object.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/EngineState.h"
#include "platform/xml/Document.h"
#include "testsupport/TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLibrary>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>

#include <benchmark/benchmark.h>

namespace {

using namespace qx::main;

const int kRecords = qx::bench::scaled(20000, 50);

// A services engine answering the history query with the benchmark's records, workspaces on.
class HistoryAnswer : public qx::com::Object {
  Q_OBJECT
 public:
  QString answer;
  Q_INVOKABLE qint32 GetHistoryAsXML(const QString&, QString& history, qint32& rc) {
    history = answer;
    rc = 0;
    return 0;
  }
  Q_INVOKABLE qint32 IsEncyWorkspaceEnabled(qint32& on) {
    on = 1;
    return 0;
  }
  // The pane asks at load whether the store logs history per entity; without this member its
  // load stopped there (message 519) before the grid had its columns.
  Q_INVOKABLE qint32 GetProperty(const QString& name, QString& value, qint32& rc) {
    value = name == u"LogHistoryEntity" ? QStringLiteral("1") : QString();
    rc = 0;
    return 0;
  }
  Q_INVOKABLE qint32 GetWorkspaceTree(QString& text) {
    text = QStringLiteral("<Workspace ID='1' Name='Master'><Workspace ID='2' Name='Branch'/></Workspace>");
    return 0;
  }
};

// The program's registration, state and string table, as the main program's tests have them.
class Environment : public qx::main::test::MainTest {
 public:
  void start() { SetUp(); }
  void stop() { TearDown(); }
  void TestBody() override {}
};

// Records of definitions and diagrams in two workspaces, each kind of change, every fourth
// with a change-request link.
QString historyAnswer(int count) {
  QString xml = QStringLiteral("<History>");
  xml.reserve(count * 700);
  static const char* kinds[] = {"A", "C", "D"};
  for (int i = 0; i < count; ++i) {
    const int cls = i % 2 ? 3 : 1;
    xml += QStringLiteral(
               "<Record><Column Name='ID' Value='%1' InternalValue='%1'/>"
               "<Column Name='Class' InternalValue='%2'/>"
               "<Column Name='Type' Value='' InternalValue='%3'/>"
               "<Column Name='Name' Value='Item %1' InternalValue=''/>"
               "<Column Name='Version' Value='%4' InternalValue=''/>"
               "<Column Name='Workspace' Value='' InternalValue='%5'/>"
               "<Column Name='ChangeKind' Value='' InternalValue='%6'/>"
               "<Column Name='AuditID' Value='BENCH' InternalValue=''/>"
               "<Column Name='Date' Value='2026-12-17 10:%7:00' InternalValue=''/>"
               "<Column Name='ChangeRequestLink' Value='' InternalValue='%8'/>"
               "<Column Name='ChangeRequestName' Value='%9' InternalValue=''/></Record>")
               .arg(QString::number(1000 + i / 3), QString::number(cls), QString::number(cls == 3 ? 11 : 2),
                    QString::number(i % 3 + 1), QString::number(i % 5 == 0 ? 2 : 1), QLatin1String(kinds[i % 3]),
                    QString::number(i % 60).rightJustified(2, u'0'),
                    i % 4 == 0 ? QStringLiteral("http://cr/%1").arg(i) : QString(),
                    i % 4 == 0 ? QStringLiteral("CR-%1").arg(i) : QString());
  }
  xml += QStringLiteral("</History>");
  return xml;
}

void LoadHistoryViewVersusPlainTable(benchmark::State& state) {
  QTemporaryDir dir;
  const QString copy = dir.path() + QStringLiteral("/Sample.qxe");
  QFile::copy(qx::engine::sampleEncyclopediaPath(), copy);
  QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
  qx::engine::OpenOptions options;
  options.auditId = "BENCH";
  qx::engine::Error err;
  if (!qx::engine::EngineState::instance().openEncyclopedia(copy, options, &err)) {
    state.SkipWithError(qPrintable(err.message));
    return;
  }
  // The program finds the database library beside itself; this benchmark lives elsewhere.
  static QLibrary dbio(qx::main::test::binFolder() + QStringLiteral("/libqxdbio.so"));
  if (!dbio.load()) {
    state.SkipWithError(qPrintable(dbio.errorString()));
    return;
  }
  ProgramState& s = qx::main::state();
  ObjectModelState& om = objectModelState();
  s.gAppRunning = true;
  commandLineOptions().gWorkspacesOn = true;
  setCommandHandlers(std::make_shared<ProgramCommandHandlers>());
  auto services = qx::com::makePtr<HistoryAnswer>();
  services->answer = historyAnswer(kRecords);
  s.gServicesEngine = services;
  s.gImfEngine = NewImfEngine();
  auto ency = qx::com::makePtr<Encyclopedia>();
  ency->InitEncyclopedia();
  om.gEncyclopedia = ency;
  om.gApplication = qx::com::makePtr<Application>(nullptr);
  QFile::remove(ObjectHistoryColumnsFile());

  // Both sides are measured on equal footing: one warm-up fill of each first (the process's
  // first touch of its heap pages goes there), then rounds that run the pane's Refresh and the
  // plain fill alternately, each side's minimum processor time kept. Both keep their last
  // result while the other runs and free it at their next fill, in their own time, so neither
  // reuses pages only the other had freed. Each side's time ends after the events its fill
  // posted (the repaint among them) have run, and starts after the other side's have.
  const int rounds = qx::bench::scaled(5, 1);
  double paneFirst = 0, pane = 0, plain = 0, parse = 0;
  qint32 rows = 0, cols = 0;
  for (auto _ : state) {
    auto* form = new frmObjectHistory;
    form->resize(1000, 400);
    form->show();
    QCoreApplication::processEvents();
    qint64 t = qx::bench::threadNanos();
    form->LoadHistoryView();
    paneFirst = double(qx::bench::threadNanos() - t) / 1e6;

    // The texts the grid ended with, row by row.
    vsfGroup* grid = form->grid();
    rows = grid->rows() - 1;
    cols = grid->Cols();
    QList<QStringList> texts(rows);
    for (qint32 r = 0; r < rows; ++r)
      for (qint32 c = 0; c < cols; ++c) texts[r] << grid->TextMatrix(r + 1, c);
    QStringList headers;
    for (qint32 c = 0; c < cols; ++c) headers << grid->TextMatrix(0, c);

    QTableView view;
    view.resize(1000, 400);
    view.show();
    QCoreApplication::processEvents();
    // One plain fill as a Refresh of its own: the previous model goes, a new one is filled and
    // shown. Each side frees its previous result in its own time, as the pane's Refresh does.
    QStandardItemModel* model = nullptr;
    const auto plainFill = [&] {
      QCoreApplication::processEvents();
      const qint64 start = qx::bench::threadNanos();
      view.setModel(nullptr);
      delete model;
      model = new QStandardItemModel(rows, cols, &view);
      model->setHorizontalHeaderLabels(headers);
      for (qint32 r = 0; r < rows; ++r)
        for (qint32 c = 0; c < cols; ++c) model->setItem(r, c, new QStandardItem(texts[r][c]));
      view.setModel(model);
      view.setColumnHidden(0, true);
      QCoreApplication::processEvents();
      return double(qx::bench::threadNanos() - start) / 1e6;
    };
    plainFill();  // warm-up

    pane = plain = 0;
    for (int i = 0; i < rounds; ++i) {
      QCoreApplication::processEvents();
      t = qx::bench::threadNanos();
      form->LoadHistoryView();
      QCoreApplication::processEvents();
      const double p = double(qx::bench::threadNanos() - t) / 1e6;
      pane = i == 0 ? p : std::min(pane, p);
      const double q = plainFill();
      plain = i == 0 ? q : std::min(plain, q);
    }
    if (grid->rows() - 1 != rows) state.SkipWithError("the pane's Refresh filled another number of rows");

    form->close();
    QCoreApplication::processEvents();

    // Reading the engine's answer into a document, for comparison: the second of two reads
    // (the first touches fresh heap pages).
    for (int i = 0; i < 2; ++i) {
      t = qx::bench::threadNanos();
      qx::xml::Document answer = qx::xml::Document::create();
      answer.loadXML(services->answer);
      parse = double(qx::bench::threadNanos() - t) / 1e6;
    }
    if (rows != kRecords) state.SkipWithError(qPrintable(QStringLiteral("the pane filled %1 rows of %2").arg(rows).arg(kRecords)));
  }
  state.counters["rows"] = rows;
  state.counters["pane_first_ms"] = paneFirst;
  state.counters["pane_ms"] = pane;
  state.counters["plain_ms"] = plain;
  state.counters["parse_ms"] = parse;
  state.counters["ratio"] = plain > 0 ? pane / plain : 0;
  state.counters["ratio_first"] = plain > 0 ? paneFirst / plain : 0;

  om.gApplication.reset();
  om.gEncyclopedia.reset();
  s.gServicesEngine = {};
  setCommandHandlers(nullptr);
  qx::engine::EngineState::instance().closeEncyclopedia();
}
BENCHMARK(LoadHistoryViewVersusPlainTable)->Iterations(1)->Unit(benchmark::kMillisecond);

// Merge preparation of 5,000 records (two sides of 2,500 objects, interleaved) against reading
// the same records' identities into groups in a QHash, alternately a few rounds, each side's
// least processor time. Goal: within 3 times.
void MergePreparationVersusHashGrouping(benchmark::State& state) {
  const HistoryNames n = HistoryNames::load();
  const int objects = qx::bench::scaled(2500, 20);
  QString xml = QStringLiteral("<History>");
  const auto prop = [&n](const QString& name, const QString& value, const QString& raw) {
    return QStringLiteral("<%1 %2='%3' %4='%5' %6='%7'/>").arg(n.column, n.name, name, n.value, value, n.internalValue, raw);
  };
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < objects; ++i)
      xml += QStringLiteral("<%1>").arg(n.record) + prop(n.id, QString::number(i), QString::number(i)) +
             prop(n.changeKind, QString(), i % 7 ? QStringLiteral("C") : QStringLiteral("D")) +
             prop(n.mergeCount, QString(), QString::number(i % 3)) + prop(n.mergeSide, QString(), QString::number(side)) +
             prop(n.name, QStringLiteral("Item %1").arg(i), QString()) + QStringLiteral("</%1>").arg(n.record);
  xml += QStringLiteral("</History>");
  const MergeList deleted{{QStringLiteral("$5"), QStringLiteral("x")}}, changed;
  // A few rounds, the two sides alternately, each side's least processor time kept; each
  // round reads the records afresh (the preparation changes its document).
  const int rounds = qx::bench::scaled(5, 1);
  double merge = 0, plain = 0;
  for (auto _ : state) {
    for (int round = 0; round < rounds; ++round) {
      qx::xml::Document doc = qx::xml::Document::create();
      doc.loadXML(xml);
      qint64 t = qx::bench::threadNanos();
      PrepareHistoryForMerge(n, doc, deleted, changed, {});
      const double m = double(qx::bench::threadNanos() - t) / 1e6;
      merge = round == 0 ? m : std::min(merge, m);
      if (doc.selectNodes(QStringLiteral("//") + n.record).length() > objects) state.SkipWithError("records left over");

      qx::xml::Document same = qx::xml::Document::create();
      same.loadXML(xml);
      t = qx::bench::threadNanos();
      QHash<QString, QList<qx::xml::Node>> groups;
      const qx::xml::NodeList records = same.selectNodes(QStringLiteral("//") + n.record);
      const QString idPath = QStringLiteral("%1[@%2='%3']").arg(n.column, n.name, n.id);
      for (qint32 i = 0; i < records.length(); ++i) {
        const qx::xml::Node r = records.item(i);
        groups[r.selectSingleNode(idPath).getAttribute(n.value)].append(r);
      }
      const double h = double(qx::bench::threadNanos() - t) / 1e6;
      plain = round == 0 ? h : std::min(plain, h);
      benchmark::DoNotOptimize(groups);
    }
  }
  state.counters["records"] = objects * 2;
  state.counters["merge_ms"] = merge;
  state.counters["hash_ms"] = plain;
  state.counters["ratio"] = plain > 0 ? merge / plain : 0;
}
BENCHMARK(MergePreparationVersusHashGrouping)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qx::test::isolateEnvironment();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Environment environment;
  environment.start();
  benchmark::RunSpecifiedBenchmarks();
  environment.stop();
  benchmark::Shutdown();
  return 0;
}

#include "bench_history_view.moc"
