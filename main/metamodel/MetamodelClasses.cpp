// The metamodel's class as the program creates it by ProgID: the Encyclopedia makes its
// MetaModel this way, since the metamodel lies in an area above the object model. This file is
// part of the program itself (and of the tests that create the class by ProgID), not of the
// qxmain library, so that the linker keeps the registration.
#include "main/metamodel/MetaModel.h"

#include "platform/com/ClassRegistry.h"

namespace qx::main {

QX_REGISTER_CLASS(MetaModel, "QXModeler.MetaModel")

}  // namespace qx::main
