#pragma once
// VB's Format / Format$ in the US English locale.
#include <QString>
#include <QVariant>

namespace qx::vb {

// The value as text by a pattern:
// - no pattern: as CStr (dates in the general date form);
// - named forms, any letter case: "General Number", "General Date", "Short Date" (3/5/2024),
//   "Long Time" (2:05:09 PM);
// - number patterns: 0 and # digit places, "." decimal point, "," thousand separators, "%"
//   (times 100), literals ("text", \c and other characters), up to three ";" sections
//   (positive; negative; zero). Rounding is half away from zero on the 15-digit decimal
//   value, so Format(1.005, "0.00") = "1.01";
// - date patterns: d dd ddd dddd ddddd, m mm mmm mmmm (minutes right after h or hh),
//   y yy yyyy, h hh, n nn, s ss, ttttt, c, AM/PM am/pm A/P a/p, "/" and ":".
// Texts that read as numbers (or dates) are formatted as such; other texts come back
// unchanged. Empty and Null give "".
QString Format(const QVariant& value, const QString& pattern = QString());

}  // namespace qx::vb
