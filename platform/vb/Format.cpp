/*
 * Turns a variant value into text under a VB-style pattern. Format first deals with Empty, Null
 * and the named forms, several of which it expands into an ordinary pattern and feeds back to
 * itself. For other patterns isNumberPattern picks the path: numberOf reduces the value to a sign
 * and decimal digits that formatNumber lays into digit places, or dateOf yields a date that
 * formatDate spells out letter run by letter run. When the value can't be read as the pattern
 * needs, textOf supplies the result instead. No mutable state is kept between calls.
 */
#include "platform/vb/Format.h"

#include "platform/vb/Conversions.h"
#include "platform/vb/DateText.h"
#include "platform/vb/DateTime.h"
#include "platform/vb/NumberText.h"

#include <QLocale>
#include <QStringList>

#include <optional>

namespace qx::vb {

using detail::DecimalDigits;

namespace {

// ---- values ----

struct Number {
  // Kept apart from magnitude, which is unsigned, so that a negative section can show its own
  // form, such as parentheses, in place of the minus.
  bool negative = false;
  bool zero = true;
  DecimalDigits magnitude;
  QString plainText;  // the number as CStr writes it
};

// Gives nothing for a type not listed here and for text that doesn't parse or overflows a double;
// callers then fall back to textOf.
std::optional<Number> numberOf(const QVariant& value) {
  Number n;
  const int type = value.metaType().id();
  if (type == QMetaType::QString) {
    const auto parsed = detail::parseNumericText(value.toString());
    if (!parsed || parsed->overflow) return std::nullopt;
    // The parsed double re-enters as a Double variant, so the recursion is one level deep and text
    // gets the same 15-digit treatment as a double.
    return numberOf(parsed->value);
  }
  if (type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::Short ||
      type == QMetaType::Long || type == QMetaType::SChar || type == QMetaType::Char) {
    const qint64 v = value.toLongLong();
    n.negative = v < 0;
    n.zero = v == 0;
    // Negating in unsigned arithmetic covers the smallest qint64: -9223372036854775808 has no
    // positive qint64 counterpart, but 0 - v as quint64 gives 9223372036854775808.
    n.magnitude = detail::decimalDigits(v < 0 ? quint64(0) - quint64(v) : quint64(v));
    n.plainText = QString::number(v);
    return n;
  }
  if (type == QMetaType::ULongLong || type == QMetaType::UInt || type == QMetaType::UShort ||
      type == QMetaType::ULong || type == QMetaType::UChar) {
    const quint64 v = value.toULongLong();
    n.zero = v == 0;
    // As with the signed types, the digits come straight from the integer. Going through a double
    // would lose those beyond the fifteenth.
    n.magnitude = detail::decimalDigits(v);
    n.plainText = QString::number(v);
    return n;
  }
  if (type == QMetaType::Double || type == QMetaType::Float || type == QMetaType::Bool ||
      type == QMetaType::QDateTime || type == QMetaType::QDate || type == QMetaType::QTime) {
    const double v = CDbl(value);
    // A float carries about 7 significant decimal digits. At 15, 0.1f would show its binary
    // remainder as 0.100000001490116.
    const int precision = type == QMetaType::Float ? 7 : 15;
    n.negative = v < 0;
    n.zero = v == 0;
    n.magnitude = detail::decimalDigits(v < 0 ? -v : v, precision);
    n.plainText = detail::doubleText(v, precision);
    return n;
  }
  return std::nullopt;
}

std::optional<QDateTime> dateOf(const QVariant& value) {
  const int type = value.metaType().id();
  if (type == QMetaType::QDateTime || type == QMetaType::QDate || type == QMetaType::QTime) return CDate(value);
  if (type == QMetaType::QString) {
    // Date text is tried before numeric text, so a string that both parsers accept is taken as a
    // date; a purely numeric one becomes a serial number below.
    if (auto d = detail::parseDateText(value.toString())) return d;
    const auto parsed = detail::parseNumericText(value.toString());
    if (!parsed || parsed->overflow) return std::nullopt;
    return dateFromSerialNumber(parsed->value);
  }
  // numberOf serves here as the test for a usable type; the serial number itself comes from CDbl.
  if (numberOf(value)) return dateFromSerialNumber(CDbl(value));
  return std::nullopt;
}

// Strings bypass CStr, which is how text that fits no pattern comes back unchanged.
QString textOf(const QVariant& value) {
  return value.metaType().id() == QMetaType::QString ? value.toString() : CStr(value);
}

// ---- pattern scanning ----

// Splits at ";" outside quotes and escapes.
QStringList sections(const QString& pattern) {
  // Starting with one empty section guarantees that parts[0] exists in formatNumber, even for an
  // empty pattern.
  QStringList out{QString()};
  bool quoted = false;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    if (c == u'"') quoted = !quoted;
    if (!quoted && c == u'\\' && i + 1 < pattern.size()) {
      out.last() += c;
      // The escaped character is copied together with its backslash, so an escaped quote or
      // semicolon neither toggles quoting nor splits. Quotes and backslashes stay in the sections
      // because formatMantissa interprets them later.
      out.last() += pattern[++i];
      continue;
    }
    if (!quoted && c == u';') out << QString();
    else out.last() += c;
  }
  return out;
}

// Whether the pattern asks for a number (it has 0 or # places) or a date (date letters).
bool isNumberPattern(const QString& pattern) {
  // A digit place settles the matter at once, even after date letters, so "d0" is a number pattern
  // while "dd.mm" is a date pattern. Quoted and escaped characters don't count.
  bool quoted = false, dateLetters = false;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    if (c == u'"') quoted = !quoted;
    else if (quoted) continue;
    else if (c == u'\\') ++i;
    else if (c == u'0' || c == u'#') return true;
    else if (QStringLiteral("dmyhnstcqw").contains(c.toLower())) dateLetters = true;
  }
  // A pattern with neither digit places nor date letters is treated as a number pattern.
  return !dateLetters;
}

// ---- numbers ----

struct NumToken {
  enum Kind { Zero, Hash, Point, Literal } kind;
  QString text;
};

// Whether the pattern character at i is a digit place.
bool isDigitPlace(const QString& section, qsizetype i) {
  return i < section.size() && (section[i] == u'0' || section[i] == u'#');
}

QString formatMantissa(const QString& section, Number n, bool withSign);

// "E+", "E-", "e+", "e-" after the digit places: scientific notation. The digit places before
// the decimal point say how many digits stand before it; those after the sign are the
// exponent's (0 places are filled with zeros). "+" shows the exponent's sign always, "-" only
// when negative.
QString formatNumberSection(const QString& section, Number n, bool withSign) {
  // An exponent mark counts only after a digit place, so an E+ ahead of the places stays literal
  // text. Quoted and escaped characters are stepped over for the same reason.
  bool quoted = false, seenDigit = false;
  for (qsizetype i = 0; i + 1 < section.size(); ++i) {
    const QChar c = section[i];
    if (c == u'"') quoted = !quoted;
    if (quoted) continue;
    if (c == u'\\') {
      ++i;
      continue;
    }
    if (c == u'0' || c == u'#') seenDigit = true;
    if (!seenDigit || (c != u'E' && c != u'e') || (section[i + 1] != u'+' && section[i + 1] != u'-')) continue;
    const QString mantissa = section.left(i);
    const bool alwaysSign = section[i + 1] == u'+';
    qsizetype end = i + 2;
    // Only 0 places raise the minimum width of the exponent; # places are consumed but add no
    // padding.
    int minDigits = 0;
    while (isDigitPlace(section, end)) minDigits += section[end++] == u'0';
    // Places before the mantissa's point fix the exponent: the first significant digit takes
    // the first of them.
    int integerPlaces = 0;
    for (qsizetype k = 0; k < mantissa.size() && mantissa[k] != u'.'; ++k)
      integerPlaces += mantissa[k] == u'0' || mantissa[k] == u'#';
    // With no place before the point, the exponent is still chosen for one leading digit: 1234
    // under ".00E+00" gives "1.23E+03", formatMantissa putting the 1 ahead of the point.
    integerPlaces = qMax(integerPlaces, 1);
    int exponent = 0;
    Number scaled = n;
    if (!n.zero) {
      // The value is digits times a power of ten, so moving pointPos is the whole scaling. For
      // 12345 under "00.0E+0", pointPos 5 less 2 places gives exponent 3, and the mantissa reads
      // 12.3.
      exponent = n.magnitude.pointPos - integerPlaces;
      scaled.magnitude.pointPos = integerPlaces;
      // Rounding may carry into a new digit (9.995 -> 10.00): one more step of the exponent.
      QString intDigits, fracDigits;
      int decimals = 0;
      const qsizetype point = mantissa.indexOf(u'.');
      if (point >= 0)
        for (qsizetype k = point + 1; k < mantissa.size(); ++k) decimals += mantissa[k] == u'0' || mantissa[k] == u'#';
      // A trial rounding whose digits are thrown away; only the length of the integer part matters
      // here.
      detail::roundToPlaces(scaled.magnitude, decimals, intDigits, fracDigits);
      if (intDigits.size() > integerPlaces) {
        ++exponent;
        // One place less makes the final rounding carry back into the first place: 9.995 under
        // "0.00E+00" becomes 0.9995 with exponent 1, which formatMantissa rounds to 1.00, giving
        // "1.00E+01".
        scaled.magnitude.pointPos = integerPlaces - 1;
      }
    }
    const QString digits = QString::number(std::abs(exponent)).rightJustified(minDigits, u'0');
    const QString sign = exponent < 0 ? QStringLiteral("-") : alwaysSign ? QStringLiteral("+") : QString();
    // The text after the exponent goes through formatMantissa with a zero number, so its quotes
    // and escapes are resolved as in the mantissa. The sign of the number belongs to the mantissa
    // alone.
    return formatMantissa(mantissa, scaled, withSign) + c + sign + digits +
           formatMantissa(section.mid(end), Number{}, false);
  }
  return formatMantissa(section, n, withSign);
}

// Works in three passes: split the section into tokens while collecting the scaling, round once,
// then write digits into the place tokens. Rounding has to wait for the end of the scan because a
// later comma or percent sign can still move the decimal point. n is taken by value since that
// scaling changes it.
QString formatMantissa(const QString& section, Number n, bool withSign) {
  QList<NumToken> tokens;
  bool grouping = false, seenPoint = false, seenDigit = false;
  for (qsizetype i = 0; i < section.size(); ++i) {
    const QChar c = section[i];
    if (c == u'"') {
      // An unclosed quote takes the rest of the section as literal text.
      const qsizetype end = section.indexOf(u'"', i + 1);
      tokens.append({NumToken::Literal, section.mid(i + 1, (end < 0 ? section.size() : end) - i - 1)});
      i = end < 0 ? section.size() : end;
    } else if (c == u'\\' && i + 1 < section.size()) {
      tokens.append({NumToken::Literal, QString(section[++i])});
    } else if (c == u'0' || c == u'#') {
      tokens.append({c == u'0' ? NumToken::Zero : NumToken::Hash, QString()});
      seenDigit = true;
    } else if (c == u'.' && !seenPoint) {
      tokens.append({NumToken::Point, QString()});
      seenPoint = true;
    } else if (c == u',' && !seenPoint && seenDigit) {
      // Commas between digit places group the thousands; commas right before the decimal point
      // (or after the last digit place) each divide the number by 1000.
      qsizetype run = 1;
      while (i + run < section.size() && section[i + run] == u',') ++run;
      // The character after the whole run of commas decides: in "#,##0" a place follows, so it
      // groups; in "0,.0" none does, so 1234 becomes 1.234 and prints as "1.2".
      if (isDigitPlace(section, i + run)) {
        grouping = true;
      } else {
        n.magnitude.pointPos -= 3 * int(run);
      }
      // The loop's own increment steps over the last comma of the run.
      i += run - 1;
    } else {
      // The percent sign both multiplies by 100 and stays in the output: 0.5 has digits "5" and
      // pointPos 0, which becomes 2, so "0%" gives "50%".
      if (c == u'%') n.magnitude.pointPos += 2;
      tokens.append({NumToken::Literal, QString(c)});
    }
  }

  // Digit places before and after the point.
  QList<qsizetype> intPlaces, fracPlaces;
  // Index of the point token, or -1 while none has been met; it separates integer places from
  // fraction places.
  qsizetype pointAt = -1;
  for (qsizetype i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind == NumToken::Point) pointAt = i;
    else if (tokens[i].kind != NumToken::Literal) (pointAt < 0 ? intPlaces : fracPlaces) << i;
  }
  QString intDigits, fracDigits;
  detail::roundToPlaces(n.magnitude, int(fracPlaces.size()), intDigits, fracDigits);

  // Fraction: trailing zeros after the last 0 place are dropped.
  qsizetype keep = fracDigits.size();
  while (keep > 0 && tokens[fracPlaces[keep - 1]].kind == NumToken::Hash && fracDigits[keep - 1] == u'0') --keep;
  // Fraction digit k belongs to place k. Under "0.0#", 1.5 rounds to fraction "50" and the # place
  // drops its zero, giving "1.5". The point token itself stays, so 2 under "0.##" gives "2.".
  for (qsizetype k = 0; k < fracPlaces.size(); ++k) tokens[fracPlaces[k]].text = k < keep ? QString(fracDigits[k]) : QString();

  // Integer part: with grouping, all digits at the first place; otherwise right-aligned into
  // the places, the first place taking every extra digit.
  qsizetype zeros = 0;
  for (qsizetype p : intPlaces) zeros += tokens[p].kind == NumToken::Zero;
  if (intPlaces.isEmpty()) {
    // Integer digits are kept even when the pattern reserves no place for them: 12.5 under ".00"
    // gives "12.50". Inserting shifts later token indexes, which is harmless now that the fraction
    // places are filled.
    if (!intDigits.isEmpty()) tokens.insert(pointAt < 0 ? 0 : pointAt, {NumToken::Literal, intDigits});
  } else if (grouping) {
    // The 0 places set a minimum digit count, and padding comes before the commas so that the
    // added zeros are grouped too: 12 under "0,000" becomes "0012", then "0,012".
    QString text = QString(qMax<qsizetype>(0, zeros - intDigits.size()), u'0') + intDigits;
    // Working from the right keeps the positions still to be visited valid: 1234567 becomes
    // 1234,567 and then 1,234,567.
    for (qsizetype i = text.size() - 3; i > 0; i -= 3) text.insert(i, u',');
    tokens[intPlaces[0]].text = text;
    for (qsizetype k = 1; k < intPlaces.size(); ++k) tokens[intPlaces[k]].text.clear();
  } else {
    qsizetype next = intDigits.size();  // digits not yet placed are intDigits[0, next)
    // Filling from the right lets literals stay between places: 5551234 under "000-0000" gives
    // "555-1234", and 123 under "0-0" gives "12-3" because the first place takes both remaining
    // digits.
    for (qsizetype k = intPlaces.size() - 1; k >= 0; --k) {
      NumToken& t = tokens[intPlaces[k]];
      if (k == 0) t.text = intDigits.left(next);
      else if (next > 0) t.text = QString(intDigits[--next]);
      if (t.text.isEmpty() && t.kind == NumToken::Zero) t.text = QStringLiteral("0");
    }
  }

  // The minus goes ahead of leading literals too, so -5 under "$0.00" gives "-$5.00".
  QString out = withSign ? QStringLiteral("-") : QString();
  for (const NumToken& t : tokens) out += t.kind == NumToken::Point ? QStringLiteral(".") : t.text;
  return out;
}

// A negative or zero section is used only when present and not empty. The negative section gets no
// automatic minus, so -5 under "0.00;(0.00)" gives "(5.00)"; falling back to the first section
// brings the minus back.
QString formatNumber(const Number& n, const QString& pattern) {
  const QStringList parts = sections(pattern);
  if (n.negative && parts.size() >= 2 && !parts[1].isEmpty()) return formatNumberSection(parts[1], n, false);
  if (n.zero && parts.size() >= 3 && !parts[2].isEmpty()) return formatNumberSection(parts[2], n, false);
  return formatNumberSection(parts[0], n, n.negative);
}

// ---- dates ----

QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QChar(u'0')); }

// The long date of the US English locale: "Tuesday, March 5, 2024".
QString longDateText(QDate date) {
  static const QLocale english(QLocale::English, QLocale::UnitedStates);
  return english.dayName(date.dayOfWeek(), QLocale::LongFormat) + QStringLiteral(", ") +
         english.monthName(date.month(), QLocale::LongFormat) + u' ' + QString::number(date.day()) +
         QStringLiteral(", ") + QString::number(date.year());
}

// Scans the pattern once, taking a run of the same letter, in either case, as one token whose
// length selects the form. Names are US English whatever the process's default locale is.
QString formatDate(const QDateTime& value, const QString& pattern, int firstDayOfWeek, FirstWeekOfYear firstWeek) {
  const auto [date, time] = detail::wallClock(value);
  static const QLocale english(QLocale::English, QLocale::UnitedStates);
  // Settled before the scan because the marker normally follows the hour it affects: 14:05 under
  // "hh:nn AM/PM" must already print 02 when hh is reached.
  const bool twelveHour = pattern.contains(QStringLiteral("AM/PM"), Qt::CaseInsensitive) ||
                          pattern.contains(QStringLiteral("A/P"), Qt::CaseInsensitive);
  QString out;
  // Makes m mean minutes when the preceding letter run was an hour.
  bool afterHour = false;
  for (qsizetype i = 0; i < pattern.size();) {
    const QChar c = pattern[i];
    const QChar lc = c.toLower();
    if (c == u'"') {
      const qsizetype end = pattern.indexOf(u'"', i + 1);
      out += pattern.mid(i + 1, (end < 0 ? pattern.size() : end) - i - 1);
      i = end < 0 ? pattern.size() : end + 1;
      continue;
    }
    if (c == u'\\' && i + 1 < pattern.size()) {
      out += pattern[i + 1];
      i += 2;
      continue;
    }
    // Markers are matched before letter runs; otherwise the M in AM/PM would be read as a month.
    bool marker = false;
    for (const QString& m : {QStringLiteral("AM/PM"), QStringLiteral("A/P")}) {
      if (QStringView(pattern).mid(i).startsWith(m, Qt::CaseInsensitive)) {
        const QString pick = time.hour() < 12 ? m.section(u'/', 0, 0) : m.section(u'/', 1, 1);
        // The case of the marker's first letter decides the case of the output.
        out += c.isUpper() ? pick : pick.toLower();
        i += m.size();
        marker = true;
        break;
      }
    }
    // The break above leaves only the marker loop, so this flag is needed to restart the pattern
    // scan.
    if (marker) continue;
    qsizetype run = 1;
    while (i + run < pattern.size() && pattern[i + run].toLower() == lc) ++run;
    // Hours 0 and 12 both show as 12 on a twelve-hour clock, and 13 shows as 1.
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    const int hour = twelveHour ? hour12 : time.hour();
    bool isHour = false;
    if (lc == u'd') {
      if (run == 1) out += QString::number(date.day());
      else if (run == 2) out += twoDigits(date.day());
      else if (run == 3) out += english.dayName(date.dayOfWeek(), QLocale::ShortFormat);
      else if (run == 4) out += english.dayName(date.dayOfWeek(), QLocale::LongFormat);
      else if (run == 5) out += detail::shortDateText(date);
      else out += longDateText(date);
    } else if (lc == u'q') {
      // Months 1 to 3 give 1 and 10 to 12 give 4; November, for example, is 10 / 3 = 3 past the
      // digit 1.
      out += QString(run, QChar(u'1' + (date.month() - 1) / 3));
    } else if (lc == u'w') {
      out += QString::number(run == 1 ? Weekday(value, firstDayOfWeek) : WeekOfYear(value, firstDayOfWeek, firstWeek));
    } else if (lc == u'm') {
      // The run length matters as well: "hh:mm" prints minutes, but three or more letters after an
      // hour still print the month name.
      if (afterHour && run <= 2) out += run == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
      else if (run == 1) out += QString::number(date.month());
      else if (run == 2) out += twoDigits(date.month());
      else if (run == 3) out += english.monthName(date.month(), QLocale::ShortFormat);
      else out += english.monthName(date.month(), QLocale::LongFormat);
    } else if (lc == u'y') {
      // A single y is the day of the year, not a short year.
      if (run == 1) out += QString::number(date.dayOfYear());
      else if (run < 4) out += twoDigits(date.year() % 100);
      else out += QStringLiteral("%1").arg(date.year(), 4, 10, QChar(u'0'));
    } else if (lc == u'h') {
      out += run == 1 ? QString::number(hour) : twoDigits(hour);
      isHour = true;
    } else if (lc == u'n') {
      out += run == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
    } else if (lc == u's') {
      out += run == 1 ? QString::number(time.second()) : twoDigits(time.second());
    } else if (lc == u't' && run >= 5) {
      out += detail::longTimeText(time);
    } else if (lc == u'c') {
      out += detail::generalDateText(value);
    } else {
      out += QString(run, c);  // separators and other characters stand as they are
      i += run;
      // Skipping the afterHour update lets a separator stand between hour and minutes, as the
      // colon does in "h:mm".
      continue;
    }
    // A letter run other than h clears the flag, so in "hh:mm mm" the first pair is minutes and
    // the second is the month.
    afterHour = isHour;
    i += run;
  }
  return out;
}

// The named formats of the US English locale, as the patterns they stand for.
struct NamedFormat {
  const char* name;
  const char* pattern;
};
// Names must be lower case, since Format lowers the requested name before comparing. A pattern
// must not itself be a named form, because Format calls itself with it.
constexpr NamedFormat kNumberFormats[] = {
    {"currency", "$#,##0.00;($#,##0.00)"}, {"fixed", "0.00"},       {"standard", "#,##0.00"},
    {"percent", "0.00%"},                  {"scientific", "0.00E+00"},
};
// These patterns must contain a date letter and no unquoted 0 or #, or isNumberPattern would send
// them down the number path.
constexpr NamedFormat kDateFormats[] = {
    {"long date", "dddddd"},          {"medium date", "dd-mmm-yy"}, {"short date", "ddddd"},
    {"long time", "ttttt"},           {"medium time", "hh:nn AM/PM"}, {"short time", "hh:nn"},
};
// Zero gives the second word, any other number the first.
constexpr NamedFormat kWordFormats[] = {{"yes/no", "Yes/No"}, {"true/false", "True/False"}, {"on/off", "On/Off"}};

}  // namespace

// The order of tests matters: named forms contain date letters, so they must be recognised before
// the pattern is classified.
QString Format(const QVariant& value, const QString& pattern, int firstDayOfWeek, FirstWeekOfYear firstWeek) {
  if (IsEmpty(value) || IsNull(value)) return QString();
  // Trimming and lowering affect only the name lookup; an ordinary pattern keeps its spaces and
  // letter case.
  const QString named = pattern.trimmed().toLower();

  if (pattern.isEmpty()) return textOf(value);
  if (named == u"general number") {
    const auto n = numberOf(value);
    return n ? n->plainText : textOf(value);
  }
  // The week arguments are left at their defaults in these inner calls, which changes nothing
  // because no named pattern contains w.
  for (const NamedFormat& f : kNumberFormats)
    if (named == QLatin1String(f.name)) return Format(value, QString::fromLatin1(f.pattern));
  for (const NamedFormat& f : kWordFormats) {
    if (named != QLatin1String(f.name)) continue;
    const auto n = numberOf(value);
    if (!n) return textOf(value);
    // Index 0 is the word before the slash and index 1 the word after it, so zero under "Yes/No"
    // gives "No".
    return QString::fromLatin1(f.pattern).section(u'/', n->zero ? 1 : 0, n->zero ? 1 : 0);
  }
  if (named == u"general date") {
    const auto d = dateOf(value);
    return d ? detail::generalDateText(*d) : textOf(value);
  }
  for (const NamedFormat& f : kDateFormats)
    if (named == QLatin1String(f.name)) return Format(value, QString::fromLatin1(f.pattern));
  if (isNumberPattern(pattern)) {
    const auto n = numberOf(value);
    // Text that isn't a number passes through: "abc" under "0.00" stays "abc".
    return n ? formatNumber(*n, pattern) : textOf(value);
  }
  const auto d = dateOf(value);
  return d ? formatDate(*d, pattern, firstDayOfWeek, firstWeek) : textOf(value);
}

}  // namespace qx::vb
