// The object-history query: which rows a filter document selects, in which order, with which
// columns, and what a filter that cannot be read answers (on a file and on a server).
#include "platform/engine/EngineClock.h"
#include "platform/engine/HistoryQuery.h"
#include "platform/xml/Document.h"
#include "platform/xml/Node.h"
#include "platform/xml/NodeList.h"

#include "platform/engine/tests/StoreTestSupport.h"

#include <QXmlStreamWriter>

#include <gtest/gtest.h>

using namespace qx::engine;
using namespace qx::engine::test;

namespace {

// The query test stores both names, so a pattern with % and _ passed to LIKE unescaped would also
// find the twin: % would take X and _ would take Y.
constexpr char kOddName[] = "Odd \"&<'%_ name";  // XML and LIKE characters
constexpr char kOddTwin[] = "Odd \"&<'XY name";  // what it would match if % and _ were wildcards

// The result is in local time, and the minute may be left out: at(2024, 3, 1, 10) is 10:00 on 1
// March.
QDateTime at(int y, int m, int d, int h, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }

// An encyclopedia with a known history in two workspaces. Each row is named by a tag of its
// item, its change kind and version, and its workspace: "cC2@1" is the second version of the
// customer, changed in workspace 1.
class HistoryQueryTest : public ::testing::Test {
 protected:
  // SetUp writes eight history rows in a fixed time order, moving the clock before the steps that
  // need a time of their own. kAll and the expected rows below depend on these times, change
  // requests and workspaces, so a changed step means new expectations. A failed ASSERT here ends
  // SetUp, and gtest then skips the test body.
  void SetUp() override {
    ency = newEncyclopedia("history.qxe");
    ASSERT_TRUE(ency);
    ModelStore& store = ency->store();
    Error err;
    // The lambda reads the member on each call, so a plain assignment to clock moves the engine's
    // time for whatever is written next.
    setClockForTesting([this] { return clock; });

    clock = at(2024, 1, 15, 9);
    // This first row is written before any change request is set, so no change-request filter in
    // the cases selects cA1@1.
    const qint32 c = define(store, kEntityDef, "Customer");
    clock = at(2024, 2, 28, 12);
    // CR-1 stays active over the rename and the first Order, so cC2@1 and oA1@1 carry it.
    ency->setChangeRequest({"CR-1", "link-1", "id-1"});
    rename(c, "Client");
    clock = at(2024, 2, 29, 8);
    const qint32 o = define(store, kTaskDef, "Order");
    clock = at(2024, 3, 1, 9);
    // CR-2 stays active until it is cleared further down. It covers the deletion, the second Order
    // and the customer's change in the second workspace.
    ency->setChangeRequest({"CR-2", "link-2", "id-2"});
    // Deleting adds a row of kind D and keeps the item's version, which gives oD1@1 next to oA1@1.
    // The row still has the name, so a search for Order finds it.
    ASSERT_TRUE(store.deleteDeep(o, &err)) << text(err);
    clock = at(2024, 3, 1, 10);
    // This Order has the same name and type as the deleted one but is an item of its own, so
    // searches by name find both and searches by id or GUID tell them apart.
    const qint32 o2 = define(store, kTaskDef, "Order");

    clock = at(2024, 3, 1, 10, 30);
    ws2 = ency->createWorkspace(1, "Second", "", &err);
    ASSERT_GT(ws2, 1) << text(err);
    // From here on changes are recorded in the second workspace, while the rows written so far
    // stay with workspace 1.
    ASSERT_TRUE(ency->setCurrentWorkspace(ws2, &err)) << text(err);
    clock = at(2024, 3, 10, 11);
    ItemRecord rec;
    ASSERT_TRUE(store.read(c, &rec, &err)) << text(err);
    rec.properties.set("Description", "changed in the second workspace");
    // The version goes on counting across workspaces: the customer had version 2 in workspace 1,
    // so this save gives cC3@2.
    ASSERT_TRUE(store.save(rec, &err)) << text(err);
    clock = at(2024, 3, 31, 12);
    // With the change request cleared, the two odd names below are stored without one, and the
    // CR-2 filters leave them out.
    ency->setChangeRequest({});
    const qint32 x = define(store, kEntityDef, kOddName);
    // Both odd items are written at the same clock time. The expected order puts y before x, so
    // rows with equal times must still come with the later one first.
    const qint32 y = define(store, kEntityDef, kOddTwin);
    // An id of 0 means that define failed. The check comes before the ids are used as keys, where
    // two failures would fall on one entry.
    ASSERT_TRUE(c && o && o2 && x && y);
    tags = {{c, "c"}, {o, "o"}, {o2, "o2"}, {x, "x"}, {y, "y"}};
    ids = {{"c", c}, {"o", o}, {"o2", o2}};
    ASSERT_TRUE(ency->setCurrentWorkspace(1, &err));
    // value(0) gives an empty record when there is no history, so a missing row shows up as an
    // empty GUID in the next check and not as a crash.
    guidOfO = store.history(o).value(0).guid;
    ASSERT_FALSE(guidOfO.isEmpty());
    // The second workspace is made current again because the cases with CurrentWorkspace='1'
    // expect the rows marked @2.
    ASSERT_TRUE(ency->setCurrentWorkspace(ws2, &err));
    // The tests start one hour after the newest rows. A change made by a test without moving the
    // clock is dated 13:00, as the column test expects.
    clock = at(2024, 3, 31, 13);
  }
  // The installed clock refers to this fixture or to a local of the test, so it has to be removed
  // before the next test reads the time.
  void TearDown() override { setClockForTesting({}); }

  // Saving under a new name adds a C row with the next version in the current workspace. A failed
  // ASSERT leaves only this helper, and the calling test goes on.
  void rename(qint32 id, const QString& name) {
    ItemRecord rec;
    Error err;
    ASSERT_TRUE(ency->store().read(id, &rec, &err)) << text(err);
    rec.item.name = name;
    ASSERT_TRUE(ency->store().save(rec, &err)) << text(err);
  }

  // The rows an answer holds, as tags in answer order; "!" and the reason when it fails.
  QStringList rows(const QString& filter) {
    QString xml;
    Error err;
    // A failure comes back as a list too, so comparing it with expected rows fails and prints the
    // reason. The second entry shows what was left in the output text.
    if (!historyXml(*ency, filter, &xml, &err)) return {"!" + err.message, xml};
    qx::xml::Document doc = qx::xml::Document::create();
    if (!doc.loadXML(xml)) return {"! unreadable answer", xml};
    QStringList out;
    for (const qx::xml::Node& r : doc.documentElement().childNodes()) {
      QHash<QString, QString> raw;
      // The raw values are collected by column name, so the tags do not depend on the order of the
      // columns; that order has its own test below.
      for (const qx::xml::Node& col : r.childNodes()) raw.insert(col.getAttribute("Name"), col.getAttribute("InternalValue"));
      // For the renamed customer this joins "c", "C", "2", "@" and "1" to "cC2@1". An id outside
      // the fixture gets "?", so an unexpected item is visible in the comparison.
      out << tags.value(raw["ID"].toInt(), "?") + raw["ChangeKind"] + raw["Version"] + "@" + raw["Workspace"];
    }
    return out;
  }

  // The encyclopedia is a member, so it stays open through the test body and TearDown and is
  // closed when the fixture is destroyed.
  std::unique_ptr<Encyclopedia> ency;
  QDateTime clock;
  qint32 ws2 = 0;
  // This maps ids to tags for reading answers, and ids below is the reverse for building filters.
  // The reverse leaves out x and y, and looking those up would give 0.
  QHash<qint32, QString> tags;
  QHash<QString, qint32> ids;
  // This is the GUID of the deleted Order. Filtering by it must give its D and A rows but not the
  // second Order.
  QString guidOfO;
};

// A filter document with the given filters, in the shape the shell's template has.
QString filters(const QString& body) { return "<Filters>" + body + "</Filters>"; }

// This is the whole history, newest first, from 31 March back to 15 January. A case that expects
// kAll says that its filter restricts nothing.
const QStringList kAll = {"yA1@2", "xA1@2", "cC3@2", "o2A1@1", "oD1@1", "oA1@1", "cC2@1", "cA1@1"};

}  // namespace

TEST_F(HistoryQueryTest, EachFilterAndSomeCombinationsSelectExactlyTheirRowsNewestFirst) {
  // Ids are handed out by the store, so the filters that name the customer take the number from
  // the fixture and do not assume one.
  const QString c = QString::number(ids["c"]);
  struct Case {
    const char* what;
    QString filter;
    QStringList expected;
  };
  // Some results need the timeline. Data set 1 keeps cC2@1 beside cC3@2, because workspace 1 still
  // holds version 2 while the second holds version 3; the deleted Order has no current row at all.
  // In that case a second DataSet filter with 2 is ignored, since the first of a name counts. "To
  // the minute" uses the exact times of cC2@1 and oA1@1 as its ends, so both ends must be
  // included.
  const QList<Case> cases = {
      {"no filter", filters(""), kAll},
      {"the template's empty values",
       filters("<Filter Name='Name' Value=''/><Filter Name='Class' InternalValue='' Value=''></Filter>"
               "<Filter Name='Type' Value=''></Filter><Filter Name='Context' SelectedItem='' ActiveCR='' ID='' GUID=''/>"
               "<Filter Name='When' WithinLast='' FromDate='' ToDate=''/><Filter Name='Why' ChangeRequest=''/>"
               "<Filter Name='Where' CurrentWorkspace='' FromWorkspace='' ToWorkspace='' ToWorkspace2=''/>"
               "<Filter Name='DataSet' Value=''/><Filter Name='DataSet' InternalValue='' Value=''/>"),
       kAll},
      // Name: whole names ignoring case, "*" any run, every other character literal.
      {"name", filters("<Filter Name='Name' Value='client'/>"), {"cC3@2", "cC2@1"}},
      {"name prefix", filters("<Filter Name='Name' Value='CUST*'/>"), {"cA1@1"}},
      {"name suffix", filters("<Filter Name='Name' Value='*der'/>"), {"o2A1@1", "oD1@1", "oA1@1"}},
      {"name runs", filters("<Filter Name='Name' Value='o*d*name'/>"), {"yA1@2", "xA1@2"}},
      {"odd name", filters("<Filter Name='Name' Value='Odd &quot;&amp;&lt;&apos;%_ name'/>"), {"xA1@2"}},
      {"odd characters inside", filters("<Filter Name='Name' Value='*%_*'/>"), {"xA1@2"}},
      {"percent is no wildcard", filters("<Filter Name='Name' Value='Odd \"&amp;&lt;&apos;% name'/>"), {}},
      {"underscore is no wildcard", filters("<Filter Name='Name' Value='Odd \"&amp;&lt;&apos;__ name'/>"), {}},
      {"the first filter of a name counts",
       filters("<Filter Name='Name' Value='Client'/><Filter Name='Name' Value='Order'/>"), {"cC3@2", "cC2@1"}},
      // Class and type.
      {"class", filters("<Filter Name='Class' Value='3'/>"), kAll},
      {"other class", filters("<Filter Name='Class' Value='1'/>"), {}},
      {"type", filters("<Filter Name='Class' Value='3'/><Filter Name='Type' Value='11'/>"), {"o2A1@1", "oD1@1", "oA1@1"}},
      {"type 0 is any", filters("<Filter Name='Class' Value='3'/><Filter Name='Type' Value='0'/>"), kAll},
      // Context: one item by id or by GUID, or the active change request.
      {"id", filters("<Filter Name='Context' SelectedItem='1' ID='" + c + "'/>"), {"cC3@2", "cC2@1", "cA1@1"}},
      {"no item known", filters("<Filter Name='Context' SelectedItem='1' ID='-1'/>"), {}},
      {"guid in another case", filters("<Filter Name='Context' GUID='" + guidOfO.toLower() + "'/>"), {"oD1@1", "oA1@1"}},
      {"active change request, none active", filters("<Filter Name='Context' ActiveCR='1'/>"), {}},
      // When: dates with both ends included; a date alone is the whole day.
      {"from and to", filters("<Filter Name='When' FromDate='2024/02/28 00:00:00' ToDate='2024/02/29 23:59:59'/>"),
       {"oA1@1", "cC2@1"}},
      {"one day", filters("<Filter Name='When' FromDate='2024/03/01' ToDate='2024/03/01'/>"), {"o2A1@1", "oD1@1"}},
      {"to the minute", filters("<Filter Name='When' FromDate='2024/02/28 12:00:00' ToDate='2024/02/29 08:00:00'/>"),
       {"oA1@1", "cC2@1"}},
      // Why: any of the three change-request texts.
      {"change request", filters("<Filter Name='Why' ChangeRequest='CR-2'/>"), {"cC3@2", "o2A1@1", "oD1@1"}},
      {"its link", filters("<Filter Name='Why' ChangeRequest='link-1'/>"), {"oA1@1", "cC2@1"}},
      // Where: the current workspace, or workspaces between two ends.
      {"current workspace", filters("<Filter Name='Where' CurrentWorkspace='1'/>"), {"yA1@2", "xA1@2", "cC3@2"}},
      {"from the top to the second", filters("<Filter Name='Where' FromWorkspace='1' ToWorkspace='2'/>"), kAll},
      {"one workspace named twice", filters("<Filter Name='Where' FromWorkspace='1' ToWorkspace='1'/>"),
       {"o2A1@1", "oD1@1", "oA1@1", "cC2@1", "cA1@1"}},
      {"two without a common one", filters("<Filter Name='Where' ToWorkspace='2' ToWorkspace2='2'/>"),
       {"yA1@2", "xA1@2", "cC3@2"}},
      {"current outside the named", filters("<Filter Name='Where' CurrentWorkspace='1' FromWorkspace='1' ToWorkspace='1'/>"),
       {}},
      // Data sets: all, what the workspaces hold now, the rest.
      {"data set 0", filters("<Filter Name='DataSet' Value='0'/>"), kAll},
      {"data set 1", filters("<Filter Name='DataSet' Value='1'/><Filter Name='DataSet' Value='2'/>"),
       {"yA1@2", "xA1@2", "cC3@2", "o2A1@1", "cC2@1"}},
      {"data set 2", filters("<Filter Name='DataSet' Value='2'/>"), {"oD1@1", "oA1@1", "cA1@1"}},
      // Combinations: every filter must hold.
      {"name and data set", filters("<Filter Name='Name' Value='order'/><Filter Name='DataSet' Value='2'/>"),
       {"oD1@1", "oA1@1"}},
      {"type, where and when",
       filters("<Filter Name='Class' Value='3'/><Filter Name='Type' Value='30'/>"
               "<Filter Name='Where' CurrentWorkspace='1'/><Filter Name='When' FromDate='2024/03/31 00:00:00'/>"),
       {"yA1@2", "xA1@2"}},
      {"id and why", filters("<Filter Name='Context' ID='" + c + "'/><Filter Name='Why' ChangeRequest='CR-1'/>"), {"cC2@1"}},
  };
  // The lists are compared in order, so wrong sorting fails as well as wrong selection. EXPECT
  // lets the remaining cases run after a failure.
  for (const Case& k : cases) EXPECT_EQ(rows(k.filter), k.expected) << k.what;
}

TEST_F(HistoryQueryTest, TheActiveChangeRequestSelectsTheRowsWrittenUnderIt) {
  // Only the name is given. The stored rows also have link-2 and id-2, so the match must not ask
  // for an equal link or id.
  ency->setChangeRequest({"CR-2", "", ""});
  EXPECT_EQ(rows(filters("<Filter Name='Context' ActiveCR='1'/>")), (QStringList{"cC3@2", "o2A1@1", "oD1@1"}));
  // cC2@1 is also named Client but was written under CR-1, so only the row that meets both filters
  // is left.
  EXPECT_EQ(rows(filters("<Filter Name='Context' ActiveCR='1'/><Filter Name='Name' Value='Client'/>")),
            (QStringList{"cC3@2"}));
  // An empty flag means no restriction, even though a change request is active at this point.
  EXPECT_EQ(rows(filters("<Filter Name='Context' ActiveCR=''/>")), kAll);
}

// WithinLast steps back from the engine clock's now by calendar years, months and days.
TEST_F(HistoryQueryTest, WithinLastCountsBackAcrossMonthEndsAndLeapDays) {
  struct Case {
    QDateTime now;
    const char* period;
    QStringList expected;
  };
  // The period only sets a lower bound: with now at 29 March, the rows of 31 March are still
  // expected. That bound is 29 February 08:00, exactly the time of oA1@1, which is included. One
  // day before 1 March 09:30 is 29 February 09:30, so the same row drops out there.
  const QList<Case> cases = {
      // 31 March less a month is 29 February (a leap year): 08:00 that day is before 13:00.
      {at(2024, 3, 31, 13), "00-01-00", {"yA1@2", "xA1@2", "cC3@2", "o2A1@1", "oD1@1"}},
      {at(2024, 3, 29, 8), "00-01-00", {"yA1@2", "xA1@2", "cC3@2", "o2A1@1", "oD1@1", "oA1@1"}},
      {at(2024, 3, 31, 13), "00-00-01", {"yA1@2", "xA1@2"}},
      {at(2024, 3, 31, 13), "00-00-07", {"yA1@2", "xA1@2"}},
      {at(2024, 3, 1, 9, 30), "00-00-01", {"yA1@2", "xA1@2", "cC3@2", "o2A1@1", "oD1@1"}},
      // 28 February 2025 less a year is 28 February 2024, 12:00 included.
      {at(2025, 2, 28, 12), "01-00-00", {"yA1@2", "xA1@2", "cC3@2", "o2A1@1", "oD1@1", "oA1@1", "cC2@1"}},
      {at(2025, 3, 1, 0), "01-00-00", {"yA1@2", "xA1@2", "cC3@2", "o2A1@1", "oD1@1"}},
  };
  for (const Case& k : cases) {
    // This replaces the fixture's clock for one pass. The lambda holds a reference to k, and the
    // query runs while k is alive.
    setClockForTesting([&k] { return k.now; });
    EXPECT_EQ(rows(filters(QString("<Filter Name='When' WithinLast='%1'/>").arg(k.period))), k.expected)
        << k.now.toString().toStdString() << " " << k.period;
  }
}

// The document the restore helpers send, line for line, finds the versions of one item by
// name and id; a name that breaks the document answers nothing.
TEST_F(HistoryQueryTest, TheRestoreHelpersLiteralDocumentFindsTheVersionsOfOneItem) {
  // The name goes between two stars without escaping, as partial-name search needs. The document
  // also has comments between its filters and many empty values, and none of these may affect the
  // result.
  const auto literal = [](const QString& name, qint32 id) {
    return QStringList{
        "<Filters>",
        "<!-- Partial name follows typical QX rules; empty = all, * = wild card -->",
        "<Filter Name=\"Name\" Caption=\"All or part of the name:\" Value=\"*" + name + "*\"/>",
        "<!-- Class always comes before Type. Type is not valid without a Class -->",
        "<Filter Name=\"Class\" Caption=\"Class of object:\" InternalValue=\"\" Value=\"\">",
        "</Filter>",
        "<Filter Name=\"Type\" Caption=\"Type of object:\" InternalValue=\"\" Value=\"\">",
        "</Filter>",
        "<!-- Specific objects for use by QXZW or Selected item context -->",
        "<Filter Name=\"Context\" SelectedItem=\"1\" ActiveCR=\"\" ID=\"" + QString::number(id) + "\" GUID=\"\"/>",
        "<!-- WithinLast values yy-mm-dd non standard date format -->",
        "<Filter Name=\"When\" Caption=\"When was it modified?\" WithinLast=\"\" FromDate=\"\" ToDate=\"\"/>",
        "<Filter Name=\"Why\" Caption=\"Why was it modified?\" ChangeRequest=\"\"/>",
        "<Filter Name=\"Where\" Caption=\"Where was it modified?\" CurrentWorkspace=\"\" FromWorkspace=\"\" "
        "ToWorkspace=\"\" ToWorkspace2=\"\"/>",
        "<Filter Name=\"DataSet\" Caption=\"Current and Historic data?\" Value=\"\"/>",
        "<Filter Name=\"DataSet\" Caption=\"All, Current / Workspaces or history?\" InternalValue=\"\" Value=\"\"/></Filters>"}
        .join("\r\n");
  };
  // The first version of the customer was named Customer, so the name filter drops cA1@1 although
  // the id matches.
  EXPECT_EQ(rows(literal("Client", ids["c"])), (QStringList{"cC3@2", "cC2@1"}));
  // The deleted Order matches the name too, and only the id keeps its two rows out.
  EXPECT_EQ(rows(literal("Order", ids["o2"])), (QStringList{"o2A1@1"}));
  // The quote inside kOddName ends the Value attribute early, so the document is malformed and
  // rows answers with its failure mark.
  EXPECT_TRUE(rows(literal(kOddName, ids["c"])).value(0).startsWith("!"));
}

// Every column of a record: raw values and what they display; XML characters survive.
TEST_F(HistoryQueryTest, ARecordCarriesEveryColumnWithItsRawAndDisplayValue) {
  // The three texts hold angle brackets, an ampersand and quotes, which come back unchanged only
  // if the answer escapes them.
  ency->setChangeRequest({"CR <1>", "http://x/?a=1&b=2", "\"7\""});
  // The customer was at version 3 in the second workspace, so this writes version 4, dated by the
  // fixture's last clock time.
  rename(ids["c"], "Client & Co");
  QString xml;
  Error err;
  // The filter is in lower case and its ampersand is escaped for XML, while the stored name is
  // "Client & Co".
  ASSERT_TRUE(historyXml(*ency, filters("<Filter Name='Name' Value='client &amp; co'/>"), &xml, &err)) << text(err);
  qx::xml::Document doc = qx::xml::Document::create();
  ASSERT_TRUE(doc.loadXML(xml)) << xml.toStdString();
  const qx::xml::NodeList records = doc.documentElement().childNodes();
  // Earlier versions had other names, so exactly one row fits. The check must stop the test here,
  // because the next line takes the first record.
  ASSERT_EQ(records.length(), 1);
  const qx::xml::Node r = records.item(0);
  EXPECT_EQ(r.nodeName(), "Record");
  QStringList columns;
  for (const qx::xml::Node& col : r.childNodes()) {
    EXPECT_EQ(col.nodeName(), "Column");
    // Each entry reads name, display value, then raw value, such as "ChangeKind=Changed|C", so one
    // list comparison covers both values and the column order.
    columns << col.getAttribute("Name") + "=" + col.getAttribute("Value") + "|" + col.getAttribute("InternalValue");
  }
  const QString guid = ency->store().history(ids["c"]).value(0).guid;
  // Class, Type, Workspace and ChangeKind display a text for a raw code; the other columns show
  // the same value twice. The type's name is taken from the metamodel, so renaming the type there
  // does not break this test.
  EXPECT_EQ(columns, (QStringList{"ID=" + QString::number(ids["c"]) + "|" + QString::number(ids["c"]),
                                  "Class=Definition|3",
                                  "Type=" + ency->metamodel().type(3, kEntityDef)->name + "|30",
                                  "Name=Client & Co|Client & Co",
                                  "Workspace=Second|2",
                                  "QXGUID=" + guid + "|" + guid,
                                  "Version=4|4",
                                  "ChangeKind=Changed|C",
                                  "Date=2024-03-31 13:00:00|2024-03-31 13:00:00",
                                  "AuditID=ALICE|ALICE",
                                  "ChangeRequestName=CR <1>|CR <1>",
                                  "ChangeRequestLink=http://x/?a=1&b=2|http://x/?a=1&b=2",
                                  "ChangeRequestID=\"7\"|\"7\""}));
}

// The answer's text is what QXmlStreamWriter writes: every UTF-16 code unit in an attribute
// value, and an answer without rows.
TEST_F(HistoryQueryTest, TheAnswerIsWrittenAsQXmlStreamWriterWritesIt) {
  QString every;
  // The counter is an int because a 16-bit one would wrap from 0xffff to 0 and never end the loop.
  // Counting upwards leaves the surrogates unpaired except where 0xdbff meets 0xdc00.
  for (int u = 0; u <= 0xffff; ++u) every += QChar(char16_t(u));
  // Beside the full range, a short mixed text covers line ends, tabs and quotes, and a null string
  // covers an empty attribute.
  for (const QString& value : {every, QStringLiteral("a\r\nb\t\"c\" <d> & 'e'"), QString()}) {
    QString expected;
    QXmlStreamWriter w(&expected);
    w.writeStartElement(QStringLiteral("Column"));
    w.writeAttribute(QStringLiteral("Value"), value);
    w.writeEndElement();
    // appendAttributeText writes only the escaped value, so the element and its quotes are put
    // around it by hand to match the writer's output.
    QString written = QStringLiteral("<Column Value=\"");
    historyxml::appendAttributeText(written, value);
    written += QStringLiteral("\"/>");
    // The message gives the length, which identifies the value without printing 65536 characters.
    EXPECT_EQ(written, expected) << value.size();
  }
  QString xml;
  Error err;
  ASSERT_TRUE(historyXml(*ency, filters("<Filter Name='Name' Value='nobody'/>"), &xml, &err)) << text(err);
  // Finding nothing is a success with an empty root element, unlike an unreadable filter, which
  // fails and leaves the text empty.
  EXPECT_EQ(xml, QStringLiteral("<History/>"));
}

// A filter that cannot be read answers nothing, changes nothing and says why.
TEST_F(HistoryQueryTest, AFilterThatCannotBeReadAnswersNothingAndChangesNothing) {
  const qint64 before = count(*ency, "SELECT count(*) FROM History");
  // The row count and the snapshot are both taken before the first bad filter and compared after
  // the last one, so a change made by any case is noticed.
  const QByteArray snapshot = storeSnapshot("history.qxe");
  // Numbers must be read whole and fit their range: "11x" and "12 OR 1=1" start with digits but
  // are refused, 99999999999 is above the 32-bit limit of 2147483647, and class 4 and data set 3
  // are one past the last value.
  const QList<QPair<const char*, QString>> cases = {
      {"empty text", ""},
      {"blanks", "  \r\n "},
      {"malformed", "<Filters><Filter Name='Name' Value='x'></Filters>"},
      {"not a filter document", "<History/>"},
      {"non-numeric class", filters("<Filter Name='Class' Value='Definition'/>")},
      {"class out of range", filters("<Filter Name='Class' Value='4'/>")},
      {"non-numeric type", filters("<Filter Name='Class' Value='3'/><Filter Name='Type' Value='11x'/>")},
      {"non-numeric id", filters("<Filter Name='Context' ID='12 OR 1=1'/>")},
      {"huge id", filters("<Filter Name='Context' ID='99999999999'/>")},
      {"non-numeric flag", filters("<Filter Name='Context' ActiveCR='yes'/>")},
      {"bad period", filters("<Filter Name='When' WithinLast='1 month'/>")},
      {"bad date", filters("<Filter Name='When' FromDate='yesterday'/>")},
      {"bad workspace", filters("<Filter Name='Where' FromWorkspace='1;DROP TABLE History'/>")},
      {"bad data set", filters("<Filter Name='DataSet' Value='3'/>")},
      {"huge pattern", filters("<Filter Name='Name' Value='" + QString(200000, 'a') + "'/>")},
  };
  for (const auto& [what, filter] : cases) {
    // The output starts with old text, so the check below proves that a failure clears it and a
    // caller cannot take it for an answer.
    QString xml = "stale";
    Error err;
    EXPECT_FALSE(historyXml(*ency, filter, &xml, &err)) << what;
    EXPECT_EQ(err.code, ErrorCode::InvalidValue) << what;
    EXPECT_FALSE(err.message.isEmpty()) << what;
    EXPECT_TRUE(xml.isEmpty()) << what;
  }
  EXPECT_EQ(count(*ency, "SELECT count(*) FROM History"), before);
  EXPECT_EQ(storeSnapshot("history.qxe"), snapshot);
}
