#pragma once
// The Matrix menu (popup tool "id_Matrix", tools QXIDM_364 to QXIDM_393) over the matrix
// control hosted by the active child window (gActiveMatrixForm): showing and hiding the menu,
// the tools' check marks and enabled states from the control's properties, and each tool
// carried out by calling a member of the control by name (AddRow, ColumnTitleOrientation ...).
#include <QString>

namespace qx::main {

class QXToolbar;
class QXToolbarTool;

// The first and last numbers of the Matrix tools.
inline constexpr qint32 kFirstMatrixTool = 364;
inline constexpr qint32 kLastMatrixTool = 393;

// True when the leading number of the tool's name from its seventh character on lies from 364
// to 393 (a name without one reads 0). The toolbar is not used.
bool IsToolIdInRange(QXToolbar* toolbar, QXToolbarTool* tool);

// Carries a Matrix tool out on the control; nothing while no matrix control is set. Errors of
// the control's members and of the tool lookups reach the caller. Tools 370, 371 and 376 tell
// the user that the command is not available in this build; 383 closes the active child window.
void RunMatrixCommand(QXToolbar* toolbar, QXToolbarTool* tool);

// Refreshes the Matrix tools from the control: the child window's caption from MatrixTitle,
// the check marks of the title orientation, alignment and cell options, the enabled states of
// the save, add and option tools. The first error ends it without raising gMenusDirty (tools
// already changed keep their new state); otherwise gMenusDirty is raised.
void UpdateMatrixToolStates(QXToolbar* toolbar);

// Shows or hides the Matrix menu: nothing when "id_Matrix" is already visible as asked;
// otherwise the Matrix tools that exist and "id_Matrix" are marked enabled (or disabled), the
// popup's visibility is set and the toolbar's layout recalculated.
void EnableMatrixTools(QXToolbar* toolbar, bool visible);

// Marks QXIDM_10009 and then QXIDM_10008 enabled (a tool that is not there is left out).
void EnableMatrixViewTools(QXToolbar* toolbar);

}  // namespace qx::main
