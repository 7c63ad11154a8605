// The functions and constants the macros call by name: platform/vb's runtime functions
// and the language's own (Array, LBound, TypeName, MsgBox, CreateObject, ...).
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "platform/com/Variant.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/DateTime.h"
#include "platform/vb/Financial.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"
#include "platform/vba/Interpreter.h"
#include "platform/vba/Runtime.h"
#include "platform/ui/Beep.h"
#include "platform/win/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcessEnvironment>
#include <QRandomGenerator>

#include <cmath>
#include <limits>
#include <unordered_map>
#include <vector>

namespace qx::vba {

using qx::vb::raiseVbError;

namespace {

using Args = QVariantList;

bool given(const Args& a, int i) { return i < a.size() && !qx::com::isMissing(a[i]); }

QVariant value(const Args& a, int i) {
  QVariant v = a[i];
  if (qx::com::isObject(v)) v = qx::com::invoke(qx::com::Target(v).object(), {}, qx::com::CallKind::Get, nullptr, 0);
  return v;
}
QString str(const Args& a, int i) {
  const QVariant v = value(a, i);
  if (qx::com::isNull(v)) raiseVbError(94);
  return qx::vb::CStr(v);
}
int lng(const Args& a, int i) { return qx::vb::CLng(value(a, i)); }
double dbl(const Args& a, int i) { return qx::vb::CDbl(value(a, i)); }
qx::vb::CompareMethod compareArg(CallContext& cx, const Args& a, int i) {
  if (given(a, i)) return lng(a, i) == 1 ? qx::vb::vbTextCompare : qx::vb::vbBinaryCompare;
  return cx.compareText ? qx::vb::vbTextCompare : qx::vb::vbBinaryCompare;
}
bool isNullArg(const Args& a, int i) { return qx::com::isNull(a[i]); }

// A number function keeps Null and the integer types of its argument.
QVariant numberLike(const QVariant& v, double r) {
  switch (v.metaType().id()) {
    case QMetaType::Short: return QVariant::fromValue<qint16>(qint16(r));
    case QMetaType::Int: return QVariant(qint32(r));
    case QMetaType::UChar: return QVariant::fromValue<uchar>(uchar(r));
    case QMetaType::Float: return QVariant(float(r));
    default: return QVariant(r);
  }
}

const qx::com::SafeArray& arrayArg(const Args& a, int i) {
  if (!qx::com::isArray(a[i])) raiseVbError(13);
  return *static_cast<const qx::com::SafeArray*>(a[i].constData());
}

int dimensionArg(const Args& a, const qx::com::SafeArray& arr) {
  const int dim = given(a, 1) ? lng(a, 1) : 1;
  if (dim < 1 || dim > arr.dimensions()) raiseVbError(9);
  return dim;
}

QVariant strOrNull(const Args& a, int i, QString (*f)(const QString&)) {
  if (isNullArg(a, i)) return a[i];
  return f(str(a, i));
}

#define FN(name) QVariant name(CallContext& cx, Args& a)
#define UNUSED (void)cx; (void)a

FN(fLen) { (void)cx; if (isNullArg(a, 0)) return a[0]; return qx::vb::Len(str(a, 0)); }
// LenB: the bytes of the text in memory, two for each UTF-16 unit.
FN(fLenB) { (void)cx; if (isNullArg(a, 0)) return a[0]; return 2 * qx::vb::Len(str(a, 0)); }
// The byte functions (AscB, ChrB, MidB, LeftB, RightB, InStrB) see a text as the bytes of its
// UTF-16 units, low byte first, positions from 1 as LenB counts them. A text holds whole units:
// a result of an odd number of bytes ends in a unit of the last byte and a zero byte, so
// ChrB(65) is "A" and LenB(LeftB("abc", 3)) is 4.
uchar byteAt(const QString& s, qsizetype i) {
  const char16_t u = s[i / 2].unicode();
  return uchar(i % 2 ? u >> 8 : u & 0xFF);
}
// `count` bytes of a text from byte `from` (0-based) on, as a text (see above).
QString byteSlice(const QString& s, qsizetype from, qsizetype count) {
  if (from % 2 == 0 && count % 2 == 0) return s.mid(from / 2, count / 2);
  QString r((count + 1) / 2, Qt::Uninitialized);
  for (qsizetype k = 0; k < count; k += 2) {
    const uchar low = byteAt(s, from + k), high = k + 1 < count ? byteAt(s, from + k + 1) : 0;
    r[k / 2] = QChar(char16_t(low | high << 8));
  }
  return r;
}
QByteArray bytesOf(const QString& s) {
  QByteArray b(s.size() * 2, Qt::Uninitialized);
  for (qsizetype i = 0; i < s.size(); ++i) {
    b[2 * i] = char(s[i].unicode() & 0xFF);
    b[2 * i + 1] = char(s[i].unicode() >> 8);
  }
  return b;
}
FN(fAscB) {
  (void)cx;
  const QString s = str(a, 0);
  if (s.isEmpty()) raiseVbError(5);
  return QVariant::fromValue<qint16>(byteAt(s, 0));
}
FN(fChrB) {
  (void)cx;
  const int code = lng(a, 0);
  if (code < 0 || code > 255) raiseVbError(5);
  return QString(QChar(char16_t(code)));
}
FN(fLeftB) {
  (void)cx;
  if (isNullArg(a, 0)) return a[0];
  const QString s = str(a, 0);
  const int n = lng(a, 1);
  if (n < 0) raiseVbError(5);
  return byteSlice(s, 0, std::min<qsizetype>(n, 2 * s.size()));
}
FN(fRightB) {
  (void)cx;
  if (isNullArg(a, 0)) return a[0];
  const QString s = str(a, 0);
  const int n = lng(a, 1);
  if (n < 0) raiseVbError(5);
  const qsizetype count = std::min<qsizetype>(n, 2 * s.size());
  return byteSlice(s, 2 * s.size() - count, count);
}
FN(fMidB) {
  (void)cx;
  if (isNullArg(a, 0)) return a[0];
  const QString s = str(a, 0);
  const int start = lng(a, 1);
  const int length = given(a, 2) ? lng(a, 2) : std::numeric_limits<int>::max();
  if (start < 1 || length < 0) raiseVbError(5);
  const qsizetype total = 2 * s.size();
  if (start > total) return QString();
  return byteSlice(s, start - 1, std::min<qsizetype>(length, total - start + 1));
}
// InStrB([start,] text, find[, compare]): the byte position of find in text; text compare
// ignores letter case.
FN(fInStrB) {
  const int at = a.size() == 2 ? 0 : 1;
  if (isNullArg(a, at) || isNullArg(a, at + 1)) return qx::com::null();
  const int start = at ? lng(a, 0) : 1;
  if (start < 1) raiseVbError(5);
  QString text = str(a, at), find = str(a, at + 1);
  if (compareArg(cx, a, at ? 3 : 9) == qx::vb::vbTextCompare) {
    text = qx::vb::LCase(text);
    find = qx::vb::LCase(find);
  }
  if (start > 2 * text.size()) return qint32(0);
  if (find.isEmpty()) return qint32(start);
  return qint32(bytesOf(text).indexOf(bytesOf(find), start - 1) + 1);
}
FN(fLeft) { (void)cx; if (isNullArg(a, 0)) return a[0]; const int n = lng(a, 1); if (n < 0) raiseVbError(5); return qx::vb::Left(str(a, 0), n); }
FN(fRight) { (void)cx; if (isNullArg(a, 0)) return a[0]; const int n = lng(a, 1); if (n < 0) raiseVbError(5); return qx::vb::Right(str(a, 0), n); }
FN(fMid) {
  (void)cx;
  if (isNullArg(a, 0)) return a[0];
  return given(a, 2) ? qx::vb::Mid(str(a, 0), lng(a, 1), lng(a, 2)) : qx::vb::Mid(str(a, 0), lng(a, 1));
}
FN(fInStr) {
  // InStr([start,] text, find [, compare])
  if (a.size() == 2) {
    if (isNullArg(a, 0) || isNullArg(a, 1)) return qx::com::null();
    return qx::vb::InStr(str(a, 0), str(a, 1), compareArg(cx, a, 9));
  }
  if (isNullArg(a, 1) || isNullArg(a, 2)) return qx::com::null();
  return qx::vb::InStr(lng(a, 0), str(a, 1), str(a, 2), compareArg(cx, a, 3));
}
FN(fInStrRev) {
  return qx::vb::InStrRev(str(a, 0), str(a, 1), given(a, 2) ? lng(a, 2) : -1, compareArg(cx, a, 3));
}
FN(fReplace) {
  return qx::vb::Replace(str(a, 0), str(a, 1), str(a, 2), given(a, 3) ? lng(a, 3) : 1, given(a, 4) ? lng(a, 4) : -1,
                         compareArg(cx, a, 5));
}
FN(fSplit) {
  const QStringList parts = qx::vb::Split(str(a, 0), given(a, 1) ? str(a, 1) : QStringLiteral(" "),
                                          given(a, 2) ? lng(a, 2) : -1, compareArg(cx, a, 3));
  QVariantList items;
  for (const QString& p : parts) items << p;
  return QVariant::fromValue(qx::com::SafeArray(items, 0));
}
FN(fJoin) {
  (void)cx;
  QStringList parts;
  for (const QVariant& v : arrayArg(a, 0).values) parts << qx::vb::CStr(v);
  return qx::vb::Join(parts, given(a, 1) ? str(a, 1) : QStringLiteral(" "));
}
FN(fTrim) { (void)cx; return strOrNull(a, 0, qx::vb::Trim); }
FN(fLTrim) { (void)cx; return strOrNull(a, 0, qx::vb::LTrim); }
FN(fRTrim) { (void)cx; return strOrNull(a, 0, qx::vb::RTrim); }
FN(fLCase) { (void)cx; return strOrNull(a, 0, qx::vb::LCase); }
FN(fUCase) { (void)cx; return strOrNull(a, 0, qx::vb::UCase); }
FN(fStrComp) {
  if (isNullArg(a, 0) || isNullArg(a, 1)) return qx::com::null();
  return qx::vb::StrComp(str(a, 0), str(a, 1), compareArg(cx, a, 2));
}
// StrConv(text, conversion): 1 upper case, 2 lower case, 3 the first letter of each word upper
// case (words part at spaces, tabs, line ends and NUL). The byte conversions (64, 128) have no
// byte strings here: 5.
FN(fStrConv) {
  (void)cx;
  if (isNullArg(a, 0)) return a[0];
  const QString s = str(a, 0);
  switch (lng(a, 1)) {
    case 1: return qx::vb::UCase(s);
    case 2: return qx::vb::LCase(s);
    case 3: {
      QString r = qx::vb::LCase(s);
      bool wordStart = true;
      for (QChar& c : r) {
        if (wordStart) c = c.toUpper();
        const char16_t u = c.unicode();
        wordStart = u == ' ' || u == 0 || (u >= 9 && u <= 13);
      }
      return r;
    }
    default: raiseVbError(5);
  }
}
// Filter(texts, match[, include[, compare]]): the texts that hold match (or, include False, do
// not), in an array from 0.
FN(fFilter) {
  const qx::com::SafeArray& source = arrayArg(a, 0);
  if (source.dimensions() != 1) raiseVbError(13);
  const QString match = str(a, 1);
  const bool include = !given(a, 2) || truth(value(a, 2));
  const qx::vb::CompareMethod compare = compareArg(cx, a, 3);
  QVariantList out;
  for (const QVariant& v : source.values) {
    if (qx::com::isNull(v)) raiseVbError(94);
    const QString s = qx::vb::CStr(v);
    if ((qx::vb::InStr(s, match, compare) > 0) == include) out << s;
  }
  return QVariant::fromValue(qx::com::SafeArray(out, 0));
}
FN(fStrReverse) {
  (void)cx;
  const QString s = str(a, 0);
  QString r;
  r.reserve(s.size());
  for (qsizetype i = s.size(); i > 0; --i) {
    // Keep surrogate pairs in order.
    if (i >= 2 && s[i - 1].isLowSurrogate() && s[i - 2].isHighSurrogate()) {
      r += s.mid(i - 2, 2);
      --i;
    } else {
      r += s[i - 1];
    }
  }
  return r;
}
FN(fString) {
  (void)cx;
  const QVariant c = value(a, 1);
  if (c.metaType().id() == QMetaType::QString) return qx::vb::String(lng(a, 0), c.toString());
  return qx::vb::String(lng(a, 0), qx::vb::CLng(c));
}
FN(fSpace) { (void)cx; return qx::vb::Space(lng(a, 0)); }
FN(fAsc) { (void)cx; return qx::vb::Asc(str(a, 0)); }
FN(fAscW) { (void)cx; return qx::vb::AscW(str(a, 0)); }
FN(fChr) { (void)cx; return qx::vb::Chr(lng(a, 0)); }
FN(fChrW) { (void)cx; return qx::vb::ChrW(lng(a, 0)); }
FN(fVal) { (void)cx; return qx::vb::Val(str(a, 0)); }
// Str: a number as text, with a leading space in place of the sign of a number not below zero.
FN(fStr) {
  (void)cx;
  if (isNullArg(a, 0)) return a[0];
  QVariant v = value(a, 0);
  if (v.metaType().id() == QMetaType::QString) v = qx::vb::CDbl(v);  // 13 for a text that is no number
  if (!v.isValid()) v = QVariant::fromValue<qint16>(0);
  const QString s = qx::vb::CStr(v);
  if (qx::com::isNumericVariant(v) && v.metaType().id() != QMetaType::Bool && !s.startsWith(u'-')) return u' ' + s;
  return s;
}
FN(fCLng) { (void)cx; return qx::vb::CLng(value(a, 0)); }
FN(fCInt) { (void)cx; return QVariant::fromValue<qint16>(qx::vb::CInt(value(a, 0))); }
FN(fCDbl) { (void)cx; return qx::vb::CDbl(value(a, 0)); }
FN(fCSng) { (void)cx; return coerce(VType::Single, value(a, 0)); }
FN(fCByte) { (void)cx; return coerce(VType::Byte, value(a, 0)); }
FN(fCCur) { (void)cx; return coerce(VType::Currency, value(a, 0)); }
// CStr of an error value: "Error " and its number.
FN(fCStr) {
  (void)cx;
  const QVariant v = value(a, 0);
  if (qx::com::isErrorValue(v)) return QStringLiteral("Error %1").arg(v.value<qx::com::ErrorValue>().number);
  return qx::vb::CStr(v);
}
// CDec: there is no Decimal subtype here; the value is a Double, the widest number there is
// (exact to 15 digits, not to Decimal's 28), within Decimal's range (6 beyond).
FN(fCDec) {
  (void)cx;
  const double x = dbl(a, 0);
  if (std::fabs(x) > 79228162514264337593543950335.0) raiseVbError(6);
  return x;
}
// CLngLng and CLngPtr (64-bit pointers): a whole number rounded half to even as a 64-bit
// value; 6 beyond 64 bits. There is no LongLong subtype: the operators take it as a Double.
FN(fCLngLng) {
  (void)cx;
  const QVariant v = value(a, 0);
  switch (v.metaType().id()) {
    case QMetaType::LongLong: return v;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UChar:
    case QMetaType::UInt: return v.toLongLong();
    case QMetaType::QString: {
      bool ok = false;
      const qint64 n = v.toString().trimmed().toLongLong(&ok);  // all 19 digits
      if (ok) return n;
      break;
    }
    default: break;
  }
  const double r = qx::vb::Round(qx::vb::CDbl(v));
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) raiseVbError(6);
  return qint64(r);
}
// CVErr(number): an error value (see IsError).
FN(fCVErr) { (void)cx; return qx::com::errorValue(lng(a, 0)); }
FN(fCBool) { (void)cx; return qx::vb::CBool(value(a, 0)); }
FN(fCDate) { (void)cx; return qx::vb::CDate(value(a, 0)); }
FN(fCVar) { (void)cx; return a[0]; }
FN(fIsNumeric) { (void)cx; return qx::vb::IsNumeric(a[0]); }
FN(fIsDate) { (void)cx; return qx::vb::IsDate(a[0]); }
FN(fIsEmpty) { (void)cx; return qx::vb::IsEmpty(a[0]); }
FN(fIsNull) { (void)cx; return qx::vb::IsNull(a[0]); }
FN(fIsMissing) { (void)cx; return qx::com::isMissing(a[0]); }
FN(fIsObject) { (void)cx; return qx::com::isObject(a[0]); }
FN(fIsArray) { (void)cx; return qx::com::isArray(a[0]); }
FN(fHex) { (void)cx; if (isNullArg(a, 0)) return a[0]; return qx::vb::Hex(value(a, 0)); }
FN(fOct) {
  (void)cx;
  if (isNullArg(a, 0)) return a[0];
  const QVariant v = value(a, 0);
  if (v.metaType().id() == QMetaType::Short) return QString::number(quint16(v.value<qint16>()), 8);
  return QString::number(quint32(qx::vb::CLng(v)), 8);
}

// FormatNumber, FormatCurrency and FormatPercent(value[, digits[, leading zero[, parentheses for
// negatives[, group digits]]]]): a Format pattern from the arguments; -1 digits and -2
// (vbUseDefault) for the others take the US English settings (2 digits, a leading zero, digits
// grouped; parentheses for negative amounts of money only).
QVariant formatNumberLike(const Args& a, const QString& prefix, const QString& suffix, bool parensByDefault) {
  const double x = dbl(a, 0);
  const int digits = given(a, 1) ? lng(a, 1) : -1;
  if (digits < -1 || digits > 99) raiseVbError(5);
  auto tristate = [&](int i, bool byDefault) {
    const int v = given(a, i) ? lng(a, i) : -2;
    if (v != -2 && v != -1 && v != 0) raiseVbError(5);
    return v == -2 ? byDefault : v == -1;
  };
  const bool leading = tristate(2, true), parens = tristate(3, parensByDefault), group = tristate(4, true);
  QString pattern = prefix + (group ? (leading ? QStringLiteral("#,##0") : QStringLiteral("#,###"))
                                    : (leading ? QStringLiteral("0") : QStringLiteral("#")));
  const int places = digits == -1 ? 2 : digits;
  if (places > 0) pattern += u'.' + QString(places, u'0');
  pattern += suffix;
  if (parens) pattern += QStringLiteral(";(") + pattern + u')';
  return qx::vb::Format(x, pattern);
}
FN(fFormatNumber) { (void)cx; return formatNumberLike(a, QString(), QString(), false); }
FN(fFormatCurrency) { (void)cx; return formatNumberLike(a, QStringLiteral("$"), QString(), true); }
FN(fFormatPercent) { (void)cx; return formatNumberLike(a, QString(), QStringLiteral("%"), false); }
// FormatDateTime(date[, form]): 0 general date, 1 long date, 2 short date, 3 long time, 4 short time.
FN(fFormatDateTime) {
  (void)cx;
  const QDateTime d = qx::vb::CDate(value(a, 0));
  static const char* const forms[] = {nullptr, "Long Date", "Short Date", "Long Time", "Short Time"};
  const int form = given(a, 1) ? lng(a, 1) : 0;
  if (form < 0 || form > 4) raiseVbError(5);
  return form == 0 ? qx::vb::CStr(d) : qx::vb::Format(d, QLatin1String(forms[form]));
}
FN(fNow) { UNUSED; return qx::vb::Now(); }
FN(fDate) { UNUSED; return qx::vb::Date(); }
FN(fTime) { UNUSED; return qx::vb::Time(); }
FN(fTimer) { UNUSED; return qx::vb::Timer(); }
FN(fDateAdd) { (void)cx; return qx::vb::DateAdd(str(a, 0), lng(a, 1), qx::vb::CDate(value(a, 2))); }
// The first day of the week an argument names: 1 Sunday (also for 0, the system's, which is
// Sunday in US English) to 7 Saturday; 5 for others.
int firstDayArg(const Args& a, int i) {
  const int day = given(a, i) ? lng(a, i) : 1;
  if (day < 0 || day > 7) raiseVbError(5);
  return day == 0 ? 1 : day;
}
// The first week of the year an argument names: 1 the week of January 1 (also for 0, the
// system's in US English), 2 the first with four days, 3 the first full week; 5 for others.
qx::vb::FirstWeekOfYear firstWeekArg(const Args& a, int i) {
  const int week = given(a, i) ? lng(a, i) : 1;
  if (week < 0 || week > 3) raiseVbError(5);
  return week == 0 ? qx::vb::vbFirstJan1 : qx::vb::FirstWeekOfYear(week);
}
// Format(value[, pattern[, first day of the week[, first week of the year]]]).
FN(fFormat) {
  (void)cx;
  return qx::vb::Format(value(a, 0), given(a, 1) ? str(a, 1) : QString(), firstDayArg(a, 2), firstWeekArg(a, 3));
}
// DateDiff(interval, date1, date2[, first day of the week[, first week of the year]]): the
// first day counts for "ww"; the first week changes no count.
FN(fDateDiff) {
  (void)cx;
  const QString interval = str(a, 0);
  const QDateTime d1 = qx::vb::CDate(value(a, 1)), d2 = qx::vb::CDate(value(a, 2));
  const int firstDay = firstDayArg(a, 3);
  firstWeekArg(a, 4);
  return qx::vb::DateDiff(interval, d1, d2, firstDay);
}

FN(fDatePart) {
  (void)cx;
  const QString interval = str(a, 0).toLower();
  const QDateTime d = qx::vb::CDate(value(a, 1));
  const int firstDay = firstDayArg(a, 2);
  const qx::vb::FirstWeekOfYear firstWeek = firstWeekArg(a, 3);
  if (interval == QLatin1String("w")) return qx::vb::Weekday(d, firstDay);
  if (interval == QLatin1String("yyyy")) return qx::vb::Year(d);
  if (interval == QLatin1String("q")) return (qx::vb::Month(d) - 1) / 3 + 1;
  if (interval == QLatin1String("m")) return qx::vb::Month(d);
  if (interval == QLatin1String("y")) return qx::vb::DateDiff(QStringLiteral("d"), qx::vb::DateSerial(qx::vb::Year(d), 1, 1), d) + 1;
  if (interval == QLatin1String("d")) return qx::vb::Day(d);
  if (interval == QLatin1String("ww")) return qx::vb::WeekOfYear(d, firstDay, firstWeek);
  if (interval == QLatin1String("h")) return qx::vb::Hour(d);
  if (interval == QLatin1String("n")) return qx::vb::Minute(d);
  if (interval == QLatin1String("s")) return qx::vb::Second(d);
  raiseVbError(5);
}
FN(fDateSerial) { (void)cx; return qx::vb::DateSerial(lng(a, 0), lng(a, 1), lng(a, 2)); }
// A time of day on day 0 (hours, minutes and seconds beyond their range roll over).
QDateTime timeOfDay(double hours, double minutes, double seconds) {
  return qx::vb::dateFromSerialNumber((hours * 3600.0 + minutes * 60.0 + seconds) / 86400.0);
}
FN(fTimeSerial) { (void)cx; return timeOfDay(lng(a, 0), lng(a, 1), lng(a, 2)); }
FN(fYear) { (void)cx; return qx::vb::Year(qx::vb::CDate(value(a, 0))); }
FN(fMonth) { (void)cx; return qx::vb::Month(qx::vb::CDate(value(a, 0))); }
FN(fDay) { (void)cx; return qx::vb::Day(qx::vb::CDate(value(a, 0))); }
FN(fHour) { (void)cx; return qx::vb::Hour(qx::vb::CDate(value(a, 0))); }
FN(fMinute) { (void)cx; return qx::vb::Minute(qx::vb::CDate(value(a, 0))); }
FN(fSecond) { (void)cx; return qx::vb::Second(qx::vb::CDate(value(a, 0))); }
FN(fWeekday) { (void)cx; return qx::vb::Weekday(qx::vb::CDate(value(a, 0)), firstDayArg(a, 1)); }
// DateValue and TimeValue: the date without its time, and the time on day 0, of a date or text.
FN(fDateValue) {
  (void)cx;
  if (isNullArg(a, 0)) return a[0];
  const QDateTime d = qx::vb::CDate(value(a, 0));
  return qx::vb::DateSerial(qx::vb::Year(d), qx::vb::Month(d), qx::vb::Day(d));
}
FN(fTimeValue) {
  (void)cx;
  if (isNullArg(a, 0)) return a[0];
  const QDateTime d = qx::vb::CDate(value(a, 0));
  return timeOfDay(qx::vb::Hour(d), qx::vb::Minute(d), qx::vb::Second(d));
}
// MonthName(month[, abbreviate]) and WeekdayName(day[, abbreviate[, first day]]) in US English.
FN(fMonthName) {
  (void)cx;
  static const char* const names[] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};
  const int month = lng(a, 0);
  if (month < 1 || month > 12) raiseVbError(5);
  const QString name = QLatin1String(names[month - 1]);
  return given(a, 1) && truth(value(a, 1)) ? name.left(3) : name;
}
FN(fWeekdayName) {
  (void)cx;
  static const char* const names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  const int day = lng(a, 0);
  if (day < 1 || day > 7) raiseVbError(5);
  const QString name = QLatin1String(names[(day - 1 + firstDayArg(a, 2) - 1) % 7]);
  return given(a, 1) && truth(value(a, 1)) ? name.left(3) : name;
}
FN(fRound) {
  (void)cx;
  const double x = dbl(a, 0);
  const int digits = given(a, 1) ? lng(a, 1) : 0;
  if (digits < 0) raiseVbError(5);
  if (digits == 0) return numberLike(value(a, 0), qx::vb::Round(x));
  const double scale = std::pow(10.0, digits);
  return qx::vb::Round(x * scale) / scale;
}
FN(fAbs) { (void)cx; if (isNullArg(a, 0)) return a[0]; const QVariant v = value(a, 0); if (!v.isValid()) return QVariant::fromValue<qint16>(0); return numberLike(v, std::fabs(qx::vb::CDbl(v))); }
FN(fInt) { (void)cx; if (isNullArg(a, 0)) return a[0]; const QVariant v = value(a, 0); return numberLike(v, std::floor(qx::vb::CDbl(v))); }
FN(fFix) { (void)cx; if (isNullArg(a, 0)) return a[0]; const QVariant v = value(a, 0); return numberLike(v, std::trunc(qx::vb::CDbl(v))); }
FN(fSgn) { (void)cx; const double x = dbl(a, 0); return QVariant::fromValue<qint16>(x > 0 ? 1 : x < 0 ? -1 : 0); }
FN(fSqr) { (void)cx; const double x = dbl(a, 0); if (x < 0) raiseVbError(5); return std::sqrt(x); }
FN(fExp) { (void)cx; const double r = std::exp(dbl(a, 0)); if (!std::isfinite(r)) raiseVbError(6); return r; }
FN(fLog) { (void)cx; const double x = dbl(a, 0); if (x <= 0) raiseVbError(5); return std::log(x); }
FN(fSin) { (void)cx; return std::sin(dbl(a, 0)); }
FN(fCos) { (void)cx; return std::cos(dbl(a, 0)); }
FN(fTan) { (void)cx; return std::tan(dbl(a, 0)); }
FN(fAtn) { (void)cx; return std::atan(dbl(a, 0)); }

// The financial functions (platform/vb's): Double arguments in the documented order; the
// type argument (payments at the start of periods) is any number but 0.
double dblOr(const Args& a, int i, double fallback) { return given(a, i) ? dbl(a, i) : fallback; }
bool dueArg(const Args& a, int i) { return given(a, i) && dbl(a, i) != 0; }
QList<double> cashFlows(const Args& a, int i) {
  const qx::com::SafeArray& arr = arrayArg(a, i);
  QList<double> out;
  out.reserve(arr.values.size());
  for (const QVariant& v : arr.values) out << qx::vb::CDbl(v);
  return out;
}
FN(fFV) { (void)cx; return qx::vb::FV(dbl(a, 0), dbl(a, 1), dbl(a, 2), dblOr(a, 3, 0), dueArg(a, 4)); }
FN(fPV) { (void)cx; return qx::vb::PV(dbl(a, 0), dbl(a, 1), dbl(a, 2), dblOr(a, 3, 0), dueArg(a, 4)); }
FN(fPmt) { (void)cx; return qx::vb::Pmt(dbl(a, 0), dbl(a, 1), dbl(a, 2), dblOr(a, 3, 0), dueArg(a, 4)); }
FN(fIPmt) { (void)cx; return qx::vb::IPmt(dbl(a, 0), dbl(a, 1), dbl(a, 2), dbl(a, 3), dblOr(a, 4, 0), dueArg(a, 5)); }
FN(fPPmt) { (void)cx; return qx::vb::PPmt(dbl(a, 0), dbl(a, 1), dbl(a, 2), dbl(a, 3), dblOr(a, 4, 0), dueArg(a, 5)); }
FN(fNPer) { (void)cx; return qx::vb::NPer(dbl(a, 0), dbl(a, 1), dbl(a, 2), dblOr(a, 3, 0), dueArg(a, 4)); }
FN(fRate) {
  (void)cx;
  return qx::vb::Rate(dbl(a, 0), dbl(a, 1), dbl(a, 2), dblOr(a, 3, 0), dueArg(a, 4), dblOr(a, 5, 0.1));
}
FN(fNPV) { (void)cx; return qx::vb::NPV(dbl(a, 0), cashFlows(a, 1)); }
FN(fIRR) { (void)cx; return qx::vb::IRR(cashFlows(a, 0), dblOr(a, 1, 0.1)); }
FN(fMIRR) { (void)cx; return qx::vb::MIRR(cashFlows(a, 0), dbl(a, 1), dbl(a, 2)); }
FN(fDDB) { (void)cx; return qx::vb::DDB(dbl(a, 0), dbl(a, 1), dbl(a, 2), dbl(a, 3), dblOr(a, 4, 2)); }
FN(fSLN) { (void)cx; return qx::vb::SLN(dbl(a, 0), dbl(a, 1), dbl(a, 2)); }
FN(fSYD) { (void)cx; return qx::vb::SYD(dbl(a, 0), dbl(a, 1), dbl(a, 2), dbl(a, 3)); }

// RGB(red, green, blue): red + 256 * green + 65536 * blue; parts above 255 count as 255,
// negative ones are 5.
FN(fRGB) {
  (void)cx;
  qint32 colour = 0;
  for (int i = 2; i >= 0; --i) {
    const int part = lng(a, i);
    if (part < 0) raiseVbError(5);
    colour = colour * 256 + std::min(part, 255);
  }
  return colour;
}
// QBColor(0..15): the 16 colours of the older Basics as RGB values (blue in the high byte).
FN(fQBColor) {
  (void)cx;
  static const qint32 colours[] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                   0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                   0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  const int n = lng(a, 0);
  if (n < 0 || n > 15) raiseVbError(5);
  return colours[n];
}

// Rnd and Randomize: one generator per thread, seeded by Randomize.
QRandomGenerator& rng() {
  thread_local QRandomGenerator g(12345);
  return g;
}
thread_local float g_lastRnd = 0;
FN(fRnd) {
  (void)cx;
  if (given(a, 0)) {
    const double x = dbl(a, 0);
    if (x == 0) return g_lastRnd;
    if (x < 0) rng().seed(quint32(std::fabs(x) * 1000));
  }
  g_lastRnd = float(rng().generateDouble());
  if (g_lastRnd >= 1.0f) g_lastRnd = 0.99999994f;
  return g_lastRnd;
}
FN(fRandomize) {
  (void)cx;
  rng().seed(given(a, 0) ? quint32(dbl(a, 0)) : quint32(QRandomGenerator::global()->generate()));
  return QVariant();
}

FN(fTypeName) { (void)cx; return typeName(a[0]); }
FN(fVarType) { (void)cx; return varType(a[0]); }
// Array: its lower bound follows Option Base.
FN(fArray) { return QVariant::fromValue(qx::com::SafeArray(a, cx.frame.proc->module->optionBase)); }
FN(fLBound) { (void)cx; const auto& arr = arrayArg(a, 0); return arr.lbound(dimensionArg(a, arr)); }
FN(fUBound) { (void)cx; const auto& arr = arrayArg(a, 0); return arr.ubound(dimensionArg(a, arr)); }
FN(fMsgBox) {
  return qx::win::MsgBox(str(a, 0), given(a, 1) ? lng(a, 1) : 0, given(a, 2) ? str(a, 2) : cx.in.messageTitle,
                         given(a, 3) ? str(a, 3) : QString(), given(a, 4) ? lng(a, 4) : 0);
}
FN(fInputBox) {
  const QString prompt = str(a, 0);
  const QString title = given(a, 1) ? str(a, 1) : QString();
  const QString def = given(a, 2) ? str(a, 2) : QString();
  return cx.in.inputHandler ? cx.in.inputHandler(prompt, title, def) : def;
}
FN(fCreateObject) { (void)cx; return qx::com::toVariant(qx::com::createObject(str(a, 0))); }
FN(fEnviron) {
  (void)cx;
  const QVariant v = value(a, 0);
  if (v.metaType().id() == QMetaType::QString) return QString::fromLocal8Bit(qgetenv(v.toString().toLocal8Bit()));
  const int n = qx::vb::CLng(v);
  if (n < 1) raiseVbError(5);
  const QStringList env = QProcessEnvironment::systemEnvironment().toStringList();
  return n <= env.size() ? env[n - 1] : QString();
}
FN(fDoEvents) { (void)a; cx.in.doEvents(); return QVariant::fromValue<qint16>(0); }
FN(fIIf) { (void)cx; return truth(value(a, 0)) ? a[1] : a[2]; }
// Choose(index, choice-1, ...): the choice of the index rounded to a whole number, Null outside.
FN(fChoose) {
  (void)cx;
  const double index = qx::vb::Round(dbl(a, 0));
  if (index < 1 || index > a.size() - 1) return qx::com::null();
  return a[qsizetype(index)];
}
// Switch(test-1, value-1, ...): the value after the first true test, Null when none is.
FN(fSwitch) {
  (void)cx;
  if (a.size() % 2) raiseVbError(5);
  for (qsizetype i = 0; i < a.size(); i += 2)
    if (truth(value(a, int(i)))) return a[i + 1];
  return qx::com::null();
}
FN(fIsError) { (void)cx; return qx::com::isMissing(a[0]) || qx::com::isErrorValue(a[0]); }
// Error[(number)]: the standard text of an error number, "" for 0; left out, that of Err.Number.
// 5 outside 0..65535.
FN(fError) {
  (void)cx;
  const int number = given(a, 0) ? lng(a, 0) : qx::com::Err().Number;
  if (given(a, 0) && (number < 0 || number > 65535)) raiseVbError(5);
  return number == 0 ? QString() : qx::com::standardDescription(number);
}
// Erl: the line number of the line where the error being handled arose (the last line number
// written at or before it in its procedure); 0 when there is none.
FN(fErl) {
  (void)a;
  const Frame& f = cx.frame;
  if (!qx::com::Err().Number || f.errPc < 0) return qint32(0);
  return qint32(f.proc->code[size_t(f.errPc)].lineNumber);
}
FN(fDebugAssert) { (void)cx; if (!truth(value(a, 0))) raiseVbError(18); return QVariant(); }
FN(fBeep) {
  UNUSED;
  qx::ui::beep();
  return QVariant();
}

// Files.
FN(fFreeFile) {
  (void)a;
  for (int n = 1; n <= 511; ++n)
    if (!cx.in.files.count(n)) return n;
  raiseVbError(67);  // "Too many files"
}
FN(fEOF) {
  auto it = cx.in.files.find(lng(a, 0));
  if (it == cx.in.files.end()) raiseVbError(52);
  return it->second.file->atEnd() && !(it->second.haveLine && !it->second.line.isEmpty());
}
FN(fLOF) {
  auto it = cx.in.files.find(lng(a, 0));
  if (it == cx.in.files.end()) raiseVbError(52);
  return qint32(it->second.file->size());
}
FN(fFileLen) {
  (void)cx;
  const QFileInfo info(checkedPath(str(a, 0)));
  if (!info.exists()) raiseVbError(53);
  return qint32(info.size());
}
FN(fKill) {
  (void)cx;
  const QString path = checkedPath(str(a, 0));
  if (!QFileInfo(path).isFile()) raiseVbError(53);
  if (!QFile::remove(path)) raiseVbError(75);
  return QVariant();
}
FN(fMkDir) {
  (void)cx;
  const QString path = checkedPath(str(a, 0));
  if (QFileInfo::exists(path) || !QDir().mkdir(path)) raiseVbError(75);
  return QVariant();
}
FN(fRmDir) {
  (void)cx;
  const QString path = checkedPath(str(a, 0));
  if (!QFileInfo(path).isDir()) raiseVbError(76);
  if (!QDir().rmdir(path)) raiseVbError(75);
  return QVariant();
}
FN(fFileCopy) {
  (void)cx;
  const QString from = checkedPath(str(a, 0)), to = checkedPath(str(a, 1));
  if (!QFileInfo(from).isFile()) raiseVbError(53);
  if (QFileInfo(to).isDir()) raiseVbError(75);
  if (QFileInfo::exists(to) && !QFile::remove(to)) raiseVbError(75);
  if (!QFile::copy(from, to)) raiseVbError(75);
  return QVariant();
}
// Dir(pattern): the first file that matches ("" when none); Dir(): the next one.
FN(fDir) {
  if (given(a, 0)) {
    const QString pattern = checkedPath(str(a, 0));
    const QFileInfo info(pattern);
    QDir dir = info.dir();
    const QString name = info.fileName();
    cx.in.dirMatches.clear();
    if (name.isEmpty()) return QString();
    const bool wild = name.contains(u'*') || name.contains(u'?');
    if (!wild) {
      if (info.isFile()) return name;
      return QString();
    }
    cx.in.dirMatches = dir.entryList({name}, QDir::Files, QDir::Name);
  } else if (cx.in.dirMatches.isEmpty()) {
    return QString();
  }
  return cx.in.dirMatches.isEmpty() ? QString() : cx.in.dirMatches.takeFirst();
}

const Builtin kBuiltins[] = {
    {"Len", 1, 1, fLen}, {"Left", 2, 2, fLeft}, {"Right", 2, 2, fRight}, {"Mid", 2, 3, fMid},
    {"InStr", 2, 4, fInStr}, {"InStrRev", 2, 4, fInStrRev}, {"Replace", 3, 6, fReplace}, {"Split", 1, 4, fSplit},
    {"Join", 1, 2, fJoin}, {"Trim", 1, 1, fTrim}, {"LTrim", 1, 1, fLTrim}, {"RTrim", 1, 1, fRTrim},
    {"LCase", 1, 1, fLCase}, {"UCase", 1, 1, fUCase}, {"StrComp", 2, 3, fStrComp}, {"StrReverse", 1, 1, fStrReverse},
    {"String", 2, 2, fString}, {"Space", 1, 1, fSpace}, {"Asc", 1, 1, fAsc}, {"AscW", 1, 1, fAscW},
    {"AscB", 1, 1, fAscB}, {"ChrB", 1, 1, fChrB}, {"LeftB", 2, 2, fLeftB}, {"RightB", 2, 2, fRightB},
    {"MidB", 2, 3, fMidB}, {"InStrB", 2, 4, fInStrB},
    {"Chr", 1, 1, fChr}, {"ChrW", 1, 1, fChrW}, {"Val", 1, 1, fVal}, {"Str", 1, 1, fStr}, {"LenB", 1, 1, fLenB},
    {"StrConv", 2, 3, fStrConv}, {"Filter", 2, 4, fFilter}, {"CLng", 1, 1, fCLng}, {"CInt", 1, 1, fCInt},
    {"CDbl", 1, 1, fCDbl}, {"CSng", 1, 1, fCSng}, {"CByte", 1, 1, fCByte}, {"CCur", 1, 1, fCCur},
    {"CStr", 1, 1, fCStr}, {"CBool", 1, 1, fCBool}, {"CDate", 1, 1, fCDate}, {"CVar", 1, 1, fCVar},
    {"CDec", 1, 1, fCDec}, {"CLngLng", 1, 1, fCLngLng}, {"CLngPtr", 1, 1, fCLngLng}, {"CVErr", 1, 1, fCVErr},
    {"IsNumeric", 1, 1, fIsNumeric}, {"IsDate", 1, 1, fIsDate}, {"IsEmpty", 1, 1, fIsEmpty},
    {"IsNull", 1, 1, fIsNull}, {"IsMissing", 1, 1, fIsMissing}, {"IsObject", 1, 1, fIsObject},
    {"IsArray", 1, 1, fIsArray}, {"IsError", 1, 1, fIsError}, {"Hex", 1, 1, fHex}, {"Oct", 1, 1, fOct},
    {"Format", 1, 4, fFormat}, {"FormatNumber", 1, 5, fFormatNumber}, {"FormatCurrency", 1, 5, fFormatCurrency},
    {"FormatPercent", 1, 5, fFormatPercent}, {"FormatDateTime", 1, 2, fFormatDateTime},
    {"Now", 0, 0, fNow}, {"Date", 0, 0, fDate}, {"Time", 0, 0, fTime}, {"Timer", 0, 0, fTimer},
    {"DateAdd", 3, 3, fDateAdd}, {"DateDiff", 3, 5, fDateDiff}, {"DatePart", 2, 4, fDatePart},
    {"DateSerial", 3, 3, fDateSerial}, {"TimeSerial", 3, 3, fTimeSerial}, {"Year", 1, 1, fYear},
    {"Month", 1, 1, fMonth}, {"Day", 1, 1, fDay}, {"Hour", 1, 1, fHour}, {"Minute", 1, 1, fMinute},
    {"Second", 1, 1, fSecond}, {"Weekday", 1, 2, fWeekday}, {"DateValue", 1, 1, fDateValue},
    {"TimeValue", 1, 1, fTimeValue}, {"MonthName", 1, 2, fMonthName}, {"WeekdayName", 1, 3, fWeekdayName},
    {"Round", 1, 2, fRound}, {"Abs", 1, 1, fAbs},
    {"Int", 1, 1, fInt}, {"Fix", 1, 1, fFix}, {"Sgn", 1, 1, fSgn}, {"Sqr", 1, 1, fSqr}, {"Exp", 1, 1, fExp},
    {"Log", 1, 1, fLog}, {"Sin", 1, 1, fSin}, {"Cos", 1, 1, fCos}, {"Tan", 1, 1, fTan}, {"Atn", 1, 1, fAtn},
    {"FV", 3, 5, fFV}, {"PV", 3, 5, fPV}, {"Pmt", 3, 5, fPmt}, {"IPmt", 4, 6, fIPmt}, {"PPmt", 4, 6, fPPmt},
    {"NPer", 3, 5, fNPer}, {"Rate", 3, 6, fRate}, {"NPV", 2, 2, fNPV}, {"IRR", 1, 2, fIRR}, {"MIRR", 3, 3, fMIRR},
    {"DDB", 4, 5, fDDB}, {"SLN", 3, 3, fSLN}, {"SYD", 4, 4, fSYD}, {"RGB", 3, 3, fRGB}, {"QBColor", 1, 1, fQBColor},
    {"Rnd", 0, 1, fRnd}, {"Randomize", 0, 1, fRandomize}, {"TypeName", 1, 1, fTypeName},
    {"VarType", 1, 1, fVarType}, {"Array", 0, -1, fArray}, {"LBound", 1, 2, fLBound}, {"UBound", 1, 2, fUBound},
    {"MsgBox", 1, 5, fMsgBox}, {"InputBox", 1, 7, fInputBox}, {"CreateObject", 1, 2, fCreateObject},
    {"Environ", 1, 1, fEnviron}, {"DoEvents", 0, 0, fDoEvents}, {"IIf", 3, 3, fIIf}, {"Choose", 2, -1, fChoose},
    {"Switch", 2, -1, fSwitch},
    {"Erl", 0, 0, fErl}, {"Error", 0, 1, fError},
    {"DebugAssert", 1, 1, fDebugAssert}, {"Beep", 0, 0, fBeep}, {"FreeFile", 0, 1, fFreeFile},
    {"EOF", 1, 1, fEOF}, {"LOF", 1, 1, fLOF}, {"FileLen", 1, 1, fFileLen}, {"Kill", 1, 1, fKill},
    {"MkDir", 1, 1, fMkDir}, {"RmDir", 1, 1, fRmDir}, {"FileCopy", 2, 2, fFileCopy}, {"Dir", 0, 2, fDir},
};

}  // namespace

const Builtin* findBuiltin(QStringView lowerName) {
  // Asked for every name the binder finds nowhere else: looked up by view (no copy for a
  // trailing $) with the binder's own name hash. The keys view the lower-case names kept here.
  static const std::vector<QString> names = [] {
    std::vector<QString> n;
    for (const Builtin& b : kBuiltins) n.push_back(QString::fromLatin1(b.name).toLower());
    return n;
  }();
  static const std::unordered_map<QStringView, const Builtin*, NameHash> table = [] {
    std::unordered_map<QStringView, const Builtin*, NameHash> t;
    for (size_t i = 0; i < names.size(); ++i) t.emplace(QStringView(names[i]), &kBuiltins[i]);
    return t;
  }();
  if (lowerName.endsWith(u'$')) lowerName.chop(1);
  const auto it = table.find(lowerName);
  return it == table.end() ? nullptr : it->second;
}

bool findConstant(const QString& name, QVariant& out) {
  static const QHash<QString, QVariant> table = [] {
    QHash<QString, QVariant> t;
    auto add = [&](const char* n, QVariant v) { t.insert(QString::fromLatin1(n).toLower(), std::move(v)); };
    add("vbCrLf", QStringLiteral("\r\n"));
    add("vbNewLine", QStringLiteral("\r\n"));
    add("vbCr", QStringLiteral("\r"));
    add("vbLf", QStringLiteral("\n"));
    add("vbTab", QStringLiteral("\t"));
    add("vbNullChar", QString(QChar(0)));
    add("vbNullString", QString());
    add("vbBack", QStringLiteral("\b"));
    add("vbObjectError", qint32(qx::com::vbObjectError));
    add("vbBinaryCompare", qint32(0));
    add("vbTextCompare", qint32(1));
    add("vbUseDefault", qint32(-2));
    const std::pair<const char*, int> ints[] = {
        {"vbOKOnly", 0}, {"vbOKCancel", 1}, {"vbAbortRetryIgnore", 2}, {"vbYesNoCancel", 3}, {"vbYesNo", 4},
        {"vbRetryCancel", 5}, {"vbCritical", 16}, {"vbQuestion", 32}, {"vbExclamation", 48}, {"vbInformation", 64},
        {"vbDefaultButton1", 0}, {"vbDefaultButton2", 256}, {"vbDefaultButton3", 512}, {"vbApplicationModal", 0},
        {"vbSystemModal", 4096}, {"vbOK", 1}, {"vbCancel", 2}, {"vbAbort", 3}, {"vbRetry", 4}, {"vbIgnore", 5},
        {"vbYes", 6}, {"vbNo", 7}, {"vbEmpty", 0}, {"vbNull", 1}, {"vbInteger", 2}, {"vbLong", 3},
        {"vbSingle", 4}, {"vbDouble", 5}, {"vbCurrency", 6}, {"vbDate", 7}, {"vbString", 8}, {"vbObject", 9},
        {"vbError", 10}, {"vbBoolean", 11}, {"vbVariant", 12}, {"vbByte", 17}, {"vbArray", 8192},
        {"vbSunday", 1}, {"vbMonday", 2}, {"vbTuesday", 3}, {"vbWednesday", 4}, {"vbThursday", 5},
        {"vbFriday", 6}, {"vbSaturday", 7}, {"vbUseSystemDayOfWeek", 0}, {"vbFirstJan1", 1},
        {"vbFirstFourDays", 2}, {"vbFirstFullWeek", 3},
        {"vbUseSystem", 0}, {"vbUpperCase", 1}, {"vbLowerCase", 2}, {"vbProperCase", 3}, {"vbGeneralDate", 0},
        {"vbLongDate", 1}, {"vbShortDate", 2}, {"vbLongTime", 3}, {"vbShortTime", 4}};
    for (const auto& [n, v] : ints) add(n, qint32(v));
    add("vbTrue", qint32(-1));
    add("vbFalse", qint32(0));
    return t;
  }();
  auto it = table.constFind(name.toLower());
  if (it == table.constEnd()) return false;
  out = *it;
  return true;
}

}  // namespace qx::vba
