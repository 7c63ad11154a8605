#pragma once
// The reduced shell's own forms of four routines of the menu building and the command handlers.
// Each keeps the name and arguments of the main program's routine; there is no engine to ask,
// no search history and no text-direction tools.
#include <QString>

namespace qx::main {
class QXToolbar;
}

namespace qx::main::reduced {

// The pending update flags of every tool of the main toolbar, applied in one pass from the last
// tool to the first: enable/disable, check/uncheck, show/hide (a hide takes the tool out of the
// bands). A tool that a pair turned on is asked about again (GetCommandState), and since nothing
// answers in this shell, every such tool but a macro tool ends the pass disabled and hidden.
// Then the window-list tools are enabled (those the toolbar holds) and the toolbar redrawn.
// Nothing pending (neither gMenusDirty nor gMenusDue): only the flags are cleared. gMenusDirty,
// gMenusDue, gMenusDelayed and gMenuUpdateBusy end cleared; an error of a tool's call reaches
// the caller and leaves the first three as they were (the in-update flag is cleared all the
// same, so that the tick is not held for good).
void ApplyPendingToolUpdates();

// The search combo QXIDM_10036, when the toolbar has it: typed text taken again, its list empty,
// its text and tip the prompt (string 546). Any error ends it quietly.
void InitSearchTools(QXToolbar* toolbar);

// The Symbol Style band marked disabled, the matrix tools hidden and the matrix-view tools set.
void InitSymbolStyleBand(QXToolbar* toolbar);

// The user toolbar file: in the program's own folder, the same name as the main program's.
QString GetUserToolbarFile();

}  // namespace qx::main::reduced
