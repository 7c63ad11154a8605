// The history filter class as automation clients and macros create it, by ProgID or class id.
// This file is part of the program itself (and of the tests that create the class by ProgID):
// a registration in a library member that nothing calls would be left out by the linker.
#include "main/history/HistoryFilter.h"

#include "platform/com/ClassRegistry.h"

namespace qx::main {

QX_REGISTER_CLASS(HistoryFilter, "QXModeler.HistoryFilter", "{C4069CF3-F743-4186-936F-BCE2571BB36A}")

}  // namespace qx::main
