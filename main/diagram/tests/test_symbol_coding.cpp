// The codings of the symbol fields on their own: pairs, hexadecimal numbers, flags, font
// heights and flags, the font fields of each text part, the definition map and colours.
#include "main/diagram/SymbolCoding.h"

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"

#include <QMap>

#include <gtest/gtest.h>

namespace qx::main::symbolcoding {
namespace {

// Passed to the pair functions as the procedure an error is reported for; the type mismatch test
// compares it with the source of the error it catches.
const QString kSource = QStringLiteral("Symbol.XPos");

TEST(SymbolCoding, PairsReplaceOneHalfAndKeepTheOther) {
  const struct {
    const char* text;
    qint32 first, second;
    qint32 value;
    const char* withFirst;
    const char* withSecond;
  } rows[] = {
      {"120 45", 120, 45, -10, "-10 45", "120 -10"},
      {"200 60", 200, 60, 80, "80 60", "200 80"},
      {"-5 -7", -5, -7, 0, "0 -7", "-5 0"},
  };
  for (const auto& r : rows) {
    const QString text = QString::fromLatin1(r.text);
    EXPECT_EQ(pairFirst(text, kSource), r.first) << r.text;
    EXPECT_EQ(pairSecond(text, kSource), r.second) << r.text;
    EXPECT_EQ(withPairFirst(text, r.value, kSource), QString::fromLatin1(r.withFirst)) << r.text;
    EXPECT_EQ(withPairSecond(text, r.value, kSource), QString::fromLatin1(r.withSecond)) << r.text;
  }
}

// plainDecimal takes an optional minus and one to nine digits, nothing else. Ten digits are
// refused even where the number would fit in 32 bits, as 1234567890 does.
TEST(SymbolCoding, PlainDecimalsAreReadDirectlyAndOtherHalvesAsCLngReadsThem) {
  const struct {
    const char* text;
    bool plain;
    qint32 value;
  } rows[] = {
      {"0", true, 0},       {"-0", true, 0},           {"42", true, 42},    {"-17", true, -17},
      {"007", true, 7},     {"999999999", true, 999999999}, {"-999999999", true, -999999999},
      {"", false, 0},       {"-", false, 0},           {"1234567890", false, 0}, {" 5", false, 0},
      {"5 ", false, 0},     {"1.6", false, 0},         {"&H10", false, 0},  {"+3", false, 0},
  };
  for (const auto& r : rows) {
    // Starts at -1, which no accepted row expects, so returning true without storing a value would
    // fail the test.
    qint32 value = -1;
    EXPECT_EQ(plainDecimal(QString::fromLatin1(r.text), value), r.plain) << r.text;
    if (r.plain) {
      EXPECT_EQ(value, r.value) << r.text;
    }
  }
  // Either way a pair's halves read as CLng reads them.
  for (const char* text : {"12 -34", "1.6 &H10", "7 08", "-0 2147483647", "1234567890 5"}) {
    const QString t = QString::fromLatin1(text);
    const qsizetype blank = t.indexOf(u' ');
    // The expected value comes from CLng itself, given the text on one side of the blank. "1.6",
    // "&H10" and "1234567890" are not plain decimals by the table above, so these pairs also cover
    // the halves that plainDecimal refuses.
    EXPECT_EQ(pairFirst(t, kSource), qx::vb::CLng(t.left(blank))) << text;
    EXPECT_EQ(pairSecond(t, kSource), qx::vb::CLng(t.mid(blank + 1))) << text;
  }
}

TEST(SymbolCoding, APairWithoutABlankIsATypeMismatch) {
  for (const char* text : {"120", "", "12,45"}) {
    // The number selects one of the two readers or the two writers. A comma does not separate the
    // halves, so "12,45" fails like "120" and the empty text.
    for (int which = 0; which < 4; ++which) {
      try {
        const QString t = QString::fromLatin1(text);
        if (which == 0) pairFirst(t, kSource);
        if (which == 1) pairSecond(t, kSource);
        if (which == 2) withPairFirst(t, 1, kSource);
        if (which == 3) withPairSecond(t, 1, kSource);
        // Does not end the test, so the remaining texts and functions are still tried.
        ADD_FAILURE() << "no error for \"" << text << "\" (" << which << ")";
      } catch (const qx::com::ComError& e) {
        EXPECT_EQ(e.number(), 13) << text;
        EXPECT_EQ(e.source(), kSource) << text;
      }
    }
  }
}

TEST(SymbolCoding, HexadecimalFieldsReadAndWritten) {
  const struct {
    const char* text;
    qint32 value;
  } reads[] = {{"13", 19}, {"0x13", 19}, {"0X13", 19}, {"0x5", 5}, {"zz", 0}, {"", 0}, {"0xF00", 3840}, {"1G", 1}};
  // The prefix is optional and its x may have either case. Reading ends at the first character
  // that is no hexadecimal digit, so "1G" gives 1 and "zz" gives 0; "13" is 1 * 16 + 3 = 19.
  for (const auto& r : reads) EXPECT_EQ(hexValue(QString::fromLatin1(r.text)), r.value) << r.text;
  EXPECT_EQ(hexText(19), QStringLiteral("0x13"));
  EXPECT_EQ(hexText(0), QStringLiteral("0x0"));
  EXPECT_EQ(hexText(3840), QStringLiteral("0xF00"));
}

// The two directions do not mirror each other: flagText(true) gives "0x0001", which flagValue
// reads as false. Case matters too, since "T" is true and "t" is false.
TEST(SymbolCoding, FlagsWrittenAsWordsAndReadAsTruthTexts) {
  EXPECT_EQ(flagText(true), QStringLiteral("0x0001"));
  EXPECT_EQ(flagText(false), QStringLiteral("0x0000"));
  for (const char* t : {"T", "1", "-1"}) EXPECT_TRUE(flagValue(QString::fromLatin1(t))) << t;
  for (const char* t : {"F", "0", "0x0001", "t", "", "True"}) EXPECT_FALSE(flagValue(QString::fromLatin1(t))) << t;
}

TEST(SymbolCoding, FontHeightsAreSixteenBitWords) {
  EXPECT_EQ(fontHeightText(10), QStringLiteral("0x000A"));
  EXPECT_EQ(fontHeightText(-1), QStringLiteral("0xFFFF"));
  EXPECT_EQ(fontHeightText(0x1234), QStringLiteral("0x1234"));
  const struct {
    const char* text;
    qint16 value;
  } reads[] = {{"0x000A", 10}, {"0xFFFF", -1}, {"0x8000", -32768}, {"##000A", 10}, {"0x", 0}, {"", 0}};
  // The first two characters are skipped whatever they are, so "##000A" is 10 as well. The rest is
  // a signed 16-bit word, which makes 0x8000 -32768.
  for (const auto& r : reads) EXPECT_EQ(fontHeightValue(QString::fromLatin1(r.text)), r.value) << r.text;
}

TEST(SymbolCoding, FontFlagsNeedALowerCasePrefix) {
  EXPECT_EQ(fontFlagsText(6), QStringLiteral("0x0006"));
  // Four digits are the least width, not a limit: larger values take as many as they need.
  EXPECT_EQ(fontFlagsText(0x12345), QStringLiteral("0x12345"));
  EXPECT_EQ(fontFlagsText(-1), QStringLiteral("0xFFFFFFFF"));
  const struct {
    const char* text;
    qint32 value;
  } reads[] = {{"0x0006", 6},  {"0X0006", 0},       {"0006", 0},           {"0x1234567890", 0x12345678},
               {"0xFFFF", 65535}, {"0xzz", 0},       {"", 0}};
  // At most eight digits after the prefix count, which cuts 0x1234567890 to 0x12345678. Unlike a
  // font height, 0xFFFF is not negative here.
  for (const auto& r : reads) EXPECT_EQ(fontFlagsValue(QString::fromLatin1(r.text)), r.value) << r.text;
}

TEST(SymbolCoding, FontFieldsOfEachPart) {
  const struct {
    qint32 part;
    FontFields fields;
  } rows[] = {{0, {14, 15, 16}},    {1, {126, 127, 128}}, {2, {129, 130, 131}},
              {3, {132, 133, 134}}, {7, {14, 15, 16}},    {-1, {14, 15, 16}}};
  // Parts 7 and -1 lie outside 0 to 3 and get the same fields as part 0.
  for (const auto& r : rows) {
    const FontFields f = fontFields(r.part);
    EXPECT_EQ(f.face, r.fields.face) << r.part;
    EXPECT_EQ(f.height, r.fields.height) << r.part;
    EXPECT_EQ(f.flags, r.fields.flags) << r.part;
  }
}

TEST(SymbolCoding, NineSymbolFieldsHaveADefinitionField) {
  const QMap<qint32, qint32> mapped = {{0, 9}, {23, 7}, {40, 10}, {41, 3}, {42, 4}, {44, 11}, {79, 6}, {80, 1}, {81, 8}};
  // The range includes numbers without an entry in the map, -1 among them, and these must give -1.
  for (qint32 field = -1; field <= 140; ++field)
    EXPECT_EQ(definitionFieldFor(field), mapped.value(field, -1)) << field;
}

TEST(SymbolCoding, ColoursFromComponentsAndBack) {
  // Red is the lowest byte: 0x12 + (0x34 << 8) + (0x56 << 16) = 0x563412.
  EXPECT_EQ(colourValue({1, 0x12, 0x34, 0x56}), 0x563412);
  EXPECT_EQ(colourValue({0, 0x12, 0x34, 0x56}), 0) << "a colour that is not enabled reads 0";
  const Colour c = colourOf(qint32(0x80563412), 1);  // a top byte set is dropped
  EXPECT_EQ(c.enabled, 1);
  EXPECT_EQ(c.red, 0x12);
  EXPECT_EQ(c.green, 0x34);
  EXPECT_EQ(c.blue, 0x56);
}

}  // namespace
}  // namespace qx::main::symbolcoding
