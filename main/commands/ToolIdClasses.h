#pragma once
// Classes of tool ids and tool names, by the ranges of the program's tool-id scheme:
//   macro tools           31000 to 39000
//   ids the shell gives   299, 11000 to 13998, 14000 to 16998, 39001 to 59998
//   no engine command     -1, 0, 60001, 35000 to 35002
// and colour-picker tools by their name prefix "COLOR_" (case-sensitive).
#include <QString>

namespace qx::main {

bool IsMacroToolID(qint32 toolId);
bool IsInternalToolID(qint32 toolId);
bool IsNonCommandToolID(qint32 toolId);
bool IsColorTool(const QString& toolName);

}  // namespace qx::main
