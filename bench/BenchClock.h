#pragma once
// Processor time of the calling thread: on a machine shared with other work, the two sides of
// a comparison are held to the time they ran rather than the time they waited.
#include <QtGlobal>

#include <ctime>

namespace qx::bench {

// Processor time of this thread (user and system) in nanoseconds.
inline qint64 threadNanos() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace qx::bench
