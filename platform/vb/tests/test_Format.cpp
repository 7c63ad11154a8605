// Format with the number and date patterns the program uses, and the named forms.
#include "platform/vb/Format.h"

#include "platform/com/Variant.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace qx::vb;

namespace {

QDateTime dt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// Pattern and expected text are read as UTF-8.
struct Case {
  QVariant value;
  const char* pattern;
  const char* expected;
};

// Formats each value and compares the text. The trace names value and pattern, because a failure
// inside this helper would otherwise not show which row it came from.
void check(std::initializer_list<Case> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.toString().toStdString() + " with \"" + c.pattern + "\"");
    EXPECT_EQ(Format(c.value, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.expected));
  }
}

}  // namespace

// Format rounds a half away from zero, unlike CLng: 2.5 gives "3" here and 2 there. Rounding works
// on the decimal digits, so 1.005 becomes "1.01" although the double nearest to it lies slightly
// below.
TEST(VbFormat, NumberPatterns) {
  // Sections between semicolons serve positive, negative and zero values; the negative one gets no
  // automatic minus, so -5 under "(0)" is "(5)". Digits fill the places from the right around
  // literals, as in "555-1234". The decimal point stays even when no digit follows it ("1."). The
  // 17-digit integer is exact only if it never passes through a double. Text that is no number
  // comes back unchanged, and Null and Empty give "".
  check({
      {1234.5, "0.00", "1234.50"},
      {3.14159, "0.000", "3.142"},
      {1234.567, "#,##0", "1,235"},
      {1234567.891, "#,##0.00", "1,234,567.89"},
      {-1234.5, "#,##0.00", "-1,234.50"},
      {0, "#,##0", "0"},
      {999.996, "#,##0.00", "1,000.00"},
      {5, "00", "05"},
      {123, "00", "123"},
      {2, "000", "002"},
      {4711, "0000000000", "0000004711"},
      {12, "0000", "0012"},
      {1.005, "0.00", "1.01"},
      {0.125, "0.00", "0.13"},
      {2.5, "0", "3"},
      {-2.5, "0", "-3"},
      {1.5, "0.##", "1.5"},
      {1, "0.##", "1."},
      {0.5, "#.##", ".5"},
      {0, "#", ""},
      {0.256, "0.0%", "25.6%"},
      {-5, "0;(0)", "(5)"},
      {0, "0;(0);\"zero\"", "zero"},
      {5, "0;(0);\"zero\"", "5"},
      {5551234, "###-####", "555-1234"},
      {42, "\"n=\"0", "n=42"},
      {QVariant::fromValue<qint64>(12345678901234567), "#,##0", "12,345,678,901,234,567"},
      {QStringLiteral("12.5"), "0.00", "12.50"},
      {QStringLiteral("abc"), "0.00", "abc"},
      {true, "0", "-1"},
      {dt(2024, 3, 5, 18, 0), "0.00", "45356.75"},
      {QVariant(), "0.00", ""},
      {qx::com::null(), "0.00", ""},
  });
}

TEST(VbFormat, NamedFormsAndNoPattern) {
  const QDateTime t = dt(2024, 3, 5, 14, 5, 9);
  // The names ignore letter case. Without a pattern the rows give the text CStr would. A text that
  // reads as a date is converted before a date form is applied, as the last row shows.
  check({
      {1234.5, "General Number", "1234.5"},
      {1e20, "General Number", "1E+20"},
      {1e20, "", "1E+20"},
      {0.5, "", "0.5"},
      {true, "", "True"},
      {QStringLiteral("text"), "", "text"},
      {t, "", "3/5/2024 2:05:09 PM"},
      {t, "General Date", "3/5/2024 2:05:09 PM"},
      {t, "general date", "3/5/2024 2:05:09 PM"},
      {dt(2024, 3, 5), "General Date", "3/5/2024"},
      {dt(1899, 12, 30, 14, 5), "General Date", "2:05:00 PM"},
      {t, "Short Date", "3/5/2024"},
      {t, "Long Time", "2:05:09 PM"},
      {QStringLiteral("2024-03-05 00:30:00"), "Long Time", "12:30:00 AM"},
  });
}

TEST(VbFormat, DatePatterns) {
  const QDateTime t = dt(2024, 3, 5, 14, 5, 9);
  // "mm" means the month unless it follows an hour: in "dd/mm/yyyy hh:mm:ss" the first gives 03
  // and the second the minutes, 05. An AM/PM or A/P mark anywhere in the pattern switches hours to
  // the 12-hour clock, so 0:30 shows as 12:30. Numbers are taken as serial dates.
  check({
      {t, "yyyy-mm-dd hh:nn:ss", "2024-03-05 14:05:09"},
      {t, "yyyy-mm-dd", "2024-03-05"},
      {t, "hh:nn:ss", "14:05:09"},
      {t, "dd/mm/yyyy", "05/03/2024"},
      {t, "dd/mm/yyyy hh:mm:ss", "05/03/2024 14:05:09"},
      {t, "yyyymmdd", "20240305"},
      {t, "d/m/yy", "5/3/24"},
      {t, "h:nn AM/PM", "2:05 PM"},
      {t, "h:nn am/pm", "2:05 pm"},
      {t, "hh A/P", "02 P"},
      {dt(2024, 3, 5, 0, 30), "h:nn AM/PM", "12:30 AM"},
      {t, "dddd, mmmm d, yyyy", "Tuesday, March 5, 2024"},
      {t, "ddd mmm yy", "Tue Mar 24"},
      {t, "\"Day\" d", "Day 5"},
      {t, "ddddd ttttt", "3/5/2024 2:05:09 PM"},
      {QStringLiteral("2024-03-05"), "dd/mm/yyyy", "05/03/2024"},
      {45356.75, "yyyy-mm-dd hh:nn", "2024-03-05 18:00"},
      {QStringLiteral("not a date"), "yyyy", "not a date"},
  });
}

TEST(VbFormat, NamedNumberForms) {
  // Negative currency is put in parentheses and has no minus sign. The Yes/No, True/False and
  // On/Off forms test only for zero. Percent multiplies by 100 before rounding: 0.12345 is 12.345
  // and gives "12.35%".
  check({
      {1234.5, "Currency", "$1,234.50"},
      {-1234.5, "currency", "($1,234.50)"},
      {0, "Currency", "$0.00"},
      {1234.567, "Fixed", "1234.57"},
      {-0.5, "Fixed", "-0.50"},
      {1234567.891, "Standard", "1,234,567.89"},
      {0.5, "Percent", "50.00%"},
      {0.12345, "Percent", "12.35%"},
      {12345.67, "Scientific", "1.23E+04"},
      {0.000123, "Scientific", "1.23E-04"},
      {0, "Scientific", "0.00E+00"},
      {0, "Yes/No", "No"},
      {2, "Yes/No", "Yes"},
      {0, "True/False", "False"},
      {-1, "On/Off", "On"},
      {0.0, "On/Off", "Off"},
      {QStringLiteral("1,000"), "Standard", "1,000.00"},
      {QStringLiteral("abc"), "Yes/No", "abc"},
      {QStringLiteral("abc"), "Currency", "abc"},
  });
}

TEST(VbFormat, NamedDateForms) {
  const QDateTime t = dt(2024, 3, 5, 14, 5, 9);
  // Medium Time keeps a leading zero and the 12-hour clock, while Short Time uses 24 hours. A text
  // that is no date is returned as it came.
  check({
      {t, "Long Date", "Tuesday, March 5, 2024"},
      {t, "Medium Date", "05-Mar-24"},
      {t, "Short Date", "3/5/2024"},
      {t, "Long Time", "2:05:09 PM"},
      {t, "Medium Time", "02:05 PM"},
      {t, "Short Time", "14:05"},
      {dt(2024, 3, 5, 9, 7), "medium time", "09:07 AM"},
      {QStringLiteral("3/5/2024"), "Long Date", "Tuesday, March 5, 2024"},
      {QStringLiteral("no date"), "Long Date", "no date"},
  });
}

// A comma directly after the last digit place before the point divides by 1000; a comma between
// digit places only groups. "#,##0," does both: 1234567 becomes 1234.567 and then "1,235".
TEST(VbFormat, ScalingAndScientificPatterns) {
  // The places before the point set the exponent: "00.0E+00" shows 12345 with two leading digits,
  // as 12.3E+03. If rounding adds a digit, the exponent moves up: 99999 becomes 1.0E+5 and not
  // 10.0E+4. "E-" writes a sign only for negative exponents.
  check({
      {1234567, "#,##0,", "1,235"},
      {1234567, "0,,", "1"},
      {1234567, "#,##0,,.0", "1.2"},
      {123456, "0,.00", "123.46"},
      {999, "0,", "1"},
      {12345, "0.00E+00", "1.23E+04"},
      {12345, "0.00e-00", "1.23e04"},
      {0.00012345, "0.0E-0", "1.2E-4"},
      {0.00012345, "0.0E+0", "1.2E-4"},
      {99999, "0.0E+0", "1.0E+5"},
      {12345, "00.0E+00", "12.3E+03"},
      {-12345, "0.00E+00", "-1.23E+04"},
      {1, "0E+0", "1E+0"},
      {1234.5, "0.00E+00 \"units\"", "1.23E+03 units"},
  });
}

TEST(VbFormat, QuarterWeekAndLongDatePatterns) {
  const QDateTime t = dt(2024, 3, 5, 14, 5, 9);
  // Week 1 is the week holding 1 January, however short, and each Sunday starts a new one. 2023
  // began on a Sunday, so its last day, 364 days later, opens week 53.
  check({
      {t, "q", "1"},
      {dt(2024, 11, 1), "\"Q\"q yyyy", "Q4 2024"},
      {t, "w", "3"},                         // Tuesday
      {dt(2024, 3, 3), "w", "1"},            // Sunday
      {t, "ww", "10"},
      {dt(2024, 1, 1), "ww", "1"},
      {dt(2024, 1, 7), "ww", "2"},           // the first Sunday starts week 2
      {dt(2023, 12, 31), "ww", "53"},
      {t, "dddddd", "Tuesday, March 5, 2024"},
      {t, "ddddd", "3/5/2024"},
  });
}
