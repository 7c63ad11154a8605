#pragma once
// Finding bands and tools of the command bars, the caption keys of band and tool names, and the
// operations that set tool states on the controls at once rather than marking them
// (HideBandTools, RefreshPopupBandTools). The marking itself is in ToolStates.h, the tool-id
// classes in ToolIdClasses.h, the caption keys (NormaliseCaption, StripAccelerator,
// RemoveSubstring) in TextHelpers.h.
//
// Lookups walk their collection by position from 0, compare exactly (case-sensitive) and stop
// at the first match; they answer -1, "", False or null when nothing matches and let a failing
// collection call (a band position that is not there, a missing collection: error 91) reach
// the caller. None of them marks a tool or raises gMenusDirty.
#include "main/infrastructure/TextHelpers.h"

#include "platform/com/Object.h"

#include <QString>

namespace qx::main {

class QXToolbar;
class QXToolbarBand;
class QXToolbarBands;
class QXToolbarTool;
class QXToolbarTools;

// Position of the first band named so that is a toolbar or a popup band; the menu bar is never
// found, whatever its name. -1 when none.
qint32 FindMenuBandIndex(QXToolbar* toolbar, const QString& bandName);
// Name of the first tool of the band at that position (or of the toolbar's main tools) whose
// Caption equals the caption; "" for an empty caption or no match.
QString GetToolNameByCaption(QXToolbar* toolbar, qint32 bandIndex, const QString& caption);
QString GetToolNameByCaptionInTools(QXToolbar* toolbar, const QString& caption);
// Text of the item at that position of an engine menu; "" for an item without text, a position
// past the end or a bad handle.
QString GetMenuItemText(qint32 menu, qint32 position);
// Position of the first tool with that name / toolID; -1 when none.
qint32 FindToolIndexByName(QXToolbarTools* tools, const QString& name);
qint32 FindToolIndexByID(QXToolbarTools* tools, qint32 id);
// True when the collection gives a tool for that name (its own lookup by name).
bool ToolExists(QXToolbarTools* tools, const QString& name);
// True when the main window's main tools hold a tool of that name; it is then put into *tool
// when one is passed. False leaves *tool as it was.
bool GetTool(const QString& name, qx::com::Ptr<QXToolbarTool>* tool = nullptr);
// True when a band of the collection is named so.
bool BandExists(QXToolbarBands* bands, const QString& name);
// True for the two context bands "id_SYMCONTEXT" and "id_DGMCONTEXT".
bool IsContextMenuBand(const QString& bandName);

// Removes the tool with that id from the collection, with the main window's SQXtbUpdating set
// meanwhile (tool clicks ignored). 0 when removed; -1 on any error (no tool with the id
// included), after the log line "Error removing menu ID by Tool ID - <id>". SQXtbUpdating is
// False afterwards on every way out.
qint32 RemoveToolByID(QXToolbarTools* tools, qint32 id);

// Hides the tools of every band but the main-menu band (string 55910), on the controls at once
// and without any update bit: a tool without a main tool is hidden; a tool shown in the loaded
// layout (0x100) is shown; any other is hidden, except macro tools with keepMacroTools (left
// as they are); without keepMacroTools a macro tool's category is emptied too.
void HideBandTools(bool keepMacroTools);

// stopAtFirst False (refresh mode, as the popup-open handler calls it): with gMenuUpdateBusy
// held, brings the tools of the band up to date at once: a popup tool is enabled (EnableToolNow)
// exactly when its sub-band, at any depth, holds a plain tool that is enabled and visible once
// refreshed for the active child; plain tools are refreshed for the active child. stopAtFirst
// True (query mode): True when the band or one below it holds such a tool. Any error ends the
// walk quietly; gMenuUpdateBusy is False afterwards in refresh mode, whatever happened.
bool RefreshPopupBandTools(QXToolbarBand* band, bool stopAtFirst);

// The refresh of one plain tool for the active child window that RefreshPopupBandTools runs
// (RefreshActiveChildTools of the command handlers); until one is installed a tool keeps its
// state. Returns the one installed before.
using ActiveChildToolRefresh = void (*)(QXToolbarTool* tool);
ActiveChildToolRefresh setActiveChildToolRefresh(ActiveChildToolRefresh refresh);

}  // namespace qx::main
