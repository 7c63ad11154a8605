// VB conversions at their edges: Val, CLng/CInt rounding and overflow, CDbl/CStr of numbers,
// CBool, CDate, IsNumeric/IsDate and Hex.
#include "platform/vb/Conversions.h"
#include "platform/vb/tests/VbTestSupport.h"

#include "platform/com/Variant.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qx::vb;
using qx::vb::test::errorOf;

namespace {

// Without a time the result is midnight, which CStr leaves out of the text of a date.
QDateTime dt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

}  // namespace

// Val stops at the first character that cannot continue the number and gives 0 when there is none,
// so "abc" is not an error. Blanks inside the number are skipped: "1 2 . 5 e 1" reads as 12.5e1,
// which is 125. An exponent without digits is dropped, so "1e" is 1.
TEST(VbVal, ReadsTheLeadingNumber) {
  // Hexadecimal takes its sign from its width: up to &HFFFF it is a 16-bit value, so &H8000 is
  // -32768, while &H10000 is a 32-bit one and stays 65536. &HFF lies below the sign bit and stays
  // 255, written here as -1 + 256.
  const struct {
    const char16_t* text;
    double expected;
  } cases[] = {
      {u"12abc", 12},      {u"&H1F", 31},           {u" 1 2", 12},       {u"", 0},
      {u"abc", 0},         {u"  -3.5e2xyz", -350},  {u"1.5D3", 1500},    {u"1e", 1},
      {u"\t\n42", 42},     {u"1,234", 1},           {u".5", 0.5},        {u"1.2.3", 1.2},
      {u"- 5", -5},        {u"+7", 7},              {u"--5", 0},         {u"&HFFFF", -1},
      {u"&H8000", -32768}, {u"&H10000", 65536},     {u"&HFFFFFFFF", -1}, {u"&hff", -1 + 256},
      {u"&O17", 15},       {u"&H", 0},              {u"&HZ", 0},         {u"1 2 . 5 e 1", 125},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
    EXPECT_DOUBLE_EQ(Val(QString::fromUtf16(c.text)), c.expected);
  }
  // Overflow is the one failure checked for Val: 1e400 exceeds a double, and &H100000000 needs 33
  // bits.
  EXPECT_EQ(errorOf([] { Val(QStringLiteral("1e400")); }), 6);
  EXPECT_EQ(errorOf([] { Val(QStringLiteral("&H100000000")); }), 6);
}

// CLng and CInt round a half to the even neighbour before they check the range, so the limits are
// tested with fractions on both sides.
TEST(VbWholeNumbers, RoundHalfToEvenAndRange) {
  // The target type decides the sign of hexadecimal text: "&HFFFF" is 65535 for CLng, though Val
  // and CInt read it as -1. The value -2147483648.5 rounds to the even -2147483648 and just fits;
  // that limit is written as -2147483647 - 1 because 2147483648 is no int literal. The date is
  // 45356.75, which rounds up to 45357.
  const struct {
    QVariant value;
    qint32 expected;
  } longs[] = {
      {2.5, 2},
      {3.5, 4},
      {-2.5, -2},
      {-3.5, -4},
      {0.5, 0},
      {1.5, 2},
      {2.4999, 2},
      {QStringLiteral("2.5"), 2},
      {QStringLiteral(" 12 "), 12},
      {QStringLiteral("1,234"), 1234},
      {QStringLiteral("1E3"), 1000},
      {QStringLiteral("&HFF"), 255},
      {QStringLiteral("&HFFFF"), 65535},
      {QStringLiteral("&HFFFFFFFF"), -1},
      {true, -1},
      {false, 0},
      {QVariant(), 0},
      {2147483647.0, 2147483647},
      {-2147483648.5, -2147483647 - 1},
      {dt(2024, 3, 5, 18, 0), 45357},
  };
  for (const auto& c : longs) {
    SCOPED_TRACE(c.value.toString().toStdString());
    EXPECT_EQ(CLng(c.value), c.expected);
  }

  // 32767.4 rounds down into the range, and -32768.5 goes to the even -32768, the lowest 16-bit
  // value. "-7.5" becomes -8, again the even neighbour.
  const struct {
    QVariant value;
    qint16 expected;
  } integers[] = {
      {32767.4, 32767},
      {-32768.5, -32768},
      {QStringLiteral("&HFFFF"), -1},
      {QStringLiteral("&H8000"), -32768},
      {QStringLiteral("-7.5"), -8},
  };
  for (const auto& c : integers) {
    SCOPED_TRACE(c.value.toString().toStdString());
    EXPECT_EQ(CInt(c.value), c.expected);
  }

  // std::function lets lambdas of different types share one table. 2147483647.5 and 32767.5 both
  // round up to an even number one past the limit, hence error 6. Unlike Val, these conversions
  // refuse a text that is not wholly a number (13). An empty text is refused too, although an
  // Empty Variant converts to 0. Null has its own error, 94, while Missing gives 13.
  const struct {
    const char* what;
    std::function<void()> call;
    int error;
  } errors[] = {
      {"CLng above the range after rounding", [] { CLng(2147483647.5); }, 6},
      {"CLng below the range", [] { CLng(-2147483649.0); }, 6},
      {"CInt above the range after rounding", [] { CInt(32767.5); }, 6},
      {"CInt below the range", [] { CInt(-32769); }, 6},
      {"CInt of a long hexadecimal text", [] { CInt(QStringLiteral("&H10000")); }, 6},
      {"CLng of more than 32 bits of hexadecimal", [] { CLng(QStringLiteral("&H100000000")); }, 6},
      {"CLng of a word", [] { CLng(QStringLiteral("abc")); }, 13},
      {"CLng of a number with trailing letters", [] { CLng(QStringLiteral("12abc")); }, 13},
      {"CLng of an empty text", [] { CLng(QString()); }, 13},
      {"CLng of an array", [] { CLng(QVariant::fromValue(qx::com::SafeArray({1, 2}))); }, 13},
      {"CLng of Null", [] { CLng(qx::com::null()); }, 94},
      {"CDbl of a cut exponent", [] { CDbl(QStringLiteral("1e")); }, 13},
      {"CDbl of Missing", [] { CDbl(qx::com::missing()); }, 13},
  };
  for (const auto& c : errors) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(errorOf(c.call), c.error);
  }
}

TEST(VbCStr, WritesValuesAsVbPrintsThem) {
  // The row 0.1f must be written as a Single: widened to a double first, it would show digits such
  // as 0.100000001490116. For dates, a midnight time is left out, and so is the day when it is 30
  // December 1899; when both apply, the time is written, as "12:00:00 AM".
  const struct {
    QVariant value;
    const char* expected;
  } cases[] = {
      {0.1 + 0.2, "0.3"},
      {1e20, "1E+20"},
      {1e-5, "1E-05"},
      {0.0001, "0.0001"},
      {123456789012345.0, "123456789012345"},
      {1234567890123456.0, "1.23456789012346E+15"},
      {1e15, "1E+15"},
      {2.5, "2.5"},
      {-0.0, "0"},
      {100.0, "100"},
      {-1.5, "-1.5"},
      {1.0 / 3, "0.333333333333333"},
      {1.5e300, "1.5E+300"},
      {0.1f, "0.1"},
      {42, "42"},
      {QVariant::fromValue<qint16>(-5), "-5"},
      {true, "True"},
      {false, "False"},
      {QVariant(), ""},
      {QStringLiteral("text"), "text"},
      {dt(2024, 3, 5, 14, 5, 9), "3/5/2024 2:05:09 PM"},
      {dt(2024, 3, 5), "3/5/2024"},
      {dt(2024, 12, 25, 0, 0, 1), "12/25/2024 12:00:01 AM"},
      {dt(1899, 12, 30, 14, 5), "2:05:00 PM"},
      {dt(1899, 12, 30), "12:00:00 AM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(CStr(c.value), QString::fromUtf8(c.expected));
  }
  // Empty converts to "", but Null has no text and raises error 94.
  EXPECT_EQ(errorOf([] { CStr(qx::com::null()); }), 94);
}

// The whole text must be a number, with blanks around it, group commas and a currency sign
// allowed. In " -1,234.5e1 " the comma is dropped and the exponent applied, giving -12345. The
// sign may stand before or after the "$". A date gives its serial number, where 18:00 is three
// quarters of a day.
TEST(VbCDbl, ReadsNumbersTextsAndDates) {
  const struct {
    QVariant value;
    double expected;
  } cases[] = {
      {QStringLiteral(" -1,234.5e1 "), -12345},
      {QStringLiteral("&HFF"), 255},
      {QStringLiteral("+.5"), 0.5},
      {true, -1},
      {QVariant(), 0},
      {dt(2024, 3, 5, 18, 0), 45356.75},
      {QVariant::fromValue<quint8>(200), 200},
      {QStringLiteral("$1,000"), 1000},           // the locale's currency symbol may lead
      {QStringLiteral(" -$1,234.50 "), -1234.5},
      {QStringLiteral("$-7"), -7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.toString().toStdString());
    EXPECT_DOUBLE_EQ(CDbl(c.value), c.expected);
  }
}

// Any number but 0 is True, fractions included: 2.5 is not rounded first. A text may be True or
// False in any letter case, or a number.
TEST(VbCBool, NumbersAndTruthTexts) {
  const struct {
    QVariant value;
    bool expected;
  } cases[] = {
      {0, false},
      {2.5, true},
      {QStringLiteral("True"), true},
      {QStringLiteral("false"), false},
      {QStringLiteral("TRUE"), true},
      {QStringLiteral("0"), false},
      {QStringLiteral("-1"), true},
      {QStringLiteral(" 3 "), true},
      {QVariant(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.toString().toStdString());
    EXPECT_EQ(CBool(c.value), c.expected);
  }
  // Other words are a type mismatch and not False; Null raises 94, whereas Empty converts to
  // False.
  EXPECT_EQ(errorOf([] { CBool(QStringLiteral("yes")); }), 13);
  EXPECT_EQ(errorOf([] { CBool(qx::com::null()); }), 94);
}

// A text with only a time falls on 30 December 1899, day 0, and one with only month and year on
// the first of that month.
TEST(VbCDate, ReadsTheDateTextsOfTheSystem) {
  // Numbers are read month first, so "3/5/2024" is 5 March; "13/5/2024" is read day first because
  // there is no month 13. Two-digit years split by century: 24 is 2024, 75 is 1975. In a negative
  // serial the fraction still counts forward from midnight, so -1.25 is day -1 (29 December) at
  // 6:00.
  const struct {
    QVariant value;
    QDateTime expected;
  } cases[] = {
      {QStringLiteral("2024-03-05"), dt(2024, 3, 5)},
      {QStringLiteral("2024-03-05 14:05:09"), dt(2024, 3, 5, 14, 5, 9)},
      {QStringLiteral("2024/03/05 23:59:59"), dt(2024, 3, 5, 23, 59, 59)},
      {QStringLiteral("3/5/2024"), dt(2024, 3, 5)},
      {QStringLiteral("3/5/2024 2:05:09 PM"), dt(2024, 3, 5, 14, 5, 9)},
      {QStringLiteral("3/5/24 2:05PM"), dt(2024, 3, 5, 14, 5)},
      {QStringLiteral("1/2/75"), dt(1975, 1, 2)},
      {QStringLiteral("13/5/2024"), dt(2024, 5, 13)},
      {QStringLiteral("14:05:09"), dt(1899, 12, 30, 14, 5, 9)},
      {QStringLiteral("12:00 AM"), dt(1899, 12, 30, 0, 0)},
      {QStringLiteral("12:30 pm"), dt(1899, 12, 30, 12, 30)},
      {QStringLiteral("2 PM"), dt(1899, 12, 30, 14, 0)},
      // Month and weekday names of the locale, long or abbreviated.
      {QStringLiteral("February 12, 1969"), dt(1969, 2, 12)},
      {QStringLiteral("5 March 2024"), dt(2024, 3, 5)},
      {QStringLiteral("Tuesday, March 5, 2024"), dt(2024, 3, 5)},
      {QStringLiteral("5-Mar-24"), dt(2024, 3, 5)},
      {QStringLiteral("mar 5, 2024 2:05:09 PM"), dt(2024, 3, 5, 14, 5, 9)},
      {QStringLiteral("2024 Dec 31"), dt(2024, 12, 31)},
      {QStringLiteral("March 2024"), dt(2024, 3, 1)},
      {45356.75, dt(2024, 3, 5, 18, 0)},
      {-1.25, dt(1899, 12, 29, 6, 0)},
      {QVariant(), dt(1899, 12, 30)},
      {dt(2001, 2, 3), dt(2001, 2, 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.toString().toStdString());
    EXPECT_EQ(CDate(c.value), c.expected);
  }
  // A text that names no real date or time is a type mismatch (13), but the number 3e6 is an
  // overflow (6), since the last day, 31 December 9999, is 2958465. "20240305" is refused because
  // a text of bare digits is not read as a date.
  const struct {
    QVariant value;
    int error;
  } errors[] = {
      {QStringLiteral("2024-02-30"), 13}, {QStringLiteral("hello"), 13}, {QStringLiteral("25:00"), 13},
      {QStringLiteral("13:00 PM"), 13},   {QStringLiteral("20240305"), 13}, {3e6, 6},
      {QStringLiteral("February 30, 2024"), 13}, {QStringLiteral("Smarch 5, 2024"), 13},
      {QStringLiteral("March April 5"), 13},
      {qx::com::null(), 94},
  };
  for (const auto& c : errors) {
    SCOPED_TRACE(c.value.toString().toStdString());
    EXPECT_EQ(errorOf([&] { CDate(c.value); }), c.error);
  }
}

// Each row is checked by both functions, so the table also shows where they exclude each other.
TEST(VbIsFunctions, NumericAndDateTests) {
  // These tests are narrower than the conversions: CDate accepts the number 45000.0 and CDbl
  // accepts a date, yet IsDate and IsNumeric say False for them. Empty counts as numeric, but an
  // empty text does not. "1e999" has the form of a number but is too large for a double, so it is
  // not numeric.
  const struct {
    QVariant value;
    bool numeric;
    bool date;
  } cases[] = {
      {QStringLiteral("12"), true, false},
      {QStringLiteral(" 1.5e3 "), true, false},
      {QStringLiteral("1,234"), true, false},
      {QStringLiteral("&HFF"), true, false},
      {QStringLiteral("12abc"), false, false},
      {QStringLiteral(""), false, false},
      {QStringLiteral("-"), false, false},
      {QStringLiteral("."), false, false},
      {QStringLiteral("1e999"), false, false},
      {QStringLiteral("2024-03-05"), false, true},
      {QStringLiteral("3/5/2024 2:05 PM"), false, true},
      {QStringLiteral("2024-13-45"), false, false},
      {QStringLiteral("$1,000"), true, false},
      {QStringLiteral("-$5.25"), true, false},
      {QStringLiteral("$"), false, false},
      {QStringLiteral("$$1"), false, false},
      {QStringLiteral("February 12, 1969"), false, true},
      {QStringLiteral("5 March 2024"), false, true},
      {45000.0, true, false},
      {true, true, false},
      {QVariant(), true, false},
      {qx::com::null(), false, false},
      {dt(2024, 3, 5), false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.toString().toStdString());
    EXPECT_EQ(IsNumeric(c.value), c.numeric);
    EXPECT_EQ(IsDate(c.value), c.date);
  }
  // Empty, Null and Missing are three distinct states; the last check guards against Null being
  // taken for Empty.
  EXPECT_TRUE(IsEmpty(QVariant()));
  EXPECT_TRUE(IsNull(qx::com::null()));
  EXPECT_TRUE(IsMissing(qx::com::missing()));
  EXPECT_FALSE(IsEmpty(qx::com::null()));
}

// The width of a negative result follows the type of the value: a qint16 of -1 gives four digits,
// an int of -1 eight.
TEST(VbHex, TwosComplementOfNegatives) {
  // Fractions are rounded half to even first, so 2.5 gives "2" and 3.5 gives "4". A text is
  // converted as a number: 4711 is 4096 + 512 + 96 + 7, hence "1267".
  const struct {
    QVariant value;
    const char* expected;
  } cases[] = {
      {-1, "FFFFFFFF"},
      {255, "FF"},
      {0, "0"},
      {-2147483647 - 1, "80000000"},
      {QVariant::fromValue<qint16>(-1), "FFFF"},
      {QVariant::fromValue<qint16>(-32768), "8000"},
      {2.5, "2"},
      {3.5, "4"},
      {QStringLiteral("4711"), "1267"},
      {QVariant(), "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(Hex(c.value), QString::fromLatin1(c.expected));
  }
  EXPECT_EQ(Hex(qint32(-1)), QStringLiteral("FFFFFFFF"));
  // Setting the upper 16 bits makes the value negative, and its low part 002A keeps its zeros.
  EXPECT_EQ(Hex(qint32(0x2A) | qint32(0xFFFF0000)), QStringLiteral("FFFF002A"));
  // 4294967296 is 2 to the power 32, the first value that needs more than eight digits.
  EXPECT_EQ(errorOf([] { Hex(4294967296.0); }), 6);
  EXPECT_EQ(errorOf([] { Hex(qx::com::null()); }), 94);
}
