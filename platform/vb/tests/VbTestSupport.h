#pragma once
// Helpers shared by the tests of the VB runtime: the VB error number a call raises.
#include "VbError.h"

#include <functional>

namespace qx::vb::test {

// The number of the error that `call` raises, or 0 when it returns normally.
inline int errorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const qx::com::ComError& e) {
    return e.number();
  }
  return 0;
}

}  // namespace qx::vb::test
