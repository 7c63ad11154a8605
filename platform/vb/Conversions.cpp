#include "platform/vb/Conversions.h"

#include "platform/vb/DateText.h"
#include "platform/vb/DateTime.h"
#include "platform/vb/NumberText.h"
#include "platform/vb/VbError.h"

#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"

#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace qx::vb {

namespace {

enum class Kind { Empty, Null, Bool, Integer, Double, Single, String, Date, Other };

Kind kindOf(const QVariant& v) {
  if (!v.isValid()) return Kind::Empty;
  switch (v.metaType().id()) {
    case QMetaType::Bool: return Kind::Bool;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return Kind::Integer;
    case QMetaType::Double: return Kind::Double;
    case QMetaType::Float: return Kind::Single;
    case QMetaType::QString: return Kind::String;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime: return Kind::Date;
    case QMetaType::Nullptr: return Kind::Null;
    default: return Kind::Other;
  }
}

// A bare time is put on kZeroDate, the same day that CDate gives for Empty, and a bare date gets
// midnight.
QDateTime dateOf(const QVariant& v) {
  switch (v.metaType().id()) {
    case QMetaType::QDate: return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QTime: return QDateTime(detail::kZeroDate, v.toTime());
    default: return v.toDateTime();
  }
}

// Text that is no number raises 13 and a number too large raises 6, so callers can use the result
// unchecked.
detail::ParsedNumber numberOfText(const QString& text) {
  const auto parsed = detail::parseNumericText(text);
  if (!parsed) raiseVbError(13);
  if (parsed->overflow) raiseVbError(6);
  return *parsed;
}

double toDouble(const QVariant& v) {
  switch (kindOf(v)) {
    case Kind::Empty: return 0;
    case Kind::Null: raiseVbError(94);
    case Kind::Bool: return v.toBool() ? -1 : 0;
    case Kind::Integer:
    case Kind::Double:
    case Kind::Single: return v.toDouble();
    case Kind::String: return numberOfText(v.toString()).value;
    case Kind::Date: return dateSerialNumber(dateOf(v));
    case Kind::Other: break;
  }
  raiseVbError(13);
}

qint64 roundedInRange(const QVariant& v, qint64 low, qint64 high) {
  // Rounding comes before the range check: for CInt 32767.4 becomes 32767 and fits, while 32767.5
  // becomes 32768 and raises 6.
  const double r = Round(toDouble(v));
  // The test is negated so that a NaN, which fails every comparison, raises 6 too and never
  // reaches the integer cast.
  if (!(r >= double(low) && r <= double(high))) raiseVbError(6);
  return qint64(r);
}

bool isBlankOrSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n'; }
bool isDigitIn(QChar c, int base) {
  const char16_t u = QChar(c).toUpper().unicode();
  if (u >= u'0' && u <= u'9') return u - u'0' < base;
  return base == 16 && u >= u'A' && u <= u'F';
}

}  // namespace

// Blanks are dropped wherever they stand, so "1 2 3" gives 123. Reading stops at the first
// character that does not fit: "12abc" gives 12 and "abc" gives 0, with no type mismatch raised.
// Only a number too large raises an error.
double Val(const QString& text) {
  QString s;
  s.reserve(text.size());
  for (QChar c : text)
    if (!isBlankOrSpace(c)) s += c;

  if (s.startsWith(u'&')) {
    const QChar kind = s.size() > 1 ? s[1].toUpper() : QChar();
    const int base = kind == u'H' ? 16 : kind == u'O' ? 8 : 0;
    if (base == 0) return 0;
    quint64 v = 0;
    for (qsizetype i = 2; i < s.size() && isDigitIn(s[i], base); ++i) {
      const char16_t u = s[i].toUpper().unicode();
      v = v * base + (u <= u'9' ? u - u'0' : u - u'A' + 10);
      // Checking after each digit keeps v within 32 bits between rounds, so the multiplication
      // cannot overflow however long the text is.
      if (v > 0xFFFFFFFFull) raiseVbError(6);
    }
    // The size of the value, not the count of digits, picks the width whose top bit is the sign:
    // &HFFFF gives -1, &H10000 gives 65536 and &HFFFFFFFF gives -1 again.
    return v <= 0xFFFF ? double(qint16(quint16(v))) : double(qint32(quint32(v)));
  }

  QByteArray clean;
  qsizetype i = 0;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
    if (s[i] == u'-') clean += '-';
    ++i;
  }
  int digits = 0;
  for (; i < s.size() && isDigitIn(s[i], 10); ++i, ++digits) clean += char(s[i].unicode());
  if (i < s.size() && s[i] == u'.') {
    clean += '.';
    for (++i; i < s.size() && isDigitIn(s[i], 10); ++i, ++digits) clean += char(s[i].unicode());
  }
  // A lone sign or point has no digits and gives 0; "5." and ".5" each have one and go on.
  if (digits == 0) return 0;
  if (i < s.size() && QStringLiteral("eEdD").contains(s[i])) {
    // The letter is always written as e, because strtod does not read VB's D as an exponent.
    QByteArray exponent = "e";
    qsizetype j = i + 1;
    if (j < s.size() && (s[j] == u'+' || s[j] == u'-')) exponent += char(s[j++].unicode());
    int expDigits = 0;
    for (; j < s.size() && isDigitIn(s[j], 10); ++j, ++expDigits) exponent += char(s[j].unicode());
    // An exponent without digits is dropped whole, so "5e+" gives 5.
    if (expDigits > 0) clean += exponent;
  }
  // The C locale makes the point the decimal separator whatever locale the process uses. It is
  // created once, on the first call that gets here, and kept.
  static locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
  const double v = strtod_l(clean.constData(), nullptr, cLocale);
  if (std::isinf(v)) raiseVbError(6);
  return v;
}

double Round(double value) { return detail::roundHalfEven(value); }

qint32 CLng(const QVariant& value) {
  if (kindOf(value) == Kind::String) {
    const auto n = numberOfText(value.toString());
    // A radix text stands for a bit pattern: "&HFFFFFFFF" gives -1, where the range check below
    // would refuse 4294967295.
    if (n.radix) return qint32(quint32(n.radixValue));
  }
  return qint32(roundedInRange(value, -2147483648LL, 2147483647LL));
}

qint16 CInt(const QVariant& value) {
  if (kindOf(value) == Kind::String) {
    const auto n = numberOfText(value.toString());
    // Only patterns of up to 16 bits are taken as they are, so "&HFFFF" gives -1. Larger ones go
    // on to the range check.
    if (n.radix && n.radixValue <= 0xFFFF) return qint16(quint16(n.radixValue));
  }
  return qint16(roundedInRange(value, -32768, 32767));
}

double CDbl(const QVariant& value) { return toDouble(value); }

QString CStr(const QVariant& value) {
  switch (kindOf(value)) {
    case Kind::Empty: return QString();
    case Kind::Null: raiseVbError(94);
    case Kind::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Integer:
      // An unsigned 64-bit value may exceed what qint64 holds and would then print as negative.
      return value.metaType().id() == QMetaType::ULongLong ? QString::number(value.toULongLong())
                                                           : QString::number(value.toLongLong());
    case Kind::Double: return detail::doubleText(value.toDouble(), 15);
    // Seven digits suit the precision of a float; with 15, a Single of 0.1 would show as
    // 0.100000001490116.
    case Kind::Single: return detail::doubleText(value.toFloat(), 7);
    case Kind::String: return value.toString();
    case Kind::Date: return detail::generalDateText(dateOf(value));
    case Kind::Other: break;
  }
  raiseVbError(13);
}

bool CBool(const QVariant& value) {
  switch (kindOf(value)) {
    case Kind::Empty: return false;
    case Kind::Null: raiseVbError(94);
    case Kind::Bool: return value.toBool();
    case Kind::String: {
      const QString t = value.toString().trimmed();
      // The two words are tried before the number parser, which raises 13 for text that is not
      // numeric. Numbers are not rounded, so "0.5" is True.
      if (t.compare(u"True", Qt::CaseInsensitive) == 0) return true;
      if (t.compare(u"False", Qt::CaseInsensitive) == 0) return false;
      return numberOfText(t).value != 0;
    }
    case Kind::Integer:
    case Kind::Double:
    case Kind::Single:
    case Kind::Date: return toDouble(value) != 0;
    case Kind::Other: break;
  }
  raiseVbError(13);
}

QDateTime CDate(const QVariant& value) {
  switch (kindOf(value)) {
    case Kind::Empty: return QDateTime(detail::kZeroDate, QTime(0, 0));
    case Kind::Null: raiseVbError(94);
    case Kind::Date: return dateOf(value);
    case Kind::String: {
      const auto d = detail::parseDateText(value.toString());
      if (!d) raiseVbError(13);
      return *d;
    }
    case Kind::Bool:
    case Kind::Integer:
    case Kind::Double:
    // The number counts days, with the time of day as its fraction; True goes in as -1.
    case Kind::Single: return dateFromSerialNumber(toDouble(value));
    case Kind::Other: break;
  }
  raiseVbError(13);
}

// Never raises, unlike the conversions. A date answers False although CDbl accepts one, and text
// counts only if it parses without overflow.
bool IsNumeric(const QVariant& value) {
  switch (kindOf(value)) {
    case Kind::Empty:
    case Kind::Bool:
    case Kind::Integer:
    case Kind::Double:
    case Kind::Single: return true;
    case Kind::String: {
      const auto n = detail::parseNumericText(value.toString());
      return n && !n->overflow;
    }
    default: return false;
  }
}

bool IsDate(const QVariant& value) {
  switch (kindOf(value)) {
    case Kind::Date: return true;
    case Kind::String: return detail::parseDateText(value.toString()).has_value();
    default: return false;
  }
}

bool IsEmpty(const QVariant& value) { return com::isEmpty(value); }
bool IsNull(const QVariant& value) { return com::isNull(value); }
bool IsMissing(const QVariant& value) { return com::isMissing(value); }

// The unsigned cast shows the bits of a negative number: -1 gives FFFFFFFF, not a minus sign.
QString Hex(qint32 value) { return QString::number(quint32(value), 16).toUpper(); }

QString Hex(double value) { return Hex(CLng(value)); }

QString Hex(const QVariant& value) {
  switch (kindOf(value)) {
    case Kind::Empty: return QStringLiteral("0");
    case Kind::Null: raiseVbError(94);
    default: break;
  }
  // A 16-bit value keeps its own width, so -1 gives FFFF; through CLng it would be widened to
  // FFFFFFFF.
  if (value.metaType().id() == QMetaType::Short)
    return QString::number(quint16(value.value<qint16>()), 16).toUpper();
  return Hex(CLng(value));
}

namespace {

// Late-bound arguments convert by these functions: the dispatcher below this layer takes them
// when this library loads.
const bool kInstalled = [] {
  // The functions are matched by position, so their order must follow the fields of the structure
  // that takes them. The constant exists to make this call run during static initialization.
  com::installVbConversions({&CStr, &CDbl, &CBool, &CDate, &Round});
  return true;
}();

}  // namespace

}  // namespace qx::vb
