#pragma once
// The one time source for dates the engine writes (stored files now; items and history later).
// Tests replace it to get fixed, known dates.
#include <QDateTime>

#include <functional>

namespace qx::engine {

// Current local date and time, from the system clock unless a test clock is set.
QDateTime now();

// Replaces the clock; an empty function restores the system clock.
void setClockForTesting(std::function<QDateTime()> clock);

}  // namespace qx::engine
