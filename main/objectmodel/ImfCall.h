#pragma once
// Calls of the object model's wrappers on the program's IMF engine object (gImfEngine), by
// member name with every argument by reference, as the engine's members take them.
#include "main/infrastructure/ProgramState.h"

#include "platform/com/Dispatch.h"

#include <QVariantList>

namespace qx::main {

// The engine's result code; outputs land in args. Raises 91 while there is no engine object.
inline qint32 ImfCall(const char* member, QVariantList& args) {
  return qx::com::call(state().gImfEngine, member, args).toInt();
}

}  // namespace qx::main
