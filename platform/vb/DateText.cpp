#include "platform/vb/DateText.h"

#include "platform/vb/VbError.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace qx::vb::detail {

namespace {

bool allDigits(QStringView s) {
  if (s.isEmpty()) return false;
  for (QChar c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}

int windowedYear(QStringView digits) {
  const int y = digits.toInt();
  if (digits.size() > 2) return y;
  return y < 30 ? 2000 + y : 1900 + y;
}

std::optional<QDate> parseDatePart(QStringView token) {
  const QChar sep = token.contains(u'/') ? u'/' : u'-';
  const auto parts = token.split(sep);
  if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
  for (const auto& p : parts)
    if (!allDigits(p) || p.size() > 4) return std::nullopt;
  int y, m, d;
  if (parts.size() == 3 && parts[0].size() >= 3) {  // year first: ISO and 2024/03/05
    y = parts[0].toInt();
    m = parts[1].toInt();
    d = parts[2].toInt();
  } else {  // US order month, day [, year]; a first number above 12 is taken as the day
    m = parts[0].toInt();
    d = parts[1].toInt();
    y = parts.size() == 3 ? windowedYear(parts[2]) : QDate::currentDate().year();
    if (m > 12 && d <= 12) std::swap(m, d);
  }
  const QDate date(y, m, d);
  if (!date.isValid() || y < 100 || y > 9999) return std::nullopt;
  return date;
}

std::optional<QTime> parseTimePart(QStringView token, int ampm) {
  const auto parts = token.split(u':');
  if (parts.size() > 3) return std::nullopt;
  for (const auto& p : parts)
    if (!allDigits(p) || p.size() > 2) return std::nullopt;
  int h = parts[0].toInt();
  const int m = parts.size() > 1 ? parts[1].toInt() : 0;
  const int s = parts.size() > 2 ? parts[2].toInt() : 0;
  if (ampm != 0) {
    if (h > 12) return std::nullopt;
    if (h == 12) h = 0;
    if (ampm == 2) h += 12;
  }
  if (h > 23 || m > 59 || s > 59) return std::nullopt;
  return QTime(h, m, s);
}

const QLocale& english() {
  static const QLocale locale(QLocale::English, QLocale::UnitedStates);
  return locale;
}

// The month (1..12) a word names in the locale, long or abbreviated ("February", "feb"); 0 for
// none.
int monthNamed(QStringView word) {
  for (int m = 1; m <= 12; ++m)
    for (const auto format : {QLocale::LongFormat, QLocale::ShortFormat})
      if (word.compare(english().monthName(m, format), Qt::CaseInsensitive) == 0) return m;
  return 0;
}

// Whether a word names a day of the week ("Tuesday", "Tue"): such a word adds nothing.
bool isDayName(QStringView word) {
  for (int d = 1; d <= 7; ++d)
    for (const auto format : {QLocale::LongFormat, QLocale::ShortFormat})
      if (word.compare(english().dayName(d, format), Qt::CaseInsensitive) == 0) return true;
  return false;
}

bool hasLetter(QStringView s) {
  for (QChar c : s)
    if (c.isLetter()) return true;
  return false;
}

// A date written with a month name: the name and up to two numbers, each of which is the day
// (up to 31, one or two digits) or the year ("February 12, 1969", "5 March 2024", "5-Mar-24",
// "March 2024" for its first day).
std::optional<QDate> namedMonthDate(int month, const QList<QStringView>& numbers) {
  if (numbers.isEmpty() || numbers.size() > 2) return std::nullopt;
  const auto isYear = [](QStringView n) { return n.size() >= 3 || n.toInt() > 31; };
  int day = 1, year = QDate::currentDate().year();
  if (numbers.size() == 1) {
    if (isYear(numbers[0])) year = windowedYear(numbers[0]);
    else day = numbers[0].toInt();
  } else if (isYear(numbers[0])) {
    year = windowedYear(numbers[0]);
    day = numbers[1].toInt();
  } else {
    day = numbers[0].toInt();
    year = windowedYear(numbers[1]);
  }
  const QDate date(year, month, day);
  if (!date.isValid() || year < 100 || year > 9999) return std::nullopt;
  return date;
}

}  // namespace

WallClock wallClock(const QDateTime& value) {
  if (!value.isValid()) return {kZeroDate, QTime(0, 0)};
  return {value.date(), value.time()};
}

QDateTime makeDate(QDate date, QTime time, int errorNumber) {
  if (!date.isValid() || date.year() < 100 || date.year() > 9999) raiseVbError(errorNumber);
  return QDateTime(date, time);
}

std::optional<QDateTime> parseDateText(QStringView text) {
  QList<QStringView> tokens;
  for (const auto& t : text.split(u' ', Qt::SkipEmptyParts))
    for (const auto& part : t.split(u',', Qt::SkipEmptyParts)) tokens << part;
  // AM/PM, standing alone or stuck to the time.
  int ampm = 0;
  for (qsizetype i = 0; i < tokens.size(); ++i) {
    QStringView t = tokens[i];
    for (const auto& [mark, value] : {std::pair{u"AM", 1}, {u"PM", 2}, {u"A", 1}, {u"P", 2}}) {
      const QStringView m(mark);
      if (t.endsWith(m, Qt::CaseInsensitive) && (t.size() == m.size() || t[t.size() - m.size() - 1].isDigit())) {
        if (ampm != 0) return std::nullopt;
        ampm = value;
        t.chop(m.size());
        break;
      }
    }
    if (t.isEmpty()) tokens.removeAt(i--);
    else tokens[i] = t;
  }
  std::optional<QDate> date;
  std::optional<QTime> time;
  // Month names, with the day and year around them as separate numbers or joined by '-' or
  // '/' ("5-Mar-24"); names of the weekday are passed over.
  int month = 0;
  QList<QStringView> numbers;
  const bool named = std::any_of(tokens.begin(), tokens.end(), [](QStringView t) { return hasLetter(t); });
  static const QRegularExpression dateSeparators(QStringLiteral("[-/.]"));
  for (const auto& t : tokens) {
    if (hasLetter(t)) {
      for (const auto& part : t.split(dateSeparators, Qt::SkipEmptyParts)) {
        if (allDigits(part) && part.size() <= 4) {
          numbers << part;
        } else if (const int m = monthNamed(part); m != 0 && month == 0) {
          month = m;
        } else if (!isDayName(part)) {
          return std::nullopt;
        }
      }
      continue;
    }
    // With a month name, a time is written with ':'; bare numbers are the day and the year.
    if (t.contains(u':') || (ampm != 0 && allDigits(t) && !named)) {
      if (time) return std::nullopt;
      time = parseTimePart(t, ampm);
      if (!time) return std::nullopt;
    } else if (named && allDigits(t) && t.size() <= 4) {
      numbers << t;
    } else if (t.contains(u'/') || t.contains(u'-')) {
      if (date) return std::nullopt;
      date = parseDatePart(t);
      if (!date) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  if (named) {
    if (month == 0 || date) return std::nullopt;
    date = namedMonthDate(month, numbers);
    if (!date) return std::nullopt;
  }
  if (!date && !time) return std::nullopt;
  if (ampm != 0 && !time) return std::nullopt;
  return QDateTime(date.value_or(kZeroDate), time.value_or(QTime(0, 0)));
}

QString shortDateText(QDate date) {
  return QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year(), 4, 10, QChar(u'0'));
}

QString longTimeText(QTime time) {
  const int h12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
  return QStringLiteral("%1:%2:%3 %4")
      .arg(h12)
      .arg(time.minute(), 2, 10, QChar(u'0'))
      .arg(time.second(), 2, 10, QChar(u'0'))
      .arg(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString generalDateText(const QDateTime& value) {
  const auto [date, time] = wallClock(value);
  const bool midnight = time.hour() == 0 && time.minute() == 0 && time.second() == 0;
  if (date == kZeroDate) return longTimeText(time);
  if (midnight) return shortDateText(date);
  return shortDateText(date) + u' ' + longTimeText(time);
}

}  // namespace qx::vb::detail
