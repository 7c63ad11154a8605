// XPath selection: plain and prefixed queries, errors, and what the declaration does not add.
#include "platform/xml/Document.h"
#include "platform/xml/NodeList.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace qx::xml;

namespace {

// Uses EXPECT because the fatal ASSERT macros work only in functions that return void. After a
// failed parse the test therefore goes on with the document as it is.
Document loaded(const QString& text) {
  Document d = Document::create();
  EXPECT_TRUE(d.loadXML(text)) << d.parseError().reason.toStdString();
  d.setProperty("SelectionLanguage", "XPath");
  return d;
}

// Keeps the order of the list, so a comparison checks document order as well as which nodes were
// found.
QStringList ids(const NodeList& list) {
  QStringList out;
  for (const Node& n : list) out << n.getAttribute("ID");
  return out;
}

}  // namespace

TEST(XmlSelection, SelectsWithXPathFromDocumentsAndNodes) {
  Document d = loaded(
      "<Tree><Workspace ID=\"1\" Name=\"Main\"><Workspace ID=\"2\" Name=\"Child\"/></Workspace>"
      "<Workspace ID=\"3\" Name=\"Other &amp; more\"/></Tree>");
  // Document order puts the nested 2 between 1 and 3.
  EXPECT_EQ(ids(d.selectNodes("//Workspace")), QStringList({"1", "2", "3"}));
  EXPECT_EQ(d.selectSingleNode("//Workspace[@ID='3']").getAttribute("Name"), "Other & more");
  // No match gives a null node; only a faulty expression raises.
  EXPECT_TRUE(d.selectSingleNode("//Workspace[@ID='9']").isNull());
  // Two nodes match, 1 and 3, and the first in document order is taken.
  Node main = d.selectSingleNode("/Tree/Workspace");
  EXPECT_EQ(ids(main.selectNodes("Workspace")), QStringList({"2"}));
  EXPECT_EQ(ids(main.selectNodes("./*")), QStringList({"2"}));
  // The step up leads to Tree, whose descendants are 1, 2 and 3; the predicate then removes 2. A
  // relative query may thus leave the subtree of its node.
  EXPECT_EQ(ids(main.selectNodes("..//Workspace[@ID != 2]")), QStringList({"1", "3"}));
  EXPECT_EQ(d.selectSingleNode("//Workspace[@ID='2']/@Name").text(), "Child");
  // No element has a ToolID. Comparing a missing attribute is false in XPath, not an error, so the
  // three elements with an ID remain and Tree drops out.
  EXPECT_EQ(d.selectNodes("//*[@ID != 0 or @ToolID != 0]").length(), 3);
}

TEST(XmlSelection, PrefixedQueriesUseSelectionNamespaces) {
  Document d = loaded(
      "<report xmlns=\"urn:report\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
      "<QXLink xlink:type=\"simple\" xlink:href=\"sub.xml\"/><QXLink xlink:type=\"extended\"/></report>");
  // Without the property the default namespace cannot be named, and an unknown prefix is an error.
  EXPECT_EQ(d.selectNodes("//QXLink").length(), 0);
  EXPECT_THROW(d.selectNodes("//r:QXLink"), Error);
  // The prefixes belong to the queries alone and need not be those of the document: l here stands
  // for what the text calls xlink.
  d.setProperty("SelectionNamespaces", "xmlns:r='urn:report' xmlns:l='http://www.w3.org/1999/xlink'");
  NodeList links = d.selectNodes("//r:QXLink[@l:type='simple']");
  ASSERT_EQ(links.length(), 1);
  // Attribute access goes by the name as written in the document, so here xlink is used and not l.
  EXPECT_EQ(links.item(0).getAttribute("xlink:href"), "sub.xml");
  EXPECT_EQ(d.selectSingleNode("/r:report/r:QXLink[2]/@l:type").text(), "extended");
  // Nodes keep using the document's current declarations.
  Node root = d.documentElement();
  d.setProperty("SelectionNamespaces", "xmlns:z='urn:report'");
  // The node was fetched while r and l were declared, yet z resolves.
  EXPECT_EQ(root.selectNodes("z:QXLink").length(), 2);
}

// The list mixes broken syntax, an undeclared prefix, an empty expression, and valid expressions
// whose result is a number or a string. The caller gets InvalidXPath for all of them.
TEST(XmlSelection, ExpressionsThatSelectNoNodesRaise) {
  Document d = loaded("<a><b/></a>");
  for (const char* expr : {"//b[", "count(//b)", "//b/@", "unknown:b", "string(/a)", ""}) {
    try {
      d.selectNodes(QString::fromUtf8(expr));
      ADD_FAILURE() << expr;
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), Error::InvalidXPath) << expr;
      EXPECT_FALSE(e.message().isEmpty());
    }
  }
}

// The declaration counts as a child when walking the tree, giving three children, but XPath has no
// such node, so queries begin at the instruction named keep.
TEST(XmlSelection, TheDeclarationIsAChildButNotSelectable) {
  Document d = loaded("<?xml version=\"1.0\"?><?keep me?><a/>");
  EXPECT_EQ(d.childNodes().length(), 3);
  EXPECT_EQ(d.firstChild().nodeName(), "xml");
  NodeList pis = d.selectNodes("/processing-instruction()");
  ASSERT_EQ(pis.length(), 1);
  EXPECT_EQ(pis.item(0).nodeName(), "keep");
  EXPECT_EQ(d.selectSingleNode("/node()").nodeName(), "keep");
  EXPECT_EQ(d.xml(), "<?xml version=\"1.0\"?>\n<?keep me?>\n<a/>\n");
}

// Each appendChild takes an x out of from, so a list that followed the tree would shrink under the
// loop and skip nodes. The snapshot still holds 3 afterwards, when the query itself would find
// none.
TEST(XmlSelection, ListsAreSnapshotsSoMovingEveryChildWorks) {
  Document d = loaded("<r><from><x i=\"1\"/><x i=\"2\"/><x i=\"3\"/></from><to/></r>");
  Node to = d.selectSingleNode("//to");
  NodeList xs = d.selectNodes("//from/x");
  for (const Node& x : xs) to.appendChild(x);
  EXPECT_EQ(d.xml(), "<r><from/><to><x i=\"1\"/><x i=\"2\"/><x i=\"3\"/></to></r>\n");
  EXPECT_EQ(xs.length(), 3);
}
