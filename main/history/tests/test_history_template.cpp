// The filter template over the real string table and over tables whose names do not make a
// document; the history rows of the string table held to their fixed texts.
#include "main/history/HistoryFilterTemplate.h"
#include "main/history/tests/HistoryTestSupport.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainStrings.h"

#include "platform/xml/NamedNodeMap.h"
#include "platform/xml/NodeList.h"

#include <QHash>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

using TemplateTest = HistoryFilterTest;

// What one child of the root must look like. For a comment row the test compares the node type and
// the text and then moves on, so attributes and caption are left unread there.
struct Row {
  const char* node;  // a comment's text, or the Filter's Name
  bool comment;
  const char* attributes;  // every attribute after Name, in order
  const char* caption;     // nullptr: none
};
// Row i is compared with child i, so the order of the rows is part of what is tested. The lookup
// has to be by position: the last two rows are both named DataSet and differ in their captions and
// in InternalValue.
const Row kRows[] = {
    {"Partial name follows typical QX rules; empty = all, * = wild card", true, "", nullptr},
    {"Name", false, "Caption Value", "All or part of the name:"},
    {"Class always comes before Type. Type is not valid without a Class", true, "", nullptr},
    {"Class", false, "Caption InternalValue Value", "Class of object:"},
    {"Type", false, "Caption InternalValue Value", "Type of object:"},
    {"Specific objects for use by QXZW or Selected item context", true, "", nullptr},
    {"Context", false, "SelectedItem ActiveCR ID GUID", nullptr},
    {"WithinLast values yy-mm-dd non standard date format", true, "", nullptr},
    {"When", false, "Caption WithinLast FromDate ToDate", "When was it modified?"},
    {"Why", false, "Caption ChangeRequest", "Why was it modified?"},
    {"Where", false, "Caption CurrentWorkspace FromWorkspace ToWorkspace ToWorkspace2", "Where was it modified?"},
    {"DataSet", false, "Caption Value", "Current and Historic data?"},
    {"DataSet", false, "Caption InternalValue Value", "All, Current / Workspaces or history?"},
};

// Parses the template back into a tree and compares it node by node with kRows, so a failure
// points at one row and not at a long text.
TEST_F(TemplateTest, NineFiltersAndFourCommentsInOrderWithEmptyValuesAndFixedCaptions) {
  const QString text = WriteHistoryFilterTemplate();
  qx::xml::Document document = qx::xml::Document::create();
  // The rest of the test reads the parsed tree, so a text that does not load ends the test here
  // and is shown whole.
  ASSERT_TRUE(document.loadXML(text)) << text.toStdString();
  // The parse above accepts a text with or without an XML declaration, so its absence needs a
  // check of its own.
  EXPECT_FALSE(text.startsWith(QStringLiteral("<?xml")));
  const qx::xml::Node root = document.documentElement();
  EXPECT_EQ(root.nodeName(), QStringLiteral("Filters"));
  EXPECT_EQ(root.attributes().length(), 0);
  const qx::xml::NodeList children = root.childNodes();
  // This must stop the test on a mismatch: the loop uses the child's index in kRows, and a
  // fourteenth child would read past the end of its 13 rows.
  ASSERT_EQ(children.length(), int(std::size(kRows)));
  for (int i = 0; i < children.length(); ++i) {
    SCOPED_TRACE(i);
    const qx::xml::Node node = children.item(i);
    const Row& row = kRows[i];
    if (row.comment) {
      EXPECT_EQ(node.nodeType(), qx::xml::NodeType::Comment);
      EXPECT_EQ(node.nodeValue(), QString::fromUtf8(row.node));
      continue;
    }
    EXPECT_EQ(node.nodeName(), QStringLiteral("Filter"));
    EXPECT_FALSE(node.hasChildNodes());
    const qx::xml::NamedNodeMap attributes = node.attributes();
    QStringList names;
    for (int a = 0; a < attributes.length(); ++a) names << attributes.item(a).nodeName();
    // The whole list is compared, so order counts as well. "Caption Value" must give Name,
    // Caption, Value. With Name proved to come first, the loop below can start at 1.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Name")} + QString::fromUtf8(row.attributes).split(u' ')));
    EXPECT_EQ(node.getAttribute(QStringLiteral("Name")), QString::fromUtf8(row.node));
    for (int a = 1; a < attributes.length(); ++a) {
      const qx::xml::Node attribute = attributes.item(a);
      const bool isCaption = attribute.nodeName() == u"Caption";
      // Caption is the one attribute after Name that carries a text; the others must be present
      // but empty. The Context row has no Caption, so its null caption is not read when the names
      // match.
      EXPECT_EQ(attribute.nodeValue(), isCaption ? QString::fromUtf8(row.caption) : QString()) << attribute.nodeName().toStdString();
    }
  }
  // The text is the same on every call.
  EXPECT_EQ(WriteHistoryFilterTemplate(), text);
}

// A string table that answers the real texts except for the ids it overrides.
class OverridingStrings : public qx::com::Object {
  Q_OBJECT
 public:
  // Set this before the first lookup of an id that has no override. The reference also keeps the
  // real table alive while another object is registered in its place.
  qx::com::Ptr<qx::com::Object> real;
  QHash<qint32, QString> overrides;  // shipped ids
  // An override wins; any other id is passed on by name to the real table, so one spoilt name
  // leaves the rest of the template's texts as they are.
  Q_INVOKABLE QString GetLocalString(qint32 id) {
    return overrides.contains(id) ? overrides[id] : qx::com::call(real, "GetLocalString", {id}).toString();
  }
  // Answers from the same overrides, so a spoilt name is seen whichever of the two methods the
  // program asks.
  Q_INVOKABLE QString GetUSEnglishString(qint32 id) { return GetLocalString(id); }
};

// Spoils one text per case and expects an empty string from both the template writer and the
// filter. None of the calls stands in a try block, so an exception from one of them fails the test
// too.
TEST_F(TemplateTest, NamesThatMakeNoDocumentGiveAnEmptyTemplateAndFilter) {
  const struct {
    // The id as the main program numbers it; shipId turns it into the key that the overrides use.
    qint32 mainId;
    const char* text;
  } cases[] = {
      {kHistoryFilterName, "Filter Element"},  // not an XML name
      {kHistoryValueName, "1Value"},           // nor this
      {652, "wild -- card"},                   // no comment text
  };
  // Fetched before the class is registered anew below, so that each case forwards to this object
  // and not to the fake of an earlier case.
  const qx::com::Ptr<qx::com::Object> real = ResourceObject();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A new fake for each case, so the overrides do not add up and an empty result can be put down
    // to this one text.
    auto strings = qx::com::makePtr<OverridingStrings>();
    strings->real = real;
    strings->overrides.insert(shipId(c.mainId), QString::fromUtf8(c.text));
    // The old registration is removed first, then the fake takes over the class name. The factory
    // holds a reference to the fake and hands out that same object at each call.
    qx::com::unregisterClass(QStringLiteral("QXXRes.Resource"));
    qx::com::registerClass(QStringLiteral("QXXRes.Resource"), [strings] { return qx::com::Ptr<qx::com::Object>(strings); },
                           {}, qx::com::Instancing::GlobalMultiUse);
    EXPECT_EQ(WriteHistoryFilterTemplate(), QString());
    qx::com::put(filter, "xml", QString());
    EXPECT_EQ(qx::com::get(filter, "xml").toString(), QString());
  }
}

// The history rows of the string table, with the texts the filter document, the engine's
// history records and the column-layout file need (main-program ids).
TEST_F(TemplateTest, HistoryStringsHaveTheirFixedTexts) {
  const struct {
    qint32 id;
    const char* text;
  } rows[] = {
      {56328, "Filters"}, {56329, "Filter"}, {56337, "Name"}, {56331, "Caption"}, {56334, "Value"},
      {56333, "InternalValue"}, {56363, "Class"}, {56332, "Type"}, {56353, "Context"}, {56352, "SelectedItem"},
      {56354, "ActiveCR"}, {56358, "ID"}, {56359, "GUID"}, {56360, "When"}, {56348, "WithinLast"},
      {56349, "FromDate"}, {56350, "ToDate"}, {56361, "Why"}, {56351, "ChangeRequest"}, {56362, "Where"},
      {56355, "CurrentWorkspace"}, {56356, "FromWorkspace"}, {56357, "ToWorkspace"}, {56445, "ToWorkspace2"},
      {56446, "DataSet"},
      {652, "Partial name follows typical QX rules; empty = all, * = wild card"},
      {653, "Class always comes before Type. Type is not valid without a Class"},
      {654, "Specific objects for use by QXZW or Selected item context"},
      {655, "WithinLast values yy-mm-dd non standard date format"},
      {56336, "Column"}, {56344, "Record"}, {56346, "RecordNumber"},
      {56365, "AuditID"}, {56366, "Date"}, {56367, "ChangeKind"}, {56368, "Workspace"},
      {56369, "ChangeRequestName"}, {56375, "Version"}, {56379, "QXGUID"}, {56440, "ChangeRequestLink"},
      {56441, "ChangeRequestID"}, {56443, "MergeOption"}, {56447, "MergeSide"}, {56448, "MergeChange0"},
      {56449, "MergeChange1"}, {56452, "MergeCount"},
      {56335, "ObjectHistoryColumns"}, {56377, "LayoutVersion"}, {56345, "Width"}, {56340, "Visible"},
      {56341, "Sort"}, {656, "Object history column layout"},
  };
  // Both lookups must give the same fixed text. The id is printed with a failure because the loop
  // sets no trace.
  for (const auto& row : rows) {
    EXPECT_EQ(LocalString(row.id), QString::fromUtf8(row.text)) << row.id;
    EXPECT_EQ(USEnglishString(row.id), QString::fromUtf8(row.text)) << row.id;
  }
  // These two are held to being present; their wording is left open.
  EXPECT_FALSE(LocalString(648).isEmpty());
  EXPECT_FALSE(LocalString(649).isEmpty());
}

}  // namespace
}  // namespace qx::main::test

#include "test_history_template.moc"
