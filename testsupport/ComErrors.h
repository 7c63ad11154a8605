#pragma once
// The COM error a call raises, for the tests of every layer and library that raise them.
#include "platform/com/ComError.h"

#include <QString>

#include <functional>

namespace qx::test {

// The number of the error `f` raises (0 when it returns normally); its source and description
// go to the optional outputs.
inline int errorOf(const std::function<void()>& f, QString* source = nullptr, QString* description = nullptr) {
  try {
    f();
  } catch (const qx::com::ComError& e) {
    if (source) *source = e.source();
    if (description) *description = e.description();
    return e.number();
  }
  return 0;
}

}  // namespace qx::test
