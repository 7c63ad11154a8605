// The Diagram class as the Encyclopedia and QXObjects create it by ProgID (the class lies in an
// area above the object model). This file is part of the program itself and of the tests that
// create the class by ProgID, so that the linker keeps the registration.
#include "main/diagram/Diagram.h"

#include "platform/com/ClassRegistry.h"

namespace qx::main {

QX_REGISTER_CLASS(Diagram, "QXModeler.Diagram", "{22D7483C-728F-11D3-A70F-00C0F010774D}")

}  // namespace qx::main
