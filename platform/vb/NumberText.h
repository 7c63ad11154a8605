#pragma once
// Number <-> text rules shared by the conversions and Format (internal to this layer):
// VB's numeric-string grammar in the US English locale, its 15-digit number printing,
// and half-to-even rounding.
#include <QString>
#include <QStringView>

#include <optional>

namespace qx::vb::detail {

// Nearest whole number, a half going to the even neighbour (VB's CLng, CInt and Round).
double roundHalfEven(double value);

// A text read as a number the way VB's conversions read it: blanks around it, an optional
// leading sign and currency symbol ("$", either order), digits with "," thousand separators,
// "." decimal point and an exponent; or "&H" hexadecimal / "&O" octal digits.
struct ParsedNumber {
  double value = 0;          // the number (for &H/&O: the digits' value as a signed 32-bit number)
  bool radix = false;        // written with &H or &O
  quint64 radixValue = 0;    // the unsigned value of the &H/&O digits
  bool overflow = false;     // too large for a double, or &H/&O beyond 32 bits
};
std::optional<ParsedNumber> parseNumericText(QStringView text);

// A double as VB prints it: up to `precision` significant digits, no trailing zeros, exponent
// form ("1E+20", "1E-05") when the exponent is below -4 or reaches the precision.
QString doubleText(double value, int precision = 15);

// The decimal digits of a non-negative number: value = 0.d1d2d3... * 10^(pointPos), no
// leading or trailing zeros in `digits` (empty for zero).
struct DecimalDigits {
  QString digits;
  int pointPos = 0;  // how many of the digits stand before the decimal point (may be <= 0 or > size)
};
DecimalDigits decimalDigits(double magnitude, int precision = 15);
DecimalDigits decimalDigits(quint64 magnitude);

// Rounds to `decimals` places (half away from zero) and gives the integer digits (no leading
// zeros, empty for 0) and exactly `decimals` fraction digits.
void roundToPlaces(const DecimalDigits& number, int decimals, QString& integerDigits,
                   QString& fractionDigits);

}  // namespace qx::vb::detail
