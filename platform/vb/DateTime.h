#pragma once
// VB's date functions over QDateTime values: serial numbers (days since 12/30/1899 as a
// double, the time as the fraction), Now/Date/Time/Timer, DateDiff (counting boundaries
// crossed), DateAdd, DateSerial and the date parts. A date's wall-clock fields are used as
// they stand, as VB dates carry no time zone; an invalid QDateTime is VB's zero date.
#include <QDateTime>
#include <QString>

#include <functional>

namespace qx::vb {

// CDbl(date): days since 12/30/1899 plus the time as a fraction of a day; before that day
// the whole part is negative and the fraction still counts forward (-1.25 = 12/29/1899 6:00).
double dateSerialNumber(const QDateTime& date);
// CDate(number): the date of a serial number; error 6 outside 1/1/100 to 12/31/9999.
QDateTime dateFromSerialNumber(double serial);

QDateTime Now();   // the local date and time, whole seconds
QDateTime Date();  // today at midnight

// Replaces the clock behind Now and Date (tests get fixed, known dates); an empty function
// restores the system clock.
void setClockForTesting(std::function<QDateTime()> clock);
QDateTime Time();  // the local time of day on the zero date, whole seconds
double Timer();    // seconds since midnight, with fractions

// Intervals of DateDiff and DateAdd, any letter case: "yyyy" year, "q" quarter, "m" month,
// "y" day of year, "d" day, "w" weekday, "ww" week, "h" hour, "n" minute, "s" second.
// Another interval raises error 5.

// The number of interval boundaries between the two dates: DateDiff("d", 23:59, 00:01 of the
// next day) is 1, DateDiff("yyyy", 12/31, 1/1) is 1. "w" counts whole 7-day spans; "ww"
// counts the first days of a week crossed (firstDayOfWeek: 1 Sunday .. 7 Saturday), date2's
// counted, date1's not. Negative when date2 is before date1; error 6 beyond 32 bits.
qint32 DateDiff(const QString& interval, const QDateTime& date1, const QDateTime& date2, int firstDayOfWeek = 1);

// The date moved by `number` intervals; months and years keep the day, or take the last day of
// a shorter month (1/31 + 1 month = 2/29 in a leap year). Error 5 outside years 100..9999.
QDateTime DateAdd(const QString& interval, int number, const QDateTime& date);

// The date of year, month and day, where months and days beyond their range roll over
// (DateSerial(2024, 13, 1) = 1/1/2025, DateSerial(2024, 3, 0) = 2/29/2024) and years 0..29
// and 30..99 mean 2000..2029 and 1930..1999. Error 5 outside years 100..9999.
QDateTime DateSerial(int year, int month, int day);

int Year(const QDateTime& date);
int Month(const QDateTime& date);
int Day(const QDateTime& date);
int Hour(const QDateTime& date);
int Minute(const QDateTime& date);
int Second(const QDateTime& date);
// The day of the week, 1 for firstDayOfWeek (1 Sunday .. 7 Saturday): Weekday(a Monday, 2) = 1.
int Weekday(const QDateTime& date, int firstDayOfWeek = 1);

// How the first week of a year is chosen.
enum FirstWeekOfYear { vbFirstJan1 = 1, vbFirstFourDays = 2, vbFirstFullWeek = 3 };
// The week of the year (weeks begin on firstDayOfWeek, 1 Sunday .. 7 Saturday). Days before
// the first week belong to the last week of the year before. vbFirstJan1: the week holding
// January 1 is week 1, and December 31 stays in its own year (week 53, or 54); vbFirstFourDays:
// the first week with at least four days of the year (December 29..31 may be week 1 of the
// next year); vbFirstFullWeek: the first week that lies wholly in the year.
int WeekOfYear(const QDateTime& date, int firstDayOfWeek = 1, FirstWeekOfYear firstWeek = vbFirstJan1);

}  // namespace qx::vb
