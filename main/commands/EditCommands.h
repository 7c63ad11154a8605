#pragma once
// The edit tools of the main window on an editor control hosted by the active child window
// (gActiveEditorChild): their enabled states come from the control, a click becomes one of the
// control's named commands. The control is reached only by member name: IsDirty,
// IsNamedCommandEnabled(name), ExecuteNamedCommand(name) and SaveQXDiagram().
#include <QString>

namespace qx::main {

class QXToolbar;
class QXToolbarTool;

// The command name of an edit tool ("Cut" for QXIDM_83 ...), "" for a tool without one.
QString EditCommandName(const QString& toolName);

// Marks the enabled states of the edit tools from the control (QXIDM_157 from IsDirty,
// QXIDM_259 enabled, QXIDM_328 disabled, the others from IsNamedCommandEnabled). Nothing
// unless active is True and an editor control is set. Errors are passed over step by step: a
// failing member leaves its tool as it was and the next tool is marked.
void UpdateEditToolStates(QXToolbar* toolbar, bool active);

// True when an editor control is set and the tool is one of the nine edit tools (QXIDM_259,
// which stays with the program's own command, is not one).
bool IsEditCommand(QXToolbar* toolbar, QXToolbarTool* tool);

// Carries an edit tool out on the control: QXIDM_157 saves (SaveQXDiagram, whose errors are
// ignored), the others run their named command (whose errors reach the caller). QXIDM_328 and
// any other name do nothing, as does a click while no editor control is set.
void RunEditCommand(QXToolbar* toolbar, QXToolbarTool* tool);

}  // namespace qx::main
