// HistoryFilter created by ProgID and driven by name, as automation clients and macros drive
// it: the class and type, when, where, context and why, the data set, a document that does not
// parse, the members the class publishes (and the one it keeps to the program), its
// registration with the program's automation server, and the diagnostic log.
#include "main/history/HistoryFilter.h"
#include "main/history/HistoryFilterTemplate.h"
#include "main/history/tests/HistoryTestSupport.h"
#include "main/imf/tests/IQXImfTestSupport.h"

#include "main/infrastructure/AppPath.h"
#include "main/infrastructure/MainStrings.h"

#include "platform/com/ComError.h"
#include "platform/engine/imf/generated/RecordingImfEngine.h"
#include "platform/win/ComServers.h"

#include <QFile>
#include <QMetaEnum>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

using qx::com::call;
using qx::com::get;
using qx::com::put;

// Gives the number of the ComError that f throws, or 0 when f returns normally. Only ComError is
// caught; any other exception passes through to the test framework and fails the test.
int errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const qx::com::ComError& e) {
    return e.number();
  }
  return 0;
}

// The marker text keeps a file that cannot be opened apart from an empty one. The file is opened
// without text translation, so the \r\n line ends the log test compares arrive unchanged.
QString readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<no file>");
}

// A fractional class number is rounded half to even before it is checked: 2.5 becomes 2 and is
// accepted, 3.5 becomes 4 and is refused just as a plain 4 is. A refused value does not leave the
// former class in place; it empties both Class and Type.
TEST_F(HistoryFilterTest, MajorTypeStoresTheClassNumberAndResetsTheType) {
  const struct {
    QVariant value;
    const char* classValue;
    const char* typeValue;
  } rows[] = {
      {2, "2", "0"},          {2.5, "2", "0"},          {3.5, "", ""},   {4, "", ""},
      {0, "", ""},            {-1, "", ""},             {"3", "3", "0"}, {"Symbol", "2", "0"},
      {"Definition", "3", "0"}, {"Nothing such", "", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value.toString().toStdString());
    // The rows share one filter, so this write takes effect only if the previous row left a class
    // behind. The 3.5 row follows an accepted 2.5, and there the 9 is really stored and must be
    // gone after the refused set.
    put(filter, "MinorType", 9);  // something for the set to reset
    put(filter, "MajorType", row.value);
    EXPECT_EQ(attr("Class", "Value"), QString::fromUtf8(row.classValue));
    EXPECT_EQ(attr("Type", "Value"), QString::fromUtf8(row.typeValue));
    // An empty string converts to 0.0, so a refused class is expected to read as 0 through the
    // property while its attribute is empty.
    EXPECT_EQ(get(filter, "MajorType").toDouble(), QString::fromUtf8(row.classValue).toDouble());
    EXPECT_EQ(get(filter, "MinorType").toDouble(), 0.0);
    // Without a class no type can be set; with one it can.
    put(filter, "MinorType", 5);
    // The first character of classValue is the terminator when the string is empty, so this
    // condition means "the row's class was accepted".
    EXPECT_EQ(attr("Type", "Value"), *row.classValue ? QStringLiteral("5") : QString());
    EXPECT_EQ(get(filter, "MinorType").toDouble(), *row.classValue ? 5.0 : 0.0);
  }
}

TEST_F(HistoryFilterTest, MinorTypeByNameAsksTheImfEngineAndAFailureGivesZero) {
  state().gAppRunning = true;
  auto imf = qx::com::makePtr<qx::engine::RecordingImfEngine>();
  registerImfEngine([imf] { return imf; });
  // The lambda below holds this by reference, so assigning to it later changes what the engine
  // returns without registering a new answer. It must outlive the calls made through the engine.
  qint32 result = 0;
  // The fourth argument carries the type number back to the caller, and the return value says
  // whether the lookup worked. The number is written even when the result is 1, so the "0"
  // expected for "Unknown" shows that 17 is disregarded after a failure.
  imf->answer("QXGetTypeId2", [&result](QVariantList& a) {
    a[3] = 17;
    return result;
  });
  put(filter, "MajorType", 3);
  put(filter, "MinorType", "Process");
  EXPECT_EQ(attr("Type", "Value"), QStringLiteral("17"));
  ASSERT_EQ(imf->calls().size(), 1);
  // Only the three input arguments are compared; the fourth is the output that the answer
  // overwrites.
  EXPECT_EQ(imf->calls()[0].arguments.mid(0, 3), (QVariantList{3, QStringLiteral("Process"), 65535}));
  result = 1;  // the engine does not know the name
  put(filter, "MinorType", "Unknown");
  EXPECT_EQ(attr("Type", "Value"), QStringLiteral("0"));
  put(filter, "MinorType", 6.5);  // numbers do not ask the engine
  EXPECT_EQ(attr("Type", "Value"), QStringLiteral("6"));
  EXPECT_EQ(imf->calls().size(), 2);
}

// Only value 5 uses the dates. A missing end is filled from the start, but a missing start
// discards the end as well, and the filter then reads 0. Values 2 and 3 store a fixed span and
// drop any dates passed with them; 9 stores nothing.
TEST_F(HistoryFilterTest, WhenSetWritesThePeriodAndWhenReadsItBack) {
  const struct {
    qint32 when;
    const char *from, *to;
    const char *withinLast, *fromDate, *toDate;
    qint32 readBack;
  } rows[] = {
      {5, "2024/01/02", "2024/02/03", "", "2024/01/02", "2024/02/03", 5},
      {5, "2024/01/02", "", "", "2024/01/02", "2024/01/02", 5},
      {5, "", "2024/02/03", "", "", "", 0},
      {2, "2024/01/02", "2024/02/03", "00-00-07", "", "", 2},
      {3, "", "", "00-01-00", "", "", 3},
      {9, "a", "b", "", "", "", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.when);
    // Each call has to clear what the row before it stored: the third row must lose the dates of
    // the second, and the last row must lose the "00-01-00" of the fifth.
    call(filter, "WhenSet", {row.when, row.from, row.to});
    EXPECT_EQ(attr("When", "WithinLast"), QString::fromUtf8(row.withinLast));
    EXPECT_EQ(attr("When", "FromDate"), QString::fromUtf8(row.fromDate));
    EXPECT_EQ(attr("When", "ToDate"), QString::fromUtf8(row.toDate));
    EXPECT_EQ(get(filter, "When").toInt(), row.readBack);
    EXPECT_EQ(get(filter, "WhenFrom").toString(), QString::fromUtf8(row.fromDate));
    EXPECT_EQ(get(filter, "WhenTo").toString(), QString::fromUtf8(row.toDate));
  }
}

// Exact spans of a day, 7 days, a month or a year map to the ready-made values 1 to 4; other spans
// become specific dates, from the start of the first day to the end of today. For 14 days back
// from 2024/03/10 the start is 2024/02/25, since February has 29 days that year.
TEST_F(HistoryFilterTest, WhenSet2TurnsAPeriodBackFromTodayIntoAWhenFilter) {
  // Negative parts do not move the start forward: -1 years, 5 months and -1 days from 2024/03/10
  // gives 2023/10/10, the same as 5 months alone. A negative day count with nothing beside it
  // still reads as 1.
  const struct {
    QDate today;
    qint32 years, months, days;
    qint32 when;
    const char *from, *to;
  } rows[] = {
      {{2024, 3, 10}, 0, 0, 0, 0, "", ""},
      {{2024, 3, 10}, 0, 0, 1, 1, "", ""},
      {{2024, 3, 10}, 0, 1, 0, 3, "", ""},
      {{2024, 3, 10}, 1, 0, 0, 4, "", ""},
      {{2024, 3, 10}, 0, 0, -3, 1, "", ""},
      {{2024, 3, 10}, 1, 0, -3, 4, "", ""},
      {{2024, 3, 10}, 0, 0, 7, 2, "", ""},
      {{2024, 3, 10}, 0, 0, 14, 5, "2024/02/25 00:00:00", "2024/03/10 23:59:59"},
      {{2024, 3, 10}, 2, 5, 0, 5, "2021/10/10 00:00:00", "2024/03/10 23:59:59"},
      {{2024, 3, 10}, -1, 5, -1, 5, "2023/10/10 00:00:00", "2024/03/10 23:59:59"},
      {{2024, 3, 31}, 0, 1, 1, 5, "2024/02/28 00:00:00", "2024/03/31 23:59:59"},
      {{2024, 3, 31}, 0, 1, 13, 5, "2024/02/16 00:00:00", "2024/03/31 23:59:59"},
      {{2024, 3, 31}, 1, 1, 0, 5, "2023/02/28 00:00:00", "2024/03/31 23:59:59"},
      {{2024, 3, 31}, 0, 0, 7, 2, "", ""},
      {{2024, 3, 31}, 0, 0, -3, 1, "", ""},
  };
  // The rows for 31 March fix the order of the subtraction: months first, then days. One month
  // back is cut to 29 February, and one more day gives 28 February; taking the day first would
  // give 30 March and then 29 February. With 13 days the two orders give 16 and 18 February.
  for (const auto& row : rows) {
    SCOPED_TRACE(QStringLiteral("%1 %2 %3 on %4").arg(row.years).arg(row.months).arg(row.days).arg(row.today.toString()).toStdString());
    // A time in the middle of the day shows that the expected 00:00:00 and 23:59:59 are day limits
    // and not taken from the clock.
    setClock(QDateTime(row.today, QTime(14, 30, 15)));
    call(filter, "WhenSet2", {row.years, row.months, row.days});
    EXPECT_EQ(get(filter, "When").toInt(), row.when);
    EXPECT_EQ(attr("When", "FromDate"), QString::fromUtf8(row.from));
    EXPECT_EQ(attr("When", "ToDate"), QString::fromUtf8(row.to));
  }
}

// For two branches the range starts at their nearest common workspace and has two ends: 5 and 7
// under 3 give from 3, to 5 and 7. If one id lies above the other, the pair is used as given, in
// either direction, with no second end. A single id is both start and end.
TEST_F(HistoryFilterTest, WhereSetMakesARangeFromTheCommonWorkspaceOfTwoBranches) {
  const QString siblings = QStringLiteral(
      "<Workspaces><Workspace ID=\"1\" Name=\"Main\"><Workspace ID=\"3\" Name=\"A\">"
      "<Workspace ID=\"5\" Name=\"B\"/><Workspace ID=\"7\" Name=\"C\"/></Workspace></Workspace></Workspaces>");
  // Here 5 is the parent of 7, so the same two ids that make a three-part range among the siblings
  // make a plain one.
  const QString chain = QStringLiteral(
      "<Workspaces><Workspace ID=\"3\" Name=\"A\"><Workspace ID=\"5\" Name=\"B\">"
      "<Workspace ID=\"7\" Name=\"C\"/></Workspace></Workspace></Workspaces>");
  const struct {
    const QString* tree;
    qint32 where;
    const char *from, *to;
    const char *current, *fromWs, *toWs, *toWs2;
    qint32 readBack;
  } rows[] = {
      {&siblings, 2, "5", "7", "", "3", "5", "7", 2},
      {&siblings, 2, "3", "5", "", "3", "5", "", 2},
      {&siblings, 2, "5", "", "", "5", "5", "", 2},
      {&chain, 2, "5", "7", "", "5", "7", "", 2},
      {&chain, 2, "7", "5", "", "7", "5", "", 2},
      {&chain, 2, "5", "99", "", "", "5", "99", 0},
      {&chain, 2, "", "7", "", "", "", "", 0},
      {&chain, 1, "5", "7", "1", "", "", "", 1},
      {&chain, 0, "5", "7", "", "", "", "", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(row.where).arg(row.from, row.to).toStdString());
    ency->tree = *row.tree;
    call(filter, "WhereSet", {row.where, row.from, row.to});
    EXPECT_EQ(attr("Where", "CurrentWorkspace"), QString::fromUtf8(row.current));
    EXPECT_EQ(attr("Where", "FromWorkspace"), QString::fromUtf8(row.fromWs));
    EXPECT_EQ(attr("Where", "ToWorkspace"), QString::fromUtf8(row.toWs));
    EXPECT_EQ(attr("Where", "ToWorkspace2"), QString::fromUtf8(row.toWs2));
    EXPECT_EQ(get(filter, "Where").toInt(), row.readBack);
    // An id outside the tree, such as 99, leaves no common start. The two ids are still stored as
    // ends, but the filter reads 0 and WhereFrom, WhereTo and WhereTo2 must all be empty, so the
    // getters are checked separately from the attributes.
    const bool specific = row.readBack == 2;
    EXPECT_EQ(get(filter, "WhereFrom").toString(), specific ? QString::fromUtf8(row.fromWs) : QString());
    EXPECT_EQ(get(filter, "WhereTo").toString(), specific ? QString::fromUtf8(row.toWs) : QString());
    EXPECT_EQ(get(filter, "WhereTo2").toString(), specific ? QString::fromUtf8(row.toWs2) : QString());
  }
  // Without a tree the two ids become the range's ends.
  ency->tree.clear();
  call(filter, "WhereSet", {2, "5", "7"});
  EXPECT_EQ(attr("Where", "ToWorkspace") + u'|' + attr("Where", "ToWorkspace2"), QStringLiteral("5|7"));
  // With workspaces off nothing changes and the filter reads "anywhere".
  ency->tree = siblings;
  // A range is stored first so that the refused call below has something it could overwrite.
  call(filter, "WhereSet", {2, "5", "7"});
  const QString before = get(filter, "xml").toString();
  ency->workspaces = false;
  call(filter, "WhereSet", {1, "", ""});
  EXPECT_EQ(get(filter, "xml").toString(), before);
  // The document still holds the range from 3 to 5 and 7 at this point; the properties hide it
  // while workspaces are off.
  EXPECT_EQ(get(filter, "Where").toInt(), 0);
  EXPECT_EQ(get(filter, "WhereFrom").toString(), QString());
}

TEST_F(HistoryFilterTest, ContextAndWhyFollowTheActiveChangeRequest) {
  // The first text is returned when the context replaces the change request in "Why", the second
  // when setting "Why" ends the active change request context.
  const QString taken = LocalString(649), reset = LocalString(648);
  // The selected item: a given id, the stored one, or -1 for none.
  EXPECT_EQ(call(filter, "ContextSetSpecificID", {0}).toString(), QString());
  // The separator shows which attribute holds which value; joined without it, an empty one could
  // go unnoticed.
  EXPECT_EQ(attr("Context", "SelectedItem") + u'|' + attr("Context", "ID"), QStringLiteral("1|-1"));
  EXPECT_EQ(get(filter, "CONTEXT").toInt(), 1);
  EXPECT_EQ(qx::com::ptrCast<HistoryFilter>(filter)->selectedItemId(), -1);
  // This changes only the stored item, not the document. The id appears in the Context filter at
  // the ContextSet call with 1, after a call with 0 has left the filter empty.
  qx::com::ptrCast<HistoryFilter>(filter)->SetSelectedItemID(42);
  call(filter, "ContextSet", {0});  // keeps the stored item
  EXPECT_EQ(attr("Context", "SelectedItem") + attr("Context", "ID"), QString());
  call(filter, "ContextSet", {1});
  EXPECT_EQ(attr("Context", "ID"), QStringLiteral("42"));
  // The active change request without one: the flag only.
  call(filter, "ContextSet", {2});
  EXPECT_EQ(attr("Context", "ActiveCR") + u'|' + attr("Context", "SelectedItem") + u'|' + attr("Context", "ID"),
            QStringLiteral("1||"));
  EXPECT_EQ(attr("Why", "ChangeRequest"), QString());
  // With one, it replaces "Why" and says so, once.
  services->active = QStringLiteral("CR-A");
  EXPECT_EQ(call(filter, "ContextSet", {2}).toString(), taken);
  EXPECT_EQ(get(filter, "Why").toString(), QStringLiteral("CR-A"));
  // "Why" already holds CR-A, so nothing is replaced and no message comes back.
  EXPECT_EQ(call(filter, "ContextSet", {2}).toString(), QString());
  EXPECT_EQ(get(filter, "CONTEXT").toInt(), 2);
  // The same change request keeps the context; another one puts it back to all items.
  EXPECT_EQ(call(filter, "WhySet", {"CR-A"}).toString(), QString());
  EXPECT_EQ(get(filter, "CONTEXT").toInt(), 2);
  EXPECT_EQ(call(filter, "WhySet", {"CR-B"}).toString(), reset);
  EXPECT_EQ(get(filter, "Why").toString(), QStringLiteral("CR-B"));
  EXPECT_EQ(get(filter, "CONTEXT").toInt(), 0);
  EXPECT_EQ(attr("Context", "ActiveCR") + attr("Context", "SelectedItem") + attr("Context", "ID"), QString());
  // Outside that context the change request is just stored.
  EXPECT_EQ(call(filter, "WhySet", {"CR-C"}).toString(), QString());
  // Any other value is "all".
  call(filter, "ContextSet", {7});
  EXPECT_EQ(get(filter, "CONTEXT").toInt(), 0);
  EXPECT_EQ(attr("Context", "GUID"), QString());
}

// The template holds two filters with the same name, so a lookup by name alone is ambiguous. The
// second one must stay empty after the set.
TEST_F(HistoryFilterTest, DataSetTouchesOnlyTheFirstDataSetFilter) {
  put(filter, "DataSet", 2);
  qx::xml::Document document = qx::xml::Document::create();
  ASSERT_TRUE(document.loadXML(get(filter, "xml").toString()));
  const qx::xml::NodeList sets = document.selectNodes(QStringLiteral("//Filter[@Name='DataSet']"));
  ASSERT_EQ(sets.length(), 2);
  EXPECT_EQ(sets.item(0).getAttribute(QStringLiteral("Value")), QStringLiteral("2"));
  EXPECT_EQ(sets.item(1).getAttribute(QStringLiteral("Value")), QString());
  EXPECT_EQ(get(filter, "DataSet").toInt(), 2);
  // Read as the leading number, rounded half to even.
  for (const auto& [text, value] : {std::pair{"2.5", 2}, {"3.5", 4}, {" 1x", 1}, {"", 0}}) {
    // The replacement depends on this exact caption and attribute order in the template.
    // QString::replace leaves the text as it is when nothing matches, so a changed template would
    // make these rows read the unmodified value.
    put(filter, "xml", QString(WriteHistoryFilterTemplate()).replace(
                           QStringLiteral("Caption=\"Current and Historic data?\" Value=\"\""),
                           QStringLiteral("Caption=\"Current and Historic data?\" Value=\"%1\"").arg(text)));
    EXPECT_EQ(get(filter, "DataSet").toInt(), value) << text;
  }
}

TEST_F(HistoryFilterTest, ADocumentThatDoesNotParseReadsEmptyAndItsMembersRaise91UntilInit) {
  put(filter, "name", "*Order*");
  EXPECT_EQ(get(filter, "name").toString(), QStringLiteral("*Order*"));
  // The assignment itself does not raise. The earlier document is gone all the same, and the error
  // surfaces only when a member needs the document.
  put(filter, "xml", "<bad");
  EXPECT_EQ(get(filter, "xml").toString(), QString());
  EXPECT_EQ(errorOf([&] { get(filter, "name"); }), 91);
  EXPECT_EQ(errorOf([&] { put(filter, "DataSet", 1); }), 91);
  // A document without the filter a member needs raises too.
  put(filter, "xml", "<Filters><Filter Name=\"Name\"/></Filters>");
  EXPECT_EQ(errorOf([&] { get(filter, "name"); }), 91);
  EXPECT_EQ(errorOf([&] { get(filter, "When"); }), 91);
  call(filter, "Init");
  EXPECT_EQ(get(filter, "name").toString(), QString());
  EXPECT_EQ(get(filter, "xml").toString(), WriteHistoryFilterTemplate());
  put(filter, "name", "x");
  // An empty text counts as a request for the fresh template, unlike "<bad", which leaves the
  // filter without a document. The name set just before proves that the old content is dropped.
  put(filter, "xml", "");
  EXPECT_EQ(get(filter, "xml").toString(), WriteHistoryFilterTemplate());
}

TEST_F(HistoryFilterTest, ClientsCreateItByProgIdAndClassIdAndReachThePublishedMembersOnly) {
  const auto byClassId = qx::com::createObject(QUuid(QStringLiteral("{C4069CF3-F743-4186-936F-BCE2571BB36A}")));
  ASSERT_TRUE(byClassId);
  EXPECT_EQ(qx::com::className(byClassId.get()), QStringLiteral("HistoryFilter"));
  // A new object carries the template without a call to Init.
  EXPECT_EQ(get(byClassId, "xml").toString(), WriteHistoryFilterTemplate());
  // Every member by name, the arguments by value.
  put(filter, "xml", "");
  call(filter, "Init");
  put(filter, "name", "n");
  // The order of these calls decides the values read below. MajorType comes before MinorType
  // because setting the class resets the type; WhenSet follows WhenSet2, so When reads 5;
  // ContextSet with 0 follows the specific item, so CONTEXT reads 0.
  put(filter, "MajorType", 1);
  put(filter, "MinorType", 2);
  call(filter, "WhySet", {"cr"});
  call(filter, "WhenSet2", {0, 0, 7});
  call(filter, "WhenSet", {5, "2024/01/01", ""});
  call(filter, "WhereSet", {1, "", ""});
  call(filter, "ContextSetSpecificID", {3});
  call(filter, "ContextSet", {0});
  put(filter, "DataSet", 1);
  put(filter, "Logging", false);
  put(filter, "LogFile", "x.log");
  const QStringList readable = {"xml",  "name",     "MajorType", "MinorType", "Why",     "When",    "WhenFrom", "WhenTo",
                                "Where", "WhereFrom", "WhereTo", "CONTEXT",   "DataSet", "WhereTo2", "Logging", "LogFile"};
  QStringList values;
  for (const QString& member : readable) values << get(filter, member).toString();
  // The entries follow the order of the readable list. WhenTo repeats the start date because
  // WhenSet was given no end.
  EXPECT_EQ(values, (QStringList{get(filter, "xml").toString(), "n", "1", "2", "cr", "5", "2024/01/01", "2024/01/01",
                                 "1", "", "", "0", "1", "", "false", "x.log"}));
  // The queries never raise: without an engine that answers they give "".
  EXPECT_EQ(call(filter, "GetHistoryAsXML", {true}).toString(), QString());
  EXPECT_EQ(call(filter, "GetHistoryRecordAsXML", {"1", "g", "2"}).toString(), QString());
  // The selected item is the program's business only.
  EXPECT_FALSE(qx::com::hasMember(filter.get(), "SetSelectedItemID"));
  EXPECT_EQ(errorOf([&] { call(filter, "SetSelectedItemID", {5}); }), qx::com::DISP_E_MEMBERNOTFOUND);
  // The enumerations are published with the class.
  const struct {
    const char* enumeration;
    const char* member;
    int value;
  } enums[] = {{"enuHistoryFilterWhen", "enuWhenWithinLastweek", 2},
               {"enuHistoryFilterWhen", "enuWhenSpecificDates", 5},
               {"enuHistoryFilterWhere", "enuWhereSpecificWorkspaces", 2},
               {"enuHistoryFilterContext", "enuContextActiveCR", 2},
               {"enuHistoryDataSet", "enuDataSetCurrentOrWorkspaceOnly", 1}};
  const QMetaObject* meta = filter->metaObject();
  for (const auto& e : enums) {
    const int index = meta->indexOfEnumerator(e.enumeration);
    // A missing enumeration gives index -1, and the test stops here before using it. An unknown
    // key in a known enumeration gives -1 from keyToValue and fails the comparison instead.
    ASSERT_GE(index, 0) << e.enumeration;
    EXPECT_EQ(meta->enumerator(index).keyToValue(e.member), e.value) << e.member;
  }
}

TEST_F(HistoryFilterTest, TheRegistrationListsItAmongTheProgramsAutomationClasses) {
  for (const QString& name : {QStringLiteral("QXModeler.HistoryFilter"), QStringLiteral("{C4069CF3-F743-4186-936F-BCE2571BB36A}")}) {
    // Declared inside the loop so that the lookup by class id cannot pass on values left by the
    // lookup by ProgID.
    QString bus, progId;
    EXPECT_EQ(qx::win::registeredLocalServer(name, &bus, &progId), installFolder() + QStringLiteral("/qxmodeler"))
        << name.toStdString();
    EXPECT_EQ(bus, QStringLiteral("QXModeler.Application"));
    EXPECT_EQ(progId, QStringLiteral("QXModeler.HistoryFilter"));
  }
}

TEST_F(HistoryFilterTest, TheLogAppendsStampedLinesWhileLoggingIsOn) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("HistoryAPI.log"));
  EXPECT_EQ(get(filter, "LogFile").toString(), GetAppPath() + QStringLiteral("/HistoryAPI.log"));
  EXPECT_FALSE(get(filter, "Logging").toBool());
  put(filter, "LogFile", path);
  put(filter, "LogFile", "");  // keeps the path
  EXPECT_EQ(get(filter, "LogFile").toString(), path);
  // Logging is still off, so this call must not even create the file.
  call(filter, "ContextSet", {0});
  EXPECT_FALSE(QFile::exists(path));
  // A fixed clock makes the stamp predictable: 14:05:09 is written as 2:05:09 PM, with no leading
  // zero on month or hour.
  setClock(QDateTime(QDate(2024, 3, 10), QTime(14, 5, 9)));
  put(filter, "Logging", true);
  call(filter, "ContextSetSpecificID", {12});
  qx::com::ptrCast<HistoryFilter>(filter)->WriteHistoryLog(QStringLiteral("first\nsecond"));
  // Each entry gets one stamp and ends in \r\n. A line break inside a message is written
  // unchanged, so "second" starts a line of its own without a stamp.
  EXPECT_EQ(readFile(path), QStringLiteral("3/10/2024 2:05:09 PM\tContextSetInner Context: 1 ID: 12\r\n"
                                           "3/10/2024 2:05:09 PM\tfirst\nsecond\r\n"));
  // A path that cannot be written is ignored.
  put(filter, "LogFile", dir.filePath(QStringLiteral("missing/folder/HistoryAPI.log")));
  // Logging is still on, so this call does try to write. The failed write must neither raise nor
  // alter the result, which the next line checks.
  EXPECT_EQ(errorOf([&] { call(filter, "ContextSet", {0}); }), 0);
  EXPECT_EQ(call(filter, "ContextSet", {0}).toString(), QString());
}

}  // namespace
}  // namespace qx::main::test
