// VB's comparison of two Variants: numbers of every kind, texts by code units, numbers before
// texts, Empty against each, Null never ordered, and the case-ignoring form.
#include "platform/vb/Compare.h"
#include "platform/vb/tests/VbTestSupport.h"

#include "platform/com/Variant.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>

using namespace qx::vb;
using qx::vb::test::errorOf;

namespace {

// One row: two operands, the case flag and the order expected of left against right. The swapped
// order is derived from it, so a row needs no twin.
struct Case {
  const char* what;
  QVariant left, right;
  bool ignoreCase;
  VariantOrder expected;
};

}  // namespace

// With case respected, a number sorts before a text whatever their values, so 100 is less than
// "1". Empty takes the kind of its partner: 0 beside a number, "" beside a text.
TEST(VbCompareVariants, Table) {
  const QVariant empty = qx::com::empty();
  const QVariant null = qx::com::null();
  // 2 January 2020 at midnight is day 43832 counted from 30 December 1899, the number the date
  // rows below compare with.
  const QDateTime day(QDate(2020, 1, 2), QTime(0, 0));
  // With case ignored, both sides are compared as texts, even two numbers: 10 against 9 is "10"
  // against "9" and gives Less, because "1" sorts before "9". Empty becomes "", which sorts before
  // the "0" that the number 0 turns into. Null gives Null in either mode.
  const Case cases[] = {
      {"integers", 2, 10, false, VariantOrder::Less},
      {"equal integers of two widths", qint64(7), 7, false, VariantOrder::Equal},
      {"double and integer", 2.5, 2, false, VariantOrder::Greater},
      {"True is -1", true, 0, false, VariantOrder::Less},
      {"False is 0", false, 0, false, VariantOrder::Equal},
      {"date as its day number", day, 43832, false, VariantOrder::Equal},
      {"date after an earlier day", day, 40000.5, false, VariantOrder::Greater},
      {"texts by code units", QStringLiteral("10"), QStringLiteral("9"), false, VariantOrder::Less},
      {"upper case before lower", QStringLiteral("Z"), QStringLiteral("a"), false, VariantOrder::Less},
      {"prefix first", QStringLiteral("ab"), QStringLiteral("abc"), false, VariantOrder::Less},
      {"equal texts", QStringLiteral("x"), QStringLiteral("x"), false, VariantOrder::Equal},
      {"number before text", 100, QStringLiteral("1"), false, VariantOrder::Less},
      {"text after number", QStringLiteral(""), 5.5, false, VariantOrder::Greater},
      {"Empty as 0", empty, 0, false, VariantOrder::Equal},
      {"Empty below 1", empty, 1, false, VariantOrder::Less},
      {"Empty above -1.5", empty, -1.5, false, VariantOrder::Greater},
      {"Empty as empty text", empty, QStringLiteral(""), false, VariantOrder::Equal},
      {"Empty before a text", empty, QStringLiteral("a"), false, VariantOrder::Less},
      {"two Empty", empty, empty, false, VariantOrder::Equal},
      {"Null left", null, 1, false, VariantOrder::Null},
      {"Null right", QStringLiteral("a"), null, false, VariantOrder::Null},
      {"two Null", null, null, false, VariantOrder::Null},
      {"Null ignoring case", null, QStringLiteral("a"), true, VariantOrder::Null},
      {"case ignored", QStringLiteral("ABC"), QStringLiteral("abc"), true, VariantOrder::Equal},
      {"case ignored, order of letters", QStringLiteral("Z"), QStringLiteral("a"), true, VariantOrder::Greater},
      {"ignoring case numbers are texts", 10, 9, true, VariantOrder::Less},
      {"ignoring case number against text", 5, QStringLiteral("10"), true, VariantOrder::Greater},
      {"ignoring case Empty is empty text", empty, 0, true, VariantOrder::Less},
      {"ignoring case Boolean as its text", true, QStringLiteral("true"), true, VariantOrder::Equal},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareVariants(c.left, c.right, c.ignoreCase), c.expected) << c.what;
    // The comparison is antisymmetric.
    const VariantOrder mirrored = c.expected == VariantOrder::Null ? VariantOrder::Null : VariantOrder(-int(c.expected));
    // Negating the enum value only works while Less and Greater are opposite numbers and Equal is
    // 0. Null is left out because it stays Null when the operands are swapped.
    EXPECT_EQ(CompareVariants(c.right, c.left, c.ignoreCase), mirrored) << c.what << " (mirrored)";
  }
}

// An array raises error 13 on either side, beside a number as well as beside a text; it does not
// yield the Null order.
TEST(VbCompareVariants, ValuesWithoutAnOrderAreTypeMismatch) {
  const QVariant array = QVariant::fromValue(qx::com::SafeArray(QVariantList{1, 2}));
  EXPECT_EQ(errorOf([&] { CompareVariants(array, 1); }), 13);
  EXPECT_EQ(errorOf([&] { CompareVariants(QStringLiteral("a"), array); }), 13);
}
