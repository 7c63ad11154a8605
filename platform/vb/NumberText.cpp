/*
 * Converts between text, doubles and plain decimal digit strings. parseNumericText checks the
 * input against its own grammar and hands a cleaned copy to parseCDouble, so the process locale
 * has no influence. In the other direction, the decimalDigits overloads turn a magnitude into
 * digits plus a point position, and roundToPlaces rounds that form by carrying through characters,
 * free of binary rounding error. doubleText and roundHalfEven stand on their own.
 */
#include "platform/vb/NumberText.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace qx::vb::detail {

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool isBlank(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Parses with the "C" locale whatever locale the process runs under.
double parseCDouble(const QByteArray& text, bool& overflow) {
  // Created once on first use and kept for the life of the process. Under a locale with a decimal
  // comma, plain strtod would stop at the point.
  static locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
  const double v = strtod_l(text.constData(), nullptr, cLocale);
  // The cleaned text holds no letters but the exponent's e, so infinity can only mean that the
  // number was too large.
  overflow = std::isinf(v);
  return v;
}

}  // namespace

double roundHalfEven(double value) {
  const double lower = std::floor(value);
  const double diff = value - lower;
  if (diff > 0.5) return lower + 1;
  if (diff < 0.5) return lower;
  // A tie goes to the even side: 2.5 gives 2 and 3.5 gives 4. For -2.5 the floor is -3, which is
  // odd, so the result is -2.
  return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

// Nothing is returned when the text isn't a number; a number that is too large does return, with
// overflow set, so callers must check both.
std::optional<ParsedNumber> parseNumericText(QStringView text) {
  qsizetype b = 0, e = text.size();
  while (b < e && isBlank(text[b])) ++b;
  while (e > b && isBlank(text[e - 1])) --e;
  const QStringView s = text.mid(b, e - b);
  if (s.isEmpty()) return std::nullopt;

  ParsedNumber out;
  if (s[0] == u'&') {
    // The prefix needs at least one digit after it.
    if (s.size() < 3) return std::nullopt;
    const QChar kind = s[1].toUpper();
    const int base = kind == u'H' ? 16 : kind == u'O' ? 8 : 0;
    if (base == 0) return std::nullopt;
    quint64 v = 0;
    for (qsizetype i = 2; i < s.size(); ++i) {
      const int d = isDigit(s[i]) ? s[i].unicode() - '0'
                    : (base == 16 && s[i].toUpper() >= u'A' && s[i].toUpper() <= u'F')
                        ? s[i].toUpper().unicode() - 'A' + 10
                        : -1;
      if (d < 0 || d >= base) return std::nullopt;
      v = v * base + d;
      // The flag stays set once raised. A single step can't take v from 32 bits past 64, so it's
      // raised before v could wrap.
      if (v > 0xFFFFFFFFull) out.overflow = true;
    }
    out.radix = true;
    out.radixValue = v;
    // The cast reads the low 32 bits as signed: &H7FFFFFFF gives 2147483647 and &HFFFFFFFF gives
    // -1.
    out.value = double(qint32(quint32(v)));
    return out;
  }

  // Collects just the sign, digits, point and exponent for parseCDouble: "-$1,234.5" becomes
  // "-1234.5".
  QByteArray clean;
  qsizetype i = 0;
  // The locale's currency symbol may lead, before or after the sign ("$1,000", "-$5").
  static const QString currency = QLocale(QLocale::English, QLocale::UnitedStates).currencySymbol();
  // Lets the symbol stand on either side of the sign but not on both, so "$-$5" is rejected.
  bool currencySeen = false;
  const auto skipCurrency = [&] {
    if (!currencySeen && !currency.isEmpty() && s.mid(i).startsWith(currency)) {
      i += currency.size();
      currencySeen = true;
    }
  };
  skipCurrency();
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
    if (s[i] == u'-') clean += '-';
    ++i;
  }
  skipCurrency();
  int digits = 0;
  // Commas are dropped without checking group sizes, so "1,2" reads as 12. One before the first
  // digit is refused.
  while (i < s.size() && (isDigit(s[i]) || (s[i] == u',' && digits > 0))) {
    if (s[i] != u',') {
      clean += char(s[i].unicode());
      ++digits;
    }
    ++i;
  }
  if (i < s.size() && s[i] == u'.') {
    clean += '.';
    ++i;
    while (i < s.size() && isDigit(s[i])) {
      clean += char(s[i].unicode());
      ++digits;
      ++i;
    }
  }
  // Digits on either side of the point are enough: ".5" and "5." pass, while "." or a lone sign
  // doesn't.
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
    clean += 'e';
    ++i;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) clean += char(s[i++].unicode());
    int expDigits = 0;
    while (i < s.size() && isDigit(s[i])) {
      clean += char(s[i++].unicode());
      ++expDigits;
    }
    if (expDigits == 0) return std::nullopt;
  }
  // Leftover characters reject the whole text, so "12abc" is not read as 12.
  if (i != s.size()) return std::nullopt;
  out.value = parseCDouble(clean, out.overflow);
  return out;
}

QString doubleText(double value, int precision) {
  // Also catches negative zero, which would otherwise print with a minus.
  if (value == 0) return QStringLiteral("0");
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, precision);
  QString out = QString::fromLatin1(buf, r.ptr - buf);
  out.replace(u'e', u'E');
  return out;
}

// Expects a non-negative magnitude, since a minus would end up among the digits. Cutting to 15
// digits hides binary error: 1.005 is stored slightly below its value but yields "1005", so it
// later rounds up to 1.01.
DecimalDigits decimalDigits(double magnitude, int precision) {
  DecimalDigits out;
  // Zero, infinity and NaN come back as empty digits with pointPos 0.
  if (magnitude == 0 || !std::isfinite(magnitude)) return out;
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific,
                               precision - 1);
  const QString text = QString::fromLatin1(buf, r.ptr - buf);  // d.ddde+XX
  const qsizetype ePos = text.indexOf(u'e');
  out.digits = text.left(ePos).remove(u'.');
  // Scientific form has one digit before the point while pointPos counts from in front of the
  // first digit, hence the added 1: 1234.5 has exponent 3 and pointPos 4.
  out.pointPos = text.mid(ePos + 1).toInt() + 1;
  while (out.digits.endsWith(u'0')) out.digits.chop(1);
  return out;
}

DecimalDigits decimalDigits(quint64 magnitude) {
  DecimalDigits out;
  if (magnitude == 0) return out;
  out.digits = QString::number(magnitude);
  // Must be read before the zeros are chopped: 1200 keeps pointPos 4 with digits "12".
  out.pointPos = int(out.digits.size());
  while (out.digits.endsWith(u'0')) out.digits.chop(1);
  return out;
}

void roundToPlaces(const DecimalDigits& number, int decimals, QString& integerDigits,
                   QString& fractionDigits) {
  const QString& d = number.digits;
  // Lays the digits out around the point. With digits "5", pointPos -1 gives fraction "05"; with
  // digits "12", pointPos 4 gives integer "1200".
  if (number.pointPos <= 0) {
    integerDigits.clear();
    fractionDigits = QString(-number.pointPos, u'0') + d;
  } else if (number.pointPos >= d.size()) {
    integerDigits = d + QString(number.pointPos - d.size(), u'0');
    fractionDigits.clear();
  } else {
    integerDigits = d.left(number.pointPos);
    fractionDigits = d.mid(number.pointPos);
  }
  bool carry = false;
  if (fractionDigits.size() > decimals) {
    // The first dropped digit alone decides, which rounds halves away from zero since the sign is
    // held elsewhere.
    carry = fractionDigits[decimals] >= u'5';
    fractionDigits.truncate(decimals);
  }
  fractionDigits += QString(decimals - fractionDigits.size(), u'0');
  for (qsizetype i = fractionDigits.size() - 1; carry && i >= 0; --i) {
    if (fractionDigits[i] == u'9') {
      fractionDigits[i] = u'0';
    } else {
      fractionDigits[i] = QChar(fractionDigits[i].unicode() + 1);
      carry = false;
    }
  }
  for (qsizetype i = integerDigits.size() - 1; carry && i >= 0; --i) {
    if (integerDigits[i] == u'9') {
      integerDigits[i] = u'0';
    } else {
      integerDigits[i] = QChar(integerDigits[i].unicode() + 1);
      carry = false;
    }
  }
  // A carry left over needs a new leading digit: 0.96 to one place has no integer digits, its 9
  // turns to 0, and the result is 1 and "0".
  if (carry) integerDigits.prepend(u'1');
  // Zeros can lead when a zero was scaled, as by a percent sign, which pads the empty digits to
  // "00".
  qsizetype lead = 0;
  while (lead < integerDigits.size() && integerDigits[lead] == u'0') ++lead;
  integerDigits.remove(0, lead);
}

}  // namespace qx::vb::detail
