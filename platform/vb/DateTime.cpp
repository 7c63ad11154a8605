/*
 * Implements VB's date functions by splitting each QDateTime into wall-clock date and time parts,
 * computing on those as whole days, months or milliseconds, and joining them again. Calculated
 * dates pass through makeDate, which enforces the year range. DateDiff and DateAdd share one
 * interval parser, and week calculations share weekStart. Now and Date read a replaceable clock
 * held in a function-local static, while Time and Timer read the system clock directly.
 */
#include "platform/vb/DateTime.h"

#include "platform/vb/DateText.h"
#include "platform/vb/VbError.h"
#include "platform/com/Variant.h"

#include <cmath>
#include <limits>
#include <utility>

namespace qx::vb {

using detail::kZeroDate;
using detail::makeDate;
using detail::wallClock;

namespace {

constexpr qint64 kMsPerDay = 86400000;

enum class Interval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second };

// The function ends without a return, so it relies on raiseVbError never coming back.
Interval parseInterval(const QString& text) {
  const QString t = text.toLower();
  if (t == u"yyyy") return Interval::Year;
  if (t == u"q") return Interval::Quarter;
  if (t == u"m") return Interval::Month;
  if (t == u"y") return Interval::DayOfYear;
  if (t == u"d") return Interval::Day;
  if (t == u"w") return Interval::Weekday;
  if (t == u"ww") return Interval::Week;
  if (t == u"h") return Interval::Hour;
  if (t == u"n") return Interval::Minute;
  if (t == u"s") return Interval::Second;
  raiseVbError(5);
}

qint32 checkedLong(qint64 v) {
  if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max()) raiseVbError(6);
  return qint32(v);
}

// The day that starts the week of the date, weeks beginning on firstDay (1 Sunday .. 7 Saturday).
QDate weekStart(QDate d, int firstDay) { return d.addDays(-((d.dayOfWeek() % 7 + 1 - firstDay + 7) % 7)); }

// The first day of week 1 of a year.
QDate firstWeekStart(int year, int firstDay, FirstWeekOfYear firstWeek) {
  const QDate jan1(year, 1, 1);
  const QDate start = weekStart(jan1, firstDay);
  // For 2024 with weeks from Sunday, start is 12/31/2023, one day before January 1, so 6 days lie
  // in the year: enough for vbFirstFourDays, while vbFirstFullWeek moves on to 1/7/2024.
  const qint64 daysInYear = 7 - start.daysTo(jan1);  // of the week of January 1
  switch (firstWeek) {
    case vbFirstJan1: return start;
    case vbFirstFourDays: return daysInYear >= 4 ? start : start.addDays(7);
    case vbFirstFullWeek: return daysInYear == 7 ? start : start.addDays(7);
  }
  return start;
}

}  // namespace

double dateSerialNumber(const QDateTime& date) {
  const auto [d, t] = wallClock(date);
  // Rebuilding the value from its bare fields drops any time zone it carried, so the same
  // displayed date and time go into the conversion.
  return qx::com::toOleDate(QDateTime(d, t));
}

QDateTime dateFromSerialNumber(double serial) {
  // Written as a negated range test so that NaN, which fails every comparison, also raises error
  // 6.
  if (!(serial > -657435.0 && serial < 2958466.0)) raiseVbError(6);
  const QDateTime dt = qx::com::fromOleDate(serial);
  return makeDate(dt.date(), dt.time(), 6);
}

namespace {
// Returned by reference so that setClockForTesting can replace the stored function; it starts
// empty, which clockNow takes as the system clock.
std::function<QDateTime()>& clockFunction() {
  static std::function<QDateTime()> clock;
  return clock;
}

QDateTime clockNow() {
  const auto& clock = clockFunction();
  return clock ? clock() : QDateTime::currentDateTime();
}
}  // namespace

void setClockForTesting(std::function<QDateTime()> clock) { clockFunction() = std::move(clock); }

QDateTime Now() {
  // One reading supplies both date and time, so the two cannot fall on different sides of
  // midnight.
  const QDateTime now = clockNow();
  const QTime t = now.time();
  return QDateTime(now.date(), QTime(t.hour(), t.minute(), t.second()));
}

QDateTime Date() { return QDateTime(clockNow().date(), QTime(0, 0)); }

QDateTime Time() {
  const QTime t = QTime::currentTime();
  return QDateTime(kZeroDate, QTime(t.hour(), t.minute(), t.second()));
}

double Timer() { return QTime::currentTime().msecsSinceStartOfDay() / 1000.0; }

qint32 DateDiff(const QString& interval, const QDateTime& date1, const QDateTime& date2, int firstDayOfWeek) {
  const Interval kind = parseInterval(interval);
  const auto [d1, t1] = wallClock(date1);
  const auto [d2, t2] = wallClock(date2);
  const qint64 days = d1.daysTo(d2);
  switch (kind) {
    case Interval::Year: return d2.year() - d1.year();
    case Interval::Quarter:
      // Quarters are numbered continuously across years: 12/31/2023 is 2023 * 4 + 3 = 8095 and
      // 1/1/2024 is 8096, a difference of 1.
      return (d2.year() * 4 + (d2.month() - 1) / 3) - (d1.year() * 4 + (d1.month() - 1) / 3);
    case Interval::Month: return (d2.year() * 12 + d2.month()) - (d1.year() * 12 + d1.month());
    case Interval::DayOfYear:
    case Interval::Day: return checkedLong(days);
    // Division truncates toward zero, so 6 days in either direction give 0.
    case Interval::Weekday: return checkedLong(days / 7);
    case Interval::Week:
      // Both week starts fall on the same weekday, so the day count between them divides exactly
      // by 7.
      return checkedLong(weekStart(d1, firstDayOfWeek).daysTo(weekStart(d2, firstDayOfWeek)) / 7);
    // Minutes are ignored because only hour boundaries count: 23:59 to 00:01 the next day is 24 +
    // 0 - 23 = 1.
    case Interval::Hour: return checkedLong(days * 24 + t2.hour() - t1.hour());
    case Interval::Minute:
      return checkedLong(days * 1440 + (t2.hour() * 60 + t2.minute()) - (t1.hour() * 60 + t1.minute()));
    case Interval::Second:
      // Each time is cut to whole seconds before subtracting, so milliseconds cannot shift the
      // count.
      return checkedLong(days * 86400 + t2.msecsSinceStartOfDay() / 1000 - t1.msecsSinceStartOfDay() / 1000);
  }
  return 0;
}

QDateTime DateAdd(const QString& interval, int number, const QDateTime& date) {
  const Interval kind = parseInterval(interval);
  const auto [d, t] = wallClock(date);
  // Anything beyond 10000 years lands outside the date range; checked first so that the
  // month arithmetic below cannot overflow.
  if (std::abs(qint64(number)) > 120000 && (kind == Interval::Year || kind == Interval::Quarter || kind == Interval::Month))
    raiseVbError(5);
  qint64 ms = 0;  // for the time intervals
  switch (kind) {
    case Interval::Year: return makeDate(d.addYears(number), t, 5);
    case Interval::Quarter: return makeDate(d.addMonths(number * 3), t, 5);
    case Interval::Month: return makeDate(d.addMonths(number), t, 5);
    case Interval::DayOfYear:
    case Interval::Day:
    case Interval::Weekday: return makeDate(d.addDays(number), t, 5);
    case Interval::Week: return makeDate(d.addDays(qint64(number) * 7), t, 5);
    case Interval::Hour: ms = qint64(number) * 3600000; break;
    case Interval::Minute: ms = qint64(number) * 60000; break;
    case Interval::Second: ms = qint64(number) * 1000; break;
  }
  const qint64 total = d.toJulianDay() * kMsPerDay + t.msecsSinceStartOfDay() + ms;
  // Rounds down rather than toward zero, since a large negative hour count can make the total
  // negative. A total of -1 gives day -1 and leaves 86399999 ms, keeping the time of day in range;
  // makeDate then rejects the year.
  const qint64 day = total >= 0 ? total / kMsPerDay : -((-total + kMsPerDay - 1) / kMsPerDay);
  return makeDate(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(total - day * kMsPerDay)), 5);
}

QDateTime DateSerial(int year, int month, int day) {
  if (year >= 0 && year < 30) year += 2000;
  else if (year >= 30 && year < 100) year += 1900;
  // Counts months from zero so that out-of-range months carry into the year: year 2024, month 0
  // gives 24287, which is year 2023 with remainder 11, December. The short-year rule has already
  // been applied, so year 99, month 13 is January 2000.
  const qint64 months = qint64(year) * 12 + (month - 1);
  const qint64 y = months >= 0 ? months / 12 : -((-months + 11) / 12);
  if (y < 100 || y > 9999) raiseVbError(5);
  const QDate first(int(y), int(months - y * 12) + 1, 1);
  // The day is an offset from the first of the month, so day 0 is the last day of the month
  // before; this can leave the year range again, hence the second check in makeDate.
  return makeDate(first.addDays(qint64(day) - 1), QTime(0, 0), 5);
}

// Going through wallClock makes an invalid date read as 12/30/1899 at midnight, so Year gives 1899
// where an invalid QDate would give 0.
int Year(const QDateTime& date) { return wallClock(date).date.year(); }
int Month(const QDateTime& date) { return wallClock(date).date.month(); }
int Day(const QDateTime& date) { return wallClock(date).date.day(); }
int Hour(const QDateTime& date) { return wallClock(date).time.hour(); }
int Minute(const QDateTime& date) { return wallClock(date).time.minute(); }
int Second(const QDateTime& date) { return wallClock(date).time.second(); }
int Weekday(const QDateTime& date, int firstDayOfWeek) {
  // Qt numbers Monday 1 to Sunday 7; % 7 + 1 turns that into Sunday 1 to Saturday 7. Adding 7
  // keeps the remainder from going negative for firstDayOfWeek 1..7.
  return (wallClock(date).date.dayOfWeek() % 7 + 1 - firstDayOfWeek + 7) % 7 + 1;
}

int WeekOfYear(const QDateTime& date, int firstDayOfWeek, FirstWeekOfYear firstWeek) {
  const QDate d = wallClock(date).date;
  int year = d.year();
  // With weeks from Monday, 12/31/2024 falls in the week of 12/30, which has five days in 2025, so
  // it is week 1. Year 9999 is excluded because its successor is outside the date range.
  if (firstWeek == vbFirstFourDays && year < 9999 && d >= firstWeekStart(year + 1, firstDayOfWeek, firstWeek))
    return 1;
  QDate start = firstWeekStart(year, firstDayOfWeek, firstWeek);
  // Days before week 1 are counted from the previous year's first week: with full weeks from
  // Sunday, 1/3/2024 is 367 days after 1/1/2023, giving 367 / 7 + 1 = 53. With vbFirstJan1 the
  // start is never after January 1, so this does not apply.
  if (d < start) start = firstWeekStart(--year, firstDayOfWeek, firstWeek);
  return int(start.daysTo(d) / 7) + 1;
}

}  // namespace qx::vb
