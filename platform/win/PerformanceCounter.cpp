/*
 * Serves a count and its frequency, either from the steady clock in nanoseconds or from a
 * replacement counter kept with its frequency behind one mutex.
 */
#include "platform/win/PerformanceCounter.h"

#include <chrono>
#include <mutex>

namespace qx::win {
namespace {

struct CounterSource {
  std::mutex mutex;
  std::function<qint64()> counter;
  qint64 frequency = 0;
};

CounterSource& source() {
  static CounterSource s;
  return s;
}

constexpr qint64 kSystemFrequency = 1'000'000'000;  // nanoseconds of the steady clock

qint64 systemCount() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

BOOL QueryPerformanceCounter(qint64* count) {
  // The function is copied under the lock and called after its release, so a counter may itself
  // call these functions without deadlocking on the non-recursive mutex.
  std::function<qint64()> counter;
  {
    std::lock_guard lock(source().mutex);
    counter = source().counter;
  }
  if (count) *count = counter ? counter() : systemCount();
  return 1;
}

BOOL QueryPerformanceFrequency(qint64* frequency) {
  std::lock_guard lock(source().mutex);
  if (frequency) *frequency = source().counter ? source().frequency : kSystemFrequency;
  return 1;
}

void setPerformanceCounterForTesting(std::function<qint64()> counter, qint64 frequency) {
  std::lock_guard lock(source().mutex);
  source().counter = std::move(counter);
  // An empty function stores 0, which is not read while the system clock serves.
  source().frequency = source().counter ? frequency : 0;
}

}  // namespace qx::win
