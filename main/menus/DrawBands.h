#pragma once
// The draw toolbox and the Draw popups: the engine fills its Draw popup item by item, and the
// append callback (MenuCallbacks.h) hands each draw item to these routines, which keep the
// toolbox band "Draw" (gDrawToolbarBand) and the draw popup bands in order. A command with the
// stereotype mark is a variant of the command before it: the two are grouped under a split
// popup tool and its sub-band, both named "TB_" + diagram type + mode text + "TB_" + the
// group's top command id. With draw-menu caching on, the Draw popup of the menus is switched
// to a band of its own per diagram type and mode ("id_Draw" + type + mode).
//
// The build state lives in drawMenuState() (DrawMenuState.h); the diagram type and mode text
// come from GetActiveDiagramType and GetSelectedModeText. Errors reach the caller unless a
// routine says otherwise (the engine menu callbacks log them).
#include <QString>
#include <QtGlobal>

namespace qx::main {

// Once after start-up or RestoreDrawMenus: makes the toolbox band when it is missing, shows
// it as gShowDrawToolbox says, and sets the initial tool states for a diagram.
void CreateDrawBands();
// Opens a stereotype group in the band around gDrawTopTool (nothing while one is open): its
// sub-band holds the top tool, and the group's split popup takes the top tool's place.
void CreateDrawSubband(const QString& bandName, bool checked);
// Puts one draw command into the band: with newGroup into the open (or a new) group's
// sub-band; an internal draw command in front of the band's regular tools, closing any group.
// A draw popup waiting for its picture takes its first sub-tool's picture and the group's
// command afterwards. The fourth argument is not used.
void RebuildDrawMenu(const QString& bandName, qint32 commandId, bool checked, bool unused, bool newGroup);
// With caching on, switches the Draw popup of the menus to the per-type band "id_Draw" + type +
// mode (made on first use); quiet on errors.
void SetDrawMenuCaption(qint32 diagramType, const QString& modeText);
// Switches back to the plain "id_Draw" popup; nothing while it is in use. Quiet on errors.
void RefreshDrawBand();
// While the draw bands are built: puts them back into their state at encyclopedia open (with
// caching off the cache and the stereotype keys go too). SQXtbUpdating is held meanwhile and
// cleared on every way out.
void RestoreDrawMenus();
void ResetDrawMenus();
// Removes the tools of the custom category (string 431) from the main collection.
void ClearDrawMenuTools();

}  // namespace qx::main
