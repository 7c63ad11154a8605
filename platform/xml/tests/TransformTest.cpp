// XSLT: transforms to text, to a file and into a document, parameters, failures and what a
// style sheet may not do.
#include "platform/xml/Document.h"
#include "platform/xml/NamedNodeMap.h"
#include "platform/xml/XslTemplate.h"

#include "testsupport/TestEnvironment.h"
#include "platform/xml/tests/XmlTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace qx::xml;
using namespace qx::xml::test;

namespace {

// The narrow literal holds the name in UTF-8, so tests turn it into a string with fromUtf8.
const char* kSource = "<?xml version=\"1.0\"?><people><person name=\"Ann\"/><person name=\"Bj\u00f6rn\"/></people>";

// Gives one "greeting, name;" for each person. The parameter has a default, so the sheet works
// with and without a value from outside.
const char* kGreeting =
    "<?xml version='1.0' encoding='UTF-8'?>"
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
    "<xsl:output method=\"text\"/>"
    "<xsl:param name=\"greeting\" select=\"'Hello'\"/>"
    "<xsl:template match=\"/\"><xsl:for-each select=\"//person\">"
    "<xsl:value-of select=\"concat($greeting, ', ', @name, ';')\"/></xsl:for-each></xsl:template>"
    "</xsl:stylesheet>";

// The parameter has no default, so it is an empty string unless set. The declared encoding matters
// only when the result is written as bytes.
const char* kLatin1Copy =
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
    "<xsl:output method=\"xml\" encoding=\"ISO-8859-1\"/>"
    "<xsl:param name=\"tag\"/>"
    "<xsl:template match=\"/\"><list tag=\"{$tag}\"><xsl:copy-of select=\"//person\"/></list></xsl:template>"
    "</xsl:stylesheet>";

}  // namespace

// First the short road, where transformNode compiles and runs with the default greeting, then the
// long one: compile the sheet, create a processor, give it input and parameters, transform, and
// read the output.
TEST(XmlTransform, TransformsToTextWithAParameter) {
  Document source = loaded(QString::fromUtf8(kSource));
  Document style = loaded(kGreeting);
  EXPECT_EQ(source.transformNode(style), QStringLiteral("Hello, Ann;Hello, Bj\u00f6rn;"));

  XslProcessor p = XslTemplate::compile(style).createProcessor();
  p.setInput(source);
  // The value contains both kinds of quote, which no single XPath 1.0 string literal can hold, so
  // it checks that the text is passed on as it is.
  p.addParameter("greeting", "Hi 'there' & \"you\"");  // a string, never an expression
  ASSERT_TRUE(p.transform()) << p.errorText().toStdString();
  EXPECT_EQ(p.output(), QStringLiteral("Hi 'there' & \"you\", Ann;Hi 'there' & \"you\", Bj\u00f6rn;"));
  // A subtree is transformed as a document of its own.
  p.setInput(source.documentElement().lastChild());
  // The processor is used a second time: the parameter set before still applies, while //person
  // now sees only the last person, since the search starts at the new input.
  ASSERT_TRUE(p.transform());
  EXPECT_EQ(p.output(), QStringLiteral("Hi 'there' & \"you\", Bj\u00f6rn;"));
}

TEST(XmlTransform, TransformsToAFileInTheOutputEncoding) {
  Document source = loaded(QString::fromUtf8(kSource));
  Document style = loaded(kLatin1Copy);
  XslProcessor p = XslTemplate::compile(style).createProcessor();
  p.setInput(source);
  p.addParameter("tag", "t1");
  ASSERT_TRUE(p.transform());
  ASSERT_TRUE(p.saveOutput(path("out.xml")));
  EXPECT_EQ(readFile(path("out.xml")),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
            "<list tag=\"t1\"><person name=\"Ann\"/><person name=\"Bj\xf6rn\"/></list>\n");
  // output() gives characters, not bytes, so the name reads the same whatever encoding the sheet
  // asks for.
  EXPECT_TRUE(p.output().contains(QStringLiteral("Bj\u00f6rn")));
  EXPECT_TRUE(source.transformNodeToFile(style, path("out2.xml")));
  // transformNodeToFile was given no parameter, so tag comes out empty.
  EXPECT_TRUE(readFile(path("out2.xml")).contains("tag=\"\""));

  Document result = Document::create();
  source.transformNodeToObject(style, result);
  // The root is list and its children are the two copied persons.
  EXPECT_EQ(result.documentElement().childNodes().length(), 2);
}

// An empty result makes transformNodeToFile return false and leave the disk alone: a new file is
// not created and an existing one is not truncated. For transformNode the same result is a plain
// empty string and not an error.
TEST(XmlTransform, NoOutputWritesNoFile) {
  Document source = loaded(QString::fromUtf8(kSource));
  Document style = loaded(
      "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
      "<xsl:output method=\"text\"/><xsl:template match=\"/\"/></xsl:stylesheet>");
  qx::test::writeTextFile(path("existing.txt"), "keep");
  EXPECT_FALSE(source.transformNodeToFile(style, path("none.txt")));
  EXPECT_FALSE(QFile::exists(path("none.txt")));
  EXPECT_FALSE(source.transformNodeToFile(style, path("existing.txt")));
  EXPECT_EQ(readFile(path("existing.txt")), "keep");
  EXPECT_EQ(source.transformNode(style), "");
}

// Failures come out in two ways. A sheet that does not compile raises at compile(); one that fails
// while running makes transform() return false with the reason in errorText(), and only the
// transformNode shortcut turns that into an Error.
TEST(XmlTransform, StyleSheetsThatDoNotCompileOrFailRaise) {
  Document source = loaded("<a/>");
  // Well-formed, but not a style sheet.
  try {
    XslTemplate::compile(loaded("<notxsl/>"));
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), Error::TransformFailed);
    EXPECT_FALSE(e.message().isEmpty());
  }
  // Compiles, fails while running.
  Document stops = loaded(
      "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
      "<xsl:template match=\"/\"><xsl:message terminate=\"yes\">stop here</xsl:message></xsl:template>"
      "</xsl:stylesheet>");
  XslProcessor p = XslTemplate::compile(stops).createProcessor();
  p.setInput(source);
  EXPECT_FALSE(p.transform());
  EXPECT_FALSE(p.errorText().isEmpty());
  // After a failed run there is nothing to save, so saveOutput refuses and must not leave a
  // partial file.
  EXPECT_FALSE(p.saveOutput(path("stopped.xml")));
  EXPECT_FALSE(QFile::exists(path("stopped.xml")));
  EXPECT_THROW(source.transformNode(stops), Error);
  // A template that did not come from compile() has no sheet to run, so asking it for a processor
  // raises.
  EXPECT_THROW(XslTemplate().createProcessor(), Error);
}

TEST(XmlTransform, StyleSheetsCannotWriteFilesOrReachTheNetwork) {
  Document source = loaded("<a/>");
  const QString target = path("written-by-stylesheet.txt");
  // exsl:document is an extension that writes its content to the file named in href, here a path
  // the test can look for afterwards.
  Document writes = loaded(QStringLiteral(
      "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\""
      " xmlns:exsl=\"http://exslt.org/common\" extension-element-prefixes=\"exsl\">"
      "<xsl:template match=\"/\"><exsl:document href=\"%1\" method=\"text\">secret</exsl:document>"
      "<done/></xsl:template></xsl:stylesheet>").arg(target));
  XslProcessor p = XslTemplate::compile(writes).createProcessor();
  p.setInput(source);
  // The return value does not matter, as the run may fail or carry on without the write; only the
  // absence of the file counts.
  p.transform();
  EXPECT_FALSE(QFile::exists(target));

  Document fetches = loaded(
      "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
      "<xsl:template match=\"/\"><r><xsl:copy-of select=\"document('http://127.0.0.1:9/x.xml')\"/></r>"
      "</xsl:template></xsl:stylesheet>");
  XslProcessor q = XslTemplate::compile(fetches).createProcessor();
  q.setInput(source);
  // The run may fail because of document(). If it goes through, the call has to yield no nodes,
  // which leaves the copied content empty and r without children.
  if (q.transform()) {
    EXPECT_EQ(q.output().trimmed(), "<?xml version=\"1.0\"?>\n<r/>");
  }
}

// The main sheet has no template of its own, so the text can come only from the imported one.
TEST(XmlTransform, StyleSheetsImportLocalFilesBesideThem) {
  qx::test::writeTextFile(path("sheets/base.xsl"),
                          "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                          "<xsl:output method=\"text\"/>"
                          "<xsl:template match=\"a\">from base</xsl:template></xsl:stylesheet>");
  qx::test::writeTextFile(path("sheets/main.xsl"),
                          "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                          "<xsl:import href=\"base.xsl\"/></xsl:stylesheet>");
  Document style = Document::create();
  // Loaded by path and not from a string, because the relative href base.xsl is looked up beside
  // the sheet's own file.
  ASSERT_TRUE(style.load(path("sheets/main.xsl")));
  EXPECT_EQ(loaded("<a/>").transformNode(style), "from base");
}

namespace {

// The tree below a node, one line a node: kind, name and value, indented by depth; attributes
// in their order.
void dumpTree(const Node& n, int depth, QString* out) {
  *out += QString(depth * 2, u' ') + QString::number(int(n.nodeType())) + u' ' + n.nodeName() + u'=' +
          n.nodeValue() + u'\n';
  // Attributes come before the children and one level deeper. The kind is printed as a number on
  // each line, so a CDATA section and a text node with the same value still differ.
  if (n.nodeType() == NodeType::Element) {
    const NamedNodeMap attributes = n.attributes();
    for (qint32 i = 0; i < attributes.length(); ++i) dumpTree(attributes.item(i), depth + 1, out);
  }
  // The loop runs for attributes too, so nodes below an attribute are part of the comparison.
  for (Node c = n.firstChild(); !c.isNull(); c = c.nextSibling()) dumpTree(c, depth + 1, out);
}

// Starts at the document node and not at the root element, so the declaration, comments and a
// document type in front of the root are compared as well.
QString dump(const Document& d) {
  QString out;
  dumpTree(d, 0, &out);
  return out;
}

}  // namespace

// The document a transformation fills is the one its written text loads as, node for node,
// whichever road it takes: taken over as the processor built it, or written and parsed.
TEST(XmlTransform, TransformsIntoTheDocumentItsTextLoadsAs) {
  const QString head = QStringLiteral("<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>");
  // Copies everything unchanged. A case that adds a template for a named element changes just that
  // element, because a name pattern has a higher default priority than node() in XSLT.
  const QString copy = QStringLiteral(
      "<xsl:template match='@*|node()'><xsl:copy><xsl:apply-templates select='@*|node()'/></xsl:copy></xsl:template>");
  const QString tail = QStringLiteral("</xsl:stylesheet>");
  // Each case picks something a tree in memory and its written text can show differently: blank
  // text, carriage returns, indentation, CDATA, namespaces. With escaping disabled, &lt;b/&gt; is
  // text in the tree, but it is written as <b/> and loads as an element.
  const struct {
    const char* name;
    QString style;
  } cases[] = {
      {"copy", copy},
      {"renaming with value templates",
       copy + "<xsl:template match='c'><p n='{@n}' v='{@v|@i}'>x<xsl:value-of select='@v'/><xsl:value-of select='@none'/>"
              "<xsl:text>y</xsl:text><xsl:apply-templates/></p></xsl:template>"},
      {"blank text made", "<xsl:template match='/'><r><xsl:text>  </xsl:text><a/><xsl:text>\n\t</xsl:text>"
                          "<b><xsl:text> </xsl:text></b></r></xsl:template>"},
      {"white space kept by xml:space", "<xsl:template match='/'><r xml:space='preserve'><xsl:text> </xsl:text></r>"
                                        "</xsl:template>"},
      {"comment and instruction before the root",
       "<xsl:template match='/'><xsl:comment>c</xsl:comment><xsl:processing-instruction name='pi'>d</xsl:processing-instruction>"
       "<r>&#13;<xsl:attribute name='t'>a&#9;b&#13;&#10;c&amp;&lt;\"</xsl:attribute>&#13;&#10;z</r></xsl:template>"},
      {"encoding and standalone", "<xsl:output encoding='ISO-8859-1' standalone='yes'/>" + copy},
      {"no declaration", "<xsl:output omit-xml-declaration='yes'/>" + copy},
      {"indented", "<xsl:output indent='yes'/>" + copy},
      {"CDATA sections", "<xsl:output cdata-section-elements='person'/>" + copy +
                             "<xsl:template match='person'><person>a<![CDATA[<b>]]></person></xsl:template>"},
      {"namespaces", "<xsl:template match='/'><q:r xmlns:q='urn:q'><s xmlns='urn:s' q:a='1'/></q:r></xsl:template>"},
      {"unescaped output", "<xsl:template match='/'><r><xsl:text disable-output-escaping='yes'>&lt;b/&gt;</xsl:text></r>"
                           "</xsl:template>"},
      {"document type", "<xsl:output doctype-system='none.dtd'/>" + copy},
  };
  // The first c has both v and i, so {@v|@i} takes v, the first in document order, and gives 3;
  // the second has only i and gives 5. In the first the pieces x, 3, y and t are made separately
  // but load as the one text x3yt. The blank text between elements and inside person is there for
  // the white space settings.
  const QString source = QStringLiteral(
      "<?xml version='1.0'?><!--top--><people>\n  <person name='Ann'>\n</person>\n  "
      "<c n='N' v='3' i='4' o='x'>t<d/></c> <c n='M' i='5'/><?p q?>\n</people>");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first flag decides which blank text the style sheet gets to see, the second which of it
    // the result keeps, so all four pairs are run.
    for (const auto [keepInSource, preserve] : {std::pair{false, false}, {false, true}, {true, false}, {true, true}}) {
      SCOPED_TRACE(QStringLiteral("white space kept in the source %1, in the result %2").arg(keepInSource).arg(preserve).toStdString());
      Document in = Document::create();
      in.setPreserveWhiteSpace(keepInSource);
      ASSERT_TRUE(in.loadXML(source));
      Document style = loaded(head + c.style + tail);
      Document expected = Document::create();
      expected.setPreserveWhiteSpace(preserve);
      // The reference takes the long road: the transform is written as text, and that text is
      // parsed under the same white space setting as the result.
      ASSERT_TRUE(expected.loadXML(in.transformNode(style))) << qPrintable(in.transformNode(style));
      Document result = Document::create();
      // Set before the document is filled, as it is for the expected one; the transform has to
      // honour it as a load would.
      result.setPreserveWhiteSpace(preserve);
      // The target already holds a document, so the transform has to replace it; a leftover of old
      // would show in the dump.
      result.loadXML(QStringLiteral("<old/>"));
      in.transformNodeToObject(style, result);
      // Checked from three sides: the nodes, the serialised text and, further down, the bytes of
      // the saved files, where the encoding of the output plays a part too.
      EXPECT_EQ(dump(result), dump(expected));
      EXPECT_EQ(result.xml(), expected.xml());
      EXPECT_EQ(result.parseError().errorCode, 0);
      ASSERT_TRUE(result.save(path("result.xml")));
      ASSERT_TRUE(expected.save(path("expected.xml")));
      EXPECT_EQ(readFile(path("result.xml")), readFile(path("expected.xml")));
      // The taken-over tree is an ordinary document: it changes and selects as one.
      result.documentElement().appendChild(result.createElement(QStringLiteral("added")));
      EXPECT_EQ(result.selectNodes(QStringLiteral("//added")).length(), 1);
    }
  }
}
