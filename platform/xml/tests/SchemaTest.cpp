// Validation: XSD schemas through a schema cache (explicitly and on load) and DTDs.
#include "platform/xml/Document.h"

#include "testsupport/TestEnvironment.h"
#include "platform/xml/tests/XmlTestSupport.h"

#include <functional>

#include <gtest/gtest.h>

using namespace qx::xml;
using namespace qx::xml::test;

namespace {

// A config holds one name and then one or more sizes, each an xs:int. Because of
// elementFormDefault the children must be in urn:cfg as well, which the samples achieve with a
// default namespace on the root.
const char* kSchema =
    "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:cfg\""
    " xmlns=\"urn:cfg\" elementFormDefault=\"qualified\">\n"
    "  <xs:element name=\"config\">\n"
    "    <xs:complexType><xs:sequence>\n"
    "      <xs:element name=\"name\" type=\"xs:string\"/>\n"
    "      <xs:element name=\"size\" type=\"xs:int\" maxOccurs=\"unbounded\"/>\n"
    "    </xs:sequence></xs:complexType>\n"
    "  </xs:element>\n"
    "</xs:schema>\n";

const char* kValid = "<config xmlns=\"urn:cfg\">\n  <name>a</name>\n  <size>1</size>\n</config>\n";
const char* kInvalid = "<config xmlns=\"urn:cfg\">\n  <name>a</name>\n  <size>1</size>\n  <size>big</size>\n</config>\n";

}  // namespace

// The explicit route: the cache is filled first, the documents are loaded unchecked, and only
// validate() compares them with the schema.
TEST(XmlSchema, ValidatesInStagesAndReportsTheFirstError) {
  qx::test::writeTextFile(path("cfg.xsd"), kSchema);
  qx::test::writeTextFile(path("valid.xml"), kValid);
  qx::test::writeTextFile(path("invalid.xml"), kInvalid);
  // The schema is loaded as a document and its target namespace read from it.
  Document xsd = Document::create();
  ASSERT_TRUE(xsd.load(path("cfg.xsd")));
  const QString target = xsd.documentElement().getAttribute("targetNamespace");
  SchemaCache cache = SchemaCache::create();
  // The namespace given here has to be the schema's own target; a differing one is refused, as
  // BadSchemasAreRefused checks.
  cache.add(target, xsd);
  EXPECT_EQ(cache.length(), 1);
  EXPECT_EQ(cache.namespaceURI(0), "urn:cfg");

  for (const char* file : {"valid.xml", "invalid.xml"}) {
    Document doc = Document::create();
    // Keeps loading and validating apart, so the invalid file loads too and its error can come
    // only from validate().
    doc.setValidateOnParse(false);
    ASSERT_TRUE(doc.load(path(file)));
    doc.setSchemas(cache);
    const ParseError e = doc.validate();
    if (QByteArray(file) == "valid.xml") {
      EXPECT_EQ(e.errorCode, 0) << e.reason.toStdString();
      continue;
    }
    EXPECT_NE(e.errorCode, 0);
    // The reason must name both the element and the offending value, so that a user can find the
    // spot without opening the schema.
    EXPECT_TRUE(e.reason.contains("size")) << e.reason.toStdString();
    EXPECT_TRUE(e.reason.contains("big")) << e.reason.toStdString();
    EXPECT_EQ(e.line, 4);
  }
}

// The implicit route: validation on parse is left at its default, so setting the schemas before
// the load is enough to have the load itself refuse an invalid document.
TEST(XmlSchema, ValidatesOnLoadWhenSchemasAreSet) {
  SchemaCache cache = SchemaCache::create();
  qx::test::writeTextFile(path("cfg.xsd"), kSchema);
  // This form of add takes the path of the schema file instead of a loaded document.
  cache.add("urn:cfg", path("cfg.xsd"));
  Document doc = Document::create();
  doc.setSchemas(cache);
  EXPECT_TRUE(doc.loadXML(kValid));
  EXPECT_FALSE(doc.loadXML(kInvalid));
  EXPECT_EQ(doc.parseError().line, 4);
  // The source text is the complete line with its indentation, not just the element at fault.
  EXPECT_EQ(doc.parseError().srcText, "  <size>big</size>");
  // A load refused by validation leaves no root behind, although the text was well-formed and the
  // previous load had succeeded.
  EXPECT_TRUE(doc.documentElement().isNull());
  // The same text loads once checking is off, and the schemas that are still set let validate()
  // find the error afterwards.
  doc.setValidateOnParse(false);
  EXPECT_TRUE(doc.loadXML(kInvalid));
  EXPECT_NE(doc.validate().errorCode, 0);
  // A root in a namespace the cache does not know may fail at the load or at validate(); what must
  // not happen is that both accept it. validate() runs only if the load succeeded.
  EXPECT_FALSE(doc.loadXML("<other xmlns=\"urn:nothing\"/>") && doc.validate().errorCode == 0);
}

// A schema without a target is stored under the empty string and then applies to elements in no
// namespace. The type is xs:boolean, so "true" passes and "maybe" does not.
TEST(XmlSchema, SchemaWithoutTargetNamespaceValidatesTheEmptyNamespace) {
  Document xsd = Document::create();
  ASSERT_TRUE(xsd.loadXML("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                          "<xs:element name=\"item\" type=\"xs:boolean\"/></xs:schema>"));
  SchemaCache cache = SchemaCache::create();
  cache.add("", xsd);
  Document doc = Document::create();
  doc.setSchemas(cache);
  EXPECT_TRUE(doc.loadXML("<item>true</item>"));
  EXPECT_FALSE(doc.loadXML("<item>maybe</item>"));
}

// Whatever the cause, add raises the one code SchemaFailed with a message, and a failed add leaves
// no entry, hence the length of 0 at the end.
TEST(XmlSchema, BadSchemasAreRefused) {
  SchemaCache cache = SchemaCache::create();
  Document wrongTarget = Document::create();
  // The schema itself is sound with target urn:cfg; it becomes wrong only by being added under
  // urn:other.
  ASSERT_TRUE(wrongTarget.loadXML(kSchema));
  Document notSchema = Document::create();
  // Well-formed, so it loads as a document; the unknown xs:bogus shows only when the schema is
  // compiled.
  ASSERT_TRUE(notSchema.loadXML("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:bogus/></xs:schema>"));
  struct Case {
    const char* what;
    std::function<void()> call;
  } cases[] = {
      {"namespace differs", [&] { cache.add("urn:other", wrongTarget); }},
      {"not a schema", [&] { cache.add("", notSchema); }},
      {"missing file", [&] { cache.add("", path("missing.xsd")); }},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      // Reached only when the call did not raise; the label tells which case it was.
      ADD_FAILURE() << c.what;
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), Error::SchemaFailed) << c.what;
      EXPECT_FALSE(e.message().isEmpty()) << c.what;
    }
  }
  EXPECT_EQ(cache.length(), 0);
  // A cache made by the default constructor instead of create() must raise as well, not ignore the
  // call.
  EXPECT_THROW(SchemaCache().add("", wrongTarget), Error);
}

// The DTD inside the document demands a b within a, but the text has an undeclared c. Validation
// on parse, on by default, refuses it; with that off it loads and validate() reports it.
TEST(XmlSchema, DocumentTypeDefinitionsAreCheckedWhenRead) {
  const QString invalid = QStringLiteral("<!DOCTYPE a [<!ELEMENT a (b)><!ELEMENT b EMPTY>]>\n<a><c/></a>");
  Document d = Document::create();
  EXPECT_FALSE(d.loadXML(invalid));
  EXPECT_NE(d.parseError().errorCode, 0);
  d.setValidateOnParse(false);
  EXPECT_TRUE(d.loadXML(invalid));
  EXPECT_NE(d.validate().errorCode, 0);

  // An external DTD is read only when asked for; then a missing one fails the load.
  qx::test::writeTextFile(path("m/matrix.xml"), "<!DOCTYPE QXMatrixContents SYSTEM \"old/x.dtd\">\n<QXMatrixContents/>");
  Document m = Document::create();
  // The DTD does not exist yet, but the load succeeds, and the document type still keeps its
  // system id and its text.
  EXPECT_TRUE(m.load(path("m/matrix.xml")));
  EXPECT_EQ(m.doctype().systemId(), "old/x.dtd");
  EXPECT_EQ(m.doctype().xml(), "<!DOCTYPE QXMatrixContents SYSTEM \"old/x.dtd\">");
  m.setResolveExternals(true);
  EXPECT_FALSE(m.load(path("m/matrix.xml")));
  EXPECT_TRUE(m.parseError().reason.contains("old/x.dtd"));
  // The system id is relative to the document, so for m/matrix.xml the name old/x.dtd means
  // m/old/x.dtd.
  qx::test::writeTextFile(path("m/old/x.dtd"),
                          "<!ELEMENT QXMatrixContents EMPTY><!ATTLIST QXMatrixContents Version CDATA \"5\">");
  // The same object is loaded again after its failure and must recover fully.
  ASSERT_TRUE(m.load(path("m/matrix.xml"))) << m.parseError().reason.toStdString();
  EXPECT_EQ(m.documentElement().getAttribute("Version"), "5");  // default from the DTD
}
