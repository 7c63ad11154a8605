// The output window's class as automation clients and the program create it, by ProgID. This
// file is part of the program itself (and of the tests that create the class by ProgID): a
// registration in a library member that nothing calls would be left out by the linker.
#include "main/display/QXDisplay.h"

#include "platform/com/ClassRegistry.h"

namespace qx::main {

QX_REGISTER_CLASS(QXDisplay, "QXModeler.QXDisplay", "{F1D890E1-2984-11D3-A9A4-004095D1A003}")

}  // namespace qx::main
