// VB dates: serial numbers both ways, DateDiff counting boundaries, DateAdd at month ends,
// DateSerial roll-over, the date parts and the clock functions.
#include "platform/vb/DateTime.h"
#include "platform/vb/tests/VbTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qx::vb;
using qx::vb::test::errorOf;

namespace {

// Takes milliseconds as well, which the DateDiff rows need to set two times within parts of a
// second.
QDateTime dt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

}  // namespace

// Serial numbers count days from 30 December 1899, with the time as the fraction. Each row is
// checked in both directions, so the two functions must be inverses.
TEST(VbDateSerial, NumbersBothWays) {
  // Before day 0 the fraction is added to the size of the number and not to its value: 29 December
  // 1899 at 6:00 is -1.25, not -0.75. Code that simply adds days and fraction gets the last row
  // wrong as well: 1 January 100 at noon is -657434.5.
  const struct {
    QDateTime date;
    double serial;
  } cases[] = {
      {dt(1899, 12, 30), 0},        {dt(2024, 3, 5, 18, 0), 45356.75}, {dt(1899, 12, 29, 6, 0), -1.25},
      {dt(1900, 1, 1), 2},          {dt(9999, 12, 31), 2958465},        {dt(100, 1, 1), -657434},
      {dt(1899, 12, 30, 12), 0.5},  {dt(100, 1, 1, 12), -657434.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
    EXPECT_DOUBLE_EQ(dateSerialNumber(c.date), c.serial);
    EXPECT_EQ(dateFromSerialNumber(c.serial), c.date);
  }
  // An invalid QDateTime stands for the zero date.
  EXPECT_DOUBLE_EQ(dateSerialNumber(QDateTime()), 0);
  // A time just short of midnight rounds to the next day, not to 24:00.
  EXPECT_EQ(dateFromSerialNumber(1.99999999999), dt(1900, 1, 1));
  // One day past either end of the range, 1 January 100 to 31 December 9999, is an overflow.
  EXPECT_EQ(errorOf([] { dateFromSerialNumber(2958466); }), 6);
  EXPECT_EQ(errorOf([] { dateFromSerialNumber(-657435); }), 6);
}

// DateDiff counts the boundaries between two moments and not the time elapsed: 23:59 to 00:01 is
// one day, while 00:00 to 23:59 is none. Swapping the dates flips the sign, and the interval code
// ignores letter case.
TEST(VbDateDiff, CountsBoundariesCrossed) {
  // "w" and "ww" differ: "w" counts full spans of seven days, so 4 to 17 March (13 days) gives 1,
  // whereas "ww" counts the Sundays reached, so Saturday 9 to Sunday 10 March already gives 1. "y"
  // counts days just as "d" does; years are "yyyy".
  const struct {
    const char* interval;
    QDateTime from;
    QDateTime to;
    qint32 expected;
  } cases[] = {
      {"d", dt(2000, 1, 1, 23, 59), dt(2000, 1, 2, 0, 1), 1},
      {"d", dt(2000, 1, 2, 0, 1), dt(2000, 1, 1, 23, 59), -1},
      {"d", dt(2000, 1, 1, 0, 0), dt(2000, 1, 1, 23, 59), 0},
      {"D", dt(2024, 2, 21), dt(2024, 3, 5), 13},
      {"d", dt(1899, 12, 29, 12), dt(1899, 12, 30, 6), 1},
      {"y", dt(2000, 1, 1), dt(2000, 3, 1), 60},
      {"h", dt(2000, 1, 1, 1, 59), dt(2000, 1, 1, 2, 1), 1},
      {"h", dt(2000, 1, 1, 23, 0), dt(2000, 1, 2, 1, 0), 2},
      {"h", dt(2000, 1, 1, 1, 0), dt(2000, 1, 1, 1, 59), 0},
      {"n", dt(2000, 1, 1, 10, 0, 59), dt(2000, 1, 1, 10, 1, 0), 1},
      {"s", dt(2000, 1, 1, 10, 0, 0, 900), dt(2000, 1, 1, 10, 0, 1, 100), 1},
      {"s", dt(2000, 1, 1), dt(2000, 1, 2), 86400},
      {"yyyy", dt(2000, 12, 31), dt(2001, 1, 1), 1},
      {"yyyy", dt(2000, 1, 1), dt(2000, 12, 31), 0},
      {"m", dt(2000, 1, 31), dt(2000, 2, 1), 1},
      {"m", dt(2000, 3, 1), dt(1999, 12, 31), -3},
      {"q", dt(2000, 3, 31), dt(2000, 4, 1), 1},
      {"q", dt(2000, 1, 1), dt(2000, 3, 31), 0},
      {"w", dt(2024, 3, 4), dt(2024, 3, 17), 1},   // Monday to the Sunday 13 days later
      {"w", dt(2024, 3, 9), dt(2024, 3, 10), 0},
      {"w", dt(2024, 3, 18), dt(2024, 3, 4), -2},
      {"ww", dt(2024, 3, 9), dt(2024, 3, 10), 1},  // Saturday to Sunday crosses a week start
      {"ww", dt(2024, 3, 4), dt(2024, 3, 9), 0},
      {"ww", dt(2024, 3, 10), dt(2024, 3, 4), -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.interval) + " " + c.from.toString(Qt::ISODate).toStdString() + " " +
                 c.to.toString(Qt::ISODate).toStdString());
    EXPECT_EQ(DateDiff(QString::fromLatin1(c.interval), c.from, c.to), c.expected);
  }
  EXPECT_EQ(errorOf([] { DateDiff(QStringLiteral("x"), dt(2000, 1, 1), dt(2000, 1, 2)); }), 5);
  // The whole range spans 3615899 days, about 312 billion seconds, far more than the 32-bit result
  // can hold.
  EXPECT_EQ(errorOf([] { DateDiff(QStringLiteral("s"), dt(100, 1, 1), dt(9999, 12, 31)); }), 6);
}

// When the target month is too short, the day is cut to its last one: 31 January plus a month is
// 29 February in 2000 and 28 February in 2001. The time of day is kept.
TEST(VbDateAdd, IntervalsAndMonthEnds) {
  // "y" and "w" add single days like "d"; weeks need "ww". The last row steps back over day 0,
  // where the sign of the serial number changes, and must still land on 23:30 of the day before.
  const struct {
    const char* interval;
    int number;
    QDateTime date;
    QDateTime expected;
  } cases[] = {
      {"m", 1, dt(2000, 1, 31), dt(2000, 2, 29)},
      {"m", 1, dt(2001, 1, 31), dt(2001, 2, 28)},
      {"m", -2, dt(2000, 1, 15, 8), dt(1999, 11, 15, 8)},
      {"yyyy", 1, dt(2000, 2, 29), dt(2001, 2, 28)},
      {"q", 1, dt(2000, 11, 30), dt(2001, 2, 28)},
      {"d", -13, dt(2024, 3, 5), dt(2024, 2, 21)},
      {"y", 1, dt(2024, 12, 31), dt(2025, 1, 1)},
      {"w", 1, dt(2024, 3, 5), dt(2024, 3, 6)},
      {"ww", 2, dt(2024, 3, 5), dt(2024, 3, 19)},
      {"h", 25, dt(2024, 3, 5), dt(2024, 3, 6, 1)},
      {"n", -1, dt(2024, 3, 5), dt(2024, 3, 4, 23, 59)},
      {"s", 90, dt(2024, 3, 5, 23, 59), dt(2024, 3, 6, 0, 0, 30)},
      {"H", -1, dt(1899, 12, 30, 0, 30), dt(1899, 12, 29, 23, 30)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.interval) + " " + std::to_string(c.number));
    EXPECT_EQ(DateAdd(QString::fromLatin1(c.interval), c.number, c.date), c.expected);
  }
  // A result past the year 9999 is error 5 here, not the overflow that dateFromSerialNumber
  // raises.
  EXPECT_EQ(errorOf([] { DateAdd(QStringLiteral("m"), 1, dt(9999, 12, 15)); }), 5);
  // Two billion years still fit an int, but as months they would not; this must end in the error
  // and not in a wrapped date.
  EXPECT_EQ(errorOf([] { DateAdd(QStringLiteral("yyyy"), 2000000000, dt(2000, 1, 1)); }), 5);
  EXPECT_EQ(errorOf([] { DateAdd(QStringLiteral("x"), 1, dt(2000, 1, 1)); }), 5);
}

TEST(VbDateParts, SerialRollOverAndParts) {
  // Months and days outside their range roll over: day 0 of March is the last of February, day -1
  // of January is 30 December, and month -11 of 2024 is January 2023. Two-digit years follow the
  // same split as in CDate, 24 giving 2024 and 45 giving 1945.
  const struct {
    int y, m, d;
    QDateTime expected;
  } serials[] = {
      {2024, 13, 1, dt(2025, 1, 1)}, {2024, 3, 0, dt(2024, 2, 29)}, {24, 1, 1, dt(2024, 1, 1)},
      {45, 1, 1, dt(1945, 1, 1)},    {2024, 1, -1, dt(2023, 12, 30)}, {2024, 0, 1, dt(2023, 12, 1)},
      {2024, -11, 1, dt(2023, 1, 1)},
  };
  for (const auto& c : serials) {
    SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
    EXPECT_EQ(DateSerial(c.y, c.m, c.d), c.expected);
  }
  EXPECT_EQ(errorOf([] { DateSerial(10000, 1, 1); }), 5);

  const QDateTime t = dt(2024, 3, 5, 14, 5, 9);
  // Weekday numbers run from Sunday = 1, so this Tuesday is 3.
  EXPECT_EQ(QList<int>({Year(t), Month(t), Day(t), Hour(t), Minute(t), Second(t), Weekday(t)}),
            QList<int>({2024, 3, 5, 14, 5, 9, 3}));
  EXPECT_EQ(Weekday(dt(2024, 3, 10)), 1);  // Sunday
  EXPECT_EQ(Weekday(dt(2024, 3, 9)), 7);   // Saturday
  EXPECT_EQ(Year(QDateTime()), 1899);      // the zero date
}

// Runs against the real clock, so the checks allow for time passing between the calls.
TEST(VbClock, NowDateTimeAndTimer) {
  const QDateTime before = QDateTime::currentDateTime();
  const QDateTime now = Now(), today = Date(), time = Time();
  const double timer = Timer();
  EXPECT_EQ(now.time().msec(), 0);
  // Now drops the milliseconds and may therefore lie slightly before the earlier reading; hence
  // the absolute difference.
  EXPECT_LE(qAbs(now.secsTo(before)), 2);
  EXPECT_EQ(today.time(), QTime(0, 0));
  EXPECT_TRUE(today.date() == before.date() || today.date() == before.date().addDays(1));
  EXPECT_EQ(time.date(), QDate(1899, 12, 30));
  EXPECT_GE(timer, 0);
  EXPECT_LT(timer, 86400);
  // Timer and Time read the same clock, unless midnight passed in between.
  const double timeSeconds = time.time().msecsSinceStartOfDay() / 1000.0;
  // Timer is read after Time. If midnight falls between them, Time is close to 86400 seconds and
  // Timer close to 0, which the second condition accepts.
  EXPECT_TRUE(qAbs(timer - timeSeconds) < 2 || timer < 2);
}

TEST(VbClock, ATestClockDrivesNowAndDateUntilItIsRemoved) {
  // The 678 milliseconds are there to show that Now cuts to the whole second under a test clock
  // too.
  setClockForTesting([] { return QDateTime(QDate(2024, 3, 31), QTime(13, 4, 5, 678)); });
  const QDateTime now = Now(), today = Date();
  // An empty function brings back the real clock. The replacement outlives the call that set it,
  // so it is removed before the checks; tests that run later would otherwise see the fixed date.
  setClockForTesting({});
  EXPECT_EQ(now, dt(2024, 3, 31, 13, 4, 5));
  EXPECT_EQ(today, dt(2024, 3, 31));
  EXPECT_LE(qAbs(Now().secsTo(QDateTime::currentDateTime())), 2);
}
