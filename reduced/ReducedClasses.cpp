// The reduced shell's creatable class, registered when the program loads (compiled into the
// program, not into its library, so that the linker keeps it).
#include "reduced/ReducedApplication.h"

#include "platform/com/ClassRegistry.h"

namespace qx::main::reduced {

QX_REGISTER_CLASS(Application, "QXModeler.Application", kApplicationClassId)

}  // namespace qx::main::reduced
