// The metamodel's classes as the program and clients create them by ProgID: the Encyclopedia
// makes its MetaModel this way, since the metamodel lies in an area above the object model;
// clients may create (empty) value lists, pages and groups. This file is
// part of the program itself (and of the tests that create the class by ProgID), not of the
// qxmain library, so that the linker keeps the registration.
#include "main/metamodel/MetaGroup.h"
#include "main/metamodel/MetaList.h"
#include "main/metamodel/MetaModel.h"
#include "main/metamodel/MetaPage.h"

#include "platform/com/ClassRegistry.h"

namespace qx::main {

QX_REGISTER_CLASS(MetaModel, "QXModeler.MetaModel")
QX_REGISTER_CLASS(MetaList, "QXModeler.MetaList", "{8396CD28-424E-4D38-B871-71EB757D6631}")
QX_REGISTER_CLASS(MetaPage, "QXModeler.MetaPage", "{4A395EA1-20C0-415C-A06F-4C7FD884785F}")
QX_REGISTER_CLASS(MetaGroup, "QXModeler.MetaGroup")

}  // namespace qx::main
