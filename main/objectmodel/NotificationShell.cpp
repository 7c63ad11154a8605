/*
 * Gives the object model a main window to notify, whether or not there is one. The base class
 * bodies do nothing or answer a neutral value, and a plain base object serves until
 * setNotificationShell installs another. Unlike the metamodel seams, a call without an
 * implementation raises no error, so event code runs unchanged in a program or test without
 * windows.
 */
#include "main/objectmodel/NotificationShell.h"

#include <utility>

namespace qx::main {
namespace {

// Single slot for the implementation, shared by notificationShell and setNotificationShell.
std::shared_ptr<NotificationShell>& installed() {
  static std::shared_ptr<NotificationShell> shell;
  return shell;
}

}  // namespace

void NotificationShell::UpdateMainCaption() {}
// False tells the caller that nothing refused to close, so a close that waits for this answer can
// go on.
bool NotificationShell::CloseAllWindows(bool, bool) { return false; }
void NotificationShell::CloseClassicExplorer() {}
void NotificationShell::ClosePropertiesPane() {}
void NotificationShell::CloseReferencedByPane() {}
void NotificationShell::ClearPanesForDeletedObject() {}
void NotificationShell::RefreshAllBrowsers() {}
void NotificationShell::UpdateTool10048State() {}
bool NotificationShell::DoNotSaveToolbar() { return false; }
void NotificationShell::RefreshPropertyEditor() {}
void NotificationShell::ViewBrowsersCloseEncy() {}
void NotificationShell::ShowMatrixBrowserOnOpen() {}
QList<QWidget*> NotificationShell::LoadedForms() { return {}; }
void NotificationShell::SetPendingSelection(qint32, qint32, qint32) {}
void NotificationShell::SetPendingRefBy(qint32) {}
void NotificationShell::ShowBrowserPanes() {}
void NotificationShell::CloseExplorers() {}
void NotificationShell::UpdateReadOnlyToolStates() {}
void NotificationShell::UpdateSymbolStyleToolStates(bool, const QString&) {}
void NotificationShell::BackupBand(const QString&) {}
void NotificationShell::ClearDrawMenuTools() {}
void NotificationShell::ClearDrawMenuCache() {}
void NotificationShell::UpdateWorkspaceTools() {}
void NotificationShell::HideBandTools(bool) {}
void NotificationShell::InitSymbolStyleBand() {}
void NotificationShell::ShowObjectIdentifier(qint32, qint32, qint32) {}
void NotificationShell::ShowZoomPercentage(qint32) {}
void NotificationShell::UpdateModesMenu() {}
void NotificationShell::SetEncyOpenStatus(bool) {}
// An override has to hand defaultValue back itself when the setting is absent; this body is not
// consulted then.
QString NotificationShell::ReadSetting(const QString&, const QString&, const QString& defaultValue) {
  return defaultValue;
}
void NotificationShell::ReleaseConnTuplesCache() {}
void NotificationShell::WriteHeatMapLog(const QString&) {}
void NotificationShell::CloseHeatMapManager() {}
void NotificationShell::LoadOSLCSession() {}
void NotificationShell::SaveOSLCSession() {}

NotificationShell& notificationShell() {
  static NotificationShell none;
  return installed() ? *installed() : none;
}

std::shared_ptr<NotificationShell> setNotificationShell(std::shared_ptr<NotificationShell> shell) {
  // Moves the new pointer in and the old one out in one step, which lets a test put the former
  // shell back.
  return std::exchange(installed(), std::move(shell));
}

}  // namespace qx::main
