#pragma once
// Tool states that follow the open encyclopedia. The tools are not changed here: requests are
// recorded through the command handlers' ShowTool and EnableTool (EngineCalls), which the
// pending tool updates carry out.
namespace qx::main {

// Shows or hides QXIDM_421, then enables or disables it.
void UpdateTool421State(bool enable, bool visible);

}  // namespace qx::main
