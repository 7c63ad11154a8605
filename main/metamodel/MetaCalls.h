#pragma once
// The metamodel objects' calls on the main module's engine objects: the IMF engine (ImfCall
// of the object model) and the services engine, by member name with every argument by
// reference; outputs land in args.
#include "main/infrastructure/ProgramState.h"
#include "main/objectmodel/ImfCall.h"

#include "platform/com/Dispatch.h"

#include <QVariantList>

namespace qx::main {

// The services engine's result; raises 91 while there is no services engine object.
inline qint32 ServicesCall(const char* member, QVariantList& args) {
  return qx::com::call(state().gServicesEngine, member, args).toInt();
}

}  // namespace qx::main
