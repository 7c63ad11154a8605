// QXUtils.QX_XMLHelper: building documents, errors of the XML layer as COM errors, late-bound
// calls with documents by reference, the DTD path fix and schema validation.
#include "utils/xml/QX_XMLHelper.h"
#include "utils/testsupport/UtilsTestSupport.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "testsupport/TestEnvironment.h"

#include "platform/xml/NamedNodeMap.h"

#include <QFile>

using namespace qx::utils;
using namespace qx::utils::test;
using qx::com::Ptr;
using qx::xml::Document;
using qx::xml::Node;

namespace {

// Gives each test its own helper and a way to put XML, DTD and schema files under the test root.
class XmlHelperTest : public UtilsTest {
 protected:
  void SetUp() override {
    UtilsTest::SetUp();
    xml = qx::com::makePtr<QX_XMLHelper>();
  }
  // Returns the full path, so a test can write a file and pass it to the helper in one expression.
  // Content is raw bytes, which lets a test compare the file byte for byte afterwards.
  QString file(const QString& name, const QByteArray& content) {
    const QString path = qx::test::testRoot() + QLatin1Char('/') + name;
    qx::test::writeTextFile(path, content);
    return path;
  }
  Ptr<QX_XMLHelper> xml;
};

// A file that cannot be opened reads as empty. The DTD test still notices this, because none of
// its expected contents is empty.
QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(XmlHelperTest, RootIsMadeForNothingAndIsTheFirstChildOfALoadedFile) {
  Document document;
  // The document is passed by reference: the helper puts a new one into the caller's variable,
  // which is why it is no longer null below.
  const Node root = xml->QX_XML_AddOrSetRoot(document);
  ASSERT_FALSE(document.isNull());
  EXPECT_EQ(root.nodeName(), QStringLiteral("ROOT"));
  // The document now has a child, so the name is ignored: the first root comes back and the child
  // count stays at 1.
  EXPECT_TRUE(xml->QX_XML_AddOrSetRoot(document, QStringLiteral("Other")) == root);
  EXPECT_EQ(document.childNodes().length(), 1);

  Document loaded = xml->QX_XML_OpenDomDoc(file(QStringLiteral("decl.xml"), "<?xml version=\"1.0\"?>\n<a/>"));
  ASSERT_FALSE(loaded.isNull());
  EXPECT_EQ(loaded.getProperty(QStringLiteral("SelectionLanguage")), QStringLiteral("XPath"));
  // The XML declaration precedes the root element and counts as a child node, so it is returned
  // here instead of the element a. Code that needs the root element of a loaded file has to ask
  // for documentElement().
  EXPECT_EQ(xml->QX_XML_AddOrSetRoot(loaded).nodeType(), qx::xml::NodeType::ProcessingInstruction);

  // A missing file and a malformed one look the same to the caller: both give an empty document
  // and neither raises.
  EXPECT_TRUE(xml->QX_XML_OpenDomDoc(qx::test::testRoot() + QStringLiteral("/missing.xml")).isNull());
  EXPECT_TRUE(xml->QX_XML_OpenDomDoc(file(QStringLiteral("bad.xml"), "<a>")).isNull());
}

TEST_F(XmlHelperTest, NodesAndAttributesAreAddedFoundAndDeleted) {
  Document document;
  Node root = xml->QX_XML_AddOrSetRoot(document);
  Node a = xml->QX_XML_AddNode(document, root, QStringLiteral("a"));
  // The lookup finds the element added just above, so the text compared below holds a single a.
  EXPECT_TRUE(xml->QX_XML_AddOrSetNode(document, root, QStringLiteral("a")) == a);
  xml->QX_XML_AddNode(document, a, QStringLiteral("c"));
  xml->QX_XML_AddOrSetNode(document, root, QStringLiteral("b"));

  // The second call finds k and changes 1 to 2. The plain add replaces j, so 3 gives way to 4, and
  // each name appears once in the text below.
  xml->QX_XML_AddOrSetAttribute(document, a, QStringLiteral("k"), QStringLiteral("1"));
  xml->QX_XML_AddOrSetAttribute(document, a, QStringLiteral("k"), QStringLiteral("2"));
  xml->QX_XML_AddAttribute(document, a, QStringLiteral("j"), QStringLiteral("3"));
  xml->QX_XML_AddAttribute(document, a, QStringLiteral("j"), QStringLiteral("4"));
  EXPECT_EQ(root.xml(), QStringLiteral("<ROOT><a k=\"2\" j=\"4\"><c/></a><b/></ROOT>"));

  // Deleting what is not a direct child, or nothing, changes nothing and raises nothing.
  for (const QString& name : {QStringLiteral("a/c"), QStringLiteral(".//c"), QStringLiteral("none"), QStringLiteral("[")})
    xml->QX_XML_DeleteNode(document, root, name);
  // An absent attribute is ignored, as absent nodes are above. Deleting j and then b leaves k and
  // the nested c, which shows that the failed deletions before touched nothing.
  xml->QX_XML_DeleteAttribute(document, a, QStringLiteral("none"));
  xml->QX_XML_DeleteAttribute(document, a, QStringLiteral("j"));
  xml->QX_XML_DeleteNode(document, root, QStringLiteral("b"));
  EXPECT_EQ(root.xml(), QStringLiteral("<ROOT><a k=\"2\"><c/></a></ROOT>"));

  // An empty parent is tolerated by the two delete members only; the add members raise error 91
  // for it, as the next test shows.
  Node nothing;
  xml->QX_XML_DeleteNode(document, nothing, QStringLiteral("a"));
  xml->QX_XML_DeleteAttribute(document, nothing, QStringLiteral("k"));
}

TEST_F(XmlHelperTest, LayerErrorsReachTheCallerAsComErrors) {
  Document document;
  Node root = xml->QX_XML_AddOrSetRoot(document);
  Document none;
  Node nothing;
  // The calls are stored as lambdas that capture the local documents and nodes by reference, so
  // the table must not outlive this function. The variable none has to stay empty for its two
  // cases, which holds because neither call creates a document.
  const struct {
    const char* what;
    std::function<void()> call;
    int error;
  } cases[] = {
      {"invalid element name", [&] { xml->QX_XML_AddNode(document, root, QStringLiteral("a b")); }, qx::com::E_FAIL},
      {"invalid expression", [&] { xml->QX_XML_AddOrSetNode(document, root, QStringLiteral("[")); }, qx::com::E_FAIL},
      {"invalid attribute name",
       [&] { xml->QX_XML_AddOrSetAttribute(document, root, QStringLiteral("1x"), QStringLiteral("v")); },
       qx::com::E_FAIL},
      {"no document", [&] { xml->QX_XML_AddNode(none, root, QStringLiteral("a")); }, qx::com::ObjectVariableNotSet},
      {"no parent", [&] { xml->QX_XML_AddNode(document, nothing, QStringLiteral("a")); }, qx::com::ObjectVariableNotSet},
      {"no attribute parent",
       [&] { xml->QX_XML_AddAttribute(document, nothing, QStringLiteral("a"), QStringLiteral("v")); },
       qx::com::ObjectVariableNotSet},
      {"no document to fix",
       [&] { xml->QX_XML_LoadDocwithDTDPathFix(none, QStringLiteral("x.xml"), QStringLiteral("/")); },
       qx::com::ObjectVariableNotSet},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(errorOf(c.call), c.error);
  }
}

TEST_F(XmlHelperTest, LateBoundCallsHandDocumentsBackByReference) {
  const Ptr<qx::com::Object> helper = qx::com::globalInstance(QStringLiteral("QXUtils.QX_XMLHelper"));
  // The variant must already hold a Document, though an empty one, and goes in by reference so
  // that the document made by the helper comes back in the same variable.
  QVariant document = QVariant::fromValue(Document());
  QVariant root = qx::com::call(helper, "QX_XML_AddOrSetRoot", {qx::com::byRef(document), QStringLiteral("Top")});
  ASSERT_FALSE(document.value<Document>().isNull());
  EXPECT_EQ(root.value<Node>().nodeName(), QStringLiteral("Top"));

  qx::com::call(helper, "QX_XML_AddNode", {qx::com::byRef(document), qx::com::byRef(root), QStringLiteral("child")});
  // A document serves as a parent too.
  const QVariant found = qx::com::call(helper, "QX_XML_AddOrSetNode", {qx::com::byRef(document), document, QStringLiteral("Top/child")});
  // With the document as parent, the path starts at the root element: Top/child, where the parent
  // Top would need only child.
  EXPECT_EQ(found.value<Node>().nodeName(), QStringLiteral("child"));
  // Still one child, so the previous call found the existing element and did not add another.
  EXPECT_EQ(document.value<Document>().documentElement().xml(), QStringLiteral("<Top><child/></Top>"));
}

TEST_F(XmlHelperTest, DtdPathFixPointsTheDeclarationAtTheNewFolder) {
  const QString dtdFolder = qx::test::testRoot() + QStringLiteral("/dtd");
  qx::test::writeTextFile(dtdFolder + QStringLiteral("/x.dtd"),
                          "<!ELEMENT QXMatrixContents (item*)>\n<!ELEMENT item EMPTY>\n");
  const QByteArray body = "<QXMatrixContents><item/></QXMatrixContents>";
  // The system identifier expected after a fix: the new folder, a separator and the bare file
  // name. For example, C:\old\x.dtd keeps only x.dtd, which is then joined to the folder.
  const QString movedDtd = dtdFolder + QStringLiteral("/x.dtd");
  // The load result and the rewriting are checked separately, since they can differ: with no DTD
  // in the new folder the declaration is still rewritten, yet the final load fails. A backslash
  // folder such as D:\dtd is joined with a backslash.
  const struct Case {
    const char* what;
    QByteArray content;
    QString folder;
    bool loaded;
    QByteArray systemIdAfter;  // empty: the file stays as it was
  } cases[] = {
      {"DTD where the declaration says", "<!DOCTYPE QXMatrixContents SYSTEM \"" + movedDtd.toUtf8() + "\">" + body,
       QStringLiteral("/elsewhere"), true, {}},
      {"Windows path", "<!DOCTYPE QXMatrixContents SYSTEM \"C:\\old\\x.dtd\">" + body, dtdFolder, true,
       movedDtd.toUtf8()},
      {"folder with separator", "<!DOCTYPE QXMatrixContents SYSTEM \"/old/x.dtd\">" + body, dtdFolder + '/', true,
       movedDtd.toUtf8()},
      {"bare name", "<!DOCTYPE QXMatrixContents SYSTEM \"x.dtd\">" + body, dtdFolder, true, movedDtd.toUtf8()},
      {"other root name", "<!DOCTYPE Other SYSTEM \"/old/x.dtd\">" + body, dtdFolder, true, movedDtd.toUtf8()},
      {"no DTD in the new folder either", "<!DOCTYPE QXMatrixContents SYSTEM \"C:\\old\\x.dtd\">" + body,
       QStringLiteral("D:\\dtd"), false, "D:\\dtd\\x.dtd"},
      {"not well-formed", "<!DOCTYPE QXMatrixContents SYSTEM \"/old/x.dtd\"><QXMatrixContents>", dtdFolder, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written anew for each case, because the fix may have changed the file in the case before.
    const QString path = file(QStringLiteral("matrix.xml"), c.content);
    // The helper loads into this document and does not create one; an empty Document would raise
    // error 91.
    Document document = Document::create();
    EXPECT_EQ(xml->QX_XML_LoadDocwithDTDPathFix(document, path, c.folder), c.loaded);
    const QByteArray after = readFile(path);
    if (c.systemIdAfter.isEmpty()) {
      // Covers both reasons for leaving the file alone: the first load worked, or the text does
      // not parse.
      EXPECT_EQ(after, c.content);
    } else {
      // Only the declaration and one item are looked for, so the layout of the rewritten text may
      // vary.
      EXPECT_TRUE(after.contains("<!DOCTYPE QXMatrixContents SYSTEM \"" + c.systemIdAfter + "\">")) << after.constData();
      EXPECT_TRUE(after.contains("<item/>")) << after.constData();
    }
    if (c.loaded) {
      EXPECT_EQ(document.documentElement().nodeName(), QStringLiteral("QXMatrixContents"));
      EXPECT_EQ(document.getProperty(QStringLiteral("SelectionLanguage")), QStringLiteral("XPath"));
    }
  }
}

TEST_F(XmlHelperTest, SchemaValidationPassesOrRaisesErrorOneWithTheReason) {
  const QString plain = file(QStringLiteral("plain.xsd"),
                             "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>"
                             "<xs:element name='a' type='xs:int'/></xs:schema>");
  // Its element a belongs to the namespace urn:t, so the same content passes with xmlns='urn:t'
  // and fails without it.
  const QString targeted = file(QStringLiteral("targeted.xsd"),
                                "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:t'>"
                                "<xs:element name='a' type='xs:int'/></xs:schema>");
  const QString missing = qx::test::testRoot() + QStringLiteral("/missing.xml");
  // The files are written while this table is built, before any case runs, so contents that differ
  // need file names that differ.
  const struct Case {
    const char* what;
    QString xmlPath, xsdPath;
    QString description;  // empty: valid
  } cases[] = {
      {"valid", file(QStringLiteral("good.xml"), "<a>5</a>"), plain, {}},
      {"valid in the target namespace", file(QStringLiteral("ns.xml"), "<a xmlns='urn:t'>5</a>"), targeted, {}},
      {"invalid", file(QStringLiteral("bad.xml"), "<a>x</a>"), plain, QStringLiteral("'x'")},
      {"wrong namespace", file(QStringLiteral("nons.xml"), "<a>5</a>"), targeted, QStringLiteral("a")},
      {"schema unreadable", file(QStringLiteral("good2.xml"), "<a>5</a>"), missing,
       QStringLiteral("The XML schema could not be loaded: ")},
      {"document unreadable", missing, plain, QStringLiteral("The XML document could not be loaded: ")},
      {"document not well-formed", file(QStringLiteral("broken.xml"), "<a>"), plain,
       QStringLiteral("The XML document could not be loaded: ")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.description.isEmpty()) {
      EXPECT_TRUE(xml->QX_XML_ValidateSchema(c.xmlPath, c.xsdPath));
      continue;
    }
    // Catching by hand gives access to number, source and description together.
    try {
      xml->QX_XML_ValidateSchema(c.xmlPath, c.xsdPath);
      // Without this line, a call that wrongly accepts the input would let the case pass.
      ADD_FAILURE() << "no error";
    } catch (const qx::com::ComError& e) {
      EXPECT_EQ(e.number(), 1);
      EXPECT_EQ(e.source(), QStringLiteral("QX_XML_ValidateSchema"));
      EXPECT_TRUE(e.description().contains(c.description)) << e.what();
      // The description must be longer than the expected fragment, so a fixed introduction with no
      // reason after it fails.
      EXPECT_GT(e.description().size(), c.description.size()) << "no reason given";
    }
  }
}

}  // namespace
