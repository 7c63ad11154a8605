// The Symbol class as the Diagram and QXObjects create it by ProgID. This file is part of the
// program itself and of the tests that create the class by ProgID, so that the linker keeps
// the registration.
#include "main/diagram/Symbol.h"

#include "platform/com/ClassRegistry.h"

namespace qx::main {

QX_REGISTER_CLASS(Symbol, "QXModeler.Symbol")

}  // namespace qx::main
