// Hostile documents: external entities, entity expansion, deep nesting, network references;
// and the libraries never write to stderr.
#include "platform/xml/Document.h"
#include "platform/xml/XslTemplate.h"

#include "testsupport/TestEnvironment.h"
#include "platform/xml/tests/XmlTestSupport.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

using namespace qx::xml;
using namespace qx::xml::test;

// Each text refers to the same file in its own way, and the marker in that file must not turn up
// in the serialised document, in the text of its root or in the output of a transform over it.
TEST(XmlSafety, ExternalEntitiesAreNeverFetched) {
  qx::test::writeTextFile(path("secret.txt"), "TOP-SECRET-CONTENT");
  const QString url = QStringLiteral("file://") + path("secret.txt");
  // Four ways in: a general entity by file URL, the same by plain path, a parameter entity that is
  // used inside the DTD itself, and an XInclude element.
  const QString texts[] = {
      QStringLiteral("<!DOCTYPE a [<!ENTITY xxe SYSTEM \"%1\">]><a>&xxe;</a>").arg(url),
      QStringLiteral("<!DOCTYPE a [<!ENTITY xxe SYSTEM \"%1\">]><a b=\"x\">&xxe;</a>").arg(path("secret.txt")),
      QStringLiteral("<!DOCTYPE a [<!ENTITY % p SYSTEM \"%1\"> %p;]><a/>").arg(url),
      QStringLiteral("<a xmlns:xi=\"http://www.w3.org/2001/XInclude\"><xi:include href=\"%1\" parse=\"text\"/></a>").arg(url),
  };
  // The identity style sheet copies every node it meets, so an entity that gets expanded only
  // while the transform runs would show in the output as well.
  Document identity = Document::create();
  ASSERT_TRUE(identity.loadXML(
      "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
      "<xsl:template match=\"@*|node()\"><xsl:copy><xsl:apply-templates select=\"@*|node()\"/></xsl:copy>"
      "</xsl:template></xsl:stylesheet>"));
  for (bool resolve : {false, true}) {
    for (const QString& text : texts) {
      SCOPED_TRACE(text.toStdString());
      Document d = Document::create();
      d.setResolveExternals(resolve);
      d.setValidateOnParse(false);
      const bool ok = d.loadXML(text);
      // With resolving off the load has to succeed, because the reference merely stays unexpanded.
      // With it on a refusal is just as good an outcome, and the round ends there, as there is no
      // content to search.
      if (!resolve) {
        EXPECT_TRUE(ok) << d.parseError().reason.toStdString();
      }
      if (!ok) continue;
      EXPECT_FALSE(d.xml().contains("TOP-SECRET")) << d.xml().toStdString();
      EXPECT_FALSE(d.documentElement().text().contains("TOP-SECRET"));
      EXPECT_FALSE(d.transformNode(identity).contains("TOP-SECRET"));
    }
  }
  // The reference itself is kept, so nothing of the document is lost.
  Document d = Document::create();
  ASSERT_TRUE(d.loadXML(texts[0]));
  EXPECT_TRUE(d.xml().contains("<a>&xxe;</a>"));
}

// All three texts must be refused with an error code. The nested elements and the long name are
// well-formed, so their refusal has to come from a limit on depth or size and not from a syntax
// error.
TEST(XmlSafety, ExpansionBombsAndDeepNestingFailQuickly) {
  QString laughs = QStringLiteral("<!DOCTYPE l [<!ENTITY l0 \"lollollollollollollollollollol\">");
  // Each level names the one below ten times: l1 is ten times l0, l2 a hundred times, so l9 would
  // unfold to 10^9 copies of l0 from a text of a few hundred characters a level.
  for (int i = 1; i <= 9; ++i)
    laughs += QStringLiteral("<!ENTITY l%1 \"%2\">").arg(i).arg(QStringLiteral("&l%1;").arg(i - 1).repeated(10));
  laughs += QStringLiteral("]><l>&l9;</l>");
  const QString deep = QStringLiteral("<a>").repeated(100000) + QStringLiteral("</a>").repeated(100000);
  const QString longName = QStringLiteral("<") + QString(60000000, u'n') + QStringLiteral("/>");
  QElapsedTimer timer;
  // The clock starts after the big strings are built, so the 20 seconds cover the three loads
  // together and nothing else.
  timer.start();
  // The list needs one pointer type for all its items; laughs is the only non-const string, hence
  // as_const.
  for (const QString* text : {&std::as_const(laughs), &deep, &longName}) {
    Document d = Document::create();
    EXPECT_FALSE(d.loadXML(*text));
    EXPECT_NE(d.parseError().errorCode, 0);
  }
  EXPECT_LT(timer.elapsed(), 20000);
}

// The loopback address keeps the test independent of any outside host. A document, an external DTD
// and a schema import are each pointed at it.
TEST(XmlSafety, NetworkResourcesAreRefused) {
  Document d = Document::create();
  EXPECT_FALSE(d.load("http://127.0.0.1:9/doc.xml"));
  EXPECT_NE(d.parseError().errorCode, 0);
  // Without this the DTD would not be asked for and the load could succeed, as SchemaTest shows
  // for a missing DTD; with it on, the refusal surfaces as a failed load.
  d.setResolveExternals(true);
  EXPECT_FALSE(d.loadXML("<!DOCTYPE a SYSTEM \"http://127.0.0.1:9/a.dtd\"><a/>"));
  SchemaCache cache = SchemaCache::create();
  Document xsd = Document::create();
  ASSERT_TRUE(xsd.loadXML("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                          "<xs:import namespace=\"urn:n\" schemaLocation=\"http://127.0.0.1:9/n.xsd\"/>"
                          "<xs:element name=\"a\"/></xs:schema>"));
  // Both outcomes are accepted, a cache that compiles the schema without the import and one that
  // raises Error. An exception of another type would still fail the test.
  try {
    cache.add("", xsd);  // may compile without the import, but never fetches it
  } catch (const Error&) {
  }
}

// Descriptor 2 itself is pointed at a file, so output is caught whether it comes through the C
// stream or straight from a library. Between the two dup2 calls there is no ASSERT, because its
// early return would leave the whole test program writing to the capture file.
TEST(XmlSafety, NothingIsWrittenToStandardError) {
  // Text still buffered from earlier must go to the real stream, or it would land in the capture.
  std::fflush(stderr);
  const QString capture = path("stderr.txt");
  FILE* f = std::fopen(capture.toLocal8Bit().constData(), "w");
  ASSERT_NE(f, nullptr);
  const int saved = dup(2);
  dup2(fileno(f), 2);
  {
    // Every step goes wrong in its own way: syntax, DTD validity, an undeclared prefix, a missing
    // file, a missing DTD. Results are ignored, since only the silence counts.
    Document d = Document::create();
    d.loadXML("<a><b></a>");
    d.loadXML("<!DOCTYPE a [<!ELEMENT a EMPTY>]><a>x</a>");
    d.loadXML("<a xmlns:p=\"urn:p\"><q:b/></a>");
    d.load(path("missing.xml"));
    d.setResolveExternals(true);
    d.loadXML("<!DOCTYPE a SYSTEM \"missing.dtd\"><a/>");
    // Leaves d with a good document, so that the query and the transform below fail for their own
    // reasons.
    d.loadXML("<a/>");
    try {
      d.selectNodes("//[");
    } catch (const Error&) {
    }
    Document bad = Document::create();
    // By default libxslt sends both its errors and the text of xsl:message to stderr, so this
    // sheet tries the two at once.
    bad.loadXML("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                "<xsl:template match=\"/\"><xsl:value-of select=\"nosuchfunction()\"/>"
                "<xsl:message>talking</xsl:message></xsl:template></xsl:stylesheet>");
    try {
      d.transformNode(bad);
    } catch (const Error&) {
    }
    Document schema = Document::create();
    schema.loadXML("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:bogus/></xs:schema>");
    try {
      SchemaCache::create().add("", schema);
    } catch (const Error&) {
    }
  }
  // Flushed while descriptor 2 still points at the file, so buffered text is counted too; after
  // that the real stream is put back before anything is checked.
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::fclose(f);
  QFile out(capture);
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  EXPECT_EQ(out.readAll(), QByteArray());
}
