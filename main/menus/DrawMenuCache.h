#pragma once
// The draw menus kept per diagram type and mode. The engine hands a finished Draw menu to the
// shell (QXUI.StoreDrawMenuForDiagram) and asks for it again when a diagram of the same type
// and mode becomes active (QXUI.RestoreDrawMenuForDiagram): the shell keeps the engine's menu
// handle, its diagram-type XML and copies of the draw bands, and swaps them back into the
// command bars. Caching is on while gCacheDrawMenus is set (read at encyclopedia open).
//
// Ownership: StoreDrawMenu answers True exactly when a DrawMenu now holds the handle and the
// XML given; the shell then destroys the menu (DestroyMenu) and releases the XML (qxdesign's
// ReleaseDiagramTypeXML) once, in ClearDrawMenuCache. On False the engine keeps its own copy.
//
// The backup bands (band name + "Backup") hold the draw bands as they were when the
// encyclopedia was opened; RestoreDrawMenus (DrawBands.h) puts them back.
#include "platform/com/Dictionary.h"
#include "platform/com/Object.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace qx::main {

class QXToolbarBand;

// One cached draw menu.
struct DrawMenu {
  qx::com::Ptr<QXToolbarBand> DrawMenuBand;     // the per-type popup band "id_Draw" + type + mode
  qx::com::Ptr<QXToolbarBand> DrawToolbarBand;  // copy of the toolbox band
  qx::com::Ptr<QXToolbarBand> DrawLineBand;     // copy of "id_DrawLine"
  qx::com::Ptr<QXToolbarBand> DrawNodeBand;     // copy of "id_DrawNode"
  qint32 MenuHandle = 0;                        // the engine's menu
  qx::com::Ptr<qx::com::Dictionary> ToolIds;    // gDrawToolIds at store time
  qint32 DiagramTypeXml = 0;                    // the engine library's XML handle
};

// The cache: key "id_Draw" + type + mode, in the order stored.
using DrawMenuCache = std::vector<std::pair<QString, std::shared_ptr<DrawMenu>>>;
DrawMenuCache& drawMenuCache();
// The stored entry of the key; null when none.
std::shared_ptr<DrawMenu> cachedDrawMenu(const QString& key);

// Keeps the engine's draw menu of the type and mode (see above). False with caching off, when
// there is no per-type popup band, when the key is stored already and on any error.
bool StoreDrawMenu(qint32 diagramType, const QString& modeText, qint32 menuHandle, qint32 diagramTypeXml);
// menuHandle 0 asks for the stored handle and XML only; any other value also swaps the stored
// bands in, re-links the group popups to their first command and unchecks the live draw bands.
// False when nothing is stored for the key (or caching is off for a handle-0 request).
bool RestoreDrawMenu(qint32 diagramType, const QString& modeText, qint32& menuHandle, qint32& diagramTypeXml);
// Fills the band's backup (made hidden and fixed on first use) with the band's tools.
void BackupBand(const QString& bandName);
void RestoreBandFromBackup(const QString& bandName);
// Takes the group popups and sub-bands of the keys out of the command bars.
void RemoveDrawSubBands(qx::com::Dictionary* toolIds);
// Destroys every cached menu, releases every XML once, takes the cached and draw-made bands
// and the draw tools out and leaves the cache, gDrawBandNames and gDrawToolIds empty.
// gMenuUpdateBusy and SQXtbUpdating are held meanwhile and cleared on every way out.
void ClearDrawMenuCache();

// How cached menus are given back: the engine library's release of an XML handle and the
// menu destruction. Tests may replace the release (null: the engine library's).
using DiagramTypeXmlRelease = std::function<void(qint32)>;
DiagramTypeXmlRelease setDiagramTypeXmlRelease(DiagramTypeXmlRelease release);

}  // namespace qx::main
