// The main window's NotificationShell (main/objectmodel/NotificationShell.h): what the
// Application event raisers and QXUI's notifications need of the main window and the main
// module; installed by the program's start-up (InstallMainWindowNotificationShell). The
// modules that are not built yet (the draw-menu parts of the command handlers, the metamodel's connection-tuple cache,
// the matrix browser, the heat-map manager) do
// nothing here until they are.
#include "main/shell/MainWindowNotificationShell.h"

#include "main/objectmodel/NotificationShell.h"
#include "main/heatmaps/HeatMapManager.h"

#include "main/commands/SymbolStyleToolbar.h"
#include "main/commands/ToolStates.h"
#include "main/commands/ZoomTools.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/infrastructure/ShellHelpers.h"
#include "main/infrastructure/WorkspaceXml.h"
#include "main/links/OSLCUpdate.h"
#include "main/menus/DrawMenuCache.h"
#include "main/menus/MenuPrc.h"
#include "main/menus/PendingToolUpdates.h"
#include "main/objectmodel/QXUI.h"
#include "main/shell/BrowserWindows.h"
#include "main/shell/CloseWindows.h"
#include "main/shell/DiagramWindowCallbacks.h"
#include "main/shell/EncyToolStates.h"
#include "main/shell/FQXMain.h"
#include "main/shell/MainWindowServices.h"
#include "main/shell/PendingSelection.h"
#include "main/shell/ExplorerPanes.h"
#include "main/shell/SymbolSelection.h"

#include "platform/com/Dispatch.h"

namespace qx::main {
namespace {

// Passes each notification on to the free function, service or object that does the work. It has
// no fields: the main form, toolbar and services are looked up at each call, so one instance stays
// valid while those come and go. Where a method shares its name with a free function, the
// qx::main:: qualifier is essential; without it the name would be found in this class first and,
// with the same arguments, the method would call itself without end.
class MainWindowNotificationShell final : public NotificationShell {
 public:
  void UpdateMainCaption() override { qx::main::UpdateMainCaption(); }
  void LoadOSLCSession() override { oslc::LoadOSLCSession(); }
  void SaveOSLCSession() override { oslc::SaveOSLCSession(); }
  // The answer of the free function goes back unchanged, so the object model sees whether the
  // closing went through as that function reports it.
  bool CloseAllWindows(bool saveSpecialPanes, bool saveActivePane) override {
    return qx::main::CloseAllWindows(saveSpecialPanes, saveActivePane);
  }
  void CloseClassicExplorer() override { qx::main::CloseClassicExplorer(); }
  void ClosePropertiesPane() override { qx::main::ClosePropertiesPane(); }
  void CloseReferencedByPane() override { qx::main::CloseReferencedByPane(); }
  void CloseHeatMapManager() override { qx::main::heatmaps::CloseHeatMapManager(); }
  void ClearPanesForDeletedObject() override { qx::main::ClearPanesForDeletedObject(); }
  void RefreshAllBrowsers() override { qx::main::RefreshAllBrowsers(); }
  void UpdateTool10048State() override { qx::main::UpdateTool10048State(); }
  // Without a main form the answer is false, so nothing holds back the saving of the toolbar from
  // here.
  bool DoNotSaveToolbar() override {
    const FQXMain* form = state().gMainForm;
    return form && form->bGetDoNotSaveToolbar();
  }
  void RefreshPropertyEditor() override { qx::main::RefreshPropertyEditor(); }
  void UpdateReadOnlyToolStates() override { qx::main::UpdateReadOnlyToolStates(); }
  void BackupBand(const QString& bandName) override { qx::main::BackupBand(bandName); }
  // This and the other calls through mainWindowServices() depend on what is installed there at
  // that moment. With nothing installed, the default services accept the call and do nothing, so
  // the notification is dropped without an error.
  void ClearDrawMenuTools() override { mainWindowServices().ClearDrawMenuTools(); }
  void ClearDrawMenuCache() override { mainWindowServices().ClearDrawMenuCache(); }
  void UpdateWorkspaceTools() override { qx::main::UpdateWorkspaceTools(); }
  void HideBandTools(bool keepMacroTools) override { mainWindowServices().HideBandTools(keepMacroTools); }
  void UpdateSymbolStyleToolStates(bool encyclopediaOpen, const QString& bandName) override {
    qx::main::UpdateSymbolStyleToolStates(encyclopediaOpen, bandName);
  }
  // Does nothing while there is no toolbar; the free function is called only with a non-null
  // pointer.
  void InitSymbolStyleBand() override {
    if (QXToolbar* atb = MainToolbar()) qx::main::InitSymbolStyleBand(atb);
  }
  void ShowObjectIdentifier(qint32 hDgm, qint32 hSym, qint32 symEvent) override {
    qx::main::ShowObjectIdentifier(hDgm, hSym, symEvent);
  }
  // The member is called by its name in a string, so a misspelling or a changed argument list
  // shows up only at run time, not when compiling.
  void SetEncyOpenStatus(bool open) override {
    qx::com::call(QXDUtilsVBObject(), "QXDUtilsVB_SetEncyOpenStatus", {open});
  }
  // The default is handed on to GetIni, so the caller's fallback value is decided here and not in
  // the object model's own code.
  QString ReadSetting(const QString& section, const QString& key, const QString& defaultValue) override {
    return GetIni(section, key, defaultValue);
  }
  // Reaches the log only through the installed services; the default ones discard the text.
  void WriteHeatMapLog(const QString& text) override { mainWindowServices().WriteHeatMapLog(text); }
  void ShowZoomPercentage(qint32 hDgm) override { qx::main::ShowZoomPercentage(hDgm); }
  void UpdateModesMenu() override { qx::main::UpdateModesMenu(); }
  QList<QWidget*> LoadedForms() override { return qx::main::LoadedForms(); }
  void SetPendingSelection(qint32 major, qint32 minor, qint32 id) override {
    qx::main::SetPendingSelection(major, minor, id);
  }
  void SetPendingRefBy(qint32 id) override { qx::main::SetPendingRefBy(id); }
  void ShowBrowserPanes() override { qx::main::ShowBrowserPanes(); }
  // Goes to the free function, not to the service of the same name in MainWindowServices, so
  // replacing the services does not change what happens here.
  void CloseExplorers() override { qx::main::CloseExplorers(); }
  // A QXUI object is made just for this call, and likewise in the next method. Nothing may
  // therefore rely on values kept in that object's own fields between two notifications.
  void ViewBrowsersCloseEncy() override { qx::com::makePtr<QXUI>()->FViewBrowserCloseEncy(); }
  void ShowMatrixBrowserOnOpen() override { qx::com::makePtr<QXUI>()->ShowMatrixBrowserOnOpen(); }
};

}  // namespace

// Ownership passes to the seam through the shared pointer. Since the shell looks everything up
// when called, this can run before the main window exists.
void InstallMainWindowNotificationShell() { setNotificationShell(std::make_shared<MainWindowNotificationShell>()); }

}  // namespace qx::main
