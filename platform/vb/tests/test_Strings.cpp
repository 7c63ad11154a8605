// VB string functions: search and replace with compare modes, starts and counts; Split limits;
// Trim of spaces only; 1-based Mid; character codes.
#include "platform/vb/Strings.h"
#include "platform/vb/tests/VbTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qx::vb;
using qx::vb::test::errorOf;

// Runs VB string functions over known inputs and pins the exact results. Most tests walk a local
// table whose rows hold the arguments and the expected value. UTF-16 literals become QStrings just
// before each call, and SCOPED_TRACE names the row so that a failure inside the loop can be told
// apart. Arguments out of range go through errorOf, whose result must be VB error 5. The tests
// share no state, so they can run in any order.
TEST(VbInStr, StartAndCompareModes) {
  const struct {
    int start;
    const char16_t* text;
    const char16_t* find;
    CompareMethod compare;
    // Counted from the beginning of text, not from start: "c" in "abcabc" from 4 is 6. An empty
    // find gives start itself, unless start is past the end or text is empty, which give 0.
    int expected;
  } cases[] = {
      {1, u"abcabc", u"c", vbBinaryCompare, 3}, {4, u"abcabc", u"c", vbBinaryCompare, 6},
      {1, u"ABC", u"b", vbBinaryCompare, 0},    {1, u"ABC", u"b", vbTextCompare, 2},
      {2, u"aXbx", u"X", vbTextCompare, 2},     {3, u"aXbx", u"X", vbTextCompare, 4},
      {1, u"abc", u"", vbBinaryCompare, 1},     {3, u"abc", u"", vbBinaryCompare, 3},
      {4, u"abc", u"x", vbBinaryCompare, 0},    {5, u"abc", u"", vbBinaryCompare, 0},
      {1, u"", u"", vbBinaryCompare, 0},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf16(c.text), find = QString::fromUtf16(c.find);
    SCOPED_TRACE((text + u'|' + find + u'|' + QString::number(c.start)).toStdString());
    EXPECT_EQ(InStr(c.start, text, find, c.compare), c.expected);
    // The overload without a start must agree with an explicit start of 1, so those rows check
    // both.
    if (c.start == 1) {
      EXPECT_EQ(InStr(text, find, c.compare), c.expected);
    }
  }
  // A start past the end is merely no match, but 0 is an error because positions begin at 1.
  EXPECT_EQ(errorOf([] { InStr(0, QStringLiteral("abc"), QStringLiteral("a")); }), 5);
}

TEST(VbInStrRev, SearchesBackFromStart) {
  const struct {
    const char16_t* text;
    const char16_t* find;
    // The whole match must end at or before start; -1 means the end of the text. For "bc" in
    // "abcabc", 5 gives 2, since the later match ends at 6, while 6 gives 5.
    int start;
    CompareMethod compare;
    int expected;
  } cases[] = {
      {u"abcabc", u"c", -1, vbBinaryCompare, 6}, {u"abcabc", u"c", 5, vbBinaryCompare, 3},
      {u"abcabc", u"bc", 5, vbBinaryCompare, 2}, {u"abcabc", u"bc", 6, vbBinaryCompare, 5},
      {u"ABCabc", u"C", -1, vbTextCompare, 6},   {u"ABCabc", u"C", -1, vbBinaryCompare, 3},
      {u"abc", u"", -1, vbBinaryCompare, 3},     {u"abc", u"x", 10, vbBinaryCompare, 0},
      {u"abc", u"a", 1, vbBinaryCompare, 1},     {u"abc", u"bc", 2, vbBinaryCompare, 0},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf16(c.text), find = QString::fromUtf16(c.find);
    SCOPED_TRACE((text + u'|' + find + u'|' + QString::number(c.start)).toStdString());
    EXPECT_EQ(InStrRev(text, find, c.start, c.compare), c.expected);
  }
  // Only the value -1 stands for the end here; 0 and -2 are errors.
  EXPECT_EQ(errorOf([] { InStrRev(QStringLiteral("abc"), QStringLiteral("a"), 0); }), 5);
  EXPECT_EQ(errorOf([] { InStrRev(QStringLiteral("abc"), QStringLiteral("a"), -2); }), 5);
}

TEST(VbReplace, StartCountAndCompare) {
  const struct {
    const char16_t* text;
    const char16_t* find;
    const char16_t* replacement;
    // The result begins at start, so what comes before is dropped: "abcabc" from 3 is "cabc", and
    // replacing "a" gives "cxbc". A start past the end gives an empty text.
    int start;
    // The largest number of replacements; -1 sets no limit and 0 leaves the text as it is.
    int count;
    CompareMethod compare;
    // Replaced text is not searched again: "aa" to "a" turns "aaaa" into "aa", and the "&" within
    // "&amp;" is left alone.
    const char16_t* expected;
  } cases[] = {
      {u"aXbxc", u"x", u"-", 1, -1, vbBinaryCompare, u"aXb-c"},
      {u"aXbxc", u"x", u"-", 1, -1, vbTextCompare, u"a-b-c"},
      {u"abcabc", u"a", u"x", 3, -1, vbBinaryCompare, u"cxbc"},
      {u"aaaa", u"a", u"b", 1, 2, vbBinaryCompare, u"bbaa"},
      {u"aaaa", u"aa", u"a", 1, -1, vbBinaryCompare, u"aa"},
      {u"a&b<c", u"&", u"&amp;", 1, -1, vbBinaryCompare, u"a&amp;b<c"},
      {u"abc", u"", u"x", 1, -1, vbBinaryCompare, u"abc"},
      {u"abc", u"b", u"", 1, -1, vbBinaryCompare, u"ac"},
      {u"abc", u"b", u"x", 5, -1, vbBinaryCompare, u""},
      {u"abc", u"b", u"x", 1, 0, vbBinaryCompare, u"abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.expected).toStdString());
    EXPECT_EQ(Replace(QString::fromUtf16(c.text), QString::fromUtf16(c.find), QString::fromUtf16(c.replacement),
                      c.start, c.count, c.compare),
              QString::fromUtf16(c.expected));
  }
  EXPECT_EQ(errorOf([] { Replace(QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("b"), 0); }), 5);
  EXPECT_EQ(errorOf([] { Replace(QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("b"), 1, -2); }), 5);
}

TEST(VbSplitJoin, LimitsAndCompare) {
  const struct {
    const char16_t* text;
    const char16_t* delimiter;
    // The largest number of pieces, the last keeping the rest unsplit: "a,b,c" with 2 gives "a"
    // and "b,c". -1 sets no limit and 0 gives an empty list.
    int limit;
    CompareMethod compare;
    // Empty pieces are kept, also at both ends. An empty text gives no pieces at all, while an
    // empty delimiter gives the whole text as one.
    QStringList expected;
  } cases[] = {
      {u"a,b,,c", u",", -1, vbBinaryCompare, {"a", "b", "", "c"}},
      {u"a,b,c", u",", 2, vbBinaryCompare, {"a", "b,c"}},
      {u"a,b,c", u",", 1, vbBinaryCompare, {"a,b,c"}},
      {u"a,b", u",", 0, vbBinaryCompare, {}},
      {u"", u",", -1, vbBinaryCompare, {}},
      {u"abc", u"", -1, vbBinaryCompare, {"abc"}},
      {u"aXbxc", u"x", -1, vbTextCompare, {"a", "b", "c"}},
      {u"aXbxc", u"x", -1, vbBinaryCompare, {"aXb", "c"}},
      {u",a,", u",", -1, vbBinaryCompare, {"", "a", ""}},
      {u"k=v=w", u"=", 2, vbBinaryCompare, {"k", "v=w"}},
      {u"a\r\nb", u"\r\n", -1, vbBinaryCompare, {"a", "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
    EXPECT_EQ(Split(QString::fromUtf16(c.text), QString::fromUtf16(c.delimiter), c.limit, c.compare), c.expected);
  }
  // The default delimiter is one space, so two in a row enclose an empty piece.
  EXPECT_EQ(Split(QStringLiteral("a b  c")), QStringList({"a", "b", "", "c"}));
  EXPECT_EQ(errorOf([] { Split(QStringLiteral("a"), QStringLiteral(","), -2); }), 5);

  EXPECT_EQ(Join({"a", "b", ""}, QStringLiteral("-")), QStringLiteral("a-b-"));
  EXPECT_EQ(Join({"x", "y"}), QStringLiteral("x y"));
  EXPECT_EQ(Join({}), QString());
}

TEST(VbSubstrings, TrimMidLeftRightLenCase) {
  EXPECT_EQ(Trim(QStringLiteral("  a b  ")), QStringLiteral("a b"));
  EXPECT_EQ(Trim(QStringLiteral("\ta\t")), QStringLiteral("\ta\t"));
  EXPECT_EQ(LTrim(QStringLiteral("  a ")), QStringLiteral("a "));
  EXPECT_EQ(RTrim(QStringLiteral("  a ")), QStringLiteral("  a"));
  EXPECT_EQ(Left(QStringLiteral("abc"), 5), QStringLiteral("abc"));
  EXPECT_EQ(Right(QStringLiteral("abc"), 2), QStringLiteral("bc"));
  EXPECT_EQ(Mid(QStringLiteral("abcdef"), 3), QStringLiteral("cdef"));
  EXPECT_EQ(Mid(QStringLiteral("abcdef"), 2, 3), QStringLiteral("bcd"));
  // Starting past the end gives an empty text, whereas a start of 0 is an error below. QString
  // treats null and empty as equal, so either passes.
  EXPECT_EQ(Mid(QStringLiteral("abc"), 5), QString());
  EXPECT_EQ(Mid(QStringLiteral("abc"), 2, 0), QString());
  EXPECT_EQ(Len(QStringLiteral("héllo")), 5);
  // Full Unicode upper-casing would turn ß into "SS" and lengthen the text; UCase must leave it.
  EXPECT_EQ(UCase(QStringLiteral("straße")), QStringLiteral("STRAßE"));
  EXPECT_EQ(LCase(QStringLiteral("ÄB")), QStringLiteral("äb"));
  EXPECT_EQ(Space(3), QStringLiteral("   "));
  // Only the first character of the text is repeated; the overload below takes a character code
  // instead.
  EXPECT_EQ(String(3, QStringLiteral("ab")), QStringLiteral("aaa"));
  EXPECT_EQ(String(2, 65), QStringLiteral("AA"));

  const struct {
    const char* what;
    std::function<void()> call;
  } errors[] = {
      {"Left with a negative length", [] { Left(QStringLiteral("abc"), -1); }},
      {"Mid from 0", [] { Mid(QStringLiteral("abc"), 0); }},
      {"Mid with a negative length", [] { Mid(QStringLiteral("abc"), 1, -1); }},
      {"String of an empty text", [] { String(2, QString()); }},
      {"Space of a negative count", [] { Space(-1); }},
  };
  for (const auto& c : errors) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(errorOf(c.call), 5);
  }
}

TEST(VbStrComp, BinaryAndText) {
  const struct {
    const char16_t* a;
    const char16_t* b;
    CompareMethod compare;
    // Binary order follows the code units, so "Z" (90) sorts before "a" (97); text order reverses
    // that pair.
    int expected;
  } cases[] = {
      {u"a", u"b", vbBinaryCompare, -1},    {u"b", u"a", vbBinaryCompare, 1},
      {u"a", u"A", vbBinaryCompare, 1},     {u"a", u"A", vbTextCompare, 0},
      {u"abc", u"ABD", vbTextCompare, -1},  {u"Z", u"a", vbBinaryCompare, -1},
      {u"Z", u"a", vbTextCompare, 1},       {u"", u"", vbBinaryCompare, 0},
      {u"a", u"", vbBinaryCompare, 1},      {u"ÄRGER", u"ärger", vbTextCompare, 0},
      // Text order is the locale's collation: accented letters sort with their base letter.
      {u"À", u"B", vbTextCompare, -1},      {u"À", u"B", vbBinaryCompare, 1},
      {u"ébc", u"Ebd", vbTextCompare, -1},  {u"zebra", u"Äpfel", vbTextCompare, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((QString::fromUtf16(c.a) + u'|' + QString::fromUtf16(c.b)).toStdString());
    EXPECT_EQ(StrComp(QString::fromUtf16(c.a), QString::fromUtf16(c.b), c.compare), c.expected);
  }
}

TEST(VbCharacterCodes, AnsiAndWide) {
  const struct {
    int code;
    // 128 and 150 stand for € and –, as in Windows-1252, not for the code points U+0080 and
    // U+0096.
    const char16_t* character;
  } ansi[] = {{65, u"A"}, {0, u"\u0000"}, {128, u"€"}, {150, u"–"}, {169, u"©"}, {233, u"é"}, {255, u"ÿ"}};
  for (const auto& c : ansi) {
    SCOPED_TRACE(c.code);
    // The explicit length keeps the NUL of code 0, which would otherwise end the string and leave
    // it empty.
    const QString ch = QString::fromUtf16(c.character, 1);
    EXPECT_EQ(Chr(c.code), ch);
    EXPECT_EQ(Asc(ch), c.code);
  }
  // A character without an ANSI code gives 63, the question mark.
  EXPECT_EQ(Asc(QStringLiteral("中文")), 63);
  EXPECT_EQ(AscW(QStringLiteral("中")), 0x4E2D);
  // AscW returns a signed 16-bit value: 0xFFFF is 65535 - 65536 = -1. ChrW takes -1 back to the
  // same character.
  EXPECT_EQ(AscW(ChrW(0xFFFF)), -1);
  EXPECT_EQ(ChrW(-1), QString(QChar(0xFFFF)));
  EXPECT_EQ(ChrW(0x20AC), QStringLiteral("€"));
  EXPECT_EQ(errorOf([] { Chr(256); }), 5);
  EXPECT_EQ(errorOf([] { ChrW(65536); }), 5);
  EXPECT_EQ(errorOf([] { Asc(QString()); }), 5);
}
