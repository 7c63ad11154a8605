#pragma once
// The high-resolution performance counter: a monotonic count and its frequency in counts per
// second. Tests may put a counter of their own in place of the system's to step time by hand.
#include "platform/win/WinTypes.h"

#include <QtGlobal>

#include <functional>

namespace qx::win {

// The current count; always succeeds.
BOOL QueryPerformanceCounter(qint64* count);
// Counts per second; always succeeds.
BOOL QueryPerformanceFrequency(qint64* frequency);

// Replaces the counter (counts and their frequency) until called with an empty function,
// which restores the system's monotonic clock.
void setPerformanceCounterForTesting(std::function<qint64()> counter, qint64 frequency = 0);

}  // namespace qx::win
