/*
 * Holds the one installed MainWindowServices object and the behaviour used when none is installed.
 * Callers go through mainWindowServices(), which always gives a usable reference, so they need no
 * null check. Apart from EndMain and ApplyPendingToolUpdates, the defaults do nothing and answer
 * false, 0 or null where a result is due.
 */
#include "main/shell/MainWindowServices.h"

#include "main/menus/PendingToolUpdates.h"

#include <QCoreApplication>
#include <QString>

#include <utility>

namespace qx::main {
namespace {

std::shared_ptr<MainWindowServices>& installed() {
  static std::shared_ptr<MainWindowServices> services;
  return services;
}

}  // namespace

void MainWindowServices::UpdateEncyclopediaToolStates() {}
bool MainWindowServices::CloseAllWindows(bool, bool) { return false; }
// exit only asks the Qt event loop to end with code 0 and then returns, so code after a call to
// EndMain still runs.
void MainWindowServices::EndMain() { QCoreApplication::exit(0); }
void MainWindowServices::SetInitialToolStates(bool) {}
// The qualifier picks the free function; without it this method would call itself.
void MainWindowServices::ApplyPendingToolUpdates() { qx::main::ApplyPendingToolUpdates(); }
void MainWindowServices::ClearDrawMenuTools() {}
void MainWindowServices::ClearDrawMenuCache() {}
void MainWindowServices::ResetDrawMenus() {}
void MainWindowServices::HideBandTools(bool) {}
void MainWindowServices::FillFontSizeCombo(QXToolbar*) {}
void MainWindowServices::FillZoomCombo(QXToolbar*) {}
void MainWindowServices::FillNamedStyleCombo(QXToolbar*) {}
void MainWindowServices::FillFontCombo(QXToolbar*) {}
void MainWindowServices::InitSearchTools(QXToolbar*) {}
qint16 MainWindowServices::RefreshPopupBandTools(QXToolbarBand*, bool) { return 0; }
void MainWindowServices::RaiseShutDown() {}
void MainWindowServices::LoadMainMenu() {}
void MainWindowServices::LoadToolsMenu() {}
void MainWindowServices::LoadReportsMenu() {}
void MainWindowServices::UnloadReferencedByPane() {}
void MainWindowServices::ProcessPendingSelection() {}
void MainWindowServices::SetSelectionPending() {}
void MainWindowServices::ProcessPendingRefBy() {}
void MainWindowServices::OpenClassicExplorer(qint32) {}
void MainWindowServices::OpenViewsExplorer(qint32) {}
void MainWindowServices::OpenPropertiesPane() {}
void MainWindowServices::SelectPropertiesPane() {}
void MainWindowServices::CloseExplorers() {}
void MainWindowServices::ProcessPendingDrop() {}
void MainWindowServices::ClearPreviewPane() {}
void MainWindowServices::ClearDetail(const QString&) {}
void MainWindowServices::OpenDiagramTimed(qint32, qint32, const QString&) {}
// Callers must expect null here, as from HeatMapManager.
QObject* MainWindowServices::CreateNewRequestedDialog() { return nullptr; }
void MainWindowServices::WriteHeatMapLog(const QString&) {}
QObject* MainWindowServices::HeatMapManager() { return nullptr; }

// Fetch the reference anew for each use: it does not keep the installed object alive when another
// replaces it.
MainWindowServices& mainWindowServices() {
  static MainWindowServices none;
  return installed() ? *installed() : none;
}

// Returns the previous services so that a caller can put them back; passing null restores the
// defaults.
std::shared_ptr<MainWindowServices> setMainWindowServices(std::shared_ptr<MainWindowServices> services) {
  return std::exchange(installed(), std::move(services));
}

}  // namespace qx::main
