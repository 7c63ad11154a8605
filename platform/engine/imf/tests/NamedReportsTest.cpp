// Named reports against an encyclopedia made for the test: levels sorted by standard columns,
// sub-reports that walk to a diagram's symbols and to an item's relations, "Selected = T",
// the definitions read from the encyclopedia and from the reports folder beside it, and the
// codes for definitions and files the engine cannot use.
#include "platform/engine/services/NamedReports.h"
#include "platform/engine/tests/StoreTestSupport.h"

#include "platform/engine/ImfCodes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <sys/stat.h>

using namespace qx::engine;
using namespace qx::engine::test;

namespace {

// The definition type of the reports kept in the encyclopedia itself; the Tasks and Broken
// definitions below are stored under it.
constexpr qint32 kComplexReport = 1323;

// The document as lines "<level>:<column>=<value>" in document order, the items of a nested
// level after the properties of their parent.
QStringList rows(const QString& xml) {
  // A stack of open level numbers labels the properties. With level 2 open inside level 1, the
  // stack is [1, 2] and a property reads "2:Symbol=Check"; when level 2 ends, the next item's
  // properties are "1:" again.
  QStringList out;
  QXmlStreamReader r(xml);
  QStringList levels;
  while (!r.atEnd()) {
    const auto token = r.readNext();
    // A level is pushed only when it carries a Number, while the pop below does not look for one,
    // so this helper relies on QXLevel elements having that attribute.
    if (token == QXmlStreamReader::StartElement && r.name() == QLatin1String("QXLevel") &&
        r.attributes().hasAttribute(QLatin1String("Number")))
      levels << r.attributes().value(QLatin1String("Number")).toString();
    if (token == QXmlStreamReader::EndElement && r.name() == QLatin1String("QXLevel")) levels.removeLast();
    if (token == QXmlStreamReader::StartElement && r.name() == QLatin1String("QXProperty"))
      out << levels.last() + u':' + r.attributes().value(QLatin1String("QXPrpName")).toString() + u'=' +
                 r.attributes().value(QLatin1String("QXPrpValue")).toString();
  }
  // Malformed XML ends the loop early and leaves a shortened list. This check reports the parse
  // error itself, next to the row mismatch it would cause.
  EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
  return out;
}

class NamedReportsTest : public ::testing::Test {
 protected:
  // Ship, Order, Review and Customer are created out of alphabetical order, so a sorted result
  // cannot come from creation order by chance. Tests that give no order rely on this sequence: the
  // Tasks report expects Ship before Review. Changing or adding definitions here also changes the
  // count of four that the refused-queries test checks.
  void SetUp() override {
    // The file is named after the running test, so tests of this fixture do not share an
    // encyclopedia.
    ency = newEncyclopedia(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".qxe");
    ASSERT_TRUE(ency);
    ModelStore& store = ency->store();
    define(store, kTaskDef, "Ship");
    define(store, kEntityDef, "Order", {{"Description", "What is bought"}});
    review = define(store, kTaskDef, "Review");
    define(store, kEntityDef, "Customer", {{"Description", "Someone who buys"}});
    Error err;
    DiagramDocument process;
    ASSERT_TRUE(process.create(store, kProcessDiagram, "Process", &err)) << text(err);
    DiagramSymbol* check = process.addSymbol(store, kTaskSymbol, "Check", &err);
    ASSERT_TRUE(check) << text(err);
    // This link is what gives Review its "Defines" relation to the symbol Check, which the
    // relations case expects. It is set before the save so that it reaches the store.
    check->definitionId = review;
    ASSERT_TRUE(process.addSymbol(store, kEndEvent, "Done", &err)) << text(err);
    ASSERT_TRUE(process.save(store, &err)) << text(err);
    // A diagram with no symbols, for the case where a sub-report finds nothing to nest under its
    // parent.
    DiagramDocument empty;
    ASSERT_TRUE(empty.create(store, kProcessDiagram, "Blank", &err)) << text(err);
    ASSERT_TRUE(empty.save(store, &err)) << text(err);
  }

  std::unique_ptr<Encyclopedia> ency;
  // Id of the Review task, which tests pass as the selected item.
  qint32 review = 0;
};

// Leaves the walk at its default. That suits a top level; the same query used as a sub-report is
// refused with IME_INVALIDREPORT, as a test below relies on.
ReportQuery query(const QString& script, const QStringList& orderBy = {}) {
  ReportQuery q;
  q.script = script;
  q.orderBy = orderBy;
  return q;
}

// A sub-report needs a walk that says how it gets from the parent's item to its own items; the
// script then chooses the columns and may add conditions.
ReportQuery sub(ReportWalk walk, const QString& script) {
  ReportQuery q = query(script);
  q.walk = walk;
  return q;
}

TEST_F(NamedReportsTest, LevelsSortAndWalk) {
  // Two sort keys: Entity comes before Task, and within Entity, Customer before Order. Description
  // is selected but is no sort key, and a task without one still yields an empty "1:Description="
  // row.
  ReportQuery byType = query("TABULAR 1 { SELECT \"Type\", \"Name\", \"Description\" WHERE CLASS = Definition }",
                             {"Type", "Name"});
  ReportQuery diagrams = query("TABULAR 1 { SELECT \"Name\" WHERE CLASS = Diagram }", {"Name"});
  diagrams.subReports.push_back(sub(ReportWalk::Symbols, "TABULAR 2 { SELECT \"Name\" LEGEND \"Symbol\" }"));
  // "Selected = T" takes its items from the ids in the report context, so this query finds
  // something only when a case passes one. LEGEND replaces the column's name in the output: the
  // related symbol's Name appears as "Other".
  ReportQuery relations = query("TABULAR 1 { SELECT \"Name\" WHERE Selected = T }");
  relations.subReports.push_back(
      sub(ReportWalk::Relations, "TABULAR 2 { SELECT \"Relation\", \"Name\" LEGEND \"Other\" WHERE CLASS = Symbol }"));
  // The copy keeps the Symbols walk and the order of the parent; only the sub-report's script is
  // replaced. Process has the symbols Check and Done, and "D*" leaves Done. Blank and Process both
  // stay, since the condition applies to level 2 alone.
  ReportQuery narrowed = diagrams;
  narrowed.subReports.front().script = "TABULAR 2 { SELECT \"Name\" LEGEND \"Symbol\" WHERE \"Name\" like \"D*\" }";

  struct Case {
    const char* what;
    ReportQuery query;
    // Holds the selection; {} means that nothing is selected, and the relations case passes the id
    // of Review.
    ReportContext context;
    QStringList expected;
  } cases[] = {
      {"sorted by type name, then name; properties read with the items", byType, {},
       {"1:Type=Entity", "1:Name=Customer", "1:Description=Someone who buys", "1:Type=Entity", "1:Name=Order",
        "1:Description=What is bought", "1:Type=Task", "1:Name=Review", "1:Description=", "1:Type=Task", "1:Name=Ship",
        "1:Description="}},
      {"a diagram's symbols nested; an empty walk adds no level", diagrams, {},
       {"1:Name=Blank", "1:Name=Process", "2:Symbol=Check", "2:Symbol=Done"}},
      {"a sub-report's conditions narrow what it reaches", narrowed, {},
       {"1:Name=Blank", "1:Name=Process", "2:Symbol=Done"}},
      {"the selected item and the relations it has", relations, {0, {review}},
       {"1:Name=Review", "2:Relation=Defines", "2:Other=Check"}},
  };
  // ASSERT on the return code ends the test before an unfilled document is parsed, while the
  // EXPECT checks let the remaining cases run after a mismatch.
  for (const Case& c : cases) {
    QString document;
    ASSERT_EQ(runReportQuery(*ency, c.query, {}, "R", c.context, &document), IME_OK) << c.what;
    EXPECT_EQ(rows(document), c.expected) << c.what;
    // The "R" passed as the report's name must come back in the header.
    EXPECT_TRUE(document.contains("<QXReportHeader Name=\"R\"/>")) << c.what;
  }
}

// The same query runs three times: into a string, into a sink that accepts, and into a sink that
// refuses. The first result is the yardstick for the second.
TEST_F(NamedReportsTest, ASinkTakesTheSameDocumentInSlices) {
  ReportQuery diagrams = query("TABULAR 1 { SELECT \"Name\", \"Description\" }", {"Name"});
  diagrams.subReports.push_back(sub(ReportWalk::Symbols, "TABULAR 2 { SELECT \"Name\" LEGEND \"Symbol\" }"));
  QString whole;
  ASSERT_EQ(runReportQuery(*ency, diagrams, {}, "R", {}, &whole), IME_OK);
  // Starting from "kept" shows that a run with a sink empties the document argument: the text goes
  // to the sink and is not delivered twice.
  QString sliced, none = "kept";
  // The slice is a view, so its characters are appended to a string of the test's own. Returning
  // true asks for the next slice.
  const ReportSink collect = [&](QStringView slice) {
    sliced += slice;
    return true;
  };
  ASSERT_EQ(runReportQuery(*ency, diagrams, {}, "R", {}, &none, collect), IME_OK);
  EXPECT_EQ(sliced, whole);
  EXPECT_TRUE(none.isEmpty());
  // A sink that returns false stops the run, and the caller sees that as an output error and not
  // as a faulty report.
  const ReportSink refuse = [](QStringView) { return false; };
  EXPECT_EQ(runReportQuery(*ency, diagrams, {}, "R", {}, &none, refuse), IME_UNABLETOWRITEOUTPUT);
}

// Two codes are told apart: IME_BADPARSE for a script outside the TABULAR subset, at the top or in
// a sub-report, and IME_INVALIDREPORT for a readable script whose walk or order does not fit. A
// query that is fine but has nothing to show gives IME_EMPTYREPORT.
TEST_F(NamedReportsTest, QueriesTheEngineCannotRunAnswerCodes) {
  ReportQuery walkingTop = query("TABULAR 1 { SELECT \"Name\" }");
  walkingTop.walk = ReportWalk::Symbols;
  ReportQuery badSub = query("TABULAR 1 { SELECT \"Name\" }");
  // The walk is valid here, so the refusal can come only from the sub-report's script, although
  // the parent's script is good.
  badSub.subReports.push_back(sub(ReportWalk::Symbols, "SELECT * FROM Entity"));
  ReportQuery unwalkedSub = query("TABULAR 1 { SELECT \"Name\" }");
  unwalkedSub.subReports.push_back(query("TABULAR 2 { SELECT \"Name\" }"));
  struct Case {
    const char* what;
    ReportQuery query;
    qint32 rc;
  } cases[] = {
      {"nothing selected", query("TABULAR 1 { SELECT \"Name\" WHERE Selected = T }"), IME_EMPTYREPORT},
      {"an order by a property", query("TABULAR 1 { SELECT \"Name\" }", {"Description"}), IME_INVALIDREPORT},
      {"a top level that walks", walkingTop, IME_INVALIDREPORT},
      {"a sub-report that does not walk", unwalkedSub, IME_INVALIDREPORT},
      {"a sub-report outside the subset", badSub, IME_BADPARSE},
      {"SQL instead of a script", query("SELECT Name FROM Entity; DROP TABLE Entity"), IME_BADPARSE},
  };
  for (const Case& c : cases) {
    // On these failures the caller's document must keep its old content, unlike a run with a sink,
    // which empties it.
    QString document = "kept";
    EXPECT_EQ(runReportQuery(*ency, c.query, {}, "R", {}, &document), c.rc) << c.what;
    EXPECT_EQ(document, "kept") << c.what;
  }
  // The fixture's four definitions are still there, so the DROP TABLE in the last case never
  // reached the database.
  EXPECT_EQ(count(*ency, "SELECT COUNT(*) FROM Entity WHERE Class = 3"), 4);
}

TEST_F(NamedReportsTest, DefinitionsComeFromTheEncyclopediaAndTheReportsFolder) {
  ModelStore& store = ency->store();
  // The condition on type number 11 picks the two tasks, which the run further down confirms with
  // Ship and Review.
  define(store, kComplexReport, "Tasks",
         {{"Description", "All tasks"},
          {"Query", "<QXReportDefinition><Query>TABULAR 1 { SELECT \"Name\" WHERE \"Type Number\" = 11 }</Query>"
                    "</QXReportDefinition>"}});
  // Well-formed XML without a Query. It must be missing from the list and not be found by name,
  // yet must not make the listing fail.
  define(store, kComplexReport, "Broken", {{"Query", "<QXReportDefinition><Nope/></QXReportDefinition>"}});
  if (kServerStore) GTEST_SKIP() << "a server encyclopedia has no folder beside it";

  const QString folder = reportsFolder(*ency);
  ASSERT_TRUE(QDir().mkpath(folder));
  // An ASSERT inside a lambda leaves only the lambda, so a failed open is reported but the test
  // goes on. The file is closed when the lambda returns, before anything is listed.
  auto write = [&](const QString& name, const QByteArray& text) {
    QFile f(folder + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  };
  // The report "tasks" differs from the encyclopedia's Tasks in case only, so the name lookup has
  // to ignore case for it to be hidden. Diagrams has no rival and must be listed.
  write("more.qxr",
        "<QXReportDefinitions>"
        "<QXReportDefinition Name=\"tasks\" Description=\"hidden by the encyclopedia's\">"
        "<Query>TABULAR 1 { SELECT \"Name\" }</Query></QXReportDefinition>"
        "<QXReportDefinition Name=\"Diagrams\" Description=\"From the folder\" OrderBy=\"Name\">"
        "<Query>TABULAR 1 { SELECT \"Name\" WHERE CLASS = Diagram }</Query>"
        "<SubReport Walk=\"Symbols\"><Query>TABULAR 2 { SELECT \"Name\" }</Query></SubReport>"
        "</QXReportDefinition></QXReportDefinitions>");
  // A file cut off in the middle: in the folder it is passed over, but named by the caller it
  // gives IME_INVALIDREPORT, as checked at the end.
  write("broken.qxr", "<QXReportDefinitions><QXReportDefinition Name=\"x\">");
  // The content is a valid definition, so only the file's extension can keep it out of the list.
  write("ignored.txt", "<QXReportDefinition Name=\"Not a report file\"><Query>TABULAR 1 { SELECT \"Name\" }</Query></QXReportDefinition>");

  QList<NamedReport> reports;
  ASSERT_EQ(listNamedReports(*ency, {}, &reports), IME_OK);
  QStringList listed;
  for (const NamedReport& r : reports) listed << r.name + " | " + r.description + " | " + QFileInfo(r.source).fileName();
  // Reports of the encyclopedia come before those of the folder, and a stored report has a source
  // ending in "Encyclopedia" where the others have their file's name.
  EXPECT_EQ(listed, (QStringList{"Tasks | All tasks | Encyclopedia", "Diagrams | From the folder | more.qxr"}));
  EXPECT_TRUE(reportListDocument(reports).contains("<QXReport Name=\"Diagrams\" Description=\"From the folder\""));

  NamedReport found;
  ASSERT_EQ(findNamedReport(*ency, {}, "TASKS", &found), IME_OK);
  QString document;
  ASSERT_EQ(runNamedReport(*ency, found, {}, &document), IME_OK);
  // The report gives no order, so the rows come in the order the fixture created the tasks, which
  // is not alphabetical.
  EXPECT_EQ(rows(document), (QStringList{"1:Name=Ship", "1:Name=Review"}));
  EXPECT_EQ(findNamedReport(*ency, {}, "Broken", &found), IME_NOSUCHREPORT);

  // A file named by the caller: only its reports; one that is not there or holds none.
  reports.clear();
  ASSERT_EQ(listNamedReports(*ency, folder + "/more.qxr", &reports), IME_OK);
  // Both reports count now, "tasks" included, because the encyclopedia's own reports take no part
  // when the caller names a file.
  EXPECT_EQ(reports.size(), 2);
  EXPECT_EQ(listNamedReports(*ency, folder + "/none.qxr", &reports), IME_FILENOTFOUND);
  EXPECT_EQ(listNamedReports(*ency, folder + "/broken.qxr", &reports), IME_INVALIDREPORT);
  // A folder exists but is no file to read, so it is answered like a missing one.
  EXPECT_EQ(listNamedReports(*ency, folder, &reports), IME_FILENOTFOUND);
}

// A report file that is no regular file or is larger than the cap is not read (a FIFO would
// hold the engine waiting for a writer, a device never ends, a huge file would be held whole):
// the caller's file is refused with its code and a reason naming it, one in the reports folder
// hides none of the others, and the file is left as it was.
TEST_F(NamedReportsTest, ReportFilesThatAreNoRegularFileOrTooLargeAreNotRead) {
  if (kServerStore) GTEST_SKIP() << "a server encyclopedia has no folder beside it";
  const QString folder = reportsFolder(*ency);
  ASSERT_TRUE(QDir().mkpath(folder));
  // One valid definition serves two purposes: as the good neighbour that must stay listed, and as
  // the start of the oversized file.
  const QByteArray good = "<QXReportDefinition Name=\"Good\"><Query>TABULAR 1 { SELECT \"Name\" }</Query></QXReportDefinition>";
  {
    QFile f(folder + "/good.qxr");
    // The surrounding block closes the file, so its content is on disk before the first listing.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(good) == good.size());
  }
  const QString path = folder + "/odd.qxr";
  enum class Kind { Fifo, Device, OverCap };
  const struct {
    Kind kind;
    qint32 rc;
    const char* reason;
  } cases[] = {{Kind::Fifo, IME_FILENOTFOUND, "it is not a regular file"},
               {Kind::Device, IME_FILENOTFOUND, "it is not a regular file"},
               {Kind::OverCap, IME_FILETOOLARGE, "it is larger than 4 MB"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    // Clears what the previous case left under this path; mkfifo and link would both fail on an
    // existing name. For a symbolic link this removes the link and not its target.
    QFile::remove(path);
    if (c.kind == Kind::Fifo) {
      ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    if (c.kind == Kind::Device) {
      // A link is used because making a device node normally needs privileges. It also shows that
      // the check looks at what the link leads to.
      ASSERT_TRUE(QFile::link("/dev/zero", path));
    }
    if (c.kind == Kind::OverCap) {
      QFile f(path);
      // The file begins with a valid definition and is then stretched to one byte past the cap, so
      // its size is what decides.
      ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(good) == good.size() && f.resize(kMaxReportFileBytes + 1));
    }
    QList<NamedReport> reports;
    QString why;
    EXPECT_EQ(listNamedReports(*ency, path, &reports, &why), c.rc);
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_EQ(why, "The report file " + path + " cannot be read: " + c.reason + ".");
    // With no file named, the whole folder is listed. The odd file is still in it, yet the call
    // succeeds and returns Good alone.
    ASSERT_EQ(listNamedReports(*ency, {}, &reports), IME_OK);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].name, "Good");
    if (c.kind == Kind::OverCap) {
      // The length is unchanged, so the refusal did not cut the file down to the cap.
      EXPECT_EQ(QFileInfo(path).size(), kMaxReportFileBytes + 1);
    }
  }
  QFile::remove(path);
}

TEST(NamedReportDefinitions, DocumentsThatAreNoDefinitionsAreRefused) {
  QString deep = "<Query>TABULAR 9 { SELECT \"Name\" }</Query>";
  // Each pass wraps the text built so far in another SubReport, so 12 of them end up inside one
  // another, more than the parser accepts.
  for (int i = 0; i < 12; ++i) deep = "<SubReport Walk=\"Symbols\"><Query>TABULAR 2 { SELECT \"Name\" }</Query>" + deep + "</SubReport>";
  struct Case {
    const char* what;
    QString xml;
  } cases[] = {
      {"empty", ""},
      {"not XML", "TABULAR 1 { SELECT \"Name\" }"},
      {"another element", "<Report><Query>x</Query></Report>"},
      {"no query", "<QXReportDefinition Name=\"a\"/>"},
      {"an unknown walk", "<QXReportDefinition><Query>x</Query><SubReport Walk=\"Up\"><Query>x</Query></SubReport></QXReportDefinition>"},
      {"nested too deep", "<QXReportDefinition><Query>x</Query>" + deep + "</QXReportDefinition>"},
      {"cut off", "<QXReportDefinitions><QXReportDefinition><Query>x</Query>"},
  };
  for (const Case& c : cases) {
    QList<NamedReport> reports;
    QString error;
    // Refusal has two parts: a false result and a reason for the user. An empty document counts as
    // an error too, not as a list of no reports.
    EXPECT_FALSE(parseReportDefinitions(c.xml, &reports, &error)) << c.what;
    EXPECT_FALSE(error.isEmpty()) << c.what;
  }
}

}  // namespace
