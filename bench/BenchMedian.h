#pragma once
// The median of a benchmark's turns (the upper one of an even count; 0 for none): the load of
// the machine shifts single turns, not the median.
#include <algorithm>
#include <vector>

namespace qx::bench {

inline double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

}  // namespace qx::bench
