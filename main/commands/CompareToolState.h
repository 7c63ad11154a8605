#pragma once
// The state of the compare-workspace tool "QXIDM_819" of the main window's toolbar, refreshed
// for each leaf tool of a popup menu about to open: hidden when workspaces are switched off
// (-WSOff); enabled when the views explorer is the active pane and its view-browser control
// (uctViewBrowserctl) answers CompareAvailable True while the refresh runs for the tool 819
// itself, or when the current diagram's window is the active diagram window and the
// encyclopedia has workspaces; disabled otherwise. A failure on the way ends the refresh
// silently, leaving what the steps before it set.
namespace qx::main {

class QXToolbarTool;

void RefreshActiveChildTools(QXToolbarTool* tool);

}  // namespace qx::main
