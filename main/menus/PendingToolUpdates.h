#pragma once
// The pending-update pass of the command bars. Tool-state wishes are marked on the tools
// (ToolStates.h) and applied here in one pass: from the main window's 50 ms tick once the marks
// have settled (ProcessMenuTimer), or at once when a caller needs the menus up to date.
//
// ProcessMenuTimer: nothing while gMenuUpdateBusy or gEngineInDiagramLogic is set; new marks
// (gMenusDirty) become due (gMenusDue) on one tick; an engine busy notification (gMenusDelayed)
// holds the next tick; the first later tick runs ApplyPendingToolUpdates.
//
// ApplyPendingToolUpdates: with something dirty or due, lays the command bars out, refreshes
// the Symbol Style, matrix and edit tools through the command handlers (the matrix and edit
// refreshes learn whether the active child hosts a matrix or an editor), applies the pending
// pairs of every tool of the main collection (enable/disable, check/uncheck, show/hide: a hide
// goes through RemoveToolFromBands), asks the engine again about every tool a pair turned on
// (disabling or hiding it when the engine says so), enables the window-list tools, hides the
// "Draw" band when it holds two tools or fewer and resumes the command bars' redraw. It always
// ends with gMenusDue, gMenusDirty, gMenusDelayed and gMenuUpdateBusy cleared, also when a
// step fails (the error then reaches the caller).
#include <QString>

namespace qx::main {

class QXToolbar;

void ApplyPendingToolUpdates();
// pass: the update pass the tick runs (a shell variant's own).
void ProcessMenuTimer(void (*pass)() = ApplyPendingToolUpdates);
// For a pass wanted at once (PromptToolPass.h): false while a pass runs, the engine is in its
// diagram logic or an engine busy notification holds the marks; else new marks become due as
// a tick would make them, and true when marks are due (the next tick runs the pass).
bool MarksReadyForPromptPass();
// After an encyclopedia or workspace opened: tools with a read-only rule that the engine's
// menu lists and does not gray are marked for enabling and showing, and every tool is marked
// for verification with the engine.
void UpdateReadOnlyToolStates();

// Takes the tool of that name out of the command bars. Draw tools (names the draw-menu
// machinery registered, or internal ids) are removed from the draw bands (those it registered,
// "id_Draw", "id_DrawLine", "id_DrawNode", the draw toolbox band, "TB_" sub-bands) and disabled
// in other bands; taking one out of a "TB_" sub-band also drops its gDrawToolIds entry (unless
// keepDrawKeys), and a sub-band left empty goes with its popup tool. Other tools are hidden in
// every band (removed with remove True, and always for "TB_" tools). In the main collection a
// "TB_" tool or registered draw popup is removed with its band; an internal tool is removed (or
// only marked disabled when its category is the text of string 431); any other tool is hidden.
// Its pending hide and show marks are cleared. Errors end it quietly; gMenuUpdateBusy is
// cleared and gMenusDirty raised in every case.
void RemoveToolFromBands(QXToolbar* toolbar, const QString& toolName, bool remove, bool keepDrawKeys);

}  // namespace qx::main
