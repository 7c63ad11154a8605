/*
 * Queues two requests for one toolbar tool, its visibility first and its enabled state second.
 */
#include "EncyToolStates.h"

#include "EngineCalls.h"

#include <QString>

namespace qx::main {

void UpdateTool421State(bool enable, bool visible) {
  EngineCalls& calls = engineCalls();
  calls.ShowTool(QStringLiteral("QXIDM_421"), visible);
  calls.EnableTool(QStringLiteral("QXIDM_421"), enable);
}

}  // namespace qx::main
