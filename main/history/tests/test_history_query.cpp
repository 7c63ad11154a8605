// HistoryFilter's history queries as macros call them: the engine's history XML with every
// Column renamed, each record enriched with its workspace name and the stored properties of its
// version, one version's record XML, the escaping of its values, and the log lines of each
// step. The services engine's answer and the property-history reader are small fakes here;
// the engine's own names are compared with the string table's.
#include "main/history/HistoryFilter.h"
#include "main/history/HistoryFilterTemplate.h"
#include "main/history/tests/HistoryTestSupport.h"

#include "main/infrastructure/MainStrings.h"

#include "platform/com/ClassRegistry.h"
#include "platform/engine/HistoryQuery.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

using qx::com::call;
using qx::com::put;

// SetUp registers FakeReader under this class id, so a reader created by the id during a test is
// the fake.
constexpr char kReaderClass[] = "{5506F481-61D7-4D41-94E4-347C4DE4F911}";

// The stored versions the fake reader knows, by "workspace/guid/version".
struct StoredVersion {
  // The reader call returns this value when the version is found. An unknown version returns 0
  // instead, so an entry left at its default counts as a successful read.
  qint32 result = 1;
  QString name;
  QString memo;
};
// The reader objects are made by the registered factory, so a test holds no pointer to them.
// Function statics let the test fill the versions beforehand and the reader find them later.
std::map<QString, StoredVersion>& storedVersions() {
  static std::map<QString, StoredVersion> versions;
  return versions;
}
QStringList& readerCalls() {
  static QStringList calls;
  return calls;
}

// Answers from storedVersions() and notes each request in readerCalls(), so a test can check which
// workspace, GUID and version were really asked for.
class FakeReader : public qx::com::Object {
  Q_OBJECT
 public:
  // Q_INVOKABLE makes the method callable by name at run time. The unnamed parameters are ignored;
  // name and text are the outputs, and the last two references are left as the caller set them.
  Q_INVOKABLE qint32 PropertyHistoryVersion(const QVariant&, const QString&, qint32& ws, const QVariant&,
                                            const QString& guid, qint32& version, QString& name, QString& text,
                                            qint32&, qint32&) {
    const QString key = QStringLiteral("%1/%2/%3").arg(ws).arg(guid).arg(version);
    // Noted before the lookup, so a request for a version that is not stored shows up in the list
    // as well.
    readerCalls() << key;
    const auto it = storedVersions().find(key);
    // A miss leaves name and text untouched; the return value 0 is the only sign of it.
    if (it == storedVersions().end()) return 0;
    name = it->second.name;
    text = it->second.memo;
    return it->second.result;
  }
};

// Stands in for the services engine: a test puts the engine's XML into answer and afterwards reads
// from filterSeen which filter text arrived.
class HistoryQueryServices : public ActiveRequestServices {
  Q_OBJECT
 public:
  QString answer;
  QString filterSeen;
  // Both the return value and rc report 0, so a query that fails in these tests fails because of
  // the answer's content, not because of the engine call.
  Q_INVOKABLE qint32 QueryObjectHistory(const QString& filter, QString& history, qint32& rc) {
    filterSeen = filter;
    history = answer;
    rc = 0;
    return 0;
  }
};

// Joins a filter to the fake engine and the fake reader, with logging on. GoogleTest builds a new
// fixture object for each test, so each test has its own directory and starts with an empty log.
class HistoryQueryTest : public HistoryFilterTest {
 protected:
  void SetUp() override {
    HistoryFilterTest::SetUp();
    state().gServicesEngine = engine;
    qx::com::registerClass(QStringLiteral("QXTest.PropertyHistoryReader"),
                           [] { return qx::com::makePtr<FakeReader>(); }, QUuid(QString::fromLatin1(kReaderClass)));
    // These two are process-wide statics, so entries from an earlier test would otherwise still be
    // found or counted here.
    storedVersions().clear();
    readerCalls().clear();
    // The clock must stand still at this time, because logLines() cuts off exactly this stamp:
    // 14:05:09 is written as 2:05:09 PM.
    setClock(QDateTime(QDate(2024, 3, 10), QTime(14, 5, 9)));
    put(filter, "LogFile", dir.filePath(QStringLiteral("HistoryAPI.log")));
    put(filter, "Logging", true);
  }
  void TearDown() override {
    qx::com::unregisterClass(QStringLiteral("QXTest.PropertyHistoryReader"));
    HistoryFilterTest::TearDown();
  }
  // The log's entries without their time stamps (an entry may hold line breaks itself).
  QStringList logLines() const {
    QFile f(dir.filePath(QStringLiteral("HistoryAPI.log")));
    if (!f.open(QIODevice::ReadOnly)) return {};
    // The stamp has to match the time set in SetUp. With any other time the check below fails and
    // the split finds no boundaries.
    const QString stamp = QStringLiteral("3/10/2024 2:05:09 PM\t");
    QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.startsWith(stamp) && text.endsWith(QStringLiteral("\r\n"))) << text.toStdString();
    // Removes the first stamp and the final line break, which the split does not consume. A line
    // break ends an entry only when a stamp follows: stamp, "A\r\nB", break, stamp, "C", break
    // gives the two entries "A\r\nB" and "C".
    text = text.mid(stamp.size()).chopped(2);
    return text.split(QStringLiteral("\r\n") + stamp);
  }
  // Goes through call() by method name, the way a macro reaches the filter, rather than through
  // the C++ method.
  QString history(bool withProperties) { return call(filter, "GetHistoryAsXML", {withProperties}).toString(); }
  QString record(const QString& ws, const QString& guid, const QString& version) {
    return call(filter, "GetHistoryRecordAsXML", {ws, guid, version}).toString();
  }

  QTemporaryDir dir;
  qx::com::Ptr<HistoryQueryServices> engine = qx::com::makePtr<HistoryQueryServices>();
};

// Serialised text without line feeds, for comparing.
QString flat(QString text) { return text.remove(u'\n'); }

TEST_F(HistoryQueryTest, ColumnsBecomeQXPropertiesAndAnAnswerThatDoesNotParseGivesEmpty) {
  struct Case {
    const char* column;
    const char* property;
  };
  // When a Column has both Value and InternalValue, the one written first supplies QXPrpValue:
  // here InternalValue comes first and gives "raw", while the next test has Value first and gets
  // "v". Name is put first wherever it stood, an attribute such as Extra is dropped, and child
  // elements are kept.
  const Case cases[] = {
      {"<Column Name='Version' Value='3'/>", "<QXProperty QXPrpName=\"Version\" QXPrpValue=\"3\"/>"},
      {"<Column Name='ID' InternalValue='7'/>", "<QXProperty QXPrpName=\"ID\" QXPrpValue=\"7\"/>"},
      {"<Column InternalValue='raw' Name='Date' Value='shown'/>",
       "<QXProperty QXPrpName=\"Date\" QXPrpValue=\"raw\"/>"},
      {"<Column Name='Class' Value='1' Extra='x'><Note>n</Note></Column>",
       "<QXProperty QXPrpName=\"Class\" QXPrpValue=\"1\"><Note>n</Note></QXProperty>"},
  };
  for (const Case& c : cases) {
    // Kind on the Record and the Other element show that whatever is not a Column passes through
    // unchanged.
    engine->answer = QStringLiteral("<History><Record Kind='k'>%1<Other A='b'/></Record></History>")
                         .arg(QString::fromLatin1(c.column));
    // Compares only what follows the XML declaration; the next test covers the declaration and the
    // line feeds.
    EXPECT_EQ(flat(history(false)).section(QStringLiteral("?>"), -1),
              QStringLiteral("<History><Record Kind=\"k\">%1<Other A=\"b\"/></Record></History>")
                  .arg(QString::fromLatin1(c.property)))
        << c.column;
  }
  EXPECT_EQ(engine->filterSeen, qx::com::get(filter, "xml").toString());
  // Neither element is closed, so the answer cannot be parsed. The query gives an empty string
  // with and without stored properties.
  engine->answer = QStringLiteral("<History><Record>");
  EXPECT_EQ(history(false), QString());
  EXPECT_EQ(history(true), QString());
  const QStringList lines = logLines();
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.first(), QStringLiteral("GetHistoryAsXML: Filter\r\n") + engine->filterSeen);
  // The bracket picks the entries that carry an error number, such as "GetHistoryAsXML: (91) ",
  // from plain ones such as "GetHistoryAsXML: Filter". Two entries match the two failed queries,
  // so the good cases before them logged no such error.
  EXPECT_TRUE(lines.filter(QStringLiteral("RenameNodes: (")).size() == 2) << lines.join(u'|').toStdString();
}

// Answers of plain elements are renamed in one pass and written as the XML library writes the
// renamed document; others (a comment, CDATA, a namespace) go through the library. Both give the
// library's escaping: entities and character references in attributes, raw text beyond ASCII
// (CDATA, which the stylesheet copies as text, is written as text).
TEST_F(HistoryQueryTest, RenamedAnswersAreWrittenAsTheXMLLibraryWritesThem) {
  struct Case {
    const char* answer;
    const char* renamed;
  };
  // In the attribute, the literal tab and the literal line break each become one space, while
  // &#10; and &#9; stay references. In text, CR LF becomes LF, &#13; stays a reference, quotes
  // stay raw, and &#x1F600; is written as the character itself.
  const Case cases[] = {
      {"<?xml version='1.0' encoding='UTF-8'?><History a='1'><Record K='x&amp;y&#10;z&#9;\xc3\xa9 a\tb\r\nc'>"
       "<Column Value='v' Name='N' InternalValue='i'/><X>t &lt;&gt;&amp; \"' \xe4\xb8\xad&#13;x\r\ny]]&gt;&#x1F600;"
       "<Column Name='in' Value='n'/></X></Record><Record/></History>\n",
       "<History a=\"1\"><Record K=\"x&amp;y&#10;z&#9;\xc3\xa9 a b c\"><QXProperty QXPrpName=\"N\" QXPrpValue=\"v\"/>"
       "<X>t &lt;&gt;&amp; \"' \xe4\xb8\xad&#13;x\ny]]&gt;\xf0\x9f\x98\x80<QXProperty QXPrpName=\"in\" QXPrpValue=\"n\"/>"
       "</X></Record><Record/></History>"},
      {"<History><Record><X><![CDATA[a<]]></X></Record></History>",
       "<History><Record><X>a&lt;</X></Record></History>"},
      {"<History><Record><!-- c --><Column Name='N' Value='&lt;'/></Record></History>",
       "<History><Record><!-- c --><QXProperty QXPrpName=\"N\" QXPrpValue=\"&lt;\"/></Record></History>"},
  };
  // Compared without flat(), so the declaration, which loses its encoding, and the single line
  // feed at the end count too.
  for (const Case& c : cases) {
    engine->answer = QString::fromUtf8(c.answer);
    EXPECT_EQ(history(false), QStringLiteral("<?xml version=\"1.0\"?>\n") + QString::fromUtf8(c.renamed) + u'\n')
        << c.answer;
  }
}

TEST_F(HistoryQueryTest, RecordsGainTheirWorkspaceNameAndStoredPropertiesInMemoOrder) {
  ency->tree = QStringLiteral(
      "<Workspaces><Workspace ID='0' Name='Main'><Workspace ID='4' Name='Branch &amp; Co'/></Workspace></Workspaces>");
  // Each [[[name]]] line starts a block. The break before the next header belongs to the header,
  // so Note becomes "first\r\nsecond" with its inner break kept, and Size becomes "10".
  storedVersions()[QStringLiteral("4/G1/2")] = {1, QStringLiteral("Order"),
                                                QStringLiteral("[[[Note]]]\r\nfirst\r\nsecond\r\n[[[Size]]]\r\n10")};
  // A stored name with a control character, which XML cannot hold.
  storedVersions()[QStringLiteral("4/G2/1")] = {1, QStringLiteral("Bad\x01name"), QStringLiteral("[[[A]]]\r\nx")};
  engine->answer = QStringLiteral(
      "<History>"
      "<Record><Column Name='QXGUID' Value='G1'/><Column Name='Workspace' Value='4'/><Column Name='Version' Value='2'/></Record>"
      "<Record><Column Name='QXGUID' Value='G2'/><Column Name='Version' Value='1'/></Record>"
      "</History>");
  qx::xml::Document answer = qx::xml::Document::create();
  ASSERT_TRUE(answer.loadXML(history(true)));
  const qx::xml::NodeList records = answer.documentElement().childNodes();
  ASSERT_EQ(records.length(), 2);
  QStringList first;
  for (const qx::xml::Node& p : records.item(0).childNodes())
    first << p.getAttribute(QStringLiteral("QXPrpName")) + u'=' + p.getAttribute(QStringLiteral("QXPrpValue"));
  // A record's own columns come first, then the workspace name, then the stored properties. The
  // tree's name parses to "Branch & Co", yet the parsed answer still holds the entity text, so the
  // name was escaped once more than the XML library does by itself.
  EXPECT_EQ(first, (QStringList{"QXGUID=G1", "Workspace=4", "Version=2", "WorkspaceName=Branch &amp; Co",
                                "Note=first\r\nsecond", "Size=10"}));
  // The second record reuses the workspace of the first.
  EXPECT_EQ(readerCalls(), (QStringList{"4/G1/2", "4/G2/1"}));
  // A record without stored properties keeps its own properties and its workspace name; the
  // name that XML cannot hold is logged with the memo text.
  EXPECT_EQ(records.item(1).childNodes().length(), 3);
  const QStringList failed = logLines().filter(QStringLiteral("FormatHistoryRecord: ("));
  ASSERT_EQ(failed.size(), 1);
  EXPECT_TRUE(failed[0].startsWith(QStringLiteral("FormatHistoryRecord: (-2147467259) "))) << failed[0].toStdString();
  EXPECT_TRUE(failed[0].endsWith(QStringLiteral("\r\n[[[A]]]\r\nx")));

  // The tree is read once: a later rename does not show.
  ency->tree.replace(QStringLiteral("Branch &amp; Co"), QStringLiteral("Renamed"));
  // The same filter object is asked again. Index 3 is the workspace name, behind the record's own
  // three columns.
  ASSERT_TRUE(answer.loadXML(history(true)));
  EXPECT_EQ(answer.documentElement().firstChild().childNodes().item(3).getAttribute(QStringLiteral("QXPrpValue")),
            QStringLiteral("Branch &amp; Co"));
}

TEST_F(HistoryQueryTest, ARecordWithoutQXPrpNameFailsTheQueryAndUnknownWorkspacesGiveAnEmptyName) {
  ency->tree = QStringLiteral("<Workspaces><Workspace ID='0' Name='Main'/></Workspaces>");
  engine->answer = QStringLiteral("<History><Record><Column Name='Workspace' Value='9'/></Record></History>");
  qx::xml::Document answer = qx::xml::Document::create();
  ASSERT_TRUE(answer.loadXML(history(true)));
  // The last child would be the Workspace column with the value 9 if no name had been added, so
  // the empty value shows that the property is there without a text.
  EXPECT_EQ(answer.documentElement().firstChild().lastChild().getAttribute(QStringLiteral("QXPrpValue")), QString());
  engine->answer = QStringLiteral("<History><Record><Plain/></Record></History>");
  // One record child without the name attribute empties the whole answer, not just that record.
  EXPECT_EQ(history(true), QString());
  const QStringList lines = logLines();
  // The single entry comes from workspace 9 in the first query; the second query adds none.
  EXPECT_EQ(lines.filter(QStringLiteral("GetWorkspaceName: (")).size(), 1);
  EXPECT_TRUE(lines.filter(QStringLiteral("GetWorkspaceName: (")).value(0).endsWith(QStringLiteral("\tWorkspace=9")));
  EXPECT_TRUE(lines.last().startsWith(QStringLiteral("GetHistoryAsXML: (91) "))) << lines.last().toStdString();
}

// A filter whose record reader answers a text that does not parse for one GUID, as a client's
// derived filter may.
class BrokenRecordFilter : public HistoryFilter {
  Q_OBJECT
 public:
  QString brokenGuid, brokenText;
  // GetHistoryAsXML fetches each record through this virtual method, which is why an override can
  // spoil one record and leave the others to the base class.
  QString GetHistoryRecordAsXML(const QString& ws, const QString& guid, const QString& version) override {
    if (guid == brokenGuid) return brokenText;
    return HistoryFilter::GetHistoryRecordAsXML(ws, guid, version);
  }
};

TEST_F(HistoryQueryTest, ARecordXMLThatDoesNotParseIsLoggedAndSkippedWhileTheOthersAreEnriched) {
  ency->tree = QStringLiteral("<Workspaces><Workspace ID='0' Name='Main'/></Workspaces>");
  for (const char* guid : {"G1", "G3"})
    storedVersions()[QStringLiteral("0/%1/1").arg(QLatin1String(guid))] = {
        1, QStringLiteral("N"), QStringLiteral("[[[A]]]\r\na\r\n[[[B]]]\r\nb\r\n[[[C]]]\r\nc")};
  // G2 and G3 name neither workspace nor version. G3's properties are stored under "0/G3/1", so
  // finding them means that the version, like the workspace, carries over from G1.
  engine->answer = QStringLiteral(
      "<History>"
      "<Record><Column Name='QXGUID' Value='G1'/><Column Name='Workspace' Value='0'/><Column Name='Version' Value='1'/></Record>"
      "<Record><Column Name='QXGUID' Value='G2'/></Record>"
      "<Record><Column Name='QXGUID' Value='G3'/></Record>"
      "</History>");
  // This is a second filter object, so the fixture's settings do not apply to it. It gets the same
  // log file, which lets logLines() read its entries.
  const auto broken = qx::com::makePtr<BrokenRecordFilter>();
  broken->brokenGuid = QStringLiteral("G2");
  broken->brokenText = QStringLiteral("<ROOT>\n<QXProperty QXPrpName='x'>");
  broken->setLogFile(dir.filePath(QStringLiteral("HistoryAPI.log")));
  broken->setLogging(true);
  broken->setXml(qx::com::get(filter, "xml").toString());

  qx::xml::Document answer = qx::xml::Document::create();
  ASSERT_TRUE(answer.loadXML(call(broken, "GetHistoryAsXML", {true}).toString()));
  const auto names = [](const qx::xml::Node& record) {
    QStringList out;
    for (const qx::xml::Node& p : record.childNodes()) out << p.getAttribute(QStringLiteral("QXPrpName"));
    return out;
  };
  const qx::xml::NodeList records = answer.documentElement().childNodes();
  ASSERT_EQ(records.length(), 3);
  // Every stored property arrives, in memo order, behind the workspace name; the record whose
  // XML does not parse keeps its own properties and its workspace name (reused from the first).
  EXPECT_EQ(names(records.item(0)), (QStringList{"QXGUID", "Workspace", "Version", "WorkspaceName", "A", "B", "C"}));
  EXPECT_EQ(names(records.item(1)), (QStringList{"QXGUID", "WorkspaceName"}));
  EXPECT_EQ(names(records.item(2)), (QStringList{"QXGUID", "WorkspaceName", "A", "B", "C"}));

  // Parsing the same text here yields the reason and position to expect, so the test does not
  // depend on the library's wording.
  qx::xml::Document expected = qx::xml::Document::create();
  ASSERT_FALSE(expected.loadXML(broken->brokenText));
  const qx::xml::ParseError error = expected.parseError();
  EXPECT_EQ(error.line, 2);
  const QStringList lines = logLines();
  const qsizetype at = lines.indexOf(QStringLiteral("Error:") + error.reason);
  ASSERT_GE(at, 0) << lines.join(u'|').toStdString();
  // The three entries after the reason are read next, so index at + 3 must exist.
  ASSERT_LT(at + 3, lines.size());
  EXPECT_EQ(lines.mid(at + 1, 3), (QStringList{QStringLiteral("Line:%1").arg(error.line),
                                               QStringLiteral("LinePos:%1").arg(error.linepos), broken->brokenText}));
  // The parse failure is dealt with per record and does not surface as an error of the query
  // itself.
  EXPECT_TRUE(lines.filter(QStringLiteral("GetHistoryAsXML: (")).isEmpty()) << lines.join(u'|').toStdString();
}

TEST_F(HistoryQueryTest, ARecordReadsOneStoredVersionAndLogsWhatFails) {
  // Text before the first header is dropped, and so is the line break that ends the last block.
  // Two stands before One to show that memo order is kept, not name order.
  storedVersions()[QStringLiteral("0/G/3")] = {1, QStringLiteral("A&B"),
                                               QStringLiteral("ignored[[[Two]]]\r\nline 1\r\nline 2\r\n[[[One]]]\r\n<x>\r\n")};
  storedVersions()[QStringLiteral("0/G/4")] = {1, QStringLiteral("Empty"), QString()};
  // A memo without blocks still gives a ROOT element with no children, whereas the empty memo of
  // version 4 gives an empty string.
  storedVersions()[QStringLiteral("0/G/5")] = {1, QStringLiteral("Plain"), QStringLiteral("no blocks")};
  qx::xml::Document doc = qx::xml::Document::create();
  // An empty workspace is read as 0, which finds "0/G/3" and appears as WorkspaceID=0; the log
  // line keeps the argument as it was passed.
  ASSERT_TRUE(doc.loadXML(record("", "G", "3")));
  const qx::xml::Node root = doc.documentElement();
  EXPECT_EQ(root.nodeName(), QStringLiteral("ROOT"));
  QStringList attributes;
  for (qint32 i = 0; i < root.attributes().length(); ++i)
    attributes << root.attributes().item(i).nodeName() + u'=' + root.attributes().item(i).nodeValue();
  // The name comes back as plain "A&B", without the second escaping that the property values get.
  EXPECT_EQ(attributes, (QStringList{"WorkspaceID=0", "GUID=G", "Version=3", "Name=A&B"}));
  ASSERT_EQ(root.childNodes().length(), 2);
  EXPECT_EQ(root.firstChild().getAttribute(QStringLiteral("QXPrpName")), QStringLiteral("Two"));
  EXPECT_EQ(root.firstChild().getAttribute(QStringLiteral("QXPrpValue")), QStringLiteral("line 1\r\nline 2"));
  // Escaped twice: the reader gets the entity text.
  EXPECT_EQ(root.lastChild().getAttribute(QStringLiteral("QXPrpValue")), QStringLiteral("&lt;x&gt;"));
  EXPECT_EQ(record("0", "G", "4"), QString());
  ASSERT_TRUE(doc.loadXML(record("0", "G", "5")));
  EXPECT_FALSE(doc.documentElement().hasChildNodes());
  // Version 6 is not stored, so the reader returns 0, and that is logged as its return value. The
  // next two calls pass text where a number is needed and log error 13 instead.
  EXPECT_EQ(record("0", "G", "6"), QString());
  EXPECT_EQ(record("0", "G", "x"), QString());
  EXPECT_EQ(record("ws", "G", "1"), QString());
  const QStringList lines = logLines();
  EXPECT_EQ(lines.first(), QStringLiteral("GetHistoryRecordAsXML: GUID=G\tWorkspace=\tVersion=3"));
  EXPECT_TRUE(lines.contains(QStringLiteral("PropertyHistoryVersion: Returned 0")));
  EXPECT_EQ(lines.filter(QStringLiteral("GetHistoryRecordAsXML: (13) ")).size(), 2) << lines.join(u'|').toStdString();
}

// A tab is dropped like the other control characters, while CR and LF stay. An ampersand is
// escaped even when it already begins an entity, so escaping a text twice changes it again.
// Apostrophes are left alone.
TEST(HistoryEscape, EscapesMarkupAndDropsControlCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {"a<b>c&d\"e\"\tf", "a&lt;b&gt;c&amp;d&quot;e&quot;f"},
      {"&amp;", "&amp;amp;"},
      {"it's\r\nok\x01\x1f", "it's\r\nok"},
      {"", ""},
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(HistoryFilter::EscapeXMLText(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

// The names exist twice, as engine constants and as string table texts, and the compiler does not
// tie them together. Changing one side alone fails here, with the string's id in the message.
TEST_F(HistoryFilterTest, TheEnginesHistoryNamesAreTheStringTablesTexts) {
  namespace h = qx::engine::historyxml;
  const std::pair<qint32, const char*> names[] = {
      {kHistoryRecordName, h::kRecord},         {kHistoryColumnName, h::kColumn},
      {kHistoryNameName, h::kName},             {kHistoryValueName, h::kValue},
      {kHistoryInternalValueName, h::kInternalValue}, {kHistoryWorkspaceField, h::kWorkspace},
      {kHistoryVersionField, h::kVersion},      {kHistoryGuidField, h::kGuid},
  };
  for (const auto& [id, engineName] : names) EXPECT_EQ(LocalString(id), QString::fromLatin1(engineName)) << id;
}

}  // namespace
}  // namespace qx::main::test

#include "test_history_query.moc"
