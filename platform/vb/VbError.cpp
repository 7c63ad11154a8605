/*
 * Turns a VB error number into a thrown ComError.
 */
#include "platform/vb/VbError.h"

namespace qx::vb {

void raiseVbError(int number) { throw qx::com::ComError(number); }

}  // namespace qx::vb
