#include "MainWindowServices.h"

#include <QCoreApplication>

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
void MainWindowServices::EndMain() { QCoreApplication::exit(0); }
void MainWindowServices::SetInitialToolStates(bool) {}
void MainWindowServices::ApplyPendingToolUpdates() {}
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

MainWindowServices& mainWindowServices() {
  static MainWindowServices none;
  return installed() ? *installed() : none;
}

std::shared_ptr<MainWindowServices> setMainWindowServices(std::shared_ptr<MainWindowServices> services) {
  return std::exchange(installed(), std::move(services));
}

}  // namespace qx::main
