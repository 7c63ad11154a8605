#pragma once
// The menu module's program-wide state: the engine's main menu, the draw bands, the pending
// tool updates, what the engine's menu callbacks appended and the open encyclopedia's name in
// the menus. One instance per process, reached through menusState(); it is put back to empty
// with the program state (resetProgramState).
#include <QSet>
#include <QString>
#include <QtGlobal>

namespace qx::main {

struct MenusState {
  qint32 gEngineMainMenu = 0;  // the engine's main-menu handle

  // ---- draw bands (DrawBands.h, DrawMenuCache.h)
  bool gShowDrawToolbox = false;   // Draw toolbox band shown
  bool gDrawBandsCreated = false;  // draw bands built
  QString gDrawToolbarBand;        // "Draw"
  QString gDrawMenuBand;           // "id_Draw" or "id_Draw" + type + mode
  bool gCacheDrawMenus = false;    // the menu module caches each diagram type's draw menu

  // ---- pending tool updates (PendingToolUpdates.h)
  bool gMenusDue = false;
  bool gMenusDelayed = false;
  bool gEngineInDiagramLogic = false;
  bool gSymbolStyleRefreshDue = false;
  bool gContextMenuShowing = false;

  // ---- the engine's menu callbacks (MenuCallbacks.h)
  bool gAuditIDSeen = false;     // the engine has reported the user's audit id (macro commands)
  QSet<QString> AppendedTools;   // tools appended by the engine's menu callbacks, by name
  QString gEncyDisplayName;      // display name of the open encyclopedia ("" when none)
};

// The one instance.
MenusState& menusState();

}  // namespace qx::main
