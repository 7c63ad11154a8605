#pragma once
// Dates as VB reads and writes them in the US English locale (internal to this layer):
// the wall-clock parts of a date value, date texts for CDate and IsDate, and the short date,
// long time and general date texts of CStr and Format.
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

namespace qx::vb::detail {

// Day 0 of VB's date serial numbers; also the date part of a time-only value.
inline const QDate kZeroDate{1899, 12, 30};

// The date and time a value shows. VB dates carry no time zone, so the fields are taken as
// they stand; an invalid (unset) QDateTime is VB's zero date, 12/30/1899 00:00:00.
struct WallClock {
  QDate date;
  QTime time;
};
WallClock wallClock(const QDateTime& value);

// A date value from wall-clock parts; raises `errorNumber` when the year is outside 100..9999.
QDateTime makeDate(QDate date, QTime time, int errorNumber);

// Reads "2024-03-05", "2024/03/05 14:05:09", "3/5/2024", "3/5/24 2:05 PM", "14:05:09", "2 PM",
// "February 12, 1969", "5 March 2024", "Tuesday, March 5, 2024", "5-Mar-24" (month and day
// names of the locale, long or abbreviated) ... as VB's CDate does in the US English locale;
// nothing when the text is not a date.
std::optional<QDateTime> parseDateText(QStringView text);

QString shortDateText(QDate date);   // M/d/yyyy, "3/5/2024"
QString longTimeText(QTime time);    // h:mm:ss AM/PM, "2:05:09 PM"
// Short date and long time; the date is left out for day 0, else the time at midnight.
QString generalDateText(const QDateTime& value);

}  // namespace qx::vb::detail
