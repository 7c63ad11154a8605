/*
 * Converts between QDateTime and OLE dates, which count days from 1899-12-30 with the time of day
 * as the fraction, and recognises numeric variants.
 */
#include "platform/com/Variant.h"

#include <cmath>

namespace qx::com {
namespace {
const QDate kOleEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
}  // namespace

double toOleDate(const QDateTime& dt) {
  const double days = double(kOleEpoch.daysTo(dt.date()));
  const double frac = dt.time().msecsSinceStartOfDay() / kMsPerDay;
  // The fraction is a magnitude even before the epoch: 1899-12-29 06:00 has days -1 and gives
  // -1.25, not -0.75.
  return days >= 0 ? days + frac : days - frac;
}

QDateTime fromOleDate(double d) {
  double whole = std::trunc(d);
  qint64 ms = std::llround(std::fabs(d - whole) * kMsPerDay);
  // 86400000 ms is no valid QTime, so the day carries away from zero: -1.9999999999 becomes day -2
  // at midnight.
  if (ms >= qint64(kMsPerDay)) {  // rounding reached the next day
    ms = 0;
    whole += d < 0 ? -1 : 1;
  }
  return QDateTime(kOleEpoch.addDays(qint64(whole)), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

bool isNumericVariant(const QVariant& v) {
  switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar: case QMetaType::Long: case QMetaType::ULong: case QMetaType::Double:
    case QMetaType::Float: case QMetaType::Bool:
      return true;
    default:
      return (v.metaType().flags() & QMetaType::IsEnumeration) != 0;
  }
}

}  // namespace qx::com
