// XSLT: transforms to text, to a file and into a document, parameters, failures and what a
// style sheet may not do.
#include "platform/xml/Document.h"
#include "platform/xml/XslTemplate.h"

#include "testsupport/TestEnvironment.h"
#include "platform/xml/tests/XmlTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace qx::xml;
using namespace qx::xml::test;

namespace {

const char* kSource = "<?xml version=\"1.0\"?><people><person name=\"Ann\"/><person name=\"Bj\u00f6rn\"/></people>";

const char* kGreeting =
    "<?xml version='1.0' encoding='UTF-8'?>"
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
    "<xsl:output method=\"text\"/>"
    "<xsl:param name=\"greeting\" select=\"'Hello'\"/>"
    "<xsl:template match=\"/\"><xsl:for-each select=\"//person\">"
    "<xsl:value-of select=\"concat($greeting, ', ', @name, ';')\"/></xsl:for-each></xsl:template>"
    "</xsl:stylesheet>";

const char* kLatin1Copy =
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
    "<xsl:output method=\"xml\" encoding=\"ISO-8859-1\"/>"
    "<xsl:param name=\"tag\"/>"
    "<xsl:template match=\"/\"><list tag=\"{$tag}\"><xsl:copy-of select=\"//person\"/></list></xsl:template>"
    "</xsl:stylesheet>";

}  // namespace

TEST(XmlTransform, TransformsToTextWithAParameter) {
  Document source = loaded(QString::fromUtf8(kSource));
  Document style = loaded(kGreeting);
  EXPECT_EQ(source.transformNode(style), QStringLiteral("Hello, Ann;Hello, Bj\u00f6rn;"));

  XslProcessor p = XslTemplate::compile(style).createProcessor();
  p.setInput(source);
  p.addParameter("greeting", "Hi 'there' & \"you\"");  // a string, never an expression
  ASSERT_TRUE(p.transform()) << p.errorText().toStdString();
  EXPECT_EQ(p.output(), QStringLiteral("Hi 'there' & \"you\", Ann;Hi 'there' & \"you\", Bj\u00f6rn;"));
  // A subtree is transformed as a document of its own.
  p.setInput(source.documentElement().lastChild());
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
  EXPECT_TRUE(p.output().contains(QStringLiteral("Bj\u00f6rn")));
  EXPECT_TRUE(source.transformNodeToFile(style, path("out2.xml")));
  EXPECT_TRUE(readFile(path("out2.xml")).contains("tag=\"\""));

  Document result = Document::create();
  source.transformNodeToObject(style, result);
  EXPECT_EQ(result.documentElement().childNodes().length(), 2);
}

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
  EXPECT_FALSE(p.saveOutput(path("stopped.xml")));
  EXPECT_FALSE(QFile::exists(path("stopped.xml")));
  EXPECT_THROW(source.transformNode(stops), Error);
  EXPECT_THROW(XslTemplate().createProcessor(), Error);
}

TEST(XmlTransform, StyleSheetsCannotWriteFilesOrReachTheNetwork) {
  Document source = loaded("<a/>");
  const QString target = path("written-by-stylesheet.txt");
  Document writes = loaded(QStringLiteral(
      "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\""
      " xmlns:exsl=\"http://exslt.org/common\" extension-element-prefixes=\"exsl\">"
      "<xsl:template match=\"/\"><exsl:document href=\"%1\" method=\"text\">secret</exsl:document>"
      "<done/></xsl:template></xsl:stylesheet>").arg(target));
  XslProcessor p = XslTemplate::compile(writes).createProcessor();
  p.setInput(source);
  p.transform();
  EXPECT_FALSE(QFile::exists(target));

  Document fetches = loaded(
      "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
      "<xsl:template match=\"/\"><r><xsl:copy-of select=\"document('http://127.0.0.1:9/x.xml')\"/></r>"
      "</xsl:template></xsl:stylesheet>");
  XslProcessor q = XslTemplate::compile(fetches).createProcessor();
  q.setInput(source);
  if (q.transform()) {
    EXPECT_EQ(q.output().trimmed(), "<?xml version=\"1.0\"?>\n<r/>");
  }
}

TEST(XmlTransform, StyleSheetsImportLocalFilesBesideThem) {
  qx::test::writeTextFile(path("sheets/base.xsl"),
                          "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                          "<xsl:output method=\"text\"/>"
                          "<xsl:template match=\"a\">from base</xsl:template></xsl:stylesheet>");
  qx::test::writeTextFile(path("sheets/main.xsl"),
                          "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                          "<xsl:import href=\"base.xsl\"/></xsl:stylesheet>");
  Document style = Document::create();
  ASSERT_TRUE(style.load(path("sheets/main.xsl")));
  EXPECT_EQ(loaded("<a/>").transformNode(style), "from base");
}
