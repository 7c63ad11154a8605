// Loading, saving and the document's text: round trips, declarations, encodings, parse
// errors and white space.
#include "platform/xml/Document.h"
#include "platform/xml/NamedNodeMap.h"
#include "platform/xml/NodeList.h"

#include "testsupport/TestEnvironment.h"
#include "platform/xml/tests/XmlTestSupport.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace qx::xml;
using namespace qx::xml::test;

// Feeds literal text, bytes and files through loadXML, load and loadBytes, and compares what comes
// back as exact text, file bytes or parse error. The usual path is load, then xml() or save, then
// a second load of the result, so both reader and writer must agree. Each test makes its own
// documents, and files are kept apart by name under path(). Two names must stay absent on disk,
// because tests rely on them not existing: missing.xml and the folder no/such/folder.
TEST(XmlDocument, RoundTripKeepsAttributeOrderAndMarkupInText) {
  const QString text = QStringLiteral(
      "<root zeta=\"z\" alpha=\"a &amp; &lt;b&gt; &quot;q&quot;\" mid=\"m\">"
      "<t>x &lt; y &amp;&amp; y &gt; z \u00e9\u4e2d</t><![CDATA[<raw> & ]]><!--note--><?pi data?>"
      "</root>");
  // The input is already spelled the way the writer spells it (`&gt;` in text, `&quot;` in the
  // attribute), which is why the written text can be compared with it character by character.
  Document d = loaded(text);
  Node root = d.documentElement();
  NamedNodeMap attrs = root.attributes();
  ASSERT_EQ(attrs.length(), 3);
  EXPECT_EQ(attrs.item(0).nodeName(), "zeta");
  EXPECT_EQ(attrs.item(1).nodeName(), "alpha");
  EXPECT_EQ(attrs.item(2).nodeName(), "mid");
  EXPECT_EQ(root.getAttribute("alpha"), "a & <b> \"q\"");
  EXPECT_EQ(root.firstChild().text(), QStringLiteral("x < y && y > z \u00e9\u4e2d"));
  // The one difference from the input is the line break the writer puts after a top-level node.
  EXPECT_EQ(d.xml(), text + u'\n');

  // Through a file and back: the same text, UTF-8 bytes on disk.
  ASSERT_TRUE(d.save(path("round.xml")));
  // These are the UTF-8 bytes of U+00E9 (C3 A9) and U+4E2D (E4 B8 AD), so the characters must be
  // on disk as themselves and not as character references.
  EXPECT_TRUE(readFile(path("round.xml")).contains("\xc3\xa9\xe4\xb8\xad"));
  Document again = Document::create();
  ASSERT_TRUE(again.load(path("round.xml")));
  EXPECT_EQ(again.xml(), d.xml());
}

TEST(XmlDocument, WrittenTextReadsBackTheSame) {
  // Each entry holds something that is lost or misread if written carelessly. In the third, the
  // literal \r\n loads as a single line feed while `&#13;` loads as a real carriage return; that
  // one has to be written as a reference, or the next load would turn it into a line feed.
  const QString inputs[] = {
      "<r xmlns=\"urn&lt;x&amp;y\" xmlns:p=\"a&#10;b\"><p:i/></r>",  // namespace names with markup
      "<r a=\"line&#10;break&#9;tab&#13;cr &quot;'\"/>",
      "<r>cr&#13;lf\r\nend</r>",
      "<r><![CDATA[one ]]]]><![CDATA[> two]]></r>",
      "<!DOCTYPE r [<!ELEMENT r EMPTY><!ATTLIST r x CDATA \"a&lt;b&amp;c&quot;d'e\">]><r/>",  // DTD defaults
      "<!DOCTYPE r [<!ELEMENT r EMPTY><!ATTLIST r id ID \"#60;y\">]><r/>",  // a default libxml2 drops
      "<!DOCTYPE r [<!ENTITY e \"q&#34;s &#38;#38; t\"><!ELEMENT r (#PCDATA)><!ATTLIST r x CDATA 'd'>]><r x=\"&e;\">&e;</r>",
  };
  // The first written text is compared with the second, not with the input, because entities,
  // CDATA and line ends may be spelled differently after one load. Writing must settle after one
  // pass.
  for (const QString& in : inputs) {
    SCOPED_TRACE(in.toStdString());
    Document d = loaded(in);
    Document again = loaded(d.xml());
    EXPECT_EQ(again.xml(), d.xml());
    EXPECT_EQ(again.documentElement().text(), d.documentElement().text());
    EXPECT_EQ(again.documentElement().namespaceURI(), d.documentElement().namespaceURI());
  }
  // Tied to the order of the array: the first entry must stay the one with the namespace name. Its
  // markup is decoded exactly once, giving `urn<x&y`.
  EXPECT_EQ(loaded(inputs[0]).documentElement().namespaceURI(), "urn<x&y");
}

// The entity sig refers to co from inside its own markup, so reading it takes two levels of
// replacement and also yields an element, not just text.
TEST(XmlDocument, InternalEntitiesReadAsTheirText) {
  Document d = loaded("<!DOCTYPE r [<!ENTITY co \"Example &amp; Co\"><!ENTITY sig \"<b>&co;</b>\">]>"
                      "<r><a>by &co;.</a>&sig;</r>");
  // text() compares single text nodes, so this matches only if the entity's text and the words
  // around it ended up in one node.
  EXPECT_EQ(d.selectNodes("/r/a[text()='by Example & Co.']").length(), 1);
  EXPECT_EQ(d.selectSingleNode("/r/b").text(), "Example & Co");
  // Only the end is compared, which leaves the spelling of the document type before the root open.
  EXPECT_TRUE(d.xml().endsWith("<r><a>by Example &amp; Co.</a><b>Example &amp; Co</b></r>\n"));
}

// One input gives two outputs: xml() leaves the encoding out of the declaration, while save names
// UTF-8 whatever the input named. The last case names no encoding, so both outputs keep the
// declaration as it was, single quotes included.
TEST(XmlDocument, DeclarationIsFirstChildAndSavedOnlyWhenPresent) {
  struct Case {
    QString input;
    QString xml;        // the xml property
    QByteArray file;    // what save writes
  } cases[] = {
      {"<a/>", "<a/>\n", "<a/>\n"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", "<?xml version=\"1.0\"?>\n<a/>\n",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a/>\n"},
      // Text that names UTF-16 (as generated metadata does) still loads; the file says UTF-8.
      {"<?xml version=\"1.0\" encoding=\"UTF-16\" ?>\r\n<MetaPages x=\"1\"/>\r\n",
       "<?xml version=\"1.0\"?>\n<MetaPages x=\"1\"/>\n",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MetaPages x=\"1\"/>\n"},
      {"<?xml version='1.0' standalone='yes'?><!--c--><a/>", "<?xml version='1.0' standalone='yes'?>\n<!--c-->\n<a/>\n",
       "<?xml version='1.0' standalone='yes'?>\n<!--c-->\n<a/>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.toStdString());
    Document d = loaded(c.input);
    EXPECT_EQ(d.xml(), c.xml);
    ASSERT_TRUE(d.save(path("decl.xml")));
    EXPECT_EQ(readFile(path("decl.xml")), c.file);
    Node first = d.firstChild();
    const bool hasDeclaration = c.input.startsWith("<?xml");
    // Checks both directions: with a declaration the first child is a processing instruction named
    // xml, ahead of the comment in the last case; without one, as for `<a/>`, the first child must
    // be something else.
    EXPECT_EQ(first.nodeType() == NodeType::ProcessingInstruction && first.nodeName() == "xml", hasDeclaration);
  }
}

TEST(XmlDocument, DeclarationCanBeAddedAndRemovedThroughTheDom) {
  Document d = Document::create();
  d.appendChild(d.createElement("root"));
  // The declaration goes before the existing root. The UTF-16 it names does not reach the file,
  // which is written and labelled as UTF-8.
  d.insertBefore(d.createProcessingInstruction("xml", "version=\"1.0\" encoding=\"UTF-16\""), d.firstChild());
  ASSERT_TRUE(d.save(path("added.xml")));
  EXPECT_EQ(readFile(path("added.xml")), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root/>\n");
  // A declaration is accepted only at the top of the document, so the same kind of node is refused
  // inside an element.
  EXPECT_THROW(d.documentElement().appendChild(d.createProcessingInstruction("xml", "version=\"1.0\"")), Error);
  // The first child is the declaration inserted above, so removing it must also take its line out
  // of the written text.
  d.removeChild(d.firstChild());
  EXPECT_EQ(d.xml(), "<root/>\n");
}

TEST(XmlDocument, LoadsFilesInTheirDeclaredEncoding) {
  // UTF-16 little-endian with byte-order mark, as the Unicode export writes.
  const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\" ?>\r\n<Classes n=\"\u00e9\u4e2d\"/>");
  QByteArray utf16("\xff\xfe", 2);
  // Low byte first, to match the mark FF FE: U+4E2D becomes 2D 4E.
  for (QChar ch : text) {
    utf16.append(char(ch.unicode() & 0xff));
    utf16.append(char(ch.unicode() >> 8));
  }
  qx::test::writeTextFile(path("u16.xml"), utf16);
  qx::test::writeTextFile(path("latin1.xml"), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xe9</a>");
  Document d = Document::create();
  ASSERT_TRUE(d.load(path("u16.xml"))) << d.parseError().reason.toStdString();
  EXPECT_EQ(d.documentElement().getAttribute("n"), QStringLiteral("\u00e9\u4e2d"));
  // The same document is loaded a second time, so this also shows that a load replaces the earlier
  // content.
  ASSERT_TRUE(d.load(path("latin1.xml")));
  EXPECT_EQ(d.documentElement().text(), QStringLiteral("caf\u00e9"));
  // Saved again as UTF-8, with the declaration saying so.
  ASSERT_TRUE(d.save(path("latin1-saved.xml")));
  // The single Latin-1 byte E9 has become the two bytes C3 A9, in step with the changed
  // declaration.
  EXPECT_EQ(readFile(path("latin1-saved.xml")), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>caf\xc3\xa9</a>\n");

  // The same bytes in memory load alike; bytes that are no document leave it empty.
  Document m = Document::create();
  ASSERT_TRUE(m.loadBytes(utf16)) << m.parseError().reason.toStdString();
  EXPECT_EQ(m.documentElement().getAttribute("n"), QStringLiteral("\u00e9\u4e2d"));
  ASSERT_TRUE(m.loadBytes(QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xe9</a>")));
  EXPECT_EQ(m.documentElement().text(), QStringLiteral("caf\u00e9"));
  // A UTF-8 byte-order mark stands before the declaration here; it must be skipped, since a
  // declaration is valid only at the very start.
  ASSERT_TRUE(m.loadBytes(QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<b x=\"\xC3\xA9\"/>")));
  EXPECT_EQ(m.documentElement().getAttribute("x"), QStringLiteral("\u00e9"));
  // m still holds a good document at this point, so the failure has to clear it and not merely
  // leave a new one unfilled.
  EXPECT_FALSE(m.loadBytes(QByteArray("<a><b></a>")));
  EXPECT_TRUE(m.documentElement().isNull());
  EXPECT_FALSE(m.parseError().reason.isEmpty());
}

// Names of many multi-byte characters (an element with its end tag, an attribute, a processing
// instruction with data and one without) load from a string, from bytes and from a file wherever
// the parser's reads end (behind text of every length over more than a read), and what the
// document writes loads again.
TEST(XmlDocument, LongNamesOfMultiByteCharactersLoadWhereverAReadEnds) {
  // Each character takes three bytes in UTF-8, so one name is 600 bytes and the five uses in the
  // tail come to 3000.
  const QString name(200, QChar(0x4e2d));
  const QString tail = QStringLiteral("<%1 %1=\"v\">t</%1><?%1 data?><?%1?></r>").arg(name);
  // The tail starts at byte 3303 for the first length and 4703 for the last. The step must stay at
  // one byte: with a step of three, a read would keep ending at the same byte of a character, and
  // the splits inside it would go untested.
  for (qsizetype pad = 3300; pad <= 4700; ++pad) {
    SCOPED_TRACE(pad);
    const QString text = QStringLiteral("<r>") + QString(pad, u'a') + tail;
    Document fromText = Document::create();
    ASSERT_TRUE(fromText.loadXML(text)) << fromText.parseError().reason.toStdString();
    // The padding is the first child, so the element with the long name is its next sibling.
    EXPECT_EQ(fromText.documentElement().firstChild().nextSibling().nodeName(), name);
    Document again = Document::create();
    EXPECT_TRUE(again.loadXML(fromText.xml())) << again.parseError().reason.toStdString();
    qx::test::writeTextFile(path("names.xml"), text.toUtf8());
    Document fromFile = Document::create();
    EXPECT_TRUE(fromFile.load(path("names.xml"))) << fromFile.parseError().reason.toStdString();
  }
}

TEST(XmlDocument, ParseErrorOfABrokenFileGivesReasonLineAndSourceText) {
  // The wrong end tag is on the fourth line: declaration, report, item, then `</itm>`.
  qx::test::writeTextFile(path("broken.xml"), "<?xml version=\"1.0\"?>\n<report>\n  <item id=\"1\">\n  </itm>\n</report>\n");
  Document d = Document::create();
  EXPECT_FALSE(d.load(path("broken.xml")));
  const ParseError e = d.parseError();
  EXPECT_NE(e.errorCode, 0);
  // Only one word of the message is matched, which leaves the rest of the wording free.
  EXPECT_TRUE(e.reason.contains("mismatch")) << e.reason.toStdString();
  EXPECT_EQ(e.line, 4);
  EXPECT_GT(e.linepos, 0);
  // The source text is the whole line with its indentation but without the line break.
  EXPECT_EQ(e.srcText, "  </itm>");
  EXPECT_TRUE(e.url.endsWith("broken.xml"));
  // A failed load leaves an empty document.
  EXPECT_TRUE(d.documentElement().isNull());
  EXPECT_FALSE(d.hasChildNodes());
}

// Nothing here catches an Error, so one that escapes load fails the test; bad content must come
// back as false with a filled parse error.
TEST(XmlDocument, MalformedInputGivesAParseErrorNeverAnException) {
  const QByteArray inputs[] = {
      "",                                     // empty
      "<a>",                                  // truncated
      "<a><b></a>",                           // mismatched
      "<a x='1' x='2'/>",                     // duplicate attribute
      "<a>&undefined;</a>",                   // undeclared entity
      "<a/><b/>",                             // two top-level elements
      "just text",                            // no element
      "<a>\xff\xfe\xfd</a>",                  // not UTF-8
      "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>",  // bytes that are not what the declaration names
      "<a>\x01</a>",                          // a character XML forbids
  };
  int n = 0;
  for (const QByteArray& in : inputs) {
    SCOPED_TRACE(in.toStdString());
    // Each input gets its own file, bad0.xml to bad9.xml, so no case can read what another left
    // behind.
    const QString file = path(QStringLiteral("bad%1.xml").arg(n++));
    qx::test::writeTextFile(file, in);
    Document d = Document::create();
    EXPECT_FALSE(d.load(file));
    EXPECT_NE(d.parseError().errorCode, 0);
    EXPECT_FALSE(d.parseError().reason.isEmpty());
  }
  Document d = Document::create();
  EXPECT_FALSE(d.load(path("missing.xml")));
  EXPECT_NE(d.parseError().errorCode, 0);
  EXPECT_FALSE(d.load(qx::test::testRoot()));  // a folder
}

TEST(XmlDocument, WhiteSpaceBetweenElementsIsDroppedUnlessPreserved) {
  const QString text = QStringLiteral("<a>\n  <b> x </b>\n  <c xml:space=\"preserve\">  <d/>  </c>\n</a>");
  Document d = loaded(text);
  // The line breaks between elements go. The spaces around x stay because that text is not white
  // space alone, and those around `<d/>` stay because of xml:space.
  EXPECT_EQ(d.xml(), QStringLiteral("<a><b> x </b><c xml:space=\"preserve\">  <d/>  </c></a>\n"));
  Document keep = Document::create();
  keep.setPreserveWhiteSpace(true);
  ASSERT_TRUE(keep.loadXML(text));
  EXPECT_EQ(keep.xml(), text + u'\n');
  // Three runs of white space and the elements b and c.
  EXPECT_EQ(keep.documentElement().childNodes().length(), 5);

  // xml:space that comes with an entity's text applies too.
  Document entity = loaded(QStringLiteral("<!DOCTYPE a [<!ENTITY e \"<c xml:space='preserve'> <d/> </c>\">]><a> &e; <b> </b></a>"));
  // The element b lies outside the preserved part, so its single space is dropped and it is
  // written as an empty element.
  EXPECT_EQ(entity.documentElement().xml(), QStringLiteral("<a><c xml:space=\"preserve\"> <d/> </c><b/></a>"));
}

// A missing folder is not created on the way: save returns false, puts the reason in the string
// passed to it and leaves no file.
TEST(XmlDocument, SaveReportsAFolderThatDoesNotExist) {
  Document d = loaded("<a/>");
  QString why;
  EXPECT_FALSE(d.save(path("no/such/folder/x.xml"), &why));
  EXPECT_FALSE(why.isEmpty());
  EXPECT_FALSE(QFile::exists(path("no/such/folder/x.xml")));
}

// A load swaps in a new tree and does not touch the old one, which stays whole for as long as a
// node of it is held: the child still finds its parent, can be changed, and survives a later load
// that fails.
TEST(XmlDocument, ReloadKeepsNodesOfTheEarlierContentUsable) {
  Document d = loaded("<old><child a=\"1\">text</child></old>");
  Node child = d.documentElement().firstChild();
  ASSERT_TRUE(d.loadXML("<new/>"));
  EXPECT_EQ(d.documentElement().nodeName(), "new");
  EXPECT_EQ(child.xml(), "<child a=\"1\">text</child>");
  EXPECT_EQ(child.parentNode().nodeName(), "old");
  child.setAttribute("b", "2");
  EXPECT_FALSE(d.loadXML("<broken>"));
  EXPECT_EQ(child.getAttribute("b"), "2");
}

TEST(XmlDocument, PropertiesAreCheckedByName) {
  Document d = Document::create();
  EXPECT_FALSE(d.async());
  d.setAsync(true);
  // Turning it on is accepted without an error but has no effect; the property still reads false.
  EXPECT_FALSE(d.async());
  d.setProperty("SelectionLanguage", "XPath");
  EXPECT_EQ(d.getProperty("SelectionLanguage"), "XPath");
  d.setProperty("SelectionNamespaces", "xmlns:a='urn:a'  xmlns:b=\"urn:b\"");
  // The value is given back as it was set, with its double space and mixed quotes, not rebuilt
  // from the parsed declarations.
  EXPECT_EQ(d.getProperty("SelectionNamespaces"), "xmlns:a='urn:a'  xmlns:b=\"urn:b\"");
  struct Bad {
    QString name, value;
    Error::Code code;
  } bad[] = {
      {"SelectionLanguage", "SQL", Error::InvalidArgument},
      {"SelectionNamespaces", "xmlns:a='urn:a' junk", Error::InvalidArgument},
      {"SelectionNamespaces", "xmlns:a='urn:a", Error::InvalidArgument},
      {"NoSuchProperty", "1", Error::UnknownProperty},
  };
  for (const Bad& b : bad) {
    try {
      d.setProperty(b.name, b.value);
      // Reached only when setProperty accepted the bad value.
      ADD_FAILURE() << b.name.toStdString() << "=" << b.value.toStdString();
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), b.code);
    }
  }
  // The refused values above must not have replaced or partly changed the good one.
  EXPECT_EQ(d.getProperty("SelectionNamespaces"), "xmlns:a='urn:a'  xmlns:b=\"urn:b\"");
}

// A default-constructed handle refers to nothing, unlike Document::create(), which gives an empty
// document. Calls on such a handle raise, and so does passing one to a valid document.
TEST(XmlDocument, EmptyHandlesRaiseInsteadOfCrashing) {
  Document none;
  Node nothing;
  EXPECT_TRUE(none.isNull());
  EXPECT_THROW(none.loadXML("<a/>"), Error);
  EXPECT_THROW(nothing.nodeName(), Error);
  EXPECT_THROW(nothing.selectNodes("//a"), Error);
  Document d = Document::create();
  EXPECT_THROW(d.appendChild(nothing), Error);
  try {
    nothing.xml();
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), Error::EmptyObject);
  }
}

// A file written at every start is left alone when it already holds the document's bytes (the
// same file, not a replacement), and replaced whole when any byte differs, or made when missing.
TEST(XmlDocument, SaveUnlessSameLeavesAFileOfTheSameBytesAndReplacesAnyOther) {
  const QString file = path("tabs.xml");
  Document d = loaded("<?xml version=\"1.0\" encoding=\"UTF-8\"?><tabs><tab name=\"All\"/></tabs>");
  ASSERT_TRUE(d.saveUnlessSame(file));
  const QByteArray written = readFile(file);
  ASSERT_TRUE(written.contains("<tab name=\"All\"/>"));
  // The inode number tells a file that was left in place from a new file put under the same name,
  // which equal contents cannot show. It is 0 when stat fails.
  const auto inode = [&] {
    struct stat st{};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : ino_t(0);
  };
  const ino_t first = inode();
  ASSERT_TRUE(d.saveUnlessSame(file));
  EXPECT_EQ(inode(), first);
  EXPECT_EQ(readFile(file), written);

  QFile edit(file);
  ASSERT_TRUE(edit.open(QIODevice::Append));
  edit.write(" ");
  // Closing flushes the added space to disk before the next save compares the file.
  edit.close();
  ASSERT_TRUE(d.saveUnlessSame(file));
  EXPECT_EQ(readFile(file), written);
  // The old contents are back, but in a different file: the save put a new one under the name
  // instead of writing into the existing one.
  EXPECT_NE(inode(), first);

  QString why;
  EXPECT_FALSE(d.saveUnlessSame(path("no/such/folder/x.xml"), &why));
  EXPECT_FALSE(why.isEmpty());
}
