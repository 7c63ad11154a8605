#pragma once
// Tool states that follow the open encyclopedia. The tools are not changed here: requests are
// recorded through the command handlers' ShowTool and EnableTool (EngineCalls), which the
// pending tool updates carry out; the pass ends by raising gMenusDirty so that the main
// window's periodic tick applies them together.
#include "main/infrastructure/WorkspaceXml.h"

namespace qx::main {

// Recomputes the tools that depend on the open encyclopedia, its kind of repository, the
// classic explorer and its current tab, and the number of views explorers; the tools of the
// engine's menu commands follow the engine's state of each command (disabled when it has
// nothing to work on). Run at start-up and whenever an encyclopedia opens or closes. Keeps the
// encyclopedia's display name in gEncyDisplayName. Errors of the engine, the browser control or
// the tool requests pass to the caller; a failed connection-string query means no
// encyclopedia is open.
void UpdateEncyclopediaToolStates();

// UpdateTool421State (QXIDM_421) is declared with the workspace tools (WorkspaceXml.h).


// Enables QXIDM_10048 (the heat-map manager).
void UpdateTool10048State();

}  // namespace qx::main
