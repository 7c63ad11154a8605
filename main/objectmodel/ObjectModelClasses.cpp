// The object model's classes as automation clients create them, by ProgID. This file is part of
// the program itself (and of the tests that create the classes by ProgID), not of the qxmain
// library: a registration in a library member that nothing calls would be left out by the
// linker.
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Dizuv.h"
#include "main/objectmodel/QXUI.h"

#include "platform/com/ClassRegistry.h"

namespace qx::main {

QX_REGISTER_CLASS(Application, "QXModeler.Application")
QX_REGISTER_CLASS(QXUI, "qxmodeler.QXUI")
QX_REGISTER_CLASS(Dizuv, "QXModeler.Dizuv")

}  // namespace qx::main
