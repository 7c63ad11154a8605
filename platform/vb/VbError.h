#pragma once
// VB run-time errors raised by the functions of this layer (5 invalid procedure call,
// 6 overflow, 9 subscript out of range, 13 type mismatch, 94 invalid use of Null) are
// ComErrors with VB's number and standard text.
#include "platform/com/ComError.h"

namespace qx::vb {

// Throws qx::com::ComError with the number and VB's standard text for it.
[[noreturn]] void raiseVbError(int number);

}  // namespace qx::vb
