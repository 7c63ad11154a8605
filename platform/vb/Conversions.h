#pragma once
// VB's conversion functions over automation values (QVariant, with the Empty/Null/Missing
// conventions of Variant.h). Numbers are read and written as in the US English locale.
// Errors are ComErrors: 6 overflow, 13 type mismatch, 94 invalid use of Null.
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace qx::vb {

// The number at the start of a text, VB's Val: spaces, tabs and line feeds are skipped
// anywhere (" 1 2" gives 12), reading stops at the first other character ("12abc" gives 12),
// no number gives 0; "1.5E3" and "1.5D3" exponents; "&H1F" hexadecimal and "&O17" octal, up to
// four hexadecimal digits as a 16-bit Integer ("&HFFFF" is -1), more as a 32-bit Long.
double Val(const QString& text);

// Round half to even, as CLng and CInt do (2.5 gives 2, 3.5 gives 4).
double Round(double value);

// To a 32-bit Long: numbers rounded half to even; texts read as numbers ("1,234.5", " 12 ",
// "1E3", "&HFFFFFFFF" = -1); True = -1; dates as serial numbers; Empty = 0.
// Error 6 outside the Long range, 13 for a text that is not a number, 94 for Null.
qint32 CLng(const QVariant& value);
// As CLng, to a 16-bit Integer ("&HFFFF" = -1); error 6 outside -32768..32767.
qint16 CInt(const QVariant& value);
// As CLng without the rounding; dates give their serial number.
double CDbl(const QVariant& value);
// Text as VB writes it: numbers with up to 15 significant digits ("0.1", "1E+20", "1E-05"),
// booleans "True"/"False", dates in the US general date form ("3/5/2024 2:05:09 PM"),
// Empty "", Null error 94.
QString CStr(const QVariant& value);
// Numbers and numeric texts: not 0; texts "True"/"False" in any case; Empty False.
bool CBool(const QVariant& value);
// Dates as they are; numbers as serial numbers; texts "2024-03-05 14:05:09", "3/5/2024",
// "3/5/2024 2:05 PM", "14:05" ...; Empty is the zero date.
QDateTime CDate(const QVariant& value);

// True for numbers, booleans, Empty and texts that CDbl reads; False for Null and dates.
bool IsNumeric(const QVariant& value);
// True for dates and texts that CDate reads.
bool IsDate(const QVariant& value);
bool IsEmpty(const QVariant& value);
bool IsNull(const QVariant& value);
bool IsMissing(const QVariant& value);

// Upper-case hexadecimal digits; a negative Long gives its 32-bit two's complement
// (Hex(-1) = "FFFFFFFF").
QString Hex(qint32 value);
// A double is first rounded half to even to a Long, as VB does (Hex(3.5) = "4"); error 6
// outside the Long range.
QString Hex(double value);
// As VB's Hex of a variant: a 16-bit Integer (qint16) gives up to 4 digits (-1 gives "FFFF"),
// other numbers are first converted with CLng; Empty gives "0"; Null error 94.
QString Hex(const QVariant& value);

}  // namespace qx::vb
