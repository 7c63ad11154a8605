// The conversion dialogs as the object model creates them, by ProgID. This file is part of the
// program itself (and of the tests that create the classes by ProgID): a registration in a
// library member that nothing calls would be left out by the linker.
#include "main/links/FConversion.h"

#include "platform/com/ClassRegistry.h"

namespace qx::main {

QX_REGISTER_CLASS(FLibNetConversion, "qxmodeler.FLibNetConversion")
QX_REGISTER_CLASS(FOraEntityXmlConversion, "qxmodeler.FOraEntityXmlConversion")

}  // namespace qx::main
