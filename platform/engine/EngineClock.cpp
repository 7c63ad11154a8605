#include "platform/engine/EngineClock.h"

namespace qx::engine {
namespace {
std::function<QDateTime()>& clockFunction() {
  static std::function<QDateTime()> clock;
  return clock;
}

// The system clock as local time. Finding the local offset asks the time-zone database
// (a file check per call), so the offset is looked up once a second and the time carries it.
QDateTime systemNow() {
  static thread_local qint64 second = -1;
  static thread_local int offset = 0;
  const qint64 ms = QDateTime::currentMSecsSinceEpoch();
  if (ms / 1000 != second) {
    second = ms / 1000;
    offset = QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc();
  }
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, offset);
}
}  // namespace

QDateTime now() {
  const auto& clock = clockFunction();
  return clock ? clock() : systemNow();
}

void setClockForTesting(std::function<QDateTime()> clock) { clockFunction() = std::move(clock); }

}  // namespace qx::engine
