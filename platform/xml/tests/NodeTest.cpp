// Node handles and tree changes: building, removing, moving and copying nodes, attributes,
// namespaces, and the lifetime of held nodes.
#include "platform/xml/Document.h"
#include "platform/xml/ForbiddenCharacters.h"
#include "platform/xml/NamedNodeMap.h"
#include "platform/xml/NodeList.h"
#include "platform/xml/tests/XmlTestSupport.h"

#include <QStringList>

#include <functional>

#include <gtest/gtest.h>

using namespace qx::xml;
using namespace qx::xml::test;

// Builds and changes trees through Node handles and compares the exact text they write. The common
// thread is that a handle stays valid whatever happens to its node: removed, replaced,
// overwritten, moved to another document, or left behind when the Document handle goes. Within a
// test the steps build on one another, so an inserted or reordered call changes the texts expected
// further down. Refused changes are checked twice, by their error code and by the document being
// the same afterwards.
TEST(XmlNode, BuildsADocumentThroughTheDom) {
  Document d = Document::create();
  Node root = d.createElement("usagedata");
  d.setDocumentElement(root);
  Node product = root.appendChild(d.createElement("product"));
  product.setText("qx");
  Node features = root.appendChild(d.createElement("features"));
  Node feature = features.appendChild(d.createElement("feature"));
  feature.setAttribute("name", "Open & <Save>");
  feature.setAttribute("count", "3");
  // Added after product but placed in front of it, so the written order follows the tree and not
  // the order of the calls.
  root.insertBefore(d.createComment(" usage "), product);
  // The text contains `]]>`, which would end a CDATA section early. The writer splits it into two
  // sections, `a]]` and `>b`, which together read as the same text.
  features.appendChild(d.createCDATASection("a]]>b"));
  EXPECT_EQ(d.xml(),
            "<usagedata><!-- usage --><product>qx</product><features>"
            "<feature name=\"Open &amp; &lt;Save&gt;\" count=\"3\"/><![CDATA[a]]]]><![CDATA[>b]]></features>"
            "</usagedata>\n");
  // What is written reads back the same.
  Document again = loaded(d.xml());
  // The split section comes back as two, and writing those must not split or join them again.
  EXPECT_EQ(again.xml(), d.xml());
  EXPECT_EQ(again.selectSingleNode("//feature").getAttribute("name"), "Open & <Save>");
}

TEST(XmlNode, RemovedNodeStaysUsableAndKeepsItsDocumentAlive) {
  // Both handles are declared outside the block so that they outlive d.
  Node removed;
  Node text;
  {
    Document d = loaded("<root><keep/><gone a=\"1\"><inner>t</inner></gone></root>");
    Node root = d.documentElement();
    // removeChild returns the removed node itself, with its attributes and children still
    // attached.
    removed = root.removeChild(root.selectSingleNode("gone"));
    text = removed.firstChild().firstChild();
    EXPECT_EQ(d.xml(), "<root><keep/></root>\n");
    EXPECT_TRUE(removed.parentNode().isNull());
  }
  // The document handle is gone; the removed subtree and its document are still there.
  EXPECT_EQ(removed.xml(), "<gone a=\"1\"><inner>t</inner></gone>");
  EXPECT_EQ(removed.getAttribute("a"), "1");
  EXPECT_EQ(text.nodeValue(), "t");
  removed.setAttribute("b", "2");
  // A detached node has no parent but still knows its document, and this gives a full handle to it
  // again after d is gone.
  Document owner = removed.ownerDocument();
  ASSERT_FALSE(owner.isNull());
  EXPECT_EQ(owner.xml(), "<root><keep/></root>\n");
  // Put back into its document, elsewhere.
  owner.documentElement().firstChild().appendChild(removed);
  // The attribute b was set while the node was detached and has travelled back in with it.
  EXPECT_EQ(owner.xml(), "<root><keep><gone a=\"1\" b=\"2\"><inner>t</inner></gone></keep></root>\n");
  // The text handle was taken before the removal and still sits in the same tree: its parent is
  // inner, and the parent of that is the removed node. Handles compare equal when they refer to
  // the same node, however they were reached.
  EXPECT_EQ(text.parentNode().parentNode(), removed);
}

TEST(XmlNode, ReplacedAndOverwrittenNodesStayUsable) {
  Document d = loaded("<root><a>old</a><b/></root>");
  Node root = d.documentElement();
  Node a = root.firstChild();
  Node oldText = a.firstChild();
  a.setText("new");  // replaces the text node that is held
  EXPECT_EQ(oldText.nodeValue(), "old");
  EXPECT_TRUE(oldText.parentNode().isNull());
  // The new node comes first and the one to be replaced second; the replaced one is returned.
  Node replaced = root.replaceChild(d.createElement("c"), a);
  EXPECT_EQ(replaced, a);
  EXPECT_EQ(a.xml(), "<a>new</a>");
  EXPECT_EQ(d.xml(), "<root><c/><b/></root>\n");
  Node oldRoot = d.documentElement();
  // Unlike appendChild with a second element, which raises, this takes the place of the existing
  // root, and the old root is detached with its children.
  d.setDocumentElement(d.createElement("newroot"));
  EXPECT_EQ(d.xml(), "<newroot/>\n");
  EXPECT_EQ(oldRoot.xml(), "<root><c/><b/></root>");
}

TEST(XmlNode, TreeChangesThatTheDomForbidsRaise) {
  Document d = loaded("<root><a><b/></a></root>");
  Node root = d.documentElement();
  Node a = root.firstChild();
  Node b = a.firstChild();
  // Each case names the refused change, makes the call and gives the code it must raise. The calls
  // share one document, so a case that went through by mistake could alter the ground for those
  // after it.
  struct Case {
    const char* what;
    std::function<void()> call;
    Error::Code code;
  } cases[] = {
      {"second top-level element", [&] { d.appendChild(d.createElement("x")); }, Error::HierarchyRequest},
      {"text at the top level", [&] { d.appendChild(d.createTextNode("x")); }, Error::HierarchyRequest},
      {"node below itself", [&] { b.appendChild(a); }, Error::HierarchyRequest},
      {"node into itself", [&] { a.appendChild(a); }, Error::HierarchyRequest},
      {"attribute as child", [&] { a.appendChild(d.createAttribute("x")); }, Error::HierarchyRequest},
      {"document as child", [&] { a.appendChild(Document::create()); }, Error::HierarchyRequest},
      {"reference not a child", [&] { root.insertBefore(d.createElement("x"), b); }, Error::NotFound},
      {"remove a non-child", [&] { root.removeChild(b); }, Error::NotFound},
      {"child of a text node", [&] { d.createTextNode("t").appendChild(d.createElement("x")); }, Error::HierarchyRequest},
      {"bad element name", [&] { d.createElement("1x"); }, Error::InvalidName},
      {"bad attribute name", [&] { a.setAttribute("a b", "1"); }, Error::InvalidName},
      {"comment with --", [&] { d.createComment("a--b"); }, Error::InvalidArgument},
      {"attribute on a text node", [&] { d.createTextNode("t").setAttribute("a", "1"); }, Error::WrongNodeType},
  };
  for (const Case& c : cases) EXPECT_EQ(errorOf(c.call), c.code) << c.what;
  // Every call must be refused before it changes anything; a node unlinked ahead of the check
  // would be missing here.
  EXPECT_EQ(d.xml(), "<root><a><b/></a></root>\n");
}

TEST(XmlNode, AttributesKeepTheirPlaceAndReadAbsentAsNull) {
  Document d = loaded("<e first=\"1\" empty=\"\" last=\"3\"/>");
  Node e = d.documentElement();
  // An absent attribute reads as a null string and an empty one as a string that is empty but not
  // null, so callers can tell them apart with isNull().
  EXPECT_TRUE(e.getAttribute("missing").isNull());
  EXPECT_FALSE(e.getAttribute("empty").isNull());
  EXPECT_TRUE(e.getAttribute("empty").isEmpty());
  e.setAttribute("first", "one");  // in place
  // The map is taken before the changes below and is still used after them; it has to show the
  // element as it is now, not as it was here.
  NamedNodeMap map = e.attributes();
  Node added = d.createAttribute("extra");
  added.setText("x");
  map.setNamedItem(added);
  Node again = d.createAttribute("extra");  // replaces the one of the same name
  again.setText("y");
  // The node returned is the one put in, not the one it replaced.
  EXPECT_EQ(map.setNamedItem(again), again);
  EXPECT_EQ(added.nodeValue(), "x");  // the replaced attribute is still usable
  map.removeNamedItem("empty");
  // Removing an attribute that is not there does nothing and does not raise.
  e.removeAttribute("not-there");
  // Starting from first, empty, last: extra is added at the end, its replacement takes over that
  // place, and empty is removed. Changing a value does not move an attribute.
  EXPECT_EQ(e.xml(), "<e first=\"one\" last=\"3\" extra=\"y\"/>");
  EXPECT_EQ(map.length(), 3);
  EXPECT_EQ(map.getNamedItem("last").text(), "3");
  EXPECT_TRUE(map.getNamedItem("nope").isNull());
  EXPECT_TRUE(d.createTextNode("t").attributes().isNull());
  // The attribute already belongs to the first element, and an attribute can sit on one element
  // only. It has to be removed there before another can take it.
  EXPECT_THROW(d.documentElement().appendChild(d.createElement("x")).setAttributeNode(again), Error);
}

// Attributes are found by their qualified name as written, whatever the letters: prefixed
// names, names that merely share a start or an end, names beyond ASCII; and read whole, also
// where a value is long, holds an entity reference or was changed after the load.
TEST(XmlNode, AttributesAreFoundByTheirQualifiedName) {
  // The prefix q is not declared anywhere, so q:a can be found only by its name as written, and it
  // must not be confused with p:a or a.
  Document d = loaded(
      "<r xmlns:p=\"urn:p\" a=\"1\" ab=\"2\" p:a=\"3\" q:a=\"4\" \u00e9t\u00e9=\"summer\" \u65e5=\"day\" "
      "long=\"a value longer than sixteen bytes\" e=\"x&#65;y\" amp=\"&amp;&lt;\" none=\"\">"
      "<p:a/><a/><\u65e5/></r>");
  Node r = d.documentElement();
  const struct {
    const char* name;
    const char* value;  // null: absent
  } cases[] = {{"a", "1"},
               {"ab", "2"},
               {"p:a", "3"},
               {"q:a", "4"},
               {"\u00e9t\u00e9", "summer"},
               {"\u00e9t", nullptr},
               {"\u00e9t\u00e9x", nullptr},
               {"\u65e5", "day"},
               {"long", "a value longer than sixteen bytes"},
               {"e", "xAy"},
               {"amp", "&<"},
               {"none", ""},
               {"A", nullptr},
               {"p:", nullptr},
               {":a", nullptr},
               {"b", nullptr},
               {"p:ab", nullptr},
               {"xmlns:p", "urn:p"},
               {"xmlns", nullptr}};
  for (const auto& c : cases) {
    const QString name = QString::fromUtf8(c.name);
    const QString value = r.getAttribute(name);
    // Tested through isNull() and not isEmpty(), because the attribute none is present with an
    // empty value.
    EXPECT_EQ(value.isNull(), c.value == nullptr) << c.name;
    if (c.value) EXPECT_EQ(value, QString::fromUtf8(c.value)) << c.name;
    EXPECT_EQ(r.hasAttribute(name), c.value != nullptr) << c.name;
    // Namespace declarations are read by getAttribute and hasAttribute like attributes, but this
    // test asks for no attribute node for them.
    if (c.value && !name.startsWith(QLatin1String("xmlns"))) {
      EXPECT_EQ(r.getAttributeNode(name).nodeName(), name) << c.name;
      EXPECT_EQ(r.getAttributeNode(name).nodeValue(), value) << c.name;
    }
  }
  r.setAttribute("a", "changed");
  // Setting an empty value keeps the attribute; it does not remove it.
  r.setAttribute("p:a", "");
  EXPECT_EQ(r.getAttribute("a"), "changed");
  EXPECT_FALSE(r.getAttribute("p:a").isNull());
  EXPECT_TRUE(r.getAttribute("p:a").isEmpty());
  EXPECT_EQ(r.getElementsByTagName("p:a").length(), 1);
  // Elements too are matched by the whole qualified name, so p:a is not counted under a.
  EXPECT_EQ(r.getElementsByTagName("a").length(), 1);
  EXPECT_EQ(r.getElementsByTagName(QString::fromUtf8("\u65e5")).length(), 1);
  // The three children; the element the search starts from is not part of its own result.
  EXPECT_EQ(r.getElementsByTagName("*").length(), 3);
}

TEST(XmlNode, NodeKindsAndNames) {
  Document d = Document::create();
  d.setPreserveWhiteSpace(true);
  ASSERT_TRUE(d.loadXML("<?xml version=\"1.0\"?><!DOCTYPE r><?pi x?><!--c--><r a=\"1\">t<![CDATA[c]]></r>"));
  struct Expect {
    NodeType type;
    QString name;
  } expected[] = {{NodeType::ProcessingInstruction, "xml"}, {NodeType::DocumentType, "r"},
                  {NodeType::ProcessingInstruction, "pi"},  {NodeType::Comment, "#comment"},
                  {NodeType::Element, "r"}};
  NodeList top = d.childNodes();
  // The declaration and the document type count as children of the document, beside the
  // instruction, the comment and the root.
  ASSERT_EQ(top.length(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(top.item(i).nodeType(), expected[i].type) << i;
    EXPECT_EQ(top.item(i).nodeName(), expected[i].name) << i;
  }
  Node r = d.documentElement();
  // The enumerators carry the node type numbers of the DOM standard, and code that converts them
  // to int relies on that: 9 document, 2 attribute, 3 text, 4 CDATA section.
  EXPECT_EQ(int(d.nodeType()), 9);
  EXPECT_EQ(d.nodeName(), "#document");
  EXPECT_EQ(int(r.getAttributeNode("a").nodeType()), 2);
  EXPECT_EQ(int(r.firstChild().nodeType()), 3);
  EXPECT_EQ(r.firstChild().nodeName(), "#text");
  EXPECT_EQ(int(r.lastChild().nodeType()), 4);
  EXPECT_EQ(r.lastChild().nodeName(), "#cdata-section");
  // An element has no value of its own, so this is null, while text() joins the text and the CDATA
  // section below it.
  EXPECT_TRUE(r.nodeValue().isNull());
  EXPECT_EQ(r.text(), "tc");
  EXPECT_EQ(d.doctype(), top.item(1));
  // The document type can be read like any child but not taken out of the document.
  EXPECT_THROW(d.removeChild(d.doctype()), Error);
  EXPECT_EQ(r.parentNode(), d);
  EXPECT_TRUE(d.parentNode().isNull());
  // The document is the top of the tree and is not its own owner.
  EXPECT_TRUE(d.ownerDocument().isNull());
}

TEST(XmlNode, CloneAndImportMakeIndependentCopies) {
  Document d = loaded("<r><a x=\"1\"><b/></a></r>");
  Node a = d.documentElement().firstChild();
  Node deep = a.cloneNode(true);
  // A shallow copy keeps the attributes and leaves out the children.
  Node shallow = a.cloneNode(false);
  EXPECT_EQ(deep.xml(), "<a x=\"1\"><b/></a>");
  EXPECT_EQ(shallow.xml(), "<a x=\"1\"/>");
  EXPECT_TRUE(deep.parentNode().isNull());
  deep.setAttribute("x", "2");
  EXPECT_EQ(a.getAttribute("x"), "1");
  Document other = Document::create();
  // Importing copies: a stays where it is in d, and the copy belongs to the other document,
  // without a parent until it is appended.
  Node imported = other.importNode(a, true);
  other.appendChild(imported);
  EXPECT_EQ(other.xml(), "<a x=\"1\"><b/></a>\n");
  // Cloning a document gives a new document, which the Node returned is turned back into here.
  // Changing it leaves d as it was.
  Document copy(d.cloneNode(true));
  copy.documentElement().setAttribute("c", "1");
  EXPECT_EQ(d.xml(), "<r><a x=\"1\"><b/></a></r>\n");
  EXPECT_EQ(copy.xml(), "<r c=\"1\"><a x=\"1\"><b/></a></r>\n");
}

TEST(XmlNode, NodesMoveBetweenDocuments) {
  Document target = loaded("<record/>");
  Node moved;
  {
    Document source = loaded("<ROOT xmlns:p=\"urn:p\"><p:one a=\"1\"/><two p:b=\"2\">x</two></ROOT>");
    // Move every child, as the history code does, using a snapshot of the list.
    for (const Node& child : source.documentElement().childNodes()) target.documentElement().appendChild(child);
    // The children are gone, but the declaration of p stays on the old parent although nothing
    // below uses it any more.
    EXPECT_EQ(source.xml(), "<ROOT xmlns:p=\"urn:p\"/>\n");
    moved = target.documentElement().firstChild();
  }
  // Each moved element brings along the declaration it had from its old parent. The second needs
  // it for its attribute p:b, although its own name has no prefix.
  EXPECT_EQ(target.xml(),
            "<record><p:one xmlns:p=\"urn:p\" a=\"1\"/><two xmlns:p=\"urn:p\" p:b=\"2\">x</two></record>\n");
  EXPECT_EQ(moved.ownerDocument().xml(), target.xml());
  // The source document's handle has ended by now, so the namespace must belong to the target and
  // not depend on the old tree.
  EXPECT_EQ(moved.namespaceURI(), "urn:p");
  // The query uses q where the document writes p: names are matched by namespace and not by
  // prefix, giving one element and one attribute.
  target.setProperty("SelectionNamespaces", "xmlns:q='urn:p'");
  EXPECT_EQ(target.selectNodes("//q:one | //@q:b").length(), 2);
}

TEST(XmlNode, NamespacesFollowTheDom) {
  Document d = loaded("<root xmlns=\"urn:x\" xmlns:y=\"urn:y\"><y:item/></root>");
  Node root = d.documentElement();
  // A child created in the parent's namespace needs no declaration of its own.
  root.appendChild(d.createNode(NodeType::Element, "child", "urn:x"));
  // One without a namespace under a default namespace says so.
  root.appendChild(d.createElement("plain"));
  // Without `xmlns=""` the plain element would read back in urn:x, because an unprefixed name
  // takes the default namespace around it.
  EXPECT_EQ(d.xml(), "<root xmlns=\"urn:x\" xmlns:y=\"urn:y\"><y:item/><child/><plain xmlns=\"\"/></root>\n");
  Node item = root.firstChild();
  EXPECT_EQ(item.nodeName(), "y:item");
  EXPECT_EQ(item.baseName(), "item");
  EXPECT_EQ(item.prefix(), "y");
  EXPECT_EQ(item.namespaceURI(), "urn:y");
  // A node's own text declares what it uses.
  EXPECT_EQ(item.xml(), "<y:item xmlns:y=\"urn:y\"/>");
  EXPECT_EQ(root.getAttribute("xmlns:y"), "urn:y");
  // Namespace names with markup characters, set through the DOM and moved to another document.
  Node odd = root.appendChild(d.createNode(NodeType::Element, "o:odd", "urn:a&b<c"));
  // A tab written as itself in an attribute value is read back as a space, so it has to be written
  // as a character reference.
  odd.setAttribute("xmlns:z", "tab\there");
  Document other = Document::create();
  // This moves the element out of d, which is why the text of d reloaded below no longer contains
  // it.
  other.appendChild(odd);
  Document oddBack = loaded(other.xml());
  EXPECT_EQ(oddBack.documentElement().namespaceURI(), "urn:a&b<c");
  EXPECT_EQ(oddBack.documentElement().getAttribute("xmlns:z"), "tab\there");
  Document reloaded = loaded(d.xml());
  reloaded.setProperty("SelectionNamespaces", "xmlns:x='urn:x'");
  EXPECT_EQ(reloaded.selectNodes("/x:root/x:child").length(), 1);
  // In XPath an unprefixed name means no namespace, so this finds plain only if its lack of one
  // survived the round trip.
  EXPECT_EQ(reloaded.selectNodes("/x:root/plain").length(), 1);
}

TEST(XmlNode, ListsAndDescendantsByName) {
  Document d = loaded("<r><a i=\"1\"><a i=\"2\"/></a><b/><a i=\"3\"/></r>");
  NodeList as = d.getElementsByTagName("a");
  // The search goes to every depth and returns document order, so the nested element comes between
  // its parent and the later sibling.
  ASSERT_EQ(as.length(), 3);
  QStringList order;
  for (const Node& n : as) order << n.getAttribute("i");
  EXPECT_EQ(order, QStringList({"1", "2", "3"}));
  EXPECT_EQ(d.documentElement().getElementsByTagName("*").length(), 4);
  // An index outside the list gives a null node at either end and does not raise.
  EXPECT_TRUE(as.item(3).isNull());
  EXPECT_TRUE(as.item(-1).isNull());
  // nextNode keeps a position of its own, which the loop and the item() calls above have not
  // moved. It gives a null node at the end and starts over only after reset().
  EXPECT_EQ(as.nextNode().getAttribute("i"), "1");
  EXPECT_EQ(as.nextNode().getAttribute("i"), "2");
  EXPECT_EQ(as.nextNode().getAttribute("i"), "3");
  EXPECT_TRUE(as.nextNode().isNull());
  as.reset();
  EXPECT_EQ(as.nextNode().getAttribute("i"), "1");
}

// Text that XML 1.0 does not allow never gets into a document, so every document written loads
// again; callers carry such text with the reversible escape.
TEST(XmlNode, TextThatXmlForbidsIsRefusedAndTheEscapeCarriesIt) {
  // Control characters, U+FFFE and U+FFFF, the two halves of a surrogate pair each on its own, and
  // the null character. A complete pair is allowed and is among the cases further down.
  const QString forbidden[] = {QString(QChar(0x01)), QString(QChar(0x08)), QString(QChar(0x0B)), QString(QChar(0x0C)),
                               QString(QChar(0x0E)), QString(QChar(0x1F)), QString(QChar(0xFFFE)),
                               QString(QChar(0xFFFF)), QString(QChar(0xD800)), QString(QChar(0xDC00)),
                               QString(QChar(0x00))};
  for (const QString& bad : forbidden) {
    // The character stands in the middle, so a check that looked only at the ends, or stopped at a
    // null character, would be caught.
    const QString text = "a" + bad + "b";
    SCOPED_TRACE(int(bad.at(0).unicode()));
    Document d = loaded("<r a='x'><t>t</t><!--c--><?p d?></r>");
    Node r = d.documentElement();
    // Covers the two ways in: creating a node with the text, and setting it on an element,
    // attribute, text node or comment that already exists.
    const std::function<void()> writes[] = {
        [&] { d.createTextNode(text); },
        [&] { d.createCDATASection(text); },
        [&] { d.createComment(text); },
        [&] { d.createProcessingInstruction("p", text); },
        [&] { r.setAttribute("a", text); },
        [&] { r.setText(text); },
        [&] { r.getAttributeNode("a").setText(text); },
        [&] { r.getAttributeNode("a").setNodeValue(text); },
        [&] { r.firstChild().firstChild().setNodeValue(text); },
        [&] { r.childNodes().item(1).setText(text); },
    };
    for (const auto& write : writes) EXPECT_EQ(errorOf(write), Error::InvalidArgument);
    // If one of the refused writes had gone through, even partly, the text would differ here;
    // setText on the root, for instance, would have removed the children.
    EXPECT_EQ(d.xml(), loaded("<r a='x'><t>t</t><!--c--><?p d?></r>").xml());

    // Escaped, the same text goes in, loads again and decodes to what it was.
    r.setAttribute("a", escapeForbiddenCharacters(text));
    r.firstChild().setText(escapeForbiddenCharacters(text));
    Document again = loaded(d.xml());
    EXPECT_EQ(unescapeForbiddenCharacters(again.documentElement().getAttribute("a")), text);
    EXPECT_EQ(unescapeForbiddenCharacters(again.documentElement().firstChild().text()), text);
  }
  // Allowed text is left alone by the escape; the escape character itself round-trips.
  const struct {
    QString text;
    // The escape is U+E000 followed by four hexadecimal digits. The escape character has to be
    // escaped as well: left alone, U+E000 followed by 0041 would decode to the letter A, so it is
    // written as U+E000, E000, 0041.
    QString escaped;
  } cases[] = {
      {"tab\tlf\ncr\r", "tab\tlf\ncr\r"},
      {QString::fromUtf8("pair \xF0\x9F\x98\x80 \xC3\xA4"), QString::fromUtf8("pair \xF0\x9F\x98\x80 \xC3\xA4")},
      {QString(QChar(0xE000)) + "0041", QString(QChar(0xE000)) + "E0000041"},
      {QString("x") + QChar(0x01), QString("x") + QChar(0xE000) + "0001"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(escapeForbiddenCharacters(c.text), c.escaped);
    EXPECT_EQ(unescapeForbiddenCharacters(c.escaped), c.text);
  }
  // A lone escape character decodes as itself.
  EXPECT_EQ(unescapeForbiddenCharacters(QString(QChar(0xE000)) + "12"), QString(QChar(0xE000)) + "12");
}
