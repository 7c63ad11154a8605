// The services engine's report interpreter against an encyclopedia made for the test: the
// class clause, Current = T, name patterns with "*" and letter case, field conditions,
// defines, the report document, and the codes for no match and for scripts it cannot run.
#include "platform/engine/services/ReportScript.h"
#include "platform/engine/tests/StoreTestSupport.h"

#include "platform/engine/ImfCodes.h"

#include <QXmlStreamReader>

using namespace qx::engine;
using namespace qx::engine::test;

namespace {

// Sorting loosens the tie between the lists: names[i] and classes[i] need not belong to the same
// item once a document holds more than one.
struct Doc {
  QStringList columns;  // the schema's column names
  QStringList names;    // the "Name" value of each item, sorted
  QStringList classes;  // the "Class" value of each item, in document order
};

// Flattens a report by walking its start elements and reading attributes only, so nesting and
// attribute order go unchecked here. Item classes are accepted under two property names, because
// script() gives the "Class" column the legend "QXClassMarker" while a simple search writes it as
// "Class".
Doc readDocument(const QString& xml) {
  Doc d;
  QXmlStreamReader r(xml);
  while (!r.atEnd()) {
    // The condition itself advances the reader, so the continue cannot loop forever. Malformed XML
    // yields an Invalid token, after which atEnd() turns true and the loop ends.
    if (r.readNext() != QXmlStreamReader::StartElement) continue;
    if (r.name() == QLatin1String("QXColumn")) d.columns << r.attributes().value("Name").toString();
    if (r.name() == QLatin1String("QXProperty")) {
      const QString name = r.attributes().value("QXPrpName").toString();
      const QString value = r.attributes().value("QXPrpValue").toString();
      if (name == QLatin1String("Name")) d.names << value;
      if (name == QLatin1String("Class") || name == QLatin1String("QXClassMarker")) d.classes << value;
    }
  }
  // Reports broken XML, including an empty string, which ends prematurely. It has to be an EXPECT,
  // since gtest's fatal ASSERT macros cannot be used in a function that returns a value.
  EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
  // The default sort is case-sensitive and puts capitals first, so expected lists must be written
  // that way: "Customer" comes before "customer care".
  d.names.sort();
  return d;
}

// Builds a complete script around the given clauses, each on its own line inside the TABULAR
// block. An empty list leaves a SELECT without conditions, and ignoreCase = false only drops the
// IGNORECASE setting.
QString script(const QStringList& where, bool ignoreCase = true) {
  QString s = QStringLiteral("SETTING { DECIMALSEPARATOR \".\" }\r\nSETTING { LISTSEPARATOR \",\" }\r\n"
                             "SETTING { MEASUREMENT English }\r\n");
  if (ignoreCase) s += QStringLiteral("SETTING { IGNORECASE }\r\n");
  s += QStringLiteral("SETTING { REPORTFORMAT 4 }\r\n\tTABULAR 1\r\n\t{ \r\n"
                      "SELECT \"Name\" LEGEND \"Name\", \"Identity\" LEGEND \"Identity\", \"Type\" LEGEND \"Type\", "
                      "\"Class\" LEGEND \"QXClassMarker\" \r\n");
  for (const QString& w : where) s += w + QStringLiteral(" \r\n");
  return s + QStringLiteral("\t} ");
}

class ReportScriptTest : public ::testing::Test {
 protected:
  // Fills the store with names that overlap on purpose: "order" occurs in a diagram, a symbol and
  // two definitions, in both letter cases, so one pattern can tell class filters and case handling
  // apart. Changing a name here changes the expected lists of several tests.
  void SetUp() override {
    // One encyclopedia per test, also when the tests share a process.
    ency = newEncyclopedia(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".qxe");
    ASSERT_TRUE(ency);
    ModelStore& store = ency->store();
    define(store, kEntityDef, "Customer", {{"Description", "Someone who buys"}});
    define(store, kTaskDef, "customer care");
    define(store, kEntityDef, "Order");
    const qint32 review = define(store, kTaskDef, "Review Order");
    Error err;
    DiagramDocument process;
    ASSERT_TRUE(process.create(store, kProcessDiagram, "Order Process", &err)) << text(err);
    DiagramSymbol* check = process.addSymbol(store, kTaskSymbol, "Check order", &err);
    ASSERT_TRUE(check) << text(err);
    // Links the symbol to "Review Order" before the diagram is saved. This link is what makes that
    // definition, and no other, the answer for the current definitions of the process.
    check->definitionId = review;
    ASSERT_TRUE(process.addSymbol(store, kEndEvent, "Done", &err)) << text(err);
    ASSERT_TRUE(process.save(store, &err)) << text(err);
    processId = process.ddId();
    // A second diagram that is never passed as the current one. Its symbol "Elsewhere" must stay
    // out of the Current = T results, which would otherwise pass even if every symbol were
    // returned.
    DiagramDocument other;
    ASSERT_TRUE(other.create(store, kProcessDiagram, "Other", &err)) << text(err);
    ASSERT_TRUE(other.addSymbol(store, kTaskSymbol, "Elsewhere", &err)) << text(err);
    ASSERT_TRUE(other.save(store, &err)) << text(err);
  }

  std::unique_ptr<Encyclopedia> ency;
  qint32 processId = 0;
};

}  // namespace

TEST_F(ReportScriptTest, ScriptsSelectTheExpectedItems) {
  const QString byName = QStringLiteral("WHERE \"Name\" like ");
  const struct {
    const char* what;
    QString script;
    // Holds one name|value pair per line. With "#TEXT#|ustom" the pattern "*#TEXT#*" becomes
    // "*ustom*", which finds both "Customer" and "customer care"; a define the script does not
    // use, such as #NONE#, changes nothing.
    QString defines;
    bool current;
    qint32 rc;
    // Must be in the order readDocument sorts to. It stays empty for a non-zero code, where no
    // names are compared.
    QStringList names;
  } cases[] = {
      {"name anywhere, any case", script({byName + "\"*order*\""}), "", false, 0,
       {"Check order", "Order", "Order Process", "Review Order"}},
      {"letter case counts without IGNORECASE", script({byName + "\"*order*\""}, false), "", false, 0, {"Check order"}},
      {"capital pattern without IGNORECASE", script({byName + "\"*Order*\""}, false), "", false, 0,
       {"Order", "Order Process", "Review Order"}},
      {"pattern anchored at the start", script({byName + "\"c*\""}), "", false, 0, {"Check order", "Customer", "customer care"}},
      {"definitions only", script({"WHERE CLASS = Definition", byName + "\"*order*\""}), "", false, 0, {"Order", "Review Order"}},
      {"diagrams and symbols", script({"WHERE CLASS = Diagram, Symbol", byName + "\"*order*\""}), "", false, 0,
       {"Check order", "Order Process"}},
      {"no name clause: every item of the class", script({"WHERE CLASS = Diagram"}), "", false, 0, {"Order Process", "Other"}},
      {"current symbols", script({"WHERE CLASS = Symbol", "WHERE Current = T"}), "", true, 0, {"Check order", "Done"}},
      {"current definitions", script({"WHERE CLASS = Definition", "WHERE Current = T"}), "", true, 0, {"Review Order"}},
      {"current items without a current diagram", script({"WHERE CLASS = Symbol", "WHERE Current = T"}), "", false,
       IME_EMPTYREPORT, {}},
      {"type number", script({"WHERE CLASS = Definition", "WHERE \"Type Number\" = 30"}), "", false, 0, {"Customer", "Order"}},
      {"property equals", script({"WHERE \"Description\" = \"someone WHO buys\""}), "", false, 0, {"Customer"}},
      {"property like", script({"WHERE \"Description\" like \"*buys\""}), "", false, 0, {"Customer"}},
      {"defines are put in first", script({byName + "\"*#TEXT#*\""}), "#TEXT#|ustom\r\n#NONE#|x", false, 0,
       {"Customer", "customer care"}},
      {"nothing matches", script({byName + "\"*zzz*\""}), "", false, IME_EMPTYREPORT, {}},
      {"a braced GUID is one value", script({"WHERE \"Description\" = #G#"}), "#G#|{6F9619FF-8B86-D011-B42D-00C04FC964FF}",
       false, IME_EMPTYREPORT, {}},
      {"quotes and SQL in the pattern are only text", script({byName + "\"*'; DROP TABLE Entity; --*\""}), "", false,
       IME_EMPTYREPORT, {}},
      {"percent is no wildcard", script({byName + "\"*%*\""}), "", false, IME_EMPTYREPORT, {}},
      {"an unknown class", script({"WHERE CLASS = Widget"}), "", false, IME_INVALIDREPORT, {}},
      {"no TABULAR block", "SETTING { IGNORECASE }", "", false, IME_INVALIDREPORT, {}},
      {"two TABULAR blocks", script({}) + "\r\n" + script({}), "", false, IME_INVALIDREPORT, {}},
      {"an unknown statement", "SELECT * FROM Entity", "", false, IME_BADPARSE, {}},
      {"an unknown setting", "SETTING { PAGEWIDTH 80 }\r\nTABULAR 1 { SELECT \"Name\" }", "", false, IME_BADPARSE, {}},
      {"an open quote", "TABULAR 1 { SELECT \"Name }", "", false, IME_BADPARSE, {}},
      {"a block left open", "TABULAR 1 { SELECT \"Name\" WHERE CLASS = Symbol", "", false, IME_BADPARSE, {}},
      {"an operator outside the subset", "TABULAR 1 { SELECT \"Name\" WHERE \"Name\" > \"a\" }", "", false, IME_BADPARSE, {}},
  };
  for (const auto& c : cases) {
    // A marker value: when the run returns a non-zero code, the output must still hold it, which
    // shows that the interpreter leaves the caller's string alone.
    QString doc = QStringLiteral("untouched");
    // Passing 0 as the diagram id means that there is no current diagram, so Current = T then
    // selects nothing.
    const qint32 rc = runReportScript(*ency, c.script, c.defines, c.current ? processId : 0, &doc);
    EXPECT_EQ(rc, c.rc) << c.what;
    if (rc == 0) {
      EXPECT_EQ(readDocument(doc).names, c.names) << c.what;
    } else {
      EXPECT_EQ(doc, QStringLiteral("untouched")) << c.what;
    }
  }
  // The store is as it was.
  EXPECT_EQ(ency->store().find({kDiagramClass, 0, "", 0}).size(), 2);
}

TEST_F(ReportScriptTest, TheDocumentCarriesTheColumnsAndValues) {
  QString xml;
  ASSERT_EQ(runReportScript(*ency, script({"WHERE CLASS = Symbol", "WHERE \"Name\" like \"check*\""}), "", 0, &xml), 0);
  const Doc d = readDocument(xml);
  EXPECT_EQ(d.columns, QStringList({"Name", "Identity", "Type", "QXClassMarker"}));
  EXPECT_EQ(d.names, QStringList({"Check order"}));
  EXPECT_EQ(d.classes, QStringList({"Symbol"}));
  // Compares raw text because readDocument ignores structure: the item must follow its level
  // directly and carry DDID as its first attribute.
  EXPECT_TRUE(xml.contains("<QXLevel Number=\"1\"><QXItem DDID=\"")) << xml.toStdString();

  // FIELD aliases read their property under their legend.
  const QString fields = QStringLiteral(
      "Explicit off\r\nFIELD \"Desc\" { SOURCE PROPERTY \"Description\" LENGTH 80 TYPE CHARACTER LEGEND \"About\" }\r\n"
      "tabular 1 { SELECT \"Name\", \"Desc\" WHERE CLASS = Definition WHERE \"Name\" like \"Customer\" }");
  // The column must appear as "About", neither as the alias "Desc" nor as the property
  // "Description". The script also checks that a lower-case "tabular" is accepted.
  ASSERT_EQ(runReportScript(*ency, fields, "", 0, &xml), 0);
  EXPECT_EQ(readDocument(xml).columns, QStringList({"Name", "About"}));
  EXPECT_TRUE(xml.contains("QXPrpName=\"About\" QXPrpValue=\"Someone who buys\"")) << xml.toStdString();
}

// The cases pin down the filter numbers: 0 searches all three classes, 1 diagrams and symbols, 2
// definitions, 3 diagrams, 4 symbols. Text matches anywhere in a name whatever its case, even
// across a space, as "w o" does in "Review Order".
TEST_F(ReportScriptTest, SimpleSearchByClassFilter) {
  const struct {
    qint32 filter;
    QString text;
    qint32 rc;
    QStringList names;
  } cases[] = {
      {0, "ORDER", 0, {"Check order", "Order", "Order Process", "Review Order"}},
      {1, "order", 0, {"Check order", "Order Process"}},
      {2, "order", 0, {"Order", "Review Order"}},
      {3, "order", 0, {"Order Process"}},
      {4, "order", 0, {"Check order"}},
      {2, "w o", 0, {"Review Order"}},
      {2, "zzz", IME_EMPTYREPORT, {}},
      {9, "done", 0, {"Done"}},
  };
  for (const auto& c : cases) {
    QString xml;
    EXPECT_EQ(runSimpleSearch(*ency, c.text, c.filter, &xml), c.rc) << c.filter << c.text.toStdString();
    if (c.rc == 0) EXPECT_EQ(readDocument(xml).names, c.names) << c.filter << c.text.toStdString();
  }
}

// Checks each row against the store instead of fixed values. It relies on document order: a QXItem
// start loads the stored item, and the QXProperty elements after it are compared with that item.
TEST_F(ReportScriptTest, SimpleSearchRowsCarryTheStoredValues) {
  QString xml;
  ASSERT_EQ(runSimpleSearch(*ency, "order", 0, &xml), 0);
  QXmlStreamReader r(xml);
  int items = 0;
  // Declared outside the loop so that it survives from an item element to its properties, and
  // still holds the last row for the checks at the end.
  Item item;
  while (!r.atEnd()) {
    if (r.readNext() != QXmlStreamReader::StartElement) continue;
    const QXmlStreamAttributes a = r.attributes();
    if (r.name() == QLatin1String("QXItem")) {
      ++items;
      // A failed read has to stop the test, or the following properties would be compared with the
      // wrong item.
      ASSERT_TRUE(ency->store().read(a.value("DDID").toInt(), &item));
      EXPECT_EQ(a.value("Class").toInt(), item.itemClass);
      EXPECT_EQ(a.value("Type").toInt(), item.type);
    } else if (r.name() == QLatin1String("QXProperty")) {
      const QString column = a.value("QXPrpName").toString();
      const QString value = a.value("QXPrpValue").toString();
      const MetaType* type = ency->metamodel().type(item.itemClass, item.type);
      // A column not listed here expects "?", so a newly added column fails until it gets a
      // branch. Item classes 1 to 3 index the class names, and a type unknown to the metamodel
      // expects an empty string.
      const QString expected = column == "Name"          ? item.name
                               : column == "Identity"    ? QString::number(item.ddId)
                               : column == "Audit"       ? item.auditId
                               : column == "Update Date" ? item.updateDate
                               : column == "Type"        ? (type ? type->name : QString())
                               : column == "Class" ? QStringList({"", "Diagram", "Symbol", "Definition"}).value(item.itemClass)
                                                   : QStringLiteral("?");
      EXPECT_EQ(value, expected) << column.toStdString();
    }
  }
  EXPECT_FALSE(r.hasError());
  // Without this count a document with no rows would pass, as the loop would compare nothing.
  EXPECT_EQ(items, 4);
  // The loop would also accept an audit id or date that is empty in both store and document, so
  // the last row must show real values.
  EXPECT_EQ(item.auditId, QStringLiteral("ALICE"));
  EXPECT_FALSE(item.updateDate.isEmpty());
}
