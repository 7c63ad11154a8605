#include "EngineClock.h"

namespace qx::engine {
namespace {
std::function<QDateTime()>& clockFunction() {
  static std::function<QDateTime()> clock;
  return clock;
}
}  // namespace

QDateTime now() {
  const auto& clock = clockFunction();
  return clock ? clock() : QDateTime::currentDateTime();
}

void setClockForTesting(std::function<QDateTime()> clock) { clockFunction() = std::move(clock); }

}  // namespace qx::engine
