/*
 * Sorts tool ids and names by fixed inclusive ranges and a prefix; the classes overlap, as 35000
 * to 35002 count both as macro tools and as non-command ids.
 */
#include "main/commands/ToolIdClasses.h"

namespace qx::main {

bool IsMacroToolID(qint32 toolId) { return toolId >= 31000 && toolId <= 39000; }

bool IsInternalToolID(qint32 toolId) {
  return toolId == 299 || (toolId >= 11000 && toolId <= 13998) || (toolId >= 14000 && toolId <= 16998) ||
         (toolId >= 39001 && toolId <= 59998);
}

bool IsNonCommandToolID(qint32 toolId) {
  return toolId == -1 || toolId == 0 || toolId == 60001 || (toolId >= 35000 && toolId <= 35002);
}

bool IsColorTool(const QString& toolName) { return toolName.startsWith(QStringLiteral("COLOR_")); }

}  // namespace qx::main
