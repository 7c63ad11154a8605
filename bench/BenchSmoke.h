#pragma once
// The smoke run of the benchmarks: with QX_BENCH_SMOKE set (as CI sets it), every case runs
// once on a small set of data, so that a benchmark that fails or crashes is seen without
// spending the time a measurement needs. Cases with a fixed count, a minimum time or a large
// set of data take theirs through these.
#include <cstdint>
#include <cstdlib>

namespace qx::bench {

inline bool smokeRun() {
  static const bool on = [] {
    const char* v = std::getenv("QX_BENCH_SMOKE");
    return v && *v && *v != '0';
  }();
  return on;
}

// The iteration count of a case: `count`, or one in a smoke run.
inline std::int64_t iterations(std::int64_t count) { return smokeRun() ? 1 : count; }

// The minimum time of a case in seconds: `seconds`, or as little as one iteration takes.
inline double minTime(double seconds) { return smokeRun() ? 1e-9 : seconds; }

// The size of a case's data: `full`, or `smoke` in a smoke run.
inline int scaled(int full, int smoke) { return smokeRun() ? smoke : full; }

}  // namespace qx::bench
