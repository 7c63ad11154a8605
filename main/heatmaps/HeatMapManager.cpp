/*
 * Loads, focuses and closes the docked heat-map pane by driving the main window's docking system.
 * The pane's id is not stored: it is looked up by pane type each time it is needed. The flags
 * bDVMOpen and g_bHMPaneHide in the command-bar state carry the pane's condition between calls,
 * and showOrHide follows the second of them. FocusHeatMapManager and CloseHeatMapManager expect a
 * pane that LoadHeatMapManager has docked.
 */
#include "main/heatmaps/HeatMapManager.h"

#include "main/heatmaps/HeatMapLog.h"
#include "main/heatmaps/frmHMHost.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/display/DisplayCalls.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainStrings.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"

namespace qx::main::heatmaps {
namespace {

// Applies the remembered hidden state instead of forcing the pane open, so loading or focusing
// keeps a pane hidden while g_bHMPaneHide is set.
void showOrHide(QXDockSystem& dock) {
  const qint32 id = dock.FindLastPaneByType(kHeatMapPaneType);
  if (!commandBarsState().g_bHMPaneHide)
    dock.ShowPane(id);
  else
    dock.HidePane(id);
}

}  // namespace

HeatMapManagerState& heatMapManagerState() {
  static HeatMapManagerState s;
  return s;
}

void LoadHeatMapManager() {
  QXDockSystem& dock = *displayCalls().Dock();
  auto* host = new frmHMHost;
  commandBarsState().g_frmHMHost = host;
  WriteHeatMapLog(QStringLiteral("Loaded HMMgr"));
  dock.Dock(host, QXDOCKState_Right, kHeatMapPaneType, LocalString(kHeatMapPaneCaption), nullptr, true, true, 0);
  // Set after Dock has returned: if docking throws, the manager does not count as open.
  commandBarsState().bDVMOpen = true;
  WriteHeatMapLog(QStringLiteral("Showing the pane"));
  showOrHide(dock);
}

void FocusHeatMapManager() {
  WriteHeatMapLog(QStringLiteral("Already open, setting focus"));
  QXDockSystem& dock = *displayCalls().Dock();
  showOrHide(dock);
  // The shown manager takes the focus, as the log line says.
  if (commandBarsState().g_bHMPaneHide) return;
  if (QWidget* host = commandBarsState().g_frmHMHost.data()) host->setFocus(Qt::OtherFocusReason);
}

void CloseHeatMapManager() {
  try {
    QXDockSystem& dock = *displayCalls().Dock();
    // Looked up once, before closing, because both calls below need the same id.
    const qint32 id = dock.FindLastPaneByType(kHeatMapPaneType);
    WriteHeatMapLog(QStringLiteral("Closing DVM"));
    dock.ClosePane(id);
    dock.DestroyPaneByID(id);
    // Reached only when closing and destroying both succeeded; a ComError skips both flags.
    commandBarsState().bDVMOpen = false;
    commandBarsState().g_bHMPaneHide = false;
  } catch (const qx::com::ComError&) {
  }
}

void ApplyLocalisedFont(QWidget* form) {
  qx::com::ignoreComError([form] {
    qx::com::call(QXUtilitiesObject(), "QXFormLanguageSetUp",
                  {qx::com::toVariant(qx::com::ObjectRef(static_cast<QObject*>(form)))});
  });
}

}  // namespace qx::main::heatmaps
