#pragma once
// Helpers shared by the tests of the VB runtime: the VB error number a call raises.
#include "testsupport/ComErrors.h"
#include "platform/vb/VbError.h"

namespace qx::vb::test {

using qx::test::errorOf;

}  // namespace qx::vb::test
