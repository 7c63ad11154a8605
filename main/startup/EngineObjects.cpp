/*
 * Creates the two engine objects from their class ids.
 */
#include "EngineObjects.h"

#include "ProgramState.h"

#include "ClassRegistry.h"

namespace qx::main {

qx::com::Ptr<qx::com::Object> NewImfEngine() { return qx::com::createObject(QString::fromLatin1(kImfEngineClassId)); }

qx::com::Ptr<qx::com::Object> NewServicesEngine() {
  return qx::com::createObject(QString::fromLatin1(kServicesEngineClassId));
}

// Stores the engine on first use; later callers share it until gServicesEngine is cleared, after
// which a new one is made.
qx::com::Ptr<qx::com::Object> EnsureServicesEngine() {
  ProgramState& s = state();
  if (!s.gServicesEngine) s.gServicesEngine = NewServicesEngine();
  return s.gServicesEngine;
}

}  // namespace qx::main
