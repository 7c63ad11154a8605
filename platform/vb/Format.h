#pragma once
// VB's Format / Format$ in the US English locale.
#include "platform/vb/DateTime.h"

#include <QString>
#include <QVariant>

namespace qx::vb {

// The value as text by a pattern:
// - no pattern: as CStr (dates in the general date form);
// - named forms, any letter case: "General Number", "Currency" ($1,234.50, negative
//   ($1,234.50)), "Fixed" (1234.50), "Standard" (1,234.50), "Percent" (50.00%), "Scientific"
//   (1.23E+04), "Yes/No", "True/False", "On/Off" (the second word for zero); "General Date",
//   "Long Date" (Tuesday, March 5, 2024), "Medium Date" (05-Mar-24), "Short Date" (3/5/2024),
//   "Long Time" (2:05:09 PM), "Medium Time" (02:05 PM), "Short Time" (14:05);
// - number patterns: 0 and # digit places, "." decimal point, "," between digit places
//   thousand separators and right before the decimal point (or after the last digit place)
//   a division by 1000 each, "%" (times 100), E+ E- e+ e- scientific notation with the
//   exponent's digit places after the sign, literals ("text", \c and other characters), up to
//   three ";" sections (positive; negative; zero). Rounding is half away from zero on the
//   15-digit decimal value, so Format(1.005, "0.00") = "1.01";
// - date patterns: d dd ddd dddd ddddd (short date) dddddd (long date), w (weekday, Sunday 1)
//   ww (week of the year, the week of January 1 first), m mm mmm mmmm (minutes right after h
//   or hh), q (quarter), y yy yyyy, h hh, n nn, s ss, ttttt, c, AM/PM am/pm A/P a/p, "/" and ":".
// "w" and "ww" count weeks from firstDayOfWeek (1 Sunday .. 7 Saturday) and take the first
// week of the year as firstWeek chooses (see WeekOfYear); the defaults are the ones above.
// Texts that read as numbers (or dates) are formatted as such; other texts come back
// unchanged. Empty and Null give "".
QString Format(const QVariant& value, const QString& pattern = QString(), int firstDayOfWeek = 1,
               FirstWeekOfYear firstWeek = vbFirstJan1);

}  // namespace qx::vb
