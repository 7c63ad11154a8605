#pragma once
// The bands that follow the diagram and encyclopedia in use, and the tool states before the
// engine has reported any.
//
// The Modes band "id_Modes" (combo QXIDM_10051, tool QXIDM_10052) offers the modes of the
// current diagram's type: the values of the first metamodel property of the type marked as its
// mode property. The mode last chosen for a type is kept in the settings (main section, key
// "DiagramMode" + type). The change-management band "id_OSLCCMMangament" (combo QXIDM_10053,
// tools QXIDM_10054 to 10056) offers the change-request tools that fit how the open
// encyclopedia stores change-request references.
//
// The open encyclopedia's diagrams and their metamodel are read through MenuDiagramCalls.h. Tool states are only marked (ToolStates.h); the menu timer applies them.
#include <QString>

namespace qx::main {

// Refills the mode combo from the current diagram's mode property and shows the Modes band
// (disabled for a read-only diagram); a type without modes hides it. The combo shows the mode
// the diagram keeps, else the one stored for its type. Nothing without an open encyclopedia or
// current diagram; a mode property without a value list leaves the band alone.
void UpdateModesMenu();
// Sets the mode combo's text to the mode stored for the diagram type, or to defaultMode when
// none is stored.
void SelectMode(qint16 diagramType, const QString& defaultMode);
// When the current diagram is of that type and kept in one of its modes, the mode combo shows
// that mode; otherwise it is left as it is. Never fails.
void ShowCurrentDiagramMode(qint32 diagramType);
// The mode combo's text; empty without the combo. Never fails.
QString GetSelectedModeText();
// The type (QXType) of the encyclopedia's active diagram; 0 without one. Never fails.
qint32 GetActiveDiagramType();
// Shows or hides the change-management tools. In plain-text mode (the encyclopedia stores
// change-request references as plain text) show is set to True. With reset the combo is
// emptied, and with show as well the active change request is cleared.
void UpdateChangeManagementMenu(bool& show, bool& reset);
// With False empties the mode combo; shows or hides the Modes band and marks its two tools.
void ShowModesMenu(bool enable);
// Marks the diagram-only tools (internal tools, zoom and diagram commands, the Symbol Style
// toolbar, the colour pickers, the Draw pop-up) for enabling or disabling; with False also
// marks the diagram-only commands disabled and hides the Modes band. A True never enables the
// diagram-only commands nor shows the Modes band.
void SetInitialToolStates(bool enable);

}  // namespace qx::main
