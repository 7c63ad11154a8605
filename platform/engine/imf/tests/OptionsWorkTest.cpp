// The options table's readers and writers of outside text: the glossary's CSV and HTML, the
// user-properties file, and the spelling suggestions.
#include "platform/engine/imf/options/OptionsWork.h"

#include <gtest/gtest.h>

namespace qx::engine::options {
namespace {

// A text a spreadsheet would run is written as text; the CSV's quoting keeps every cell whole.
TEST(OptionsGlossary, CsvCellsThatLookLikeFormulasStayText) {
  // The line is the expected row without its line end; the header and the CRLF are added in the
  // comparison.
  struct Case {
    QString definition;
    QString line;
  };
  // The guard comes first and the quoting second. For ="x" the apostrophe gives '="x"; then the
  // inner quotes are doubled and the cell is wrapped, which gives "'=""x""". A comma alone brings
  // quotes but no apostrophe.
  const Case cases[] = {
      {QStringLiteral("=1+1"), QStringLiteral("T,'=1+1")},
      {QStringLiteral("+41 22"), QStringLiteral("T,'+41 22")},
      {QStringLiteral("-2"), QStringLiteral("T,'-2")},
      {QStringLiteral("@SUM(A1)"), QStringLiteral("T,'@SUM(A1)")},
      {QStringLiteral("\t=cmd"), QStringLiteral("T,'\t=cmd")},
      {QStringLiteral("a, b"), QStringLiteral("T,\"a, b\"")},
      {QStringLiteral("=\"x\""), QStringLiteral("T,\"'=\"\"x\"\"\"")},
      {QStringLiteral("plain text"), QStringLiteral("T,plain text")},
  };
  for (const Case& c : cases) {
    const QString csv = QString::fromUtf8(glossaryCsv({{QStringLiteral("T"), c.definition, 0}}));
    EXPECT_EQ(csv, QStringLiteral("Term,Definition\r\n") + c.line + QStringLiteral("\r\n")) << c.definition.toStdString();
  }
  // A term is guarded as well.
  EXPECT_TRUE(glossaryCsv({{QStringLiteral("=T"), QString(), 0}}).contains("'=T,"));
}

TEST(OptionsGlossary, HtmlEscapesTermsAndTexts) {
  const QString html = QString::fromUtf8(glossaryHtml({{QStringLiteral("<script>"), QStringLiteral("a & b\n\"c\""), 0}}));
  EXPECT_TRUE(html.contains(QStringLiteral("&lt;script&gt;")));
  // The line break becomes a tag while the quotes and the ampersand become entities, so the text
  // must be escaped before <br> is put in; the other way round the tag itself would be escaped.
  EXPECT_TRUE(html.contains(QStringLiteral("a &amp; b<br>&quot;c&quot;")));
  EXPECT_FALSE(html.contains(QStringLiteral("<script>")));
}

// A user-properties file: every line "kind<TAB>name"; anything else refuses the whole file
// with the reason, and nothing is taken.
TEST(OptionsUserProperties, AFileIsTakenWholeOrRefusedWithItsReason) {
  QList<QPair<qint32, QString>> entries;
  QString why;
  // One input covers what is tolerated: a comment line, an empty line, LF and CRLF endings, a kind
  // in lower case and a name containing a space.
  ASSERT_TRUE(parseUserProperties("# kind and name\nDefinition\tOwner\r\nsymbol\tReviewed\n\nDiagram\tVersion note\n", &entries, &why))
      << why.toStdString();
  // The kinds come back as class numbers in file order: Definition 3, Symbol 2, Diagram 1.
  EXPECT_EQ(entries, (QList<QPair<qint32, QString>>{{3, QStringLiteral("Owner")}, {2, QStringLiteral("Reviewed")},
                                                    {1, QStringLiteral("Version note")}}));
  // The reason is a fragment that the message must contain, not its full wording.
  struct Bad {
    QByteArray data;
    const char* reason;
  };
  // The first case has a good line before the bad one, so it shows that nothing is kept from a
  // partly valid file. The limits are exceeded by one: 81 characters against 80, and 1048577 bytes
  // against 1048576. The literal "A\x01" is split from "B\n" because B would otherwise be read as
  // another hex digit of the escape.
  const Bad bad[] = {
      {QByteArray("Definition\tOwner\nDefinition Owner\n"), "Line 2"},
      {QByteArray("Table\tOwner\n"), "not Diagram, Symbol or Definition"},
      {QByteArray("Definition\t\n"), "needs a name"},
      {QByteArray("Definition\tA\x01") + "B\n", "control characters"},
      {QByteArray("Definition\t") + QByteArray(81, 'x') + "\n", "longer than 80"},
      {QByteArray("Definition\t\xff\xfe\n"), "not UTF-8"},
      {QByteArray("\n# nothing\n"), "names no user property"},
      {QByteArray((1 << 20) + 1, 'a'), "larger than"},
  };
  for (const Bad& b : bad) {
    // Drops the three entries of the successful parse, so that the emptiness check below speaks
    // for this call.
    entries.clear();
    EXPECT_FALSE(parseUserProperties(b.data, &entries, &why)) << b.reason;
    EXPECT_TRUE(why.contains(QLatin1String(b.reason))) << why.toStdString();
    EXPECT_TRUE(entries.isEmpty());
  }
}

TEST(OptionsSpelling, AMisspeltWordGetsTheRightOneAmongItsSuggestions) {
  // Both flags start at the opposite of the value hoped for, so the call has to set them. Without
  // a dictionary the test is skipped, as nothing could be judged misspelt.
  bool dictionary = false, misspelt = true;
  spellingSuggestions(QStringLiteral("customer"), &misspelt, &dictionary);
  if (!dictionary) GTEST_SKIP() << "needs hunspell-en-us (scripts/setup installs it)";
  EXPECT_FALSE(misspelt);
  // The capital of the typed word is kept in the suggestion: "Custmer" must offer "Customer", not
  // just "customer".
  const QStringList offered = spellingSuggestions(QStringLiteral("Custmer"), &misspelt);
  EXPECT_TRUE(misspelt);
  EXPECT_TRUE(offered.contains(QStringLiteral("Customer"))) << offered.join(u',').toStdString();
}

}  // namespace
}  // namespace qx::engine::options
