// The QXDUtilsXML_l* exports, loaded from libQXDUtils.so with dlopen and called as an outside
// native caller does: handles in caller variables, 0/1 results, UTF-8 caller buffers, COM
// strings, saving, transforms and the style-sheet check.
#include "native/xml/XmlExports.h"

#include "testsupport/TestEnvironment.h"

#include <QDateTime>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include "native/testsupport/ExportApi.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include QX_BUILD_PATHS  // paths of this build (generated, see qx_build_paths)

namespace {

// Each entry goes to X with the same P, and the names stand without their prefix, which is given
// once in the QX_EXPORT_API line below. The tests call the exports through f by these short names,
// so a new export has to be added here before a test can use it.
#define QX_XML_FUNCTIONS(X, P) \
  X(P, CreateDocument) X(P, LoadXML) X(P, LoadXMLString) X(P, LoadXMLFile) X(P, GetDocumentBSTR) X(P, GetDocumentSize) \
  X(P, GetDocument) X(P, ReleaseDocument) X(P, GetElement) X(P, GetNextElement) X(P, CreateElement) X(P, CreateNode) \
  X(P, CopyElement) X(P, RemoveElement) X(P, GetElementBSTR) X(P, GetNodeWOChildrenXMLLength) X(P, GetNodeWOChildrenXML) \
  X(P, ReleaseElement) X(P, AddTextToElement) X(P, AddTextNodeToElement) X(P, GetTextLength) X(P, GetTextFromElement) \
  X(P, AddComment) X(P, AddStandardCopyrightComment) X(P, CreateAttribute) X(P, DestroyAttribute) X(P, UpdateAttribute) \
  X(P, AppendToAttribute) X(P, GetAttributesLength) X(P, GetAttributeiLength) X(P, GetAttributei) X(P, GetAttributeLength) \
  X(P, GetAttribute) X(P, GetAttributeValueLength) X(P, GetAttributeValue) X(P, SelectSingleNode) X(P, GetNodeListViaXPath) \
  X(P, GetCountFromNodeList) X(P, GetNextElementFromNodeList) X(P, FreeNodeList) X(P, SaveDocument) X(P, TransformDocument) \
  X(P, TransformAndSaveDocument) X(P, TransformXML) X(P, VerifyStyleSheetXML)
QX_EXPORT_API(QX_XML_FUNCTIONS, QXDUtilsXML_l, QXDUTILS_PATH)

QString path(const QString& name) { return qx::test::testRoot() + u'/' + name; }
// Returns a temporary that lives until the end of the full expression, so file(...).c_str() may be
// passed straight to an export, but its pointer must not be kept in a variable.
std::string file(const QString& name) { return path(name).toStdString(); }

QByteArray readFile(const QString& name) {
  QFile f(path(name));
  // The marker keeps a file that is not there apart from one that exists and is empty.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A COM string handed out by the library, as UTF-8; frees it.
std::string take(uint16_t* s) {
  // A null string becomes a visible marker, so a comparison fails with a readable message instead
  // of reading through null.
  if (!s) return "<null>";
  const std::string r = QString::fromUtf16(reinterpret_cast<const char16_t*>(s)).toStdString();
  // The text is already copied into r, so nothing refers to s after this.
  std::free(s);
  return r;
}

std::u16string utf16(const char* utf8) { return QString::fromUtf8(utf8).toStdU16String(); }

// Helpers around the exports that check the result code and turn handed-out strings and buffers
// into std::string. They use EXPECT, so after a failure the test goes on, with a 0 handle or a
// marker text. The handles that load and select return belong to the test, which releases them
// itself; the fixture keeps no record of them.
class NativeXml : public ::testing::Test {
 protected:
  const Api& f = api();

  // A fatal failure in SetUp keeps googletest from running the test body, so no test calls an
  // export when the library reported an error.
  void SetUp() override { ASSERT_TRUE(f.error.empty()) << f.error; }

  QXXmlHandle load(const char* text) {
    // Has to start as 0: with a document already in the variable, the export would add the text's
    // first node to it instead of making a new document.
    QXXmlHandle doc = 0;
    EXPECT_EQ(f.LoadXMLString(text, &doc, 0), 0) << text;
    return doc;
  }
  std::string xml(QXXmlHandle doc) {
    uint16_t* s = nullptr;
    EXPECT_EQ(f.GetDocumentBSTR(doc, &s), 0);
    return take(s);
  }
  std::string elementXml(QXXmlHandle elem) {
    uint16_t* s = nullptr;
    EXPECT_EQ(f.GetElementBSTR(elem, &s), 0);
    return take(s);
  }
  // The query starts at the given handle, a document or an element, so a relative path such as
  // "i[2]" is looked up under that element. Gives 0 when nothing is selected.
  QXXmlHandle select(QXXmlHandle from, const char* query) {
    QXXmlHandle e = 0;
    EXPECT_EQ(f.SelectSingleNode(from, query, &e), 0) << query;
    return e;
  }
  std::string text(QXXmlHandle elem) {
    int32_t length = 0;
    if (f.GetTextLength(&length, elem) != 0) return "<failed>";
    // The reported length already counts the NUL, so the buffer can be read as a C string without
    // adding one.
    std::vector<char> buffer(length);
    EXPECT_EQ(f.GetTextFromElement(buffer.data(), length, elem), 0);
    return buffer.data();
  }
  // "<missing>" stands for an absent attribute as well as for a handle that holds nothing; the
  // node list test relies on the second. Values of more than 63 bytes would come back cut, so use
  // this only for short ones.
  std::string attribute(QXXmlHandle elem, const char* name) {
    char buffer[64];
    return f.GetAttribute(name, buffer, sizeof buffer, elem) == 0 ? buffer : "<missing>";
  }
};

// ---- documents and handles ---------------------------------------------------------------

TEST_F(NativeXml, DocumentHandlesAreCreatedOnceReleasedOnceAndStaleAfterwards) {
  QXXmlHandle doc = 0;
  ASSERT_EQ(f.CreateDocument(&doc, 0), 0);
  ASSERT_NE(doc, 0u);
  // The release below sets doc to 0, so the number is kept here to try it again once it is stale.
  const QXXmlHandle kept = doc;
  EXPECT_EQ(f.CreateDocument(&doc, 0), 1);  // the variable already holds a document
  EXPECT_EQ(doc, kept);
  EXPECT_EQ(f.CreateDocument(nullptr, 0), 1);

  int32_t size = -1;
  EXPECT_EQ(f.GetDocumentSize(doc, &size), 0);
  EXPECT_EQ(size, 1);  // empty text and its NUL

  ASSERT_EQ(f.ReleaseDocument(&doc), 0);
  EXPECT_EQ(doc, 0u);
  EXPECT_EQ(f.ReleaseDocument(&doc), 1);  // empty variable

  // The released number, a made-up one and a handle of another kind all fail, without harm.
  QXXmlHandle stale = kept;
  EXPECT_EQ(f.GetDocumentSize(stale, &size), 1);
  EXPECT_EQ(f.ReleaseDocument(&stale), 1);
  // Only a successful release clears the variable; a refused one leaves the number as it was.
  EXPECT_EQ(stale, kept);
  // An arbitrary number and the largest value the type can hold, each tried as a document and as
  // an element.
  for (QXXmlHandle bogus : {QXXmlHandle(0x5A5A5A5A), ~QXXmlHandle(0)}) {
    EXPECT_EQ(f.GetDocumentSize(bogus, &size), 1);
    EXPECT_EQ(f.GetTextLength(&size, bogus), 1);
  }
  QXXmlHandle other = load("<a><b/></a>");
  QXXmlHandle b = select(other, "//b");
  EXPECT_EQ(f.GetDocumentSize(b, &size), 1);
  // A copy, so that b still holds its number for the proper release below, whatever the refused
  // call does to its variable.
  QXXmlHandle asDoc = b;
  EXPECT_EQ(f.ReleaseDocument(&asDoc), 1);
  // Success here also shows that the refused ReleaseDocument did not take the entry out of the
  // element table.
  EXPECT_EQ(f.ReleaseElement(&b), 0);
  EXPECT_EQ(f.ReleaseDocument(&other), 0);
}

TEST_F(NativeXml, LoadXmlParsesIntoANewDocumentOrAppendsTheTextsFirstNode) {
  // A text that does not parse leaves an empty new document in the variable.
  QXXmlHandle broken = 0;
  // The result is 1, yet the variable is filled: the document is made before the text is parsed,
  // so a caller has something to release even after a failure.
  EXPECT_EQ(f.LoadXMLString("<a><b></a>", &broken, 0), 1);
  ASSERT_NE(broken, 0u);
  EXPECT_EQ(xml(broken), "");
  EXPECT_EQ(f.ReleaseDocument(&broken), 0);
  EXPECT_EQ(f.LoadXMLString("<a/>", nullptr, 0), 1);

  // UTF-16 text.
  QXXmlHandle doc = 0;
  // Held in a variable because LoadXML gets a bare pointer into it, which must stay valid during
  // the call.
  const std::u16string source = utf16("<root><item name=\"Grüße\"/></root>");
  ASSERT_EQ(f.LoadXML(reinterpret_cast<const uint16_t*>(source.c_str()), &doc, 0), 0);
  QXXmlHandle root = select(doc, "/root");

  // Into an existing document: the first node of the text goes under the parent, which is the
  // comment when the text starts with one.
  EXPECT_EQ(f.LoadXMLString("<!--note--><x/>", &doc, root), 0);
  EXPECT_EQ(f.LoadXMLString("<y>1</y>", &doc, root), 0);
  // The earlier text "<!--note--><x/>" added only its comment; <x/> was dropped because a single
  // node is taken from each text.
  EXPECT_EQ(elementXml(root), "<root><item name=\"Grüße\"/><!--note--><y>1</y></root>");
  EXPECT_EQ(f.LoadXMLString("<z", &doc, root), 1);
  // The malformed text fails before anything is attached, so the tree is the same as before the
  // call.
  EXPECT_EQ(elementXml(root), "<root><item name=\"Grüße\"/><!--note--><y>1</y></root>");
  // Without a parent the node goes to the document itself.
  EXPECT_EQ(f.LoadXMLString("<!--end--><w/>", &doc, 0), 0);
  // The saved text ends each top-level node with a line break, and the comment may follow the root
  // element because XML allows comments there.
  EXPECT_EQ(xml(doc), "<root><item name=\"Grüße\"/><!--note--><y>1</y></root>\n<!--end-->\n");
  // A second root element is refused.
  EXPECT_EQ(f.LoadXMLString("<w/>", &doc, 0), 1);

  f.ReleaseElement(&root);
  f.ReleaseDocument(&doc);
}

TEST_F(NativeXml, LoadXmlKeepsWhiteSpaceOnlyWhereTheTargetDocumentDoes) {
  for (int32_t preserve : {0, 1}) {
    SCOPED_TRACE(preserve);
    QXXmlHandle doc = 0;
    ASSERT_EQ(f.CreateDocument(&doc, preserve), 0);
    // With parent 0 the node goes into the document made above, so its white space setting stays
    // in force for the next load.
    ASSERT_EQ(f.LoadXMLString("<a/>", &doc, 0), 0);
    QXXmlHandle a = select(doc, "/a");
    // The blanks on both sides of <c/> are text nodes of white space only. The text is parsed by
    // the target document's setting: with 0 they vanish, with 1 they are kept.
    ASSERT_EQ(f.LoadXMLString("<b> <c/> </b>", &doc, a), 0);
    EXPECT_EQ(elementXml(a), preserve ? "<a><b> <c/> </b></a>" : "<a><b><c/></b></a>");
    f.ReleaseElement(&a);
    f.ReleaseDocument(&doc);
  }
}

TEST_F(NativeXml, LoadXmlFileReplacesTheDocumentInTheVariable) {
  qx::test::writeTextFile(path("in.xml"), "<?xml version=\"1.0\"?>\n<cfg><v>7</v></cfg>");
  QXXmlHandle doc = load("<old/>");
  // Remembers the number of the first document, because the load puts another one into the
  // variable.
  const QXXmlHandle old = doc;
  ASSERT_EQ(f.LoadXMLFile(file("in.xml").c_str(), &doc), 0);
  int32_t size = 0;
  EXPECT_EQ(f.GetDocumentSize(old, &size), 1);  // the earlier document was released
  QXXmlHandle v = select(doc, "/cfg/v");
  EXPECT_EQ(text(v), "7");

  // A file that does not load: 1, and an empty new document in the variable.
  const QXXmlHandle loaded = doc;
  // A path that is given but cannot be loaded still costs the caller the document held before,
  // unlike the empty and null paths below.
  EXPECT_EQ(f.LoadXMLFile(file("missing.xml").c_str(), &doc), 1);
  EXPECT_NE(doc, loaded);
  EXPECT_EQ(xml(doc), "");
  // v was selected from the document that the failed load has just released. Its entry holds its
  // own reference, so the node outlives the document's handle.
  EXPECT_EQ(text(v), "7");  // element handles keep their own reference
  // No path: 1, the variable is untouched.
  const QXXmlHandle empty = doc;
  EXPECT_EQ(f.LoadXMLFile("", &doc), 1);
  EXPECT_EQ(f.LoadXMLFile(nullptr, &doc), 1);
  // An empty or null path is refused before the variable is touched, so the document in it
  // survives.
  EXPECT_EQ(doc, empty);
  f.ReleaseElement(&v);
  f.ReleaseDocument(&doc);
}

// ---- elements ----------------------------------------------------------------------------

TEST_F(NativeXml, GetElementFindsChildrenByExactNameOrTheFirstChildOfAnyKind) {
  // The order of the children matters: the text comes first for the empty-name lookup, <A> stands
  // before the first <a> to catch a comparison that ignores case, and the comment follows the last
  // <a> for the step to the next sibling.
  QXXmlHandle doc = load("<r>lead<A/><a id=\"1\"/><a id=\"2\"/><!--c--></r>");
  QXXmlHandle r = 0;
  ASSERT_EQ(f.GetElement("r", doc, 0, &r), 0);

  // The out variable starts with a made-up number to show that its old content is overwritten.
  // CreateDocument differs: it refuses a variable that is not 0.
  QXXmlHandle e = 99;
  ASSERT_EQ(f.GetElement("a", doc, r, &e), 0);  // case counts: not <A>
  EXPECT_EQ(attribute(e, "id"), "1");
  QXXmlHandle next = 0;
  ASSERT_EQ(f.GetNextElement(e, &next), 0);
  EXPECT_EQ(attribute(next, "id"), "2");
  // The next sibling is a comment: a handle that holds nothing.
  QXXmlHandle comment = 0;
  ASSERT_EQ(f.GetNextElement(next, &comment), 0);
  int32_t length = -1;
  EXPECT_EQ(f.GetTextLength(&length, comment), 1);
  // The failed call has replaced the -1, so a caller that ignores the result sees length 0 and not
  // an old value.
  EXPECT_EQ(length, 0);
  QXXmlHandle beyond = 99;
  // A handle that holds nothing has no sibling to go on from, so a walk over siblings stops at the
  // first node that is not an element.
  EXPECT_EQ(f.GetNextElement(comment, &beyond), 1);
  EXPECT_EQ(beyond, 0u);
  // Even a handle that holds nothing occupies an entry in the table and has to be released.
  EXPECT_EQ(f.ReleaseElement(&comment), 0);

  // An empty name takes the first child, here a text node: an empty handle that fails later.
  QXXmlHandle first = 0;
  ASSERT_EQ(f.GetElement("", doc, r, &first), 0);
  EXPECT_NE(first, 0u);
  EXPECT_EQ(f.GetTextLength(&length, first), 1);
  EXPECT_EQ(f.ReleaseElement(&first), 0);
  EXPECT_EQ(first, 0u);

  QXXmlHandle none = 99;
  EXPECT_EQ(f.GetElement("b", doc, r, &none), 1);
  // The failed lookup wrote 0 over the 99, so the variable never keeps a number that looks like a
  // result.
  EXPECT_EQ(none, 0u);
  EXPECT_EQ(f.GetElement("r", 0, 0, &none), 1);  // neither document nor parent
  EXPECT_EQ(f.GetElement("r", doc, 0, nullptr), 1);

  for (QXXmlHandle* h : {&e, &next, &r}) EXPECT_EQ(f.ReleaseElement(h), 0);
  f.ReleaseDocument(&doc);
}

TEST_F(NativeXml, CreatedElementsTakeTheGivenOrTheParentsNamespace) {
  QXXmlHandle doc = 0;
  QXXmlHandle root = 0;
  // A variable of 0 asks for a new document, and parent 0 puts the element at its top level.
  ASSERT_EQ(f.CreateNode("root", "urn:x", &doc, 0, &root), 0);  // makes the document too
  ASSERT_NE(doc, 0u);
  QXXmlHandle child = 0, other = 0, plain = 0, inherited = 0;
  ASSERT_EQ(f.CreateElement("child", &doc, root, &child), 0);
  ASSERT_EQ(f.CreateNode("other", "urn:y", &doc, root, &other), 0);
  // An empty namespace and a null one differ: "" asks for no namespace, which shows as xmlns=""
  // under a parent in urn:x, while null takes the parent's namespace.
  ASSERT_EQ(f.CreateNode("plain", "", &doc, root, &plain), 0);
  ASSERT_EQ(f.CreateNode("inherited", nullptr, &doc, child, &inherited), 0);
  // <child> and <inherited> carry no xmlns because both ended up in the root's urn:x, the second
  // one by way of <child>. A declaration appears only where the namespace changes.
  EXPECT_EQ(xml(doc),
            "<root xmlns=\"urn:x\"><child><inherited/></child><other xmlns=\"urn:y\"/><plain xmlns=\"\"/></root>\n");

  // A name the document cannot create, and a second top-level element, fail.
  QXXmlHandle bad = 0;
  // An XML name cannot start with a digit.
  EXPECT_EQ(f.CreateElement("1bad", &doc, root, &bad), 1);
  EXPECT_EQ(f.CreateElement("second", &doc, 0, &bad), 1);
  EXPECT_EQ(bad, 0u);
  EXPECT_EQ(f.CreateElement("x", &doc, root, nullptr), 1);

  // A failure after the document was made leaves it in the variable.
  QXXmlHandle fresh = 0;
  // fresh gets its document before the name is found to be unusable, so the caller has to release
  // it although the call failed.
  EXPECT_EQ(f.CreateElement("1bad", &fresh, 0, &bad), 1);
  EXPECT_NE(fresh, 0u);
  EXPECT_EQ(f.ReleaseDocument(&fresh), 0);

  for (QXXmlHandle* h : {&root, &child, &other, &plain, &inherited}) EXPECT_EQ(f.ReleaseElement(h), 0);
  f.ReleaseDocument(&doc);
}

TEST_F(NativeXml, CopyAndRemoveElements) {
  QXXmlHandle source = load("<s><item k=\"v\"><sub>t</sub></item></s>");
  QXXmlHandle item = select(source, "//item");
  QXXmlHandle target = 0;
  QXXmlHandle root = 0;
  ASSERT_EQ(f.CreateElement("t", &target, 0, &root), 0);
  EXPECT_EQ(f.CopyElement(&target, root, item, 1), 0);
  EXPECT_EQ(f.CopyElement(&target, root, item, 0), 0);
  // The deep copy brings <sub> along; the one with deep 0 takes the element with its attributes
  // but without its children.
  EXPECT_EQ(xml(target), "<t><item k=\"v\"><sub>t</sub></item><item k=\"v\"/></t>\n");
  EXPECT_EQ(xml(source), "<s><item k=\"v\"><sub>t</sub></item></s>\n");  // the source keeps its element

  // A source handle that holds nothing yields no clone.
  QXXmlHandle textNode = 0;
  QXXmlHandle sub = select(source, "//sub");
  // A null name works like an empty one and takes the first child. That is the text "t", so the
  // handle holds nothing.
  ASSERT_EQ(f.GetElement(nullptr, source, sub, &textNode), 0);
  EXPECT_EQ(f.CopyElement(&target, root, textNode, 1), 1);
  EXPECT_EQ(f.CopyElement(&target, root, 0, 1), 1);

  // Removing detaches the element; the handle stays usable until released.
  ASSERT_EQ(f.RemoveElement(&item), 0);
  EXPECT_EQ(xml(source), "<s/>\n");
  EXPECT_EQ(elementXml(item), "<item k=\"v\"><sub>t</sub></item>");
  // RemoveElement works through the parent, and the first call has cut that link. The handle
  // itself is still valid, as the release below shows.
  EXPECT_EQ(f.RemoveElement(&item), 1);  // no parent any more
  QXXmlHandle none = 0;
  EXPECT_EQ(f.RemoveElement(&none), 1);

  for (QXXmlHandle* h : {&item, &sub, &textNode, &root}) EXPECT_EQ(f.ReleaseElement(h), 0);
  f.ReleaseDocument(&source);
  f.ReleaseDocument(&target);
}

// ---- texts, buffers and comments -----------------------------------------------------------

TEST_F(NativeXml, TextIsReplacedOrAppended) {
  QXXmlHandle doc = load("<a>old<b>x</b></a>");
  QXXmlHandle a = select(doc, "/a");
  // The text of an element joins the texts of all its descendants: "old" and the "x" inside <b>.
  EXPECT_EQ(text(a), "oldx");
  // Replacing the text removes child elements too, so <b> is gone afterwards.
  ASSERT_EQ(f.AddTextToElement("new", a), 0);
  EXPECT_EQ(elementXml(a), "<a>new</a>");
  ASSERT_EQ(f.AddTextNodeToElement(" & more", doc, a), 0);
  // The "&" was taken as plain text and is escaped only when the element is written out, so
  // callers pass texts unescaped.
  EXPECT_EQ(elementXml(a), "<a>new &amp; more</a>");
  // The document handle is required even though the element already belongs to a document.
  EXPECT_EQ(f.AddTextNodeToElement("x", 0, a), 1);
  EXPECT_EQ(f.AddTextToElement("x", 0), 1);
  f.ReleaseElement(&a);
  f.ReleaseDocument(&doc);
}

// The buffer protocol: lengths are UTF-8 bytes plus the NUL, copies hold at most size - 1
// bytes, never end inside a UTF-8 sequence and never write beyond the size.
TEST_F(NativeXml, CallerBuffersTakeUtf8TextsWholeOrCutBeforeACharacter) {
  struct Case {
    const char* text;
    int32_t size;        // 0: the reported length
    const char* copied;  // what the buffer holds
  };
  // "Grüß" takes 1+1+2+2 = 6 bytes. With size 6 only 5 may be copied, and the fifth is the first
  // half of "ß", so the copy goes back to 4 bytes, "Grü". With "日本語" and size 9 there is room for
  // 8 bytes; two characters take 6 and the third would need 9, so "日本" remains.
  const Case cases[] = {
      {"abcdefg", 5, "abcd"},
      {"abcdefg", 0, "abcdefg"},
      {"abcdefg", 1, ""},
      {"Grüße", 0, "Grüße"},      // 7 bytes
      {"Grüß", 6, "Grü"},         // one byte short: "ß" is not cut in half
      {"Grüße", 5, "Grü"},        // the cut falls exactly after "ü"
      {"Grüße", 4, "Gr"},         // not after half of "ü"
      {"日本語", 0, "日本語"},    // three characters, 9 bytes: the length is 10
      {"日本語", 9, "日本"},
      {"日本語", 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.size));
    QXXmlHandle doc = 0;
    QXXmlHandle e = 0;
    ASSERT_EQ(f.CreateElement("e", &doc, 0, &e), 0);
    ASSERT_EQ(f.AddTextToElement(c.text, e), 0);
    int32_t length = -1;
    ASSERT_EQ(f.GetTextLength(&length, e), 0);
    // strlen counts bytes, not characters, which is also how the library reports lengths.
    EXPECT_EQ(length, int32_t(std::strlen(c.text) + 1));
    const int32_t size = c.size ? c.size : length;
    // Four extra bytes behind the stated size act as a guard, and the '#' filling makes every
    // untouched byte visible.
    std::vector<char> buffer(size + 4, '#');
    ASSERT_EQ(f.GetTextFromElement(buffer.data(), size, e), 0);
    EXPECT_STREQ(buffer.data(), c.copied);
    // Holds also where the text ends earlier. "Grüß" in 6 bytes leaves its text at indexes 0 to 3,
    // and index 5 must still be NUL and not '#'.
    EXPECT_EQ(buffer[size - 1], '\0');
    EXPECT_EQ(std::string(buffer.data() + size, 4), "####");
    f.ReleaseElement(&e);
    f.ReleaseDocument(&doc);
  }

  // No buffer or no size: 1, nothing written.
  QXXmlHandle doc = 0;
  QXXmlHandle e = 0;
  ASSERT_EQ(f.CreateElement("e", &doc, 0, &e), 0);
  char buffer[4] = {'#', '#', '#', '#'};
  EXPECT_EQ(f.GetTextFromElement(nullptr, 4, e), 1);
  // Without room for the NUL there is no valid result, so sizes of 0 and below are refused instead
  // of giving an empty text.
  EXPECT_EQ(f.GetTextFromElement(buffer, 0, e), 1);
  EXPECT_EQ(f.GetTextFromElement(buffer, -1, e), 1);
  EXPECT_EQ(f.GetTextLength(nullptr, e), 1);
  EXPECT_EQ(buffer[0], '#');

  // The document's text and the node without its children follow the same protocol.
  ASSERT_EQ(f.CreateAttribute("n", "ä", doc, e), 0);
  // Replacing the text leaves the attribute set just before in place.
  ASSERT_EQ(f.AddTextToElement("content", e), 0);
  int32_t size = 0;
  ASSERT_EQ(f.GetDocumentSize(doc, &size), 0);
  const std::string whole = "<e n=\"ä\">content</e>\n";
  EXPECT_EQ(size, int32_t(whole.size() + 1));
  std::vector<char> text(size);
  ASSERT_EQ(f.GetDocument(doc, text.data(), size), 0);
  EXPECT_EQ(text.data(), whole);
  ASSERT_EQ(f.GetDocument(doc, text.data(), 8), 0);
  EXPECT_STREQ(text.data(), "<e n=\"");  // "ä" would end at byte 8
  EXPECT_EQ(f.GetDocument(doc, nullptr, size), 1);
  EXPECT_EQ(f.GetDocumentSize(doc, nullptr), 1);

  int32_t length = 0;
  ASSERT_EQ(f.GetNodeWOChildrenXMLLength(&length, e), 0);
  // The node's text has no line break at its end, while the whole document's text above has one.
  EXPECT_EQ(length, int32_t(std::strlen("<e n=\"ä\"/>") + 1));
  std::vector<char> start(length);
  ASSERT_EQ(f.GetNodeWOChildrenXML(start.data(), length, e), 0);
  EXPECT_STREQ(start.data(), "<e n=\"ä\"/>");
  EXPECT_EQ(elementXml(e), "<e n=\"ä\">content</e>");  // the element keeps its children
  EXPECT_EQ(f.GetNodeWOChildrenXML(start.data(), 0, e), 1);
  f.ReleaseElement(&e);
  f.ReleaseDocument(&doc);
}

TEST_F(NativeXml, CommentsGoUnderElementsOrTheDocument) {
  QXXmlHandle doc = load("<a/>");
  QXXmlHandle a = select(doc, "/a");
  EXPECT_EQ(f.AddComment("inside", doc, a), 0);
  // The document's own handle serves as the parent to place a comment at the top level.
  EXPECT_EQ(f.AddComment("after", doc, doc), 0);
  // A parent of 0 is an error here, whereas LoadXMLString takes it to mean the document itself.
  EXPECT_EQ(f.AddComment("x", doc, 0), 1);
  EXPECT_EQ(f.AddComment("x", 0, a), 1);
  EXPECT_EQ(xml(doc), "<a><!--inside--></a>\n<!--after-->\n");

  // The notice names the file without its folder, with both years; a "%" in the name stays.
  ASSERT_EQ(f.AddStandardCopyrightComment("C:\\data\\models\\100%2 sure.xml", 2003, doc, a), 0);
  ASSERT_EQ(f.AddStandardCopyrightComment("/srv/exports/plain", 2003, doc, a), 0);
  QXXmlHandle list = 0;
  ASSERT_EQ(f.GetNodeListViaXPath("/a/comment()", doc, 0, &list), 0);
  int32_t count = 0;
  ASSERT_EQ(f.GetCountFromNodeList(list, &count), 0);
  // "inside" and the two notices; "after" stands beside <a> and not under it, so the path does not
  // reach it.
  EXPECT_EQ(count, 3);
  const std::string all = xml(doc);
  // The notice ends with the current year, so the expected text has to be built when the test
  // runs.
  const std::string year = std::to_string(QDateTime::currentDateTimeUtc().date().year());
  EXPECT_NE(all.find("<!--100%2 sure.xml Copyright (C) 2003-" + year + " Vantorin."), std::string::npos) << all;
  EXPECT_NE(all.find("<!--plain Copyright (C) 2003-" + year), std::string::npos) << all;
  EXPECT_EQ(all.find("models"), std::string::npos);
  EXPECT_EQ(f.AddStandardCopyrightComment("f.xml", 2003, doc, 0), 1);

  f.FreeNodeList(&list);
  f.ReleaseElement(&a);
  f.ReleaseDocument(&doc);
}

// ---- attributes ----------------------------------------------------------------------------

TEST_F(NativeXml, AttributesAreCreatedReplacedAppendedAndRemoved) {
  QXXmlHandle doc = load("<e a=\"ab\" b=\"x &amp; y\"/>");
  QXXmlHandle e = select(doc, "/e");

  EXPECT_EQ(f.AppendToAttribute("a", "cd", doc, e), 0);
  EXPECT_EQ(attribute(e, "a"), "abcd");
  EXPECT_EQ(f.AppendToAttribute("missing", "cd", doc, e), 1);
  // Appending needs an existing attribute: the call for "missing" failed and added nothing.
  EXPECT_EQ(elementXml(e), "<e b=\"x &amp; y\" a=\"abcd\"/>");  // re-created at the end

  EXPECT_EQ(f.CreateAttribute("c", "1", doc, e), 0);
  EXPECT_EQ(f.CreateAttribute("c", "2", doc, e), 0);  // replaces
  EXPECT_EQ(f.UpdateAttribute("b", "new", doc, e), 0);
  EXPECT_EQ(f.UpdateAttribute("d", "added", doc, e), 0);
  EXPECT_EQ(f.DestroyAttribute("a", doc, e), 0);
  EXPECT_EQ(f.DestroyAttribute("never", doc, e), 0);
  // Every write puts its attribute at the end. From b, a the calls give b, a, c, then b, a, c
  // again, then a, c, b, then a, c, b, d, and removing a leaves c, b, d. Removing "never", which
  // does not exist, counts as success.
  EXPECT_EQ(elementXml(e), "<e c=\"2\" b=\"new\" d=\"added\"/>");
  EXPECT_EQ(f.CreateAttribute("bad name", "v", doc, e), 1);
  EXPECT_EQ(f.CreateAttribute("z", "v", 0, e), 1);
  EXPECT_EQ(f.DestroyAttribute("c", 0, e), 1);

  int32_t count = -1;
  ASSERT_EQ(f.GetAttributesLength(&count, e), 0);
  EXPECT_EQ(count, 3);
  int32_t length = -1;
  ASSERT_EQ(f.GetAttributeiLength(2, &length, e), 0);
  // Index 2 is d with the value "added": 5 bytes and the NUL. Indexes start at 0 and follow the
  // order shown above, so they shift when an attribute is written again.
  EXPECT_EQ(length, 6);
  char buffer[16];
  ASSERT_EQ(f.GetAttributei(1, buffer, sizeof buffer, e), 0);
  EXPECT_STREQ(buffer, "new");
  // 3 equals the count and is the first index past the end.
  for (int32_t index : {3, -1}) {
    length = -1;
    EXPECT_EQ(f.GetAttributeiLength(index, &length, e), 1);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(f.GetAttributei(index, buffer, sizeof buffer, e), 1);
  }
  length = -1;
  ASSERT_EQ(f.GetAttributeLength("d", &length, e), 0);
  EXPECT_EQ(length, 6);
  EXPECT_EQ(f.GetAttributeLength("none", &length, e), 1);
  EXPECT_EQ(length, 0);
  ASSERT_EQ(f.GetAttributeValueLength("b", &length, e), 0);
  EXPECT_EQ(length, 4);
  ASSERT_EQ(f.GetAttributeValue("d", buffer, 4, e), 0);
  // A size of 4 leaves room for three bytes, so a value that is too long is cut and the call still
  // succeeds. Callers who need all of it ask for the length first.
  EXPECT_STREQ(buffer, "add");
  EXPECT_EQ(f.GetAttributeValue("none", buffer, sizeof buffer, e), 1);
  EXPECT_EQ(f.GetAttribute("d", buffer, 0, e), 1);

  f.ReleaseElement(&e);
  f.ReleaseDocument(&doc);
}

// ---- queries and node lists ---------------------------------------------------------------

TEST_F(NativeXml, QueriesSelectFromDocumentsAndElements) {
  QXXmlHandle doc = load("<r><g><i n=\"1\"/><i n=\"2\"/>t</g><i n=\"3\"/></r>");
  QXXmlHandle g = select(doc, "/r/g");
  // The second <i> inside <g>; positions in the query count from 1.
  QXXmlHandle i = select(g, "i[2]");
  EXPECT_EQ(attribute(i, "n"), "2");
  QXXmlHandle none = 0;
  EXPECT_EQ(f.SelectSingleNode(doc, "//missing", &none), 1);
  // An unfinished query is reported in the same way as one that finds nothing.
  EXPECT_EQ(f.SelectSingleNode(doc, "//[", &none), 1);
  EXPECT_EQ(f.SelectSingleNode(0, "//i", &none), 1);
  EXPECT_EQ(none, 0u);

  // The list keeps its position; one call past the end gives 1 and a null handle.
  QXXmlHandle list = 0;
  // The document handle may be 0 when a node is given. The three hits come in document order: both
  // <i> elements of <g>, then its text.
  ASSERT_EQ(f.GetNodeListViaXPath("i | text()", 0, g, &list), 0);
  int32_t count = 0;
  ASSERT_EQ(f.GetCountFromNodeList(list, &count), 0);
  ASSERT_EQ(count, 3);
  std::vector<std::string> seen;
  for (int k = 0; k < count; ++k) {
    QXXmlHandle e = 0;
    // Each call moves the list one step on and hands out a new handle, which the loop releases
    // before taking the next.
    ASSERT_EQ(f.GetNextElementFromNodeList(list, &e), 0);
    seen.push_back(attribute(e, "n"));  // the text node's handle holds nothing
    f.ReleaseElement(&e);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "<missing>"}));
  QXXmlHandle past = 99;
  EXPECT_EQ(f.GetNextElementFromNodeList(list, &past), 1);
  EXPECT_EQ(past, 0u);

  QXXmlHandle all = 0, empty = 0;
  ASSERT_EQ(f.GetNodeListViaXPath("//i", doc, 0, &all), 0);
  ASSERT_EQ(f.GetCountFromNodeList(all, &count), 0);
  EXPECT_EQ(count, 3);
  // A query without hits still gives a list, with count 0, that has to be freed. SelectSingleNode
  // fails in the same situation.
  ASSERT_EQ(f.GetNodeListViaXPath("//nothing", doc, 0, &empty), 0);
  ASSERT_EQ(f.GetCountFromNodeList(empty, &count), 0);
  EXPECT_EQ(count, 0);
  QXXmlHandle bad = 0;
  // The expression is valid XPath but yields a number and not nodes, so no list can be made from
  // it.
  EXPECT_EQ(f.GetNodeListViaXPath("count(//i)", doc, 0, &bad), 1);
  EXPECT_EQ(f.GetNodeListViaXPath("//i", doc, 0, nullptr), 1);
  EXPECT_EQ(bad, 0u);

  // Freed lists are stale; a list handle is no element or document handle.
  const QXXmlHandle freed = list;
  ASSERT_EQ(f.FreeNodeList(&list), 0);
  EXPECT_EQ(list, 0u);
  EXPECT_EQ(f.GetCountFromNodeList(freed, &count), 1);
  EXPECT_EQ(f.FreeNodeList(&list), 1);
  // all is still a live list here, so these two calls fail because of the handle's kind and not
  // because it is stale.
  EXPECT_EQ(f.GetTextLength(&count, all), 1);
  EXPECT_EQ(f.GetDocumentSize(all, &count), 1);

  f.FreeNodeList(&all);
  f.FreeNodeList(&empty);
  f.ReleaseElement(&i);
  f.ReleaseElement(&g);
  f.ReleaseDocument(&doc);
}

// ---- saving and transformations ---------------------------------------------------------

constexpr const char* kListSheet =
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
    "<xsl:output method=\"text\"/>"
    "<xsl:template match=\"/\"><xsl:for-each select=\"//i\"><xsl:value-of select=\"@n\"/>;</xsl:for-each>"
    "</xsl:template></xsl:stylesheet>";
// In XSLT 1.0 value-of writes only the first node of a set, so the result holds "é" and not the
// "2" of the second <i>.
constexpr const char* kLatin1Sheet =
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
    "<xsl:output method=\"xml\" encoding=\"ISO-8859-1\" omit-xml-declaration=\"yes\"/>"
    "<xsl:template match=\"/\"><out><xsl:value-of select=\"//i/@n\"/></out></xsl:template></xsl:stylesheet>";
// The empty template for the root replaces the built-in rules, which would otherwise copy the
// source's texts, so the output has no bytes.
constexpr const char* kSilentSheet =
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
    "<xsl:output method=\"text\"/><xsl:template match=\"/\"/></xsl:stylesheet>";
// Loads and compiles without trouble and fails only while it runs, because the message terminates
// the transformation. That separates it from broken.xsl and plain.xml.
constexpr const char* kFailingSheet =
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
    "<xsl:template match=\"/\"><xsl:message terminate=\"yes\">stop</xsl:message></xsl:template>"
    "</xsl:stylesheet>";

// Adds a set of style sheets and one source, written anew for each test, and a document with the
// same content as plain.xml. The tests can thus compare transforming a handle with transforming a
// file.
class NativeXmlFiles : public NativeXml {
 protected:
  QXXmlHandle doc = 0;
  void SetUp() override {
    // This override replaces the base version, so the check that the library loaded has to be
    // called by hand.
    NativeXml::SetUp();
    qx::test::writeTextFile(path("list.xsl"), kListSheet);
    qx::test::writeTextFile(path("latin1.xsl"), kLatin1Sheet);
    qx::test::writeTextFile(path("silent.xsl"), kSilentSheet);
    qx::test::writeTextFile(path("failing.xsl"), kFailingSheet);
    // The start tag is never closed, so the file is not well-formed XML and already fails to load.
    qx::test::writeTextFile(path("broken.xsl"), "<xsl:stylesheet version=\"1.0\"");
    // Serves as a source and also as a sheet that loads but does not compile, since it is
    // well-formed XML without being a style sheet.
    qx::test::writeTextFile(path("plain.xml"), "<r><i n=\"é\"/><i n=\"2\"/></r>");
    doc = load("<r><i n=\"é\"/><i n=\"2\"/></r>");
  }
  void TearDown() override { f.ReleaseDocument(&doc); }
};

TEST_F(NativeXmlFiles, SaveWritesTheDocumentOrFails) {
  ASSERT_EQ(f.SaveDocument(doc, file("saved.xml").c_str()), 0);
  // The saved file is UTF-8 and has no XML declaration, because the loaded text had none.
  EXPECT_EQ(readFile("saved.xml"), "<r><i n=\"é\"/><i n=\"2\"/></r>\n");
  EXPECT_EQ(f.SaveDocument(doc, file("no/such/folder/x.xml").c_str()), 1);
  EXPECT_EQ(f.SaveDocument(doc, nullptr), 1);
  EXPECT_EQ(f.SaveDocument(0, file("x.xml").c_str()), 1);
  QXXmlHandle stale = load("<s/>");
  const QXXmlHandle kept = stale;
  f.ReleaseDocument(&stale);
  // The stale number is not 0, so it passes the first check and fails at the lookup in the handle
  // table.
  EXPECT_EQ(f.SaveDocument(kept, file("x.xml").c_str()), 1);
  EXPECT_FALSE(QFile::exists(path("x.xml")));
}

TEST_F(NativeXmlFiles, TransformDocumentGivesTheResultText) {
  uint16_t* result = nullptr;
  ASSERT_EQ(f.TransformDocument(doc, file("list.xsl").c_str(), &result), 0);
  EXPECT_EQ(take(result), "é;2;");
  result = nullptr;
  EXPECT_EQ(f.TransformDocument(doc, file("broken.xsl").c_str(), &result), 1);
  EXPECT_EQ(f.TransformDocument(doc, file("missing.xsl").c_str(), &result), 1);
  // A sheet that stops while running is an error here, but TransformAndSaveDocument reports 0 for
  // the same sheet.
  EXPECT_EQ(f.TransformDocument(doc, file("failing.xsl").c_str(), &result), 1);
  EXPECT_EQ(f.TransformDocument(doc, file("plain.xml").c_str(), &result), 1);  // not a style sheet
  EXPECT_EQ(f.TransformDocument(doc, nullptr, &result), 1);
  EXPECT_EQ(f.TransformDocument(doc, file("list.xsl").c_str(), nullptr), 1);
  // The out variable is written only after a successful transformation, so none of the failed
  // calls changed it.
  EXPECT_EQ(result, nullptr);
}

TEST_F(NativeXmlFiles, TransformAndSaveWritesTheOutputMethodsBytesOrNoFile) {
  ASSERT_EQ(f.TransformAndSaveDocument(doc, file("latin1.xsl").c_str(), file("out.xml").c_str()), 0);
  EXPECT_EQ(readFile("out.xml"), QByteArray("<out>\xE9</out>\n"));  // in the sheet's encoding

  // No output, or a transformation that reports failure: 0 and no file.
  for (const char* sheet : {"silent.xsl", "failing.xsl"}) {
    SCOPED_TRACE(sheet);
    EXPECT_EQ(f.TransformAndSaveDocument(doc, file(sheet).c_str(), file("none.txt").c_str()), 0);
    EXPECT_FALSE(QFile::exists(path("none.txt")));
  }
  // A sheet that does not load or compile: 1 and no file.
  EXPECT_EQ(f.TransformAndSaveDocument(doc, file("broken.xsl").c_str(), file("none.txt").c_str()), 1);
  // plain.xml fails when it is compiled, which raises. That gives 1, unlike a transformation that
  // runs and reports failure.
  EXPECT_EQ(f.TransformAndSaveDocument(doc, file("plain.xml").c_str(), file("none.txt").c_str()), 1);
  EXPECT_FALSE(QFile::exists(path("none.txt")));
  // Output that cannot be written.
  EXPECT_EQ(f.TransformAndSaveDocument(doc, file("list.xsl").c_str(), nullptr), 1);
  EXPECT_EQ(f.TransformAndSaveDocument(doc, file("list.xsl").c_str(), file("no/folder/o.txt").c_str()), 1);
  EXPECT_EQ(f.TransformAndSaveDocument(0, file("list.xsl").c_str(), file("o.txt").c_str()), 1);
}

TEST_F(NativeXmlFiles, TransformXmlRunsOnTheLibrarysOwnPath) {
  ASSERT_EQ(f.TransformXML(file("plain.xml").c_str(), file("list.xsl").c_str(), file("out.txt").c_str()), 2);
  EXPECT_EQ(readFile("out.txt"), "é;2;");
  ASSERT_EQ(f.TransformXML(file("plain.xml").c_str(), file("list.xsl").c_str(), file("out.txt").c_str()), 2);
  EXPECT_EQ(readFile("out.txt"), "é;2;");  // overwritten, not appended

  // No output still counts as done, so the caller gets 2 and must not take it to mean that a file
  // exists.
  EXPECT_EQ(f.TransformXML(file("plain.xml").c_str(), file("silent.xsl").c_str(), file("none.txt").c_str()), 2);
  EXPECT_FALSE(QFile::exists(path("none.txt")));
  struct Case {
    QString source, sheet, output;
  };
  // Unlike TransformAndSaveDocument, this export returns 1 for failing.xsl. The last three cases
  // leave out one path each.
  for (const Case& c : {Case{"missing.xml", "list.xsl", "none.txt"}, Case{"plain.xml", "broken.xsl", "none.txt"},
                        Case{"plain.xml", "failing.xsl", "none.txt"}, Case{"plain.xml", "plain.xml", "none.txt"},
                        Case{"", "list.xsl", "none.txt"}, Case{"plain.xml", "", "none.txt"},
                        Case{"plain.xml", "list.xsl", ""}}) {
    SCOPED_TRACE((c.source + " " + c.sheet + " " + c.output).toStdString());
    // Keeps an empty name empty. file("") would give the test folder followed by "/", which is not
    // an empty path and would miss the check being tested.
    auto arg = [](const QString& name) { return name.isEmpty() ? std::string() : file(name); };
    EXPECT_EQ(f.TransformXML(arg(c.source).c_str(), arg(c.sheet).c_str(), arg(c.output).c_str()), 1);
    EXPECT_FALSE(QFile::exists(path("none.txt")));
  }
  EXPECT_EQ(f.TransformXML(nullptr, file("list.xsl").c_str(), file("o.txt").c_str()), 1);
}

TEST_F(NativeXmlFiles, VerifyStyleSheetTellsTheStageThatFailed) {
  struct Case {
    const char* sheet;
    int16_t stage;
  };
  // A missing file and a malformed one both stop at stage 2, while plain.xml loads and fails to
  // compile, which is stage 4.
  for (const Case& c : {Case{"broken.xsl", 2}, Case{"missing.xsl", 2}, Case{"plain.xml", 4}, Case{"list.xsl", 0},
                        Case{"latin1.xsl", 0}}) {
    SCOPED_TRACE(c.sheet);
    int16_t stage = -1;
    // A sheet that cannot be used still gives 0, because the check itself was carried out; the
    // verdict is only in the stage.
    EXPECT_EQ(f.VerifyStyleSheetXML(file(c.sheet).c_str(), &stage), 0);
    EXPECT_EQ(stage, c.stage);
  }
  EXPECT_EQ(f.VerifyStyleSheetXML(file("list.xsl").c_str(), nullptr), 1);
}

}  // namespace
